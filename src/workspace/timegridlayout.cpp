/*
 * Turns day entries into text-field events and works out, in integer pixels and milliseconds,
 * where each lies on one day's column. arrange() clips an event with partOnDay(), scales it with
 * yOf() and packs overlapping boxes into columns, which horizontal() turns into x ranges. moved()
 * and resized() work on moments instead of pixels and return a new span, leaving the event alone.
 * The layout holds just its two heights, and the static functions need neither.
 */
#include "workspace/timegridlayout.h"

#include <algorithm>
#include <numeric>

TimeGridEvent timeGridEvent(const DayEntry &entry)
{
    TimeGridEvent e;
    e.caption = entry.title;
    e.start = entry.begin;
    e.finish = entry.end;
    e.myId = QString::number(entry.id);
    // timeGridPictures() compares these exact strings, so the two functions must change together.
    e.myReminder = entry.reminder ? QStringLiteral("Y") : QStringLiteral("N");
    e.myRepeat = entry.recurring ? QStringLiteral("Y") : QStringLiteral("N");
    e.myPriority = entry.priority;
    e.myCompletion = QString::number(entry.completion);
    e.myDescription = entry.hasDescription ? QStringLiteral("Y") : QStringLiteral("N");
    return e;
}

QList<TimeGridEvent> timeGridEvents(const QList<DayEntry> &entries)
{
    QList<TimeGridEvent> out;
    out.reserve(entries.size());
    for (const DayEntry &entry : entries)
        out.append(timeGridEvent(entry));
    return out;
}

QList<int> timeGridPictures(const TimeGridEvent &event)
{
    QList<int> pictures;
    if (event.myReminder == QLatin1String("Y"))
        pictures << 0;
    if (event.myRepeat == QLatin1String("Y"))
        pictures << 1;
    if (event.myPriority == QLatin1String("0"))
        pictures << 2;
    else if (event.myPriority == QLatin1String("2"))
        pictures << 3;
    if (event.myCompletion == QLatin1String("100"))
        pictures << 4;
    return pictures;
}

// timeAt() and slotAt() divide by the slot height, so it must not be zero.
TimeGridLayout::TimeGridLayout(int slotHeight, int lineHeight)
    : m_slotHeight(std::max(1, slotHeight)), m_lineHeight(std::max(1, lineHeight))
{
}

int TimeGridLayout::yOf(qint64 msOfDay) const
{
    // Multiplies before dividing to keep the minutes within a slot: at 20 pixels a slot, 09:15 is
    // 33300000 * 20 / 1800000 = 370. The product is 64-bit because taller slots would overflow an
    // int.
    return int(std::clamp<qint64>(msOfDay, 0, Moment::MsPerDay) * m_slotHeight / SlotMs);
}

qint64 TimeGridLayout::timeAt(int y) const
{
    return std::clamp<qint64>(qint64(y) * SlotMs / m_slotHeight, 0, Moment::MsPerDay);
}

int TimeGridLayout::slotAt(int y) const { return std::clamp(y < 0 ? 0 : y / m_slotHeight, 0, Slots - 1); }

qint64 TimeGridLayout::snapped(qint64 msOfDay)
{
    const qint64 ms = std::clamp<qint64>(msOfDay, 0, Moment::MsPerDay);
    // Halves round up: 09:15 becomes 09:30, and 23:45 becomes the end of the day.
    return (ms + SlotMs / 2) / SlotMs * SlotMs;
}

std::pair<qint64, qint64> TimeGridLayout::partOnDay(Moment start, Moment finish, QDate day)
{
    const qint64 dayStart = serialDayOf(day) * Moment::MsPerDay;
    // An event wholly outside the day is not dropped: it collapses to no length at 0 or at the
    // day's end.
    const qint64 top = std::clamp<qint64>(start.msecs() - dayStart, 0, Moment::MsPerDay);
    const qint64 bottom = std::clamp<qint64>(std::max(start, finish).msecs() - dayStart, 0, Moment::MsPerDay);
    return {top, bottom};
}

QList<TimeGridBox> TimeGridLayout::arrange(const QList<TimeGridEvent> &events, QDate day) const
{
    const int n = int(events.size());
    QList<TimeGridBox> boxes(n);
    const int height = dayHeight();
    for (int i = 0; i < n; ++i) {
        const auto [from, to] = partOnDay(events[i].start, events[i].finish, day);
        TimeGridBox &b = boxes[i];
        b.top = yOf(from);
        b.bottom = std::max(yOf(to), b.top + m_lineHeight);
        if (b.bottom > height) {
            // A short event late in the day keeps its line's height above the day's end.
            b.bottom = height;
            b.top = std::min(b.top, std::max(0, height - m_lineHeight));
        }
    }

    // Earlier first, longer first among equal starts; each event takes the first column free at
    // its top. A group ends where no box reaches past the next top.
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Compares drawn boxes, not times, so short events whose line-high boxes collide still get
    // separate columns.
    std::stable_sort(order.begin(), order.end(), [&boxes](int a, int b) {
        return boxes[a].top != boxes[b].top ? boxes[a].top < boxes[b].top : boxes[a].bottom > boxes[b].bottom;
    });
    QList<int> columnBottoms;
    QList<int> group;
    int groupBottom = 0;
    const auto closeGroup = [&] {
        for (int i : std::as_const(group))
            boxes[i].columns = int(columnBottoms.size());
        group.clear();
        columnBottoms.clear();
    };
    // 9:00-10:00, 9:30-10:30 and 10:00-11:00 take columns 0, 1 and 0: the third starts where the
    // first ends, but the second keeps the group open, so all three get two columns.
    for (int i : std::as_const(order)) {
        TimeGridBox &b = boxes[i];
        if (!group.isEmpty() && b.top >= groupBottom)
            closeGroup();
        int column = 0;
        while (column < columnBottoms.size() && columnBottoms[column] > b.top)
            ++column;
        if (column == columnBottoms.size())
            columnBottoms.append(b.bottom);
        else
            columnBottoms[column] = b.bottom;
        b.column = column;
        groupBottom = group.isEmpty() ? b.bottom : std::max(groupBottom, b.bottom);
        group.append(i);
    }
    // The loop closes a group only when a later one begins, so the last needs this to get its
    // column count.
    closeGroup();
    return boxes;
}

std::pair<int, int> TimeGridLayout::horizontal(const TimeGridBox &box, int width)
{
    const int columns = std::max(1, box.columns);
    // Both edges round the same way, so neighbours meet without gaps: width 100 in three columns
    // gives 33, 33 and 34.
    const int left = int(qint64(width) * box.column / columns);
    const int right = int(qint64(width) * (box.column + 1) / columns);
    return {left, right - left};
}

TimeGridSpan TimeGridLayout::moved(Moment start, Moment finish, int steps, QDate day)
{
    const qint64 length = std::max<qint64>(0, finish.msecs() - start.msecs());
    const qint64 dayStart = serialDayOf(day) * Moment::MsPerDay;
    const qint64 dayEnd = dayStart + Moment::MsPerDay;
    // The limits include the event's present place, so they never cross. Moving 22:30-23:30 by
    // three slots stops at 23:00-24:00.
    const qint64 lowest = std::min(start.msecs(), dayStart);
    const qint64 highest = std::max(start.msecs() + length, dayEnd);
    qint64 begin = start.msecs() + qint64(steps) * SlotMs;
    begin = std::max(begin, lowest);
    begin = std::min(begin, highest - length);
    return {Moment::fromMSecs(begin), Moment::fromMSecs(begin + length)};
}

TimeGridSpan TimeGridLayout::resized(Moment start, Moment finish, Edge edge, qint64 msOfDay, QDate day)
{
    const Moment end = std::max(start, finish);
    const Moment at = Moment::fromMSecs(serialDayOf(day) * Moment::MsPerDay
                                        + std::clamp<qint64>(msOfDay, 0, Moment::MsPerDay));
    // The one-slot minimum wins over the requested time: dragging the top of 09:00-10:00 to 09:50
    // gives 09:30.
    if (edge == Edge::Top)
        return {std::min(at, end.addMSecs(-SlotMs)), end};
    return {start, std::max(at, start.addMSecs(SlotMs))};
}
