#pragma once

#include "controls/core/monthgrid.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class Clock;

// What a calendar shows that belongs to the program rather than to the field: passed in by the
// window that owns the field, never read from globals.
struct CalendarSettings
{
    const Clock *clock = nullptr; // today; the system clock when not set
    bool sundayFirst = false;
    QStringList shortDayNames;    // seven names, Monday first; the locale's when empty
    QString todayPrefix = QStringLiteral("Today: ");
};

// The drop-down month calendar of the date fields: a title with the month between two arrows, a
// row of day names, six weeks of days and a today row. A press on a day or on the today row picks
// that date at once (picked(), then the calendar closes); a press outside closes it and reaches
// nothing underneath. There is one calendar at a time; it is deleted when it closes.
//
// From the keyboard: the arrow keys move the selected day (the grid follows when the day leaves
// it), Page Up and Page Down step the month, Enter or Space picks the selected day, Esc or
// Alt+Up closes; any other key goes on to the field. Assistive tools see a dialog named by its
// title with the selected date as its value.
//
// The rows and columns keep their design sizes at the default font and grow with a larger one.
//
// Grid cells are addressed as (column 0..6, row 0..8): row 0 arrows and title, row 1 day names,
// rows 2..7 the days, row 8 the today row.
class DropDownCalendar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Rows = 9;

    // Closes any open calendar and opens one on date, right-aligned under the anchor (global
    // coordinates); when that would start left of the screen, it starts at fallbackLeft instead.
    static DropDownCalendar *open(const CalendarSettings &settings, QDate date, QRect anchor, int fallbackLeft,
                                  const QFont &font, QWidget *keyTarget = nullptr);
    static DropDownCalendar *current();

    // Top-left corner for a calendar of the given size under anchor.
    static QPoint placement(QRect anchor, QSize size, int fallbackLeft, int screenLeft);

    const CalendarSelection &selection() const { return m_selection; }
    QDate dateOfCell(int column, int row) const;
    QRect cellRect(int column, int row) const;
    int columnWidth() const { return m_columnWidth; }
    int rowHeight(int row) const { return m_rowHeights[row]; }
    QString titleText() const;
    QString todayText() const;
    QDate today() const;

signals:
    void picked(QDate date);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    DropDownCalendar(const CalendarSettings &settings, QDate date, const QFont &font);

    QRect gridRect() const;
    int rowTop(int row) const;
    int gridHeight() const { return rowTop(Rows); }
    void moveSelection(int days);
    bool cellAt(QPoint pos, int *column, int *row) const;
    QString dayName(int column) const;
    void stepMonth(int delta);
    void deliver(QDate date);
    void paintArrow(class QPainter &p, QRect cell, bool left, bool pressed) const;

    CalendarSettings m_settings;
    CalendarSelection m_selection;
    QPointer<QWidget> m_keyTarget;
    QFont m_boldFont;
    int m_columnWidth = 26;
    int m_rowHeights[Rows] = {};
    int m_pressedArrow = -1; // column of the arrow held down
};
