/*
 * Works out which days an agenda view covers and fills them with birthdays and appointments as a
 * flat list of rows. A caller gets a range from agendaRange, moves the day with agendaStep and
 * hands the range to AgendaBuilder::build. The build reads appointments and birthdays up front,
 * then walks the range day by day and picks each day's entries from memory. A failed read gives no
 * list at all, with the reason kept for lastError().
 */
#include "reminders/todayagenda.h"

#include "data/database.h"
#include "data/shownline.h"

#include <array>

AgendaView agendaViewFromText(const QString &text)
{
    if (text == QLatin1String("Week"))
        return AgendaView::Week;
    if (text == QLatin1String("Month"))
        return AgendaView::Month;
    return AgendaView::Day;
}

QString agendaViewText(AgendaView view)
{
    switch (view) {
    case AgendaView::Week: return QStringLiteral("Week");
    case AgendaView::Month: return QStringLiteral("Month");
    case AgendaView::Day: break;
    }
    return QStringLiteral("Day");
}

AgendaRange agendaRange(AgendaView view, QDate day, bool sundayFirst)
{
    switch (view) {
    case AgendaView::Day:
        break;
    case AgendaView::Week: {
        const int firstDay = sundayFirst ? Qt::Sunday : Qt::Monday;
        // Days back to the start of the week; Qt counts Monday as 1 and Sunday as 7. With Sunday
        // first, a Wednesday gives (3 - 7 + 7) % 7 = 3; with Monday first, a Sunday gives (7 - 1 +
        // 7) % 7 = 6. Adding 7 keeps the remainder from going negative.
        const int back = (day.dayOfWeek() - firstDay + 7) % 7;
        const QDate first = day.addDays(-back);
        return {first, first.addDays(6)};
    }
    case AgendaView::Month:
        return {QDate(day.year(), day.month(), 1), QDate(day.year(), day.month(), day.daysInMonth())};
    }
    return {day, day};
}

QDate agendaStep(AgendaView view, QDate day, int direction)
{
    switch (view) {
    case AgendaView::Day: return day.addDays(direction);
    case AgendaView::Week: return day.addDays(7 * direction);
    // After a clamp, stepping back does not return to the start: 31 January goes to 28 February in
    // a common year, and from there to 28 January.
    case AgendaView::Month: return day.addMonths(direction); // clamps to the month's last day
    }
    return day;
}

QString agendaHeading(const QString &word, AgendaView view, const AgendaRange &range, const QLocale &locale)
{
    QString heading = word + QStringLiteral(":  ") + locale.toString(range.first, QLocale::LongFormat);
    if (view != AgendaView::Day)
        heading += QStringLiteral(" - ") + locale.toString(range.last, QLocale::LongFormat);
    return heading;
}

QColor agendaDayColor(QDate day)
{
    return day.dayOfWeek() >= Qt::Saturday ? QColor(255, 240, 240) : QColor(230, 248, 236);
}

QString TodayAgenda::dayText(const AgendaRow &row) const
{
    return row.firstOfDay ? locale.toString(row.day, QLocale::ShortFormat) : QString();
}

AgendaBuilder::AgendaBuilder(Database &db, bool sundayFirst, const QLocale &locale)
    : m_db(db), m_reader(db), m_sundayFirst(sundayFirst), m_locale(locale)
{
}

std::optional<QList<AgendaBuilder::Birthday>> AgendaBuilder::readBirthdays()
{
    // Records only (not folders), with a birthday, in ID order.
    Cursor c = m_db.select(QStringLiteral("SELECT ID, Title, Birthday FROM AddressBook "
                                          "WHERE Type = '1' AND Birthday IS NOT NULL ORDER BY ID"));
    if (!c.isValid())
        return std::nullopt;
    QList<Birthday> out;
    while (c.next()) {
        const std::optional<Moment> birthday = c.optionalMoment(QStringLiteral("Birthday"));
        // A value that yields no moment drops that one record and does not fail the list.
        if (!birthday)
            continue;
        const QDate date = birthday->date();
        out.append({c.id(), date.month(), date.day(), shownLine(c.text(QStringLiteral("Title")))});
    }
    // The loop ends in the same way on an error as after the last row, so this check keeps a
    // partial list from passing as complete. The text goes to the database object because build()
    // takes its error from there.
    if (c.hasError()) {
        m_db.setLastError(c.errorText());
        return std::nullopt;
    }
    return out;
}

std::optional<QList<AgendaRow>> AgendaBuilder::build(AgendaView view, const AgendaRange &range,
                                                      const AgendaTexts &texts)
{
    m_lastError.clear();
    const std::optional<QList<DayRangeRow>> appointments = m_reader.read(range.first, range.last);
    // Birthdays are read only after the appointments succeeded, so the last error still belongs to
    // the read that failed.
    std::optional<QList<Birthday>> birthdays = appointments ? readBirthdays() : std::nullopt;
    if (!appointments || !birthdays) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    // By month, each in ID order.
    std::array<QList<const Birthday *>, 13> byMonth;
    // With 13 slots the month number is the index and slot 0 stays empty. The lists hold pointers
    // into `birthdays`, which must stay unchanged until the rows are built.
    for (const Birthday &b : *birthdays)
        byMonth[b.month].append(&b);

    QList<AgendaRow> rows;
    for (QDate day = range.first; day.isValid() && day <= range.last; day = day.addDays(1)) {
        const qsizetype firstRow = rows.size();
        const bool lastOfMonth = day.day() == day.daysInMonth();
        for (const Birthday *b : byMonth[day.month()]) {
            // On the last day of a month, later day numbers match too: a birthday on the 29th of
            // February appears on the 28th in a common year. In a leap year the 28th is not the
            // last day, so it appears on the 29th alone.
            if (b->day == day.day() || (lastOfMonth && b->day > day.day()))
                rows.append({day, false, false, AgendaRow::Birthday, texts.birthdayPrefix + QLatin1Char(' ') + b->title,
                             QString(), b->id, false});
        }
        for (const AgendaOccurrence &o : occurrencesOfDay(*appointments, day, m_sundayFirst, m_locale))
            rows.append({day, false, false, AgendaRow::Appointment, o.title, o.beginText, o.id, o.completed});
        // A day without entries still gets one row, so the two flag lines below have a row to
        // mark. On a day with a single row, that row carries both flags.
        if (rows.size() == firstRow)
            rows.append({day, false, false, AgendaRow::None,
                         view == AgendaView::Day ? texts.none : QString(), QString(), 0, false});
        rows[firstRow].firstOfDay = true;
        rows.last().lastOfDay = true;
    }
    return rows;
}
