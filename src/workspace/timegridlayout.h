#pragma once

// The arithmetic of the time grid apart from its widget: one day of 48 half-hour slots, where
// each event lies on it, how overlapping events share the width, and where a move or a resize
// with the mouse puts an event.

#include "data/moment.h"
#include "workspace/dayentries.h"

#include <QDate>
#include <QList>
#include <QString>

// One event of the time grid: the occurrence of one `Tasks` row on the shown day, with the
// fields the grid's pictures and commands read, as text.
struct TimeGridEvent
{
    QString caption;
    Moment start;
    Moment finish;
    QString myId;          // `ID`
    QString myReminder;    // "Y" while the reminder is armed
    QString myRepeat;      // "Y" for a series, "N" for a one-time row
    QString myPriority;    // as stored: "0" high, "1" normal, "2" low
    QString myCompletion;  // "100" completed
    QString myDescription; // "Y" when the row has a description

    qint64 id() const { return myId.toLongLong(); }

    friend bool operator==(const TimeGridEvent &, const TimeGridEvent &) = default;
};

TimeGridEvent timeGridEvent(const DayEntry &entry);
QList<TimeGridEvent> timeGridEvents(const QList<DayEntry> &entries);

// The pictures of an event, in the order they are drawn: 0 armed reminder, 1 series, 2 high or
// 3 low priority, 4 completed. Values outside the codes give no picture.
QList<int> timeGridPictures(const TimeGridEvent &event);

// Where an event lies in the day column, in pixels from 00:00, and its share of the width.
struct TimeGridBox
{
    int top = 0;
    int bottom = 0;  // exclusive
    int column = 0;
    int columns = 1; // columns of the group of events that overlap it, directly or through others

    friend bool operator==(const TimeGridBox &, const TimeGridBox &) = default;
};

struct TimeGridSpan
{
    Moment start;
    Moment finish;

    friend bool operator==(const TimeGridSpan &, const TimeGridSpan &) = default;
};

class TimeGridLayout
{
public:
    static constexpr int Slots = 48;
    static constexpr qint64 SlotMs = 30 * 60000;
    // Working hours 8:00 to 17:00: the slots that begin at 8:00 up to the one that begins at 16:30.
    static constexpr int FirstWorkingSlot = 16;
    static constexpr int LastWorkingSlot = 33;

    // slotHeight: pixels of one slot; lineHeight: the height of an event of no length.
    explicit TimeGridLayout(int slotHeight = 20, int lineHeight = 14);

    int slotHeight() const { return m_slotHeight; }
    int lineHeight() const { return m_lineHeight; }
    int dayHeight() const { return m_slotHeight * Slots; }

    // A time of day (milliseconds from 00:00, 0 to a whole day) as y, and back (clamped to the day).
    int yOf(qint64 msOfDay) const;
    qint64 timeAt(int y) const;
    // The slot under y, clamped to 0..47.
    int slotAt(int y) const;
    static bool isWorkingSlot(int slot) { return slot >= FirstWorkingSlot && slot <= LastWorkingSlot; }
    // The nearest slot boundary.
    static qint64 snapped(qint64 msOfDay);

    // The part of an event on day, in milliseconds from its 00:00: an event from an earlier day
    // starts at 0, one running past midnight ends at a whole day; a finish before the start
    // counts as the start.
    static std::pair<qint64, qint64> partOnDay(Moment start, Moment finish, QDate day);

    // The boxes of the events on day, in the events' order. An event shorter than a line is a
    // line high; events whose boxes overlap share the width side by side.
    QList<TimeGridBox> arrange(const QList<TimeGridEvent> &events, QDate day) const;
    // The left edge and width of a box within a width (the last column takes the rest).
    static std::pair<int, int> horizontal(const TimeGridBox &box, int width);

    // The event moved by whole slots, its length kept; it stays within the day, or where it
    // reached beyond it, goes no further out.
    static TimeGridSpan moved(Moment start, Moment finish, int steps, QDate day);
    enum class Edge { Top, Bottom };
    // One edge put at a time of day (a slot boundary); the event keeps at least one slot.
    static TimeGridSpan resized(Moment start, Moment finish, Edge edge, qint64 msOfDay, QDate day);

private:
    int m_slotHeight;
    int m_lineHeight;
};
