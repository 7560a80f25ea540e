/*
 * Decides whether Enter belongs to the focused button and, for Qt's own button classes, clicks it.
 * pressForEnter() relies on takesEnter(), so both agree on what a button is.
 */
#include "controls/buttonkeys.h"

#include "controls/headerbutton.h"
#include "controls/imagebutton.h"
#include "controls/paintedbutton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>

namespace ButtonKeys {

bool takesEnter(const QWidget *focus)
{
    if (!focus)
        return false;
    if (qobject_cast<const PaintedButton *>(focus) || qobject_cast<const ImageButton *>(focus)
        || dynamic_cast<const HeaderButton *>(focus))
        return true;
    // Check boxes and radio buttons derive from QAbstractButton too, so they have to be excluded
    // by name.
    return qobject_cast<const QAbstractButton *>(focus) && !qobject_cast<const QCheckBox *>(focus)
           && !qobject_cast<const QRadioButton *>(focus);
}

bool pressForEnter(QWidget *focus, const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(focus);
    if (!button || !takesEnter(button))
        return false;
    // A disabled button is not clicked, yet the key still counts as used and does not reach the
    // window's own Enter action.
    if (!key.isAutoRepeat() && button->isEnabled())
        button->click();
    return true;
}

} // namespace ButtonKeys
