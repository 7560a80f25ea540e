/*
 * Builds the dialer's flat keys; a key starts without a parent, so the caller must place it, for
 * instance through framedKey.
 */
#include "addressbook/ui/dialerkeys.h"
#include "controls/core/plaintooltip.h"

#include <QFrame>
#include <QToolButton>

QToolButton *dialerLetterKey(const QString &letter, const QString &hint)
{
    auto *key = new QToolButton;
    key->setAutoRaise(true);
    key->setText(letter);
    key->setToolTip(plainToolTip(hint));
    key->setAccessibleName(hint);
    key->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; color: rgb(3,126,226); }"
                                      "QToolButton:disabled { color: rgb(160,160,160); }"));
    return key;
}

QWidget *framedKey(QToolButton *key)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("keyFrame"));
    frame->setFixedSize(32, 32);
    // The object name in the selector keeps this style off the key inside.
    frame->setStyleSheet(
        QStringLiteral("QFrame#keyFrame { background: rgb(250,250,250); border: 1px solid rgb(192,192,192); }"));
    // The frame now owns the key, and the offset of 1 leaves its border visible: 1 + 30 + 1 = 32.
    key->setParent(frame);
    key->setAutoRaise(true);
    key->setGeometry(1, 1, 30, 30);
    return frame;
}
