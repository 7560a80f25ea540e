#pragma once

#include "workspace/recorddrag.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ImageButton;
class WorkspaceState;

// The month calendar of the main window's left panel: a title with the month and year, arrows
// for a month and a year back and on, the weekday names, the week numbers, six weeks of days and,
// inside its frame, the today row that the main window hands over.
// Busy days are bold, today is blue in its own month, the selected day has a red frame. A record
// dragged from a list frames the day under the mouse in grey (never the selected day). It only
// shows the workspace state and reports what the user does; the workspace acts.
class MonthCalendar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CellWidth = 25;
    static constexpr int CellHeight = 15;

    MonthCalendar(const WorkspaceState &state, std::function<QDate()> today, QWidget *parent = nullptr);

    // Seven short day names, Monday first. Names wider than a column widen the calendar.
    void setDayNames(const QStringList &names);
    const QStringList &dayNames() const { return m_dayNames; }
    // The widest name less the column width, times seven; 0 when the names fit.
    int extraWidth() const { return (m_columnWidth - CellWidth) * 7; }
    int columnWidth() const { return m_columnWidth; }
    // The name that does not fit a column, if any (measured with the header's font).
    static int widestName(const QStringList &names, const QFont &font);
    QFont headerFont() const;

    // The row of the today label (and the clock): it sits inside the frame, under the days.
    void setTodayRow(QWidget *row);
    // The frame's height: 172 at the default font, more when the today row needs it.
    int frameHeight() const;

    QRect cellRect(int column, int week) const;
    // The cell framed for the record dragged over the calendar; none outside a drag.
    std::optional<QPoint> dragHoverCell() const { return m_dragHover; }
    static constexpr QRgb DragFrameColor = 0xff808080;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // months: -12, -1, 1, 12.
    void stepRequested(int months);
    // The user selected a cell (press or arrow key); the selection is not yet in the state.
    void cellSelected(int column, int week);
    // The mouse was released after a pick: a grey day brings its month.
    void pickReleased();
    void dayDoubleClicked();
    void pageKey(int key);
    // A record of this run was dropped on a cell.
    void recordDropped(int column, int week, const RecordDrag &drag);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setDragHover(std::optional<QPoint> cell);
    bool cellAt(QPoint pos, int *column, int *week) const;
    void placeChildren();
    int todayRowHeight() const;

    const WorkspaceState &m_state;
    std::function<QDate()> m_today;
    QStringList m_dayNames;
    int m_columnWidth = CellWidth;
    bool m_picking = false;
    ImageButton *m_arrows[4] = {};
    QWidget *m_todayRow = nullptr;
    std::optional<QPoint> m_dragHover;
};
