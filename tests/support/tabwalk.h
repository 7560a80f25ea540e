#pragma once

#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

// Presses Tab (Ctrl+Tab in a text editor, where Tab types a tab) from `start` until the focus
// comes back to it or `limit` keys were pressed, and lists the controls the focus visited in
// order. A control is listed once however many Tabs it takes (the sections of a time field).
inline QList<QWidget *> tabWalk(QWidget *start, int limit = 80)
{
    QList<QWidget *> visited;
    start->setFocus(Qt::TabFocusReason);
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return visited;
    visited << focus;
    for (int i = 0; i < limit; ++i) {
        const bool text = qobject_cast<QTextEdit *>(focus) != nullptr;
        QTest::keyClick(focus, Qt::Key_Tab, text ? Qt::ControlModifier : Qt::NoModifier);
        focus = QApplication::focusWidget();
        if (!focus || focus == visited.first())
            break;
        if (focus != visited.last())
            visited << focus;
    }
    return visited;
}

// The controls' object names or class names, for a readable comparison.
inline QStringList namesOf(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (const QWidget *w : widgets)
        out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return out;
}
