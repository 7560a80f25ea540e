#pragma once

#include "controls/paintedbutton.h"

#include <algorithm>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QSet>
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

struct AccessCheck
{
    QStringList faults;
    int reached = 0;   // controls that Alt with their letter reached
};

// Checks the captioned controls of a shown, active window that `wanted` accepts, in the order they
// were made: each has a letter no other has, and Alt with it (pressed where the focus is) brings
// the focus to it, to a label's buddy or into a group box. A control `pressed` refuses (one that
// would open a window) is not pressed. `landsIn` names where a control's letter puts the focus
// when that is not the control itself (null: the control).
inline AccessCheck checkAccessLetters(QWidget *window, const std::function<bool(QWidget *)> &wanted,
                                      const std::function<bool(QWidget *)> &pressed = {},
                                      const std::function<QWidget *(QWidget *)> &landsIn = {})
{
    AccessCheck check;
    QSet<QChar> letters;
    for (const AccessLetter &access : accessLetters(window)) {
        if (!wanted(access.captioned))
            continue;
        auto *label = qobject_cast<QLabel *>(access.captioned);
        const QString name = label ? label->text() : QString::fromLatin1(access.captioned->metaObject()->className());
        if (access.letter.isNull() || letters.contains(access.letter)) {
            check.faults << name + QStringLiteral(": no letter of its own");
            continue;
        }
        letters.insert(access.letter);
        if (pressed && !pressed(access.captioned))
            continue;
        QWidget *target = landsIn && landsIn(access.captioned) ? landsIn(access.captioned)
                          : label                                ? label->buddy()
                                                                 : access.captioned;
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, access.letter.toLatin1(),
                        Qt::AltModifier);
        QWidget *focus = QApplication::focusWidget();
        if (focus != target && !target->isAncestorOf(focus))
            check.faults << name + QStringLiteral(": Alt+") + access.letter + QStringLiteral(" missed it");
        else
            ++check.reached;
        // A button clicks a moment after its letter.
        if (auto *button = qobject_cast<QAbstractButton *>(target))
            QTest::qWaitFor([button] { return !button->isDown(); });
    }
    return check;
}
