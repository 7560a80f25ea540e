#pragma once

#include "controls/paintedbutton.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QTest>

// A control of a window that shows a caption, and the letter its caption marks ("&"; null: none).
struct AccessLetter
{
    QWidget *captioned;
    QChar letter;
};

// The window's visible captioned controls: labels with a buddy, buttons that take the focus,
// group boxes and painted buttons that take the focus.
inline QList<AccessLetter> accessLetters(QWidget *window)
{
    QList<AccessLetter> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString caption;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->buddy())
                continue;
            caption = label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->focusPolicy() == Qt::NoFocus)
                continue;
            caption = button->text();
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            caption = group->title();
        } else if (auto *button = qobject_cast<PaintedButton *>(w)) {
            if (button->focusPolicy() == Qt::NoFocus)
                continue;
            caption = button->caption();
        } else {
            continue;
        }
        // A glyph ("...") has no letter to give.
        if (std::none_of(caption.cbegin(), caption.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        const QKeySequence key = QKeySequence::mnemonic(caption);
        QChar letter;
        if (!key.isEmpty())
            letter = QChar(key[0].key()).toCaseFolded();
        out.append({w, letter});
    }
    return out;
}

// Alt with `letter` pressed where the window's focus is; the control that has the focus after.
inline QWidget *pressAltLetter(QWidget *window, QChar letter)
{
    QWidget *at = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(at, letter.toLatin1(), Qt::AltModifier);
    return QApplication::focusWidget();
}
