#pragma once

#include "controls/core/plaintooltip.h"
#include "data/shownline.h"

#include <QString>

class QLineEdit;

// Puts `stored` into `field`, with room for at least `usualLength` characters, cut to
// LineFieldLength. Returns whether it was cut.
bool fillLineField(QLineEdit *field, const QString &stored, int usualLength);
