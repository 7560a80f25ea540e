#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

// Presses Tab (Ctrl+Tab in a text editor, where Tab types a tab) from `start` until the focus
// comes back to it or `limit` keys were pressed, and lists the controls the focus visited in
// order. A control is listed once however many Tabs it takes (the cells of a grid).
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

// The shown date and time fields of `window` that one Tab or one Shift+Tab does not leave (a plain
// date-time edit walks its sections with them), each by object name or class and index.
inline QStringList dateTimeFieldsHoldingTab(QWidget *window)
{
    QStringList holding;
    const QList<QDateTimeEdit *> edits = window->findChildren<QDateTimeEdit *>();
    for (int i = 0; i < edits.size(); ++i) {
        QDateTimeEdit *edit = edits.at(i);
        if (!edit->isVisible() || !edit->isEnabled())
            continue;
        for (const bool back : {false, true}) {
            edit->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            QTest::keyClick(edit, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            if (QApplication::focusWidget() == edit) {
                holding << (edit->objectName().isEmpty() ? QStringLiteral("%1 %2").arg(QLatin1String(edit->metaObject()->className())).arg(i)
                                                         : edit->objectName());
                break;
            }
        }
    }
    return holding;
}

// The shown lists and tables of `window` with rows that one Tab does not leave (a plain table
// walks its cells with it), each by object name or class and index.
inline QStringList itemViewsHoldingTab(QWidget *window)
{
    QStringList holding;
    const QList<QAbstractItemView *> views = window->findChildren<QAbstractItemView *>();
    for (int i = 0; i < views.size(); ++i) {
        QAbstractItemView *view = views.at(i);
        if (!view->isVisible() || !view->isEnabled() || !view->model() || view->model()->rowCount() == 0
            || !(view->focusPolicy() & Qt::TabFocus))
            continue;
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Tab);
        if (QApplication::focusWidget() == view)
            holding << (view->objectName().isEmpty() ? QStringLiteral("%1 %2").arg(QLatin1String(view->metaObject()->className())).arg(i)
                                                     : view->objectName());
    }
    return holding;
}
