#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The flat keys of the phone dialer and its Modem Settings: "W" and "P" in bold blue letters.
QToolButton *dialerLetterKey(const QString &letter, const QString &hint);
// A flat 30 x 30 key standing on a 32 x 32 frame filled RGB(250,250,250) with a silver border.
QWidget *framedKey(QToolButton *key);
