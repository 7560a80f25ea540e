#pragma once

#include "controls/dropdowncalendar.h"
#include "data/moment.h"

#include <QWidget>

class QDateTimeEdit;
class QToolButton;

// A date field: a date-time edit with a "..." button that drops the month calendar down under
// it. The edit is one Tab stop that takes a typed date as typed (TypedEdit). The button is a
// tab stop, and Alt+Down (or F4) in the edit opens the calendar too. A pick writes the date into the edit keeping its time of day, without the edit's own
// change signals, and then emits pickedFromCalendar(); the owner connects that to its change
// handler where the field has one.
//
// The edit holds naive local time (as UTC internally), so no daylight-saving gap can move a
// time the user entered. It shows the locale's short date with the year in four digits: a
// two-digit year section cuts a typed "2027" to "20". A year typed with two digits is read as the
// year it names (wholeTypedYear).
class DateField : public QWidget
{
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);

    // The locale's short date format with a four-digit year.
    static QString wholeYearFormat(const QLocale &locale);

    QDateTimeEdit *editor() const { return m_edit; }
    // The width the field needs, frame and button included, to show the widest date of its
    // format whole; `frame` is the width of a border drawn around it.
    int widthForWidestDate(int frame = 0) const;
    QToolButton *calendarButton() const { return m_button; }

    Moment moment() const;
    // Sets the value as typing would: the edit's change signals fire. A date beyond the field's
    // range is shown as given, refused with its reason, so that it is never saved as another.
    void setMoment(Moment m);

    // Its clock is also the edit's "today" for a two-digit year.
    void setCalendarSettings(const CalendarSettings &settings);
    const CalendarSettings &calendarSettings() const { return m_settings; }
    // Moves the calendar horizontally from its right-aligned place (a window may need -1).
    void setCalendarShift(int dx) { m_shift = dx; }

    // What the "..." button does: focus the edit and drop the calendar down on its date.
    void openCalendar();
    // Writes a picked date as the calendar does.
    void deliverPickedDate(QDate date);
    // The button's tool tip and accessible name (the window's translation of "Calendar").
    void setCalendarButtonHint(const QString &hint);

signals:
    void pickedFromCalendar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateTimeEdit *m_edit;
    QToolButton *m_button;
    CalendarSettings m_settings;
    int m_shift = 0;
};
