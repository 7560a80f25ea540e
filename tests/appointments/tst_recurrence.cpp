/*
 * Checks the date arithmetic of repeating appointments against tables of worked examples. Small
 * builders make a pattern, a _data slot files it with a first begin and end and the expected
 * answer, and the slot of the same name runs once per row and asks RecurrenceRules. Rows also say
 * for which week starts they hold, and weekStarts() turns that into the sundayFirst values to loop
 * over. Two further tests draw random rows from fixed seeds and compare the quicker answers,
 * coveredDays() and PreparedRow, with occursOnDay(), which serves as the reference. The tests
 * share no state, so they can run alone or in any order.
 */
#include "appointments/recurrence.h"

#include <QRandomGenerator>
#include <limits>
#include <QTest>

#include <limits>


// Qt Test keeps table cells as meta types, so addColumn and QFETCH need these two declarations.
// The macro specialises a Qt template and therefore has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(RecurrencePattern)
Q_DECLARE_METATYPE(Moment)

namespace {

// Leaving out the time gives midnight at the start of the day. As an end, M(2024, 3, 5) thus means
// 24:00 on 4 March, and the tables lean on this to test occurrences that stop exactly at the day
// boundary.
Moment M(int y, int mo, int d, int h = 0, int mi = 0) { return Moment::fromDateTime(QDate(y, mo, d), QTime(h, mi)).value(); }
QDate D(int y, int mo, int d) { return QDate(y, mo, d); }

// Fields that a builder does not set keep the defaults of RecurrencePattern. The yearly builders,
// for example, leave countVal alone.
RecurrencePattern make(RepeatCode code)
{
    RecurrencePattern p;
    p.repeat = code;
    return p;
}
RecurrencePattern once() { return make(RepeatCode::Once); }
// The interval is passed on unchecked, here and in the other builders, because some tests need 0,
// negative or huge values.
RecurrencePattern everyDays(int n) { auto p = make(RepeatCode::EveryNDays); p.countVal = n; return p; }
RecurrencePattern weekdays() { return make(RepeatCode::EveryWeekday); }
// days: seven flags, Sunday first ("0100001" = Monday and Saturday).
RecurrencePattern weekly(int n, const char *days)
{
    auto p = make(RepeatCode::Weekly);
    p.countVal = n;
    // A text that is too short gives no weekday at all, as codesRoundTrip() checks with "01". A
    // flag forgotten in a table row therefore turns it into a malformed pattern instead of
    // stopping the test here.
    p.weekDays = RecurrencePattern::weekDaysFromText(QString::fromLatin1(days));
    return p;
}
// A day past the end of a month means that month's last day: 31 gives 29 February in 2024 and 30
// April.
RecurrencePattern monthlyDay(int n, int day) { auto p = make(RepeatCode::MonthlyOnDay); p.countVal = n; p.dayM = day; return p; }
// w runs from 1 to 5, where 5 means the last such weekday, and dow runs from 1 for Sunday to 7 for
// Saturday. So (1, 5, 6) is the last Friday of every month.
RecurrencePattern monthlyWeekday(int n, int w, int dow)
{
    auto p = make(RepeatCode::MonthlyOnWeekday);
    p.countVal = n; p.wNum = w; p.dow = dow;
    return p;
}
// The month comes first here, while monthlyDay() takes its interval first. Both are plain ints, so
// swapped arguments would compile.
RecurrencePattern yearlyDay(int month, int day) { auto p = make(RepeatCode::YearlyOnDay); p.monthY = month; p.dayM = day; return p; }
RecurrencePattern yearlyWeekday(int month, int w, int dow)
{
    auto p = make(RepeatCode::YearlyOnWeekday);
    p.monthY = month; p.wNum = w; p.dow = dow;
    return p;
}
// The pattern is taken by value, so the caller's copy keeps running without an end. The date
// limits where an occurrence may begin, not where it ends: with 4 January as the last date, a
// two-day occurrence of 4 January still covers the 5th.
RecurrencePattern endingOn(RecurrencePattern p, QDate last)
{
    p.perType = SeriesEnd::OnDate;
    p.perDate = Moment::fromDate(last).value();
    return p;
}

// Week start of a table row: both, or only the one named.
enum WeekStart { Both = -1, MondayFirst = 0, SundayFirst = 1 };
// The results are values for the sundayFirst argument of the rules. A row marked Both is run
// twice, which also asserts that the week order makes no difference to it.
QList<bool> weekStarts(int w) { return w == Both ? QList<bool>{true, false} : QList<bool>{w == SundayFirst}; }

const Moment None; // "no occurrence" in the tables

} // namespace

// Qt Test finds the private slots by name through the meta object. It calls the slot with the
// _data suffix first and then the plain one for each row, so renaming one of a pair without the
// other leaves the test without its table.
class TestRecurrence : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codesRoundTrip();
    void occursOnDay_data();
    void occursOnDay();
    void coveredDaysAgreeWithOccursOnDay();
    void preparedRowAgreesWithTheRules_data();
    void preparedRowAgreesWithTheRules();
    void preparedRowAgreesOnRandomRows();
    void normalizeRecurrenceStart_data();
    void normalizeRecurrenceStart();
    void validateRecurrence_data();
    void validateRecurrence();
    void nthOccurrenceDate_data();
    void nthOccurrenceDate();
    void nthOccurrenceBeyondTheCalendar_data();
    void nthOccurrenceBeyondTheCalendar();
    void countOccurrencesUntil_data();
    void countOccurrencesUntil();
    void occurrenceNeighbours_data();
    void occurrenceNeighbours();
    void computeReminderTime_data();
    void computeReminderTime();
    void dueOccurrence_data();
    void dueOccurrence();
    void malformedPatternsOccurAtTheirAnchorOnly_data();
    void malformedPatternsOccurAtTheirAnchorOnly();
};

// Text to code and back must give the same text. The row names in the tables below use these texts
// as labels, such as 31 for monthlyDay() rows and 42 for yearlyWeekday() rows.
void TestRecurrence::codesRoundTrip()
{
    for (const char *code : {"0", "11", "12", "2", "31", "32", "41", "42"})
        QCOMPARE(repeatCodeText(repeatCodeFromText(QString::fromLatin1(code))), QString::fromLatin1(code));
    // Unrecognised and empty texts both become Unknown. Such a row has no occurrence at all, not
    // even on its first day, whereas a known code with bad fields keeps its first one.
    QCOMPARE(repeatCodeFromText(u"5"), RepeatCode::Unknown);
    QCOMPARE(repeatCodeFromText(u""), RepeatCode::Unknown);
    // The flags read Monday, Friday and Saturday. An uneven set like this one would show a
    // reversed bit order, which a symmetrical one would hide.
    QCOMPARE(RecurrencePattern::weekDaysText(RecurrencePattern::weekDaysFromText(u"0100011")), QStringLiteral("0100011"));
    // A short text is dropped as a whole; it is not read as far as it goes, which would have given
    // Monday.
    QCOMPARE(RecurrencePattern::weekDaysFromText(u"01"), quint8(0));
    QCOMPARE(seriesEndText(seriesEndFromText(u"2")), QStringLiteral("2"));
    QCOMPARE(seriesEndFromText(u""), SeriesEnd::Never);
}

// The expected value is the occurrence that covers the day, which may have begun on an earlier
// one. Its begin and end are given in full, so a rule that finds the right day but shifts the
// times fails as well.
void TestRecurrence::occursOnDay_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<Moment>("occBegin"); // None: no occurrence
    QTest::addColumn<Moment>("occEnd");

    // The typed parameters matter: Qt Test wants the exact column type for each cell, and passing
    // Both through int w stores an int instead of the enum.
    const auto row = [](const char *name, RecurrencePattern p, Moment b, Moment e, int w, QDate day, Moment ob, Moment oe) {
        QTest::newRow(name) << p << b << e << w << day << ob << oe;
    };
    // One-time: 22:00-00:00 belongs to its first day; 00:00-00:00 of one day to that day.
    row("once 22-24 mon", once(), M(2024, 3, 4, 22), M(2024, 3, 5), Both, D(2024, 3, 4), M(2024, 3, 4, 22), M(2024, 3, 5));
    row("once 22-24 tue", once(), M(2024, 3, 4, 22), M(2024, 3, 5), Both, D(2024, 3, 5), None, None);
    row("once 0-0 same day", once(), M(2024, 3, 4), M(2024, 3, 4), Both, D(2024, 3, 4), M(2024, 3, 4), M(2024, 3, 4));
    row("once before", once(), M(2024, 3, 4, 9), M(2024, 3, 4, 10), Both, D(2024, 3, 3), None, None);
    // Every weekday from 22:00 to 00:00: each occurrence covers its own day only.
    row("12 wed", weekdays(), M(2025, 3, 3, 22), M(2025, 3, 4), Both, D(2025, 3, 5), M(2025, 3, 5, 22), M(2025, 3, 6));
    row("12 tue", weekdays(), M(2025, 3, 3, 22), M(2025, 3, 4), Both, D(2025, 3, 4), M(2025, 3, 4, 22), M(2025, 3, 5));
    row("12 fri", weekdays(), M(2025, 3, 3, 22), M(2025, 3, 4), Both, D(2025, 3, 7), M(2025, 3, 7, 22), M(2025, 3, 8));
    row("12 sat", weekdays(), M(2025, 3, 3, 22), M(2025, 3, 4), Both, D(2025, 3, 8), None, None);
    row("12 sun", weekdays(), M(2025, 3, 3, 22), M(2025, 3, 4), Both, D(2025, 3, 9), None, None);
    // Every 3 days from 1 January.
    row("11 jan 1", everyDays(3), M(2024, 1, 1, 9), M(2024, 1, 1, 10), Both, D(2024, 1, 1), M(2024, 1, 1, 9), M(2024, 1, 1, 10));
    row("11 jan 4", everyDays(3), M(2024, 1, 1, 9), M(2024, 1, 1, 10), Both, D(2024, 1, 4), M(2024, 1, 4, 9), M(2024, 1, 4, 10));
    row("11 jan 7", everyDays(3), M(2024, 1, 1, 9), M(2024, 1, 1, 10), Both, D(2024, 1, 7), M(2024, 1, 7, 9), M(2024, 1, 7, 10));
    row("11 jan 5", everyDays(3), M(2024, 1, 1, 9), M(2024, 1, 1, 10), Both, D(2024, 1, 5), None, None);
    // The occurrence is found by stepping back to the latest begin. 5 January is 4 days after the
    // first, and 4 mod 3 leaves 1, so it belongs to the occurrence of the 4th. 3 January is 2 days
    // past the begin on the 1st, one more than a two-day occurrence reaches, and stays empty.
    row("11 two-day jan 2", everyDays(3), M(2024, 1, 1, 9), M(2024, 1, 2, 10), Both, D(2024, 1, 2), M(2024, 1, 1, 9), M(2024, 1, 2, 10));
    row("11 two-day jan 5", everyDays(3), M(2024, 1, 1, 9), M(2024, 1, 2, 10), Both, D(2024, 1, 5), M(2024, 1, 4, 9), M(2024, 1, 5, 10));
    row("11 two-day jan 3", everyDays(3), M(2024, 1, 1, 9), M(2024, 1, 2, 10), Both, D(2024, 1, 3), None, None);
    // Every 2 weeks on Saturday and Sunday from Saturday 6 January 2024: the weeks follow the week start.
    const auto satSun = weekly(2, "1000001");
    const Moment ssB = M(2024, 1, 6, 10), ssE = M(2024, 1, 6, 11);
    // With Sunday first, Saturday the 6th closes the week of 31 December. The week of 7 to 13
    // January is skipped, 14 to 20 is active with its Sunday and Saturday at opposite ends, 21 to
    // 27 is skipped and the 28th opens the next active week.
    for (int day : {6, 14, 20, 28})
        row(qPrintable(QStringLiteral("2 sat+sun sunday-first %1 yes").arg(day)), satSun, ssB, ssE, SundayFirst, D(2024, 1, day), M(2024, 1, day, 10), M(2024, 1, day, 11));
    for (int day : {7, 13, 21, 27})
        row(qPrintable(QStringLiteral("2 sat+sun sunday-first %1 no").arg(day)), satSun, ssB, ssE, SundayFirst, D(2024, 1, day), None, None);
    // With Monday first, the 6th and 7th share the week of 1 to 7 January, so both days occur
    // together. 8 to 14 is skipped, 15 to 21 is active and 22 to 28 is skipped again.
    for (int day : {6, 7, 20, 21})
        row(qPrintable(QStringLiteral("2 sat+sun monday-first %1 yes").arg(day)), satSun, ssB, ssE, MondayFirst, D(2024, 1, day), M(2024, 1, day, 10), M(2024, 1, day, 11));
    for (int day : {13, 14, 27, 28})
        row(qPrintable(QStringLiteral("2 sat+sun monday-first %1 no").arg(day)), satSun, ssB, ssE, MondayFirst, D(2024, 1, day), None, None);
    // Mended: Monday and Tuesday 22:00-00:00; Tuesday shows its own occurrence.
    row("2 mon+tue 22-24 tue", weekly(1, "0110000"), M(2024, 3, 4, 22), M(2024, 3, 5), Both, D(2024, 3, 5), M(2024, 3, 5, 22), M(2024, 3, 6));
    row("2 mon+tue 22-24 mon", weekly(1, "0110000"), M(2024, 3, 4, 22), M(2024, 3, 5), Both, D(2024, 3, 11), M(2024, 3, 11, 22), M(2024, 3, 12));
    row("2 mon+tue 22-24 wed", weekly(1, "0110000"), M(2024, 3, 4, 22), M(2024, 3, 5), Both, D(2024, 3, 6), None, None);
    // Day 31 of every month: the last day of shorter months, 29 February in a leap year.
    const auto d31 = monthlyDay(1, 31);
    row("31 day31 feb 29", d31, M(2024, 1, 31, 9), M(2024, 1, 31, 10), Both, D(2024, 2, 29), M(2024, 2, 29, 9), M(2024, 2, 29, 10));
    // The last day replaces day 31 only where the month is shorter, and it is the true last day of
    // that year. 28 February stays empty in 2024 but is the day in 2025.
    row("31 day31 feb 28", d31, M(2024, 1, 31, 9), M(2024, 1, 31, 10), Both, D(2024, 2, 28), None, None);
    row("31 day31 apr 30", d31, M(2024, 1, 31, 9), M(2024, 1, 31, 10), Both, D(2024, 4, 30), M(2024, 4, 30, 9), M(2024, 4, 30, 10));
    row("31 day31 may 31", d31, M(2024, 1, 31, 9), M(2024, 1, 31, 10), Both, D(2024, 5, 31), M(2024, 5, 31, 9), M(2024, 5, 31, 10));
    row("31 day31 may 30", d31, M(2024, 1, 31, 9), M(2024, 1, 31, 10), Both, D(2024, 5, 30), None, None);
    row("31 day31 feb 2025", d31, M(2024, 1, 31, 9), M(2024, 1, 31, 10), Both, D(2025, 2, 28), M(2025, 2, 28, 9), M(2025, 2, 28, 10));
    // Every 12 months on day 31 lasting 336 touched days: 1 May 2025 steps back to 31 May 2024.
    const auto y31 = monthlyDay(12, 31);
    // From 31 May 2024 to 1 May 2025 are 335 days, so 336 dates are touched. May 2025 is itself on
    // the 12-month step, but its day 31 still lies ahead on the 1st, so looking only at the
    // current month would miss the occurrence in progress. 2 May is one date too late.
    row("31 n12 may 1 2025", y31, M(2024, 5, 31), M(2025, 5, 1, 12), Both, D(2025, 5, 1), M(2024, 5, 31), M(2025, 5, 1, 12));
    row("31 n12 may 2 2025", y31, M(2024, 5, 31), M(2025, 5, 1, 12), Both, D(2025, 5, 2), None, None);
    row("31 n12 may 31 2025", y31, M(2024, 5, 31), M(2025, 5, 1, 12), Both, D(2025, 5, 31), M(2025, 5, 31), M(2026, 5, 1, 12));
    // The last (fifth, else fourth) Friday of every month.
    const auto lastFri = monthlyWeekday(1, 5, 6);
    // February 2024 has Fridays on the 2nd, 9th, 16th and 23rd, so week 5 falls back to the
    // fourth. March has a fifth on the 29th, and then the 22nd must not count too.
    row("32 last fri feb 4th", lastFri, M(2024, 1, 26, 9), M(2024, 1, 26, 10), Both, D(2024, 2, 23), M(2024, 2, 23, 9), M(2024, 2, 23, 10));
    row("32 last fri mar 5th", lastFri, M(2024, 1, 26, 9), M(2024, 1, 26, 10), Both, D(2024, 3, 29), M(2024, 3, 29, 9), M(2024, 3, 29, 10));
    row("32 last fri mar 4th no", lastFri, M(2024, 1, 26, 9), M(2024, 1, 26, 10), Both, D(2024, 3, 22), None, None);
    // 13 February is the second Tuesday of its month, but with an interval of 2 counted from
    // January the month is skipped; 12 March is the next hit.
    row("32 2nd tue n2 skip", monthlyWeekday(2, 2, 3), M(2024, 1, 9, 9), M(2024, 1, 9, 10), Both, D(2024, 2, 13), None, None);
    row("32 2nd tue n2 mar", monthlyWeekday(2, 2, 3), M(2024, 1, 9, 9), M(2024, 1, 9, 10), Both, D(2024, 3, 12), M(2024, 3, 12, 9), M(2024, 3, 12, 10));
    // 29 February every year: 28 February in common years.
    const auto feb29 = yearlyDay(2, 29);
    row("41 feb29 2025", feb29, M(2024, 2, 29, 9), M(2024, 2, 29, 10), Both, D(2025, 2, 28), M(2025, 2, 28, 9), M(2025, 2, 28, 10));
    row("41 feb29 2028", feb29, M(2024, 2, 29, 9), M(2024, 2, 29, 10), Both, D(2028, 2, 29), M(2028, 2, 29, 9), M(2028, 2, 29, 10));
    // The 28th stands in for the 29th only when the year has no 29th, so nothing occurs on 28
    // February 2028.
    row("41 feb28 2028 no", feb29, M(2024, 2, 29, 9), M(2024, 2, 29, 10), Both, D(2028, 2, 28), None, None);
    row("42 last mon of may", yearlyWeekday(5, 5, 2), M(2024, 5, 27, 9), M(2024, 5, 27, 10), Both, D(2025, 5, 26), M(2025, 5, 26, 9), M(2025, 5, 26, 10));
    // An occurrence that begins on Per_Date and lasts two days covers both; the next one is gone.
    const auto ending = endingOn(everyDays(3), D(2024, 1, 4));
    row("per_date last begins", ending, M(2024, 1, 1, 9), M(2024, 1, 2, 10), Both, D(2024, 1, 4), M(2024, 1, 4, 9), M(2024, 1, 5, 10));
    row("per_date last 2nd day", ending, M(2024, 1, 1, 9), M(2024, 1, 2, 10), Both, D(2024, 1, 5), M(2024, 1, 4, 9), M(2024, 1, 5, 10));
    row("per_date next gone", ending, M(2024, 1, 1, 9), M(2024, 1, 2, 10), Both, D(2024, 1, 7), None, None);
    row("per_date weekly", endingOn(weekly(1, "0100000"), D(2024, 3, 11)), M(2024, 3, 4, 9), M(2024, 3, 4, 10), Both, D(2024, 3, 18), None, None);
    // The anchor is the first remaining occurrence even when it is off the pattern.
    row("31 anchor off pattern", d31, M(2024, 1, 15, 9), M(2024, 1, 15, 10), Both, D(2024, 1, 15), M(2024, 1, 15, 9), M(2024, 1, 15, 10));
    // The first begin on 15 January and the pattern's own day 31 both occur in January. An anchor
    // off the pattern is an extra occurrence and does not use up its month.
    row("31 after off-pattern anchor", d31, M(2024, 1, 15, 9), M(2024, 1, 15, 10), Both, D(2024, 1, 31), M(2024, 1, 31, 9), M(2024, 1, 31, 10));
    // Wednesday 6 March is shown because the series begins there, yet Wednesdays do not repeat.
    // The following Monday, the 11th, is the first day that the pattern itself supplies, and the
    // 13th is empty.
    row("2 anchor off pattern", weekly(1, "0100000"), M(2024, 3, 6, 9), M(2024, 3, 6, 10), Both, D(2024, 3, 6), M(2024, 3, 6, 9), M(2024, 3, 6, 10));
    row("2 off-pattern weekday later", weekly(1, "0100000"), M(2024, 3, 6, 9), M(2024, 3, 6, 10), Both, D(2024, 3, 13), None, None);
    row("2 monday after anchor", weekly(1, "0100000"), M(2024, 3, 6, 9), M(2024, 3, 6, 10), Both, D(2024, 3, 11), M(2024, 3, 11, 9), M(2024, 3, 11, 10));
    row("before anchor", everyDays(1), M(2024, 3, 4, 9), M(2024, 3, 4, 10), Both, D(2024, 3, 3), None, None);
    // An unknown code has no occurrence even on its first day. This differs from the malformed
    // patterns further down, which still occur there.
    row("unknown code", make(RepeatCode::Unknown), M(2024, 3, 4, 9), M(2024, 3, 4, 10), Both, D(2024, 3, 4), None, None);
}

void TestRecurrence::occursOnDay()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(int, weekStart);
    QFETCH(QDate, day);
    QFETCH(Moment, occBegin);
    QFETCH(Moment, occEnd);
    // The presence of an occurrence is compared before its times, because a failed QCOMPARE leaves
    // the function and the optional is read only when it holds a value. The same question then
    // goes to coveredDays() for a range of one day and to a PreparedRow, so each table row pins
    // three ways of answering.
    for (bool sundayFirst : weekStarts(weekStart)) {
        const auto occ = RecurrenceRules::occursOnDay({begin, end, pattern}, day, sundayFirst);
        QCOMPARE(occ.has_value(), occBegin != None);
        if (occ) {
            QCOMPARE(occ->begin, occBegin);
            QCOMPARE(occ->end, occEnd);
        }
        // The busy-day marks see the same days.
        QCOMPARE(bool(RecurrenceRules::coveredDays({begin, end, pattern}, day, 1, sundayFirst)), occBegin != None);
        QCOMPARE(RecurrenceRules::PreparedRow({begin, end, pattern}, sundayFirst).occursOnDay(day), occ);
    }
}

// The busy-day marks of a range are exactly the days the day test shows, for any row.
void TestRecurrence::coveredDaysAgreeWithOccursOnDay()
{
    // The fixed seed gives the same rows on every run, so a failure can be repeated. Adding,
    // removing or reordering a draw changes all the rows after it.
    QRandomGenerator rng(20240229);
    // The bound in the draw below has to match the number of codes here. Unknown is not among
    // them.
    const RepeatCode codes[] = {RepeatCode::Once, RepeatCode::EveryNDays, RepeatCode::EveryWeekday, RepeatCode::Weekly,
                                RepeatCode::MonthlyOnDay, RepeatCode::MonthlyOnWeekday, RepeatCode::YearlyOnDay,
                                RepeatCode::YearlyOnWeekday};
    for (int i = 0; i < 3000; ++i) {
        RecurrencePattern p = make(codes[rng.bounded(8)]);
        p.countVal = rng.bounded(4); // 0 is malformed
        // All 128 sets of seven flags can come up, including the empty one, and the day of the
        // month below runs from 0 to 32. Malformed rows are thus mixed in with good ones, and the
        // two functions must agree on them too.
        p.weekDays = quint8(rng.bounded(128));
        p.dayM = rng.bounded(33);
        p.monthY = 1 + rng.bounded(12);
        p.wNum = 1 + rng.bounded(5);
        p.dow = 1 + rng.bounded(7);
        const Moment begin = M(2024, 1, 1).addDays(rng.bounded(400)).addMinutes(rng.bounded(24) * 60);
        // A quarter of the rows have no length; the others last up to 959 half hours, just under
        // 20 days. Many occurrences are therefore longer than the gap to the next one and overlap
        // it, and both functions must then agree whether a day is covered.
        Moment end = begin.addMinutes(rng.bounded(4) == 0 ? 0 : 30 * rng.bounded(24 * 2 * 20));
        // Cutting the end back to midnight tests the rule that an occurrence ending at 00:00 does
        // not cover that day. It can also put the end before the begin, as with 09:00 to 15:00 on
        // one day, and the next step then makes the row zero-length.
        if (rng.bounded(3) == 0)
            end = end.dateOf(); // ends at exactly midnight
        if (end < begin)
            end = begin;
        if (rng.bounded(3) == 0)
            p.perDate = begin.dateOf().addDays(rng.bounded(200));
        // The range starts up to 499 days after 1 January 2024 and the series up to 399, so the
        // range may lie before the series, across its start or well inside it.
        const QDate first = D(2024, 1, 1).addDays(rng.bounded(500));
        const bool sundayFirst = rng.bounded(2);
        const RecurrenceRow row{begin, end, p};
        // Bit k of the result stands for the day first plus k, so the 42 days asked for fit into
        // its 64 bits.
        const quint64 marks = RecurrenceRules::coveredDays(row, first, 42, sundayFirst);
        for (int k = 0; k < 42; ++k) {
            const bool shown = RecurrenceRules::occursOnDay(row, first.addDays(k), sundayFirst).has_value();
            // The 1 has to be widened before the shift: k goes up to 41, and shifting a 32-bit int
            // that far is undefined. Random rows have no name, so the failure text spells out the
            // pattern, the times and the day instead.
            if (bool(marks & (quint64(1) << k)) != shown)
                QFAIL(qPrintable(QStringLiteral("code %1 n %2 days %3 dayM %4 begin %5 end %6 day %7 sundayFirst %8")
                                     .arg(repeatCodeText(p.repeat)).arg(p.countVal)
                                     .arg(RecurrencePattern::weekDaysText(p.weekDays)).arg(p.dayM)
                                     .arg(begin.toString(), end.toString(), first.addDays(k).toString(Qt::ISODate))
                                     .arg(sundayFirst)));
        }
    }
}

namespace {

// The day where a prepared row and the general rules part, or an empty text.
QString preparedRowDisagreement(const RecurrenceRow &row, QDate first, int days, bool sundayFirst)
{
    // One prepared row answers for all the days, since the week start is fixed when it is built. A
    // PreparedRow that carried something over from one question to the next would show up here.
    const RecurrenceRules::PreparedRow prepared(row, sundayFirst);
    for (int k = 0; k < days; ++k) {
        const QDate day = first.addDays(k);
        const auto expected = RecurrenceRules::occursOnDay(row, day, sundayFirst);
        // Both ways of asking, by date and by ready-made day parts, must give the same begin and
        // end as the general rules. Only the first differing day is reported, and callers take an
        // empty text as success.
        if (prepared.occursOnDay(day) != expected || prepared.occursOnDay(RecurrenceRules::DayParts(day)) != expected)
            return QStringLiteral("%1, sunday first %2: the rules say %3")
                .arg(day.toString(Qt::ISODate)).arg(sundayFirst).arg(expected ? expected->begin.toString() : "none");
    }
    return QString();
}

} // namespace

// A prepared row decides most series by the day's parts alone: it answers as the general rules do
// on every day around three years of the series, either week start.
void TestRecurrence::preparedRowAgreesWithTheRules_data()
{
    // There is no column for an expected occurrence, because the general rules supply it day by
    // day. Odd rows, such as one that ends before it begins, therefore ask for equal answers
    // without saying what the answer is.
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");

    const Moment b = M(2023, 12, 29, 9, 30), e = M(2023, 12, 29, 10, 45); // a Friday
    const auto row = [](const char *name, RecurrencePattern p, Moment begin, Moment end) {
        QTest::newRow(name) << p << begin << end;
    };
    // qPrintable points into a temporary string that lives until the end of the statement. That is
    // long enough, as newRow copies the name. The 400-day interval still begins three times in the
    // checked range: on 29 December 2023, 1 February 2025 and 8 March 2026.
    for (int n : {1, 2, 7, 30, 400})
        row(qPrintable(QStringLiteral("11 every %1 days").arg(n)), everyDays(n), b, e);
    row("12 from a friday", weekdays(), b, e);
    // 31 December 2023 is a Sunday, a day the weekday pattern itself never gives. A shortcut that
    // looks only at the weekday would lose this first occurrence.
    row("12 anchor on a sunday", weekdays(), M(2023, 12, 31, 9), M(2023, 12, 31, 10));
    // The series starts on Saturday 30 December. With Monday first, the Sunday after it is in the
    // same week; with Sunday first it opens the next one, which is skipped for intervals of 2 and
    // 3.
    for (int n : {1, 2, 3})
        row(qPrintable(QStringLiteral("2 sun+sat every %1 weeks").arg(n)), weekly(n, "1000001"), M(2023, 12, 30, 8), M(2023, 12, 30, 9));
    row("2 mon+wed+fri every 2 weeks", weekly(2, "0101010"), b, e);
    row("2 anchor off the pattern", weekly(3, "0010000"), b, e);
    row("2 every day every 5 weeks", weekly(5, "1111111"), b, e);
    for (int day : {28, 29, 30, 31})
        row(qPrintable(QStringLiteral("31 day %1 every month").arg(day)), monthlyDay(1, day), M(2024, 1, day, 9), M(2024, 1, day, 10));
    row("31 day 31 every 3 months, anchor off", monthlyDay(3, 31), b, e);
    row("31 day 15 every 12 months", monthlyDay(12, 15), M(2024, 1, 15, 9), M(2024, 1, 15, 10));
    for (int w = 1; w <= 5; ++w)
        row(qPrintable(QStringLiteral("32 week %1 saturday every 2 months").arg(w)), monthlyWeekday(2, w, 7), b, e);
    row("32 last sunday every month", monthlyWeekday(1, 5, 1), b, e);
    row("41 29 february", yearlyDay(2, 29), M(2024, 2, 29, 9), M(2024, 2, 29, 10));
    row("41 31 april, anchor off", yearlyDay(4, 31), b, e);
    row("42 last monday of may", yearlyWeekday(5, 5, 2), b, e);
    row("42 4th thursday of november", yearlyWeekday(11, 4, 5), b, e);
    row("ends on a date", endingOn(weekly(1, "0101000"), D(2024, 8, 31)), b, e);
    // 30 June is both the end date and the day that stands in for the 31st in June, so the limit
    // and the short-month rule meet on one day.
    row("ends after a count", endingOn(monthlyDay(1, 31), D(2024, 6, 30)), M(2024, 1, 31, 9), M(2024, 1, 31, 10));
    row("ends before its anchor", endingOn(everyDays(1), D(2023, 12, 1)), b, e);
    row("ends on its anchor", endingOn(everyDays(1), D(2023, 12, 29)), b, e);
    row("at midnight to midnight", everyDays(2), M(2024, 1, 1), M(2024, 1, 2));
    row("ends before its begin", weekdays(), b, b.addMinutes(-30));
    // From 09:30 on the 29th to 09:30 on the 31st three dates are touched, and all three must
    // return the occurrence that began on the 29th. A prepared row cannot settle this from the
    // parts of the asked day alone.
    row("covers three days", everyDays(5), b, b.addDays(2));
    // Monday and Friday evenings run on until 02:00, so Tuesday and Saturday must show the
    // occurrence of the day before.
    row("weekly covering two days", weekly(1, "0100010"), M(2024, 1, 1, 22), M(2024, 1, 2, 2));
    row("once", once(), b, e);
    row("malformed", monthlyDay(1, 40), b, e);
    row("unknown code", make(RepeatCode::Unknown), b, e);
}

void TestRecurrence::preparedRowAgreesWithTheRules()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    for (bool sundayFirst : {true, false}) {
        // The range opens four weeks before the common first begin of 29 December 2023, so days
        // ahead of a series are checked as well. Its 1098 days include 29 February 2024 and two
        // common years.
        const QString disagreement = preparedRowDisagreement({begin, end, pattern}, D(2023, 12, 1), 3 * 366, sundayFirst);
        QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    }
}

void TestRecurrence::preparedRowAgreesOnRandomRows()
{
    QRandomGenerator rng(6401);
    const RepeatCode codes[] = {RepeatCode::EveryNDays, RepeatCode::EveryWeekday, RepeatCode::Weekly,
                                RepeatCode::MonthlyOnDay, RepeatCode::MonthlyOnWeekday, RepeatCode::YearlyOnDay,
                                RepeatCode::YearlyOnWeekday};
    for (int i = 0; i < 1500; ++i) {
        // One-time rows are left out here; the seven remaining codes match the bound.
        RecurrencePattern p = make(codes[rng.bounded(7)]);
        // Unlike the draws in coveredDaysAgreeWithOccursOnDay(), these stay inside the range of
        // each field, with an interval of at least 1 and at least one weekday set. The rows thus
        // exercise the regular patterns and not the malformed ones.
        p.countVal = 1 + rng.bounded(5);
        p.weekDays = quint8(1 + rng.bounded(127));
        p.dayM = 1 + rng.bounded(31);
        p.monthY = 1 + rng.bounded(12);
        p.wNum = 1 + rng.bounded(5);
        p.dow = 1 + rng.bounded(7);
        // The latest begin is 89 quarter hours after midnight, 22:15, and the longest duration is
        // 7 quarter hours, 105 minutes. An occurrence can therefore end at exactly 24:00 but never
        // runs into the next day.
        const Moment begin = M(2023, 1, 1).addDays(rng.bounded(800)).addMinutes(15 * rng.bounded(90));
        const Moment end = begin.addMinutes(15 * rng.bounded(8));
        // The date drawn lies between 20 days before the begin and 479 days after it.
        if (rng.bounded(2) == 0)
            p.perDate = begin.dateOf().addDays(rng.bounded(500) - 20);
        const bool sundayFirst = rng.bounded(2);
        // The 400 days start three days before the series and reach more than a year past it, so
        // even a yearly pattern has room for a second occurrence.
        const QString disagreement = preparedRowDisagreement({begin, end, p}, begin.date().addDays(-3), 400, sundayFirst);
        QVERIFY2(disagreement.isEmpty(), qPrintable(QStringLiteral("row %1 (code %2): %3")
                                                        .arg(i).arg(repeatCodeText(p.repeat), disagreement)));
    }
}

// The begin is moved forward to the first day that fits the pattern, and its time of day is kept.
// A begin that already fits stays where it is.
void TestRecurrence::normalizeRecurrenceStart_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<Moment>("expected");
    const auto row = [](const char *name, RecurrencePattern p, Moment b, int w, Moment e) { QTest::newRow(name) << p << b << w << e; };
    // Rest of the week, then two skipped weeks.
    row("2 n3 mon from tue", weekly(3, "0100000"), M(2024, 1, 2, 10, 30), Both, M(2024, 1, 22, 10, 30));
    row("2 matches", weekly(1, "0010100"), M(2024, 1, 2, 10), Both, M(2024, 1, 2, 10));
    // With Monday first, the week of 1 to 7 January still has its Sunday ahead. With Sunday first,
    // the week began on 31 December, so its Sunday is past; the week of the 7th is skipped and the
    // 14th is the first match.
    row("2 n2 sun from mon, monday-first", weekly(2, "1000000"), M(2024, 1, 1, 8), MondayFirst, M(2024, 1, 7, 8));
    row("2 n2 sun from mon, sunday-first", weekly(2, "1000000"), M(2024, 1, 1, 8), SundayFirst, M(2024, 1, 14, 8));
    // An interval in days is counted from the begin itself, so any begin fits, even Saturday 6
    // January here. The weekday pattern moves the same Saturday to Monday.
    row("11 unchanged", everyDays(5), M(2024, 1, 6, 9), Both, M(2024, 1, 6, 9));
    row("12 sat to mon", weekdays(), M(2024, 1, 6, 9), Both, M(2024, 1, 8, 9));
    row("12 sun to mon", weekdays(), M(2024, 1, 7, 9), Both, M(2024, 1, 8, 9));
    row("31 day 20 from 25 jan", monthlyDay(1, 20), M(2024, 1, 25, 9), Both, M(2024, 2, 20, 9));
    // The 20th is past on 25 January, and the step is the full interval: three months on to 20
    // April. With an interval of 1, the row before it, February is next.
    row("31 day 20 n3 from 25 jan", monthlyDay(3, 20), M(2024, 1, 25, 9), Both, M(2024, 4, 20, 9));
    row("31 day 31 from 15 jan", monthlyDay(1, 31), M(2024, 1, 15, 9), Both, M(2024, 1, 31, 9));
    // 30 April already is the day 31 of its month, so the begin must not jump to 31 May.
    row("31 day 31 from 30 apr", monthlyDay(1, 31), M(2024, 4, 30, 9), Both, M(2024, 4, 30, 9));
    row("32 2nd tue passed", monthlyWeekday(1, 2, 3), M(2024, 1, 10, 9), Both, M(2024, 2, 13, 9));
    row("32 last fri", monthlyWeekday(1, 5, 6), M(2024, 2, 1, 9), Both, M(2024, 2, 23, 9));
    row("41 feb 29 from 1 mar 2023", yearlyDay(2, 29), M(2023, 3, 1, 9), Both, M(2024, 2, 29, 9));
    row("41 feb 29 on 28 feb 2025", yearlyDay(2, 29), M(2025, 2, 28, 9), Both, M(2025, 2, 28, 9));
    // The first Monday of September 2024 is the 2nd, one day before the begin, so the search goes
    // on to 1 September 2025.
    row("42 1st mon sep passed", yearlyWeekday(9, 1, 2), M(2024, 9, 3, 9), Both, M(2025, 9, 1, 9));
    row("malformed unchanged", weekly(1, "0000000"), M(2024, 1, 3, 9), Both, M(2024, 1, 3, 9));
}

void TestRecurrence::normalizeRecurrenceStart()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(Moment, begin);
    QFETCH(int, weekStart);
    QFETCH(Moment, expected);
    for (bool sundayFirst : weekStarts(weekStart))
        QCOMPARE(RecurrenceRules::normalizeRecurrenceStart(pattern, begin, sundayFirst), expected);
}

void TestRecurrence::validateRecurrence_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<int>("error"); // RecurrenceMessage
    QTest::addColumn<int>("focus"); // RecurrenceFocus
    QTest::addColumn<Moment>("newBegin");
    // An accepted row expects the begin after any move onto the pattern, which need not be the
    // begin passed in. Error and focus are stored as int, so the two enums need no meta type of
    // their own.
    const auto ok = [](const char *name, RecurrencePattern p, Moment b, Moment e, int w, Moment nb) {
        QTest::newRow(name) << p << b << e << w << int(RecurrenceMessage::None) << int(RecurrenceFocus::None) << nb;
    };
    // A refusal must hand the begin back unmoved, so the expected value is simply b.
    const auto refused = [](const char *name, RecurrencePattern p, Moment b, Moment e, int w, RecurrenceMessage m, RecurrenceFocus f) {
        QTest::newRow(name) << p << b << e << w << int(m) << int(f) << b;
    };
    // 2 December is 335 days after 1 January and still accepted, 3 December is 336 days after it
    // and refused. The yearly limit lies between these two rows.
    ok("41 335 days apart", yearlyDay(1, 1), M(2025, 1, 1, 9), M(2025, 12, 2, 9), Both, M(2025, 1, 1, 9));
    refused("41 336 days apart", yearlyDay(1, 1), M(2025, 1, 1, 9), M(2025, 12, 3, 9), Both, RecurrenceMessage::DurationTooLong, RecurrenceFocus::None);
    refused("42 336 days apart", yearlyWeekday(1, 1, 4), M(2025, 1, 1, 9), M(2025, 12, 3, 9), Both, RecurrenceMessage::DurationTooLong, RecurrenceFocus::None);
    // 10:00 to 01:00 touches two dates, one more than a daily series has room for. Ending at 00:00
    // touches only the first, so the row after this one is accepted.
    refused("11 n1 10:00-01:00", everyDays(1), M(2024, 3, 4, 10), M(2024, 3, 5, 1), Both, RecurrenceMessage::DurationTooLong, RecurrenceFocus::DayInterval);
    ok("11 n1 10:00-00:00", everyDays(1), M(2024, 3, 4, 10), M(2024, 3, 5), Both, M(2024, 3, 4, 10));
    ok("11 not moved", everyDays(2), M(2024, 3, 9, 10), M(2024, 3, 9, 11), Both, M(2024, 3, 9, 10));
    // The shortest gap between two chosen weekdays sets the limit. Monday to Tuesday leaves one
    // day, so two touched dates are refused, while Monday alone has a full week and takes seven
    // but not eight.
    refused("2 mon+tue two days", weekly(1, "0110000"), M(2024, 3, 4, 10), M(2024, 3, 5, 9), Both, RecurrenceMessage::DurationTooLong, RecurrenceFocus::FirstWeekday);
    ok("2 mon seven days", weekly(1, "0100000"), M(2024, 3, 4, 0), M(2024, 3, 10, 23), Both, M(2024, 3, 4, 0));
    refused("2 mon eight days", weekly(1, "0100000"), M(2024, 3, 4, 0), M(2024, 3, 11, 1), Both, RecurrenceMessage::DurationTooLong, RecurrenceFocus::FirstWeekday);
    // The gap between Saturday and Sunday depends on the week order.
    ok("2 sat+sun n2 six days sunday-first", weekly(2, "1000001"), M(2024, 1, 6, 9), M(2024, 1, 11, 9), SundayFirst, M(2024, 1, 6, 9));
    // With Monday first, Sunday the 7th directly follows Saturday the 6th, which leaves room for
    // one day. With Sunday first, the closest pair is Sunday the 14th and Saturday the 20th, six
    // days apart, so the row before this one may touch six dates.
    refused("2 sat+sun n2 two days monday-first", weekly(2, "1000001"), M(2024, 1, 6, 9), M(2024, 1, 7, 9), MondayFirst, RecurrenceMessage::DurationTooLong, RecurrenceFocus::FirstWeekday);
    refused("2 no weekday", weekly(1, "0000000"), M(2024, 3, 4, 9), M(2024, 3, 4, 10), Both, RecurrenceMessage::PatternInvalid, RecurrenceFocus::FirstWeekday);
    // Acceptance and a moved begin go together here: Tuesday 2 January does not fit the pattern,
    // and the begin comes back as Monday 22 January, just as normalizeRecurrenceStart() gives it.
    ok("2 moves begin", weekly(3, "0100000"), M(2024, 1, 2, 10), M(2024, 1, 2, 11), Both, M(2024, 1, 22, 10));
    refused("12 two dates", weekdays(), M(2024, 3, 4, 22), M(2024, 3, 5, 1), Both, RecurrenceMessage::DurationTooLong, RecurrenceFocus::EndDate);
    ok("12 22:00-00:00", weekdays(), M(2024, 3, 4, 22), M(2024, 3, 5), Both, M(2024, 3, 4, 22));
    ok("12 moves sat", weekdays(), M(2024, 3, 9, 9), M(2024, 3, 9, 10), Both, M(2024, 3, 11, 9));
    // The monthly rows fit a limit of 28 touched dates for each month of the interval. Twelve
    // months allow 336, which this row uses up exactly; one month allows 28, and 5 January to 2
    // February already touches 27 plus 2, or 29.
    ok("31 n12 336 touched", monthlyDay(12, 31), M(2024, 5, 31), M(2025, 5, 1, 12), Both, M(2024, 5, 31));
    refused("31 n1 29 touched", monthlyDay(1, 5), M(2024, 1, 5), M(2024, 2, 2, 12), Both, RecurrenceMessage::DurationTooLong, RecurrenceFocus::MonthDayInterval);
    refused("32 n1 29 touched", monthlyWeekday(1, 1, 2), M(2024, 1, 1), M(2024, 1, 29, 12), Both, RecurrenceMessage::DurationTooLong, RecurrenceFocus::MonthWeekdayInterval);
    ok("32 n1 28 touched", monthlyWeekday(1, 1, 2), M(2024, 1, 1), M(2024, 1, 28, 12), Both, M(2024, 1, 1));
    // A malformed pattern is refused as such even though its duration would be fine.
    refused("11 interval 0", everyDays(0), M(2024, 3, 4, 9), M(2024, 3, 4, 10), Both, RecurrenceMessage::PatternInvalid, RecurrenceFocus::DayInterval);
    refused("42 w_num 6", yearlyWeekday(5, 6, 2), M(2024, 3, 4, 9), M(2024, 3, 4, 10), Both, RecurrenceMessage::PatternInvalid, RecurrenceFocus::None);
}

void TestRecurrence::validateRecurrence()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(int, weekStart);
    QFETCH(int, error);
    QFETCH(int, focus);
    QFETCH(Moment, newBegin);
    for (bool sundayFirst : weekStarts(weekStart)) {
        const RecurrenceCheck check = RecurrenceRules::validateRecurrence(pattern, begin, end, sundayFirst);
        QCOMPARE(check.accepted, error == int(RecurrenceMessage::None));
        QCOMPARE(int(check.error), error);
        QCOMPARE(int(check.focus), focus);
        QCOMPARE(check.begin, newBegin);
    }
}

// Counting starts at 1 with the first day on or after the begin that fits the pattern. A begin off
// the pattern is not counted, although occursOnDay() shows it as an occurrence.
void TestRecurrence::nthOccurrenceDate_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<int>("n");
    QTest::addColumn<QDate>("expected");
    const auto row = [](const char *name, RecurrencePattern p, QDate b, int w, int n, QDate e) { QTest::newRow(name) << p << b << w << n << e; };
    row("11 n2 third", everyDays(2), D(2024, 3, 1), Both, 3, D(2024, 3, 5));
    row("12 from sat first", weekdays(), D(2024, 1, 6), Both, 1, D(2024, 1, 8));
    row("12 from sat sixth", weekdays(), D(2024, 1, 6), Both, 6, D(2024, 1, 15));
    // Wednesday 3 to Friday 5 January gives three days and the next full week five more, so the
    // eleventh is Wednesday the 17th.
    row("12 from wed 11th", weekdays(), D(2024, 1, 3), Both, 11, D(2024, 1, 17));
    // The Monday of the begin's week is past, so the first hit is Thursday 4 January. After a
    // skipped week follow the 15th and 18th, and after another the 29th and 1 February, which
    // makes five.
    row("2 n2 mon+thu first", weekly(2, "0100100"), D(2024, 1, 2), Both, 1, D(2024, 1, 4));
    row("2 n2 mon+thu second", weekly(2, "0100100"), D(2024, 1, 2), Both, 2, D(2024, 1, 15));
    row("2 n2 mon+thu third", weekly(2, "0100100"), D(2024, 1, 2), Both, 3, D(2024, 1, 18));
    row("2 n2 mon+thu fifth", weekly(2, "0100100"), D(2024, 1, 2), Both, 5, D(2024, 2, 1));
    // With no weekday flagged, the counting takes the begin's own weekday: Wednesday 3 January
    // plus two steps of three weeks is 14 February.
    row("2 none flagged wed", weekly(3, "0000000"), D(2024, 1, 3), Both, 3, D(2024, 2, 14));
    // The week start changes the path but not the third date. Monday first gives the 1st, 7th and
    // 15th, Sunday first the 1st, 14th and 15th, so only the rows for the second occurrence tell
    // the two orders apart.
    row("2 n2 sun+mon monday-first 3rd", weekly(2, "1100000"), D(2024, 1, 1), MondayFirst, 3, D(2024, 1, 15));
    row("2 n2 sun+mon sunday-first 3rd", weekly(2, "1100000"), D(2024, 1, 1), SundayFirst, 3, D(2024, 1, 15));
    row("2 n2 sun+mon monday-first 2nd", weekly(2, "1100000"), D(2024, 1, 1), MondayFirst, 2, D(2024, 1, 7));
    row("2 n2 sun+mon sunday-first 2nd", weekly(2, "1100000"), D(2024, 1, 1), SundayFirst, 2, D(2024, 1, 14));
    row("31 day31 first", monthlyDay(1, 31), D(2024, 1, 15), Both, 1, D(2024, 1, 31));
    row("31 day31 second", monthlyDay(1, 31), D(2024, 1, 15), Both, 2, D(2024, 2, 29));
    row("31 day20 from 25 jan", monthlyDay(1, 20), D(2024, 1, 25), Both, 1, D(2024, 2, 20));
    // Every second month from January gives 26 January, 29 March and 31 May, a mix of fourth and
    // fifth Fridays.
    row("32 last fri n2 3rd", monthlyWeekday(2, 5, 6), D(2024, 1, 1), Both, 3, D(2024, 5, 31));
    row("41 feb29 first", yearlyDay(2, 29), D(2023, 3, 1), Both, 1, D(2024, 2, 29));
    row("41 feb29 second", yearlyDay(2, 29), D(2023, 3, 1), Both, 2, D(2025, 2, 28));
    // November 2024 is over on 1 December, so the first hit is 27 November 2025 and the second 26
    // November 2026.
    row("42 4th thu nov 2nd", yearlyWeekday(11, 4, 5), D(2024, 12, 1), Both, 2, D(2026, 11, 26));
}

void TestRecurrence::nthOccurrenceDate()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(QDate, begin);
    QFETCH(int, weekStart);
    QFETCH(int, n);
    QFETCH(QDate, expected);
    for (bool sundayFirst : weekStarts(weekStart)) {
        QCOMPARE(RecurrenceRules::nthOccurrenceDate(pattern, begin, n, sundayFirst), std::optional(expected));
        // Counting up to the n-th occurrence gives n back.
        QDate until = expected;
        // countOccurrencesUntil() may change the date it is given, hence the separate variable. A
        // date that is itself an occurrence must come back as it was.
        QCOMPARE(RecurrenceRules::countOccurrencesUntil(pattern, begin, until, sundayFirst), n);
        QCOMPARE(until, expected);
    }
}

void TestRecurrence::nthOccurrenceBeyondTheCalendar_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<int>("n");
    QTest::addColumn<QDate>("expected"); // invalid: no date
    // With values this large, products of interval and count leave the range of an int. The result
    // must then be no date, not one that has wrapped around.
    constexpr int Max = std::numeric_limits<int>::max();
    const auto row = [](const char *name, RecurrencePattern p, QDate b, int n, QDate e) { QTest::newRow(name) << p << b << n << e; };
    row("11 huge interval and count", everyDays(Max), D(2024, 3, 1), Max, QDate());
    row("11 huge count", everyDays(1), D(2024, 3, 1), Max, QDate());
    row("12 huge count", weekdays(), D(2024, 3, 1), Max, QDate());
    // Two weekdays per step need about half of Max steps of Max weeks each, roughly 1.6e19 days.
    // That is past even a signed 64-bit number, so widening alone would not be enough.
    row("2 huge interval and count", weekly(Max, "0100100"), D(2024, 3, 1), Max, QDate());
    row("2 huge interval", weekly(Max, "0100000"), D(2024, 3, 1), 2, QDate());
    row("31 huge interval and count", monthlyDay(Max, 15), D(2024, 3, 1), Max, QDate());
    row("32 huge interval", monthlyWeekday(Max, 2, 3), D(2024, 3, 1), 2, QDate());
    row("41 huge count", yearlyDay(2, 29), D(2024, 3, 1), Max, QDate());
    row("42 huge count", yearlyWeekday(11, 4, 5), D(2024, 3, 1), Max, QDate());
    row("invalid begin", everyDays(2), QDate(), 1, QDate());
    // 31 December 9999 is still a valid answer and the day after it is not. These rows fix both
    // sides of that limit.
    row("last calendar day", everyDays(1), D(9999, 12, 30), 2, D(9999, 12, 31));
    row("after the last calendar day", everyDays(1), D(9999, 12, 30), 3, QDate());
    // The first match would fall in the year 10000, so there is no date even for the first
    // occurrence.
    row("first match after the calendar", yearlyDay(1, 1), D(9999, 12, 30), 1, QDate());
}

void TestRecurrence::nthOccurrenceBeyondTheCalendar()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(QDate, begin);
    QFETCH(int, n);
    QFETCH(QDate, expected);
    for (bool sundayFirst : {true, false}) {
        const std::optional<QDate> nth = RecurrenceRules::nthOccurrenceDate(pattern, begin, n, sundayFirst);
        QCOMPARE(nth, expected.isValid() ? std::optional(expected) : std::nullopt);
    }
}

// The end date goes in and comes out again. It stays as given when at least one occurrence falls
// on or before it, and otherwise moves forward to the first one; the count is then 1, never 0.
void TestRecurrence::countOccurrencesUntil_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<int>("count");
    QTest::addColumn<QDate>("untilAfter");
    const auto row = [](const char *name, RecurrencePattern p, QDate b, int w, QDate u, int c, QDate ua) { QTest::newRow(name) << p << b << w << u << c << ua; };
    // The 1st, 3rd and 5th are counted. The end date remains the 6th and is not pulled back to the
    // last occurrence.
    row("11 n2 to 6 mar", everyDays(2), D(2024, 3, 1), Both, D(2024, 3, 6), 3, D(2024, 3, 6));
    row("12 from sat to fri", weekdays(), D(2024, 1, 6), Both, D(2024, 1, 12), 5, D(2024, 1, 12));
    // From Saturday to Sunday there is no weekday, so the end moves on to Monday the 8th, the
    // first occurrence.
    row("12 from sat to sun", weekdays(), D(2024, 1, 6), Both, D(2024, 1, 7), 1, D(2024, 1, 8));
    row("12 from wed to next sun", weekdays(), D(2024, 1, 3), Both, D(2024, 1, 14), 8, D(2024, 1, 14));
    row("31 day31 to 30 apr", monthlyDay(1, 31), D(2024, 1, 15), Both, D(2024, 4, 30), 4, D(2024, 4, 30));
    row("31 day31 to 29 apr", monthlyDay(1, 31), D(2024, 1, 15), Both, D(2024, 4, 29), 3, D(2024, 4, 29));
    row("31 day20 to 1 feb", monthlyDay(1, 20), D(2024, 1, 25), Both, D(2024, 2, 1), 1, D(2024, 2, 20));
    row("41 to 10 apr 2025", yearlyDay(3, 15), D(2024, 3, 15), Both, D(2025, 4, 10), 2, D(2025, 4, 10));
    row("41 to 10 mar 2025", yearlyDay(3, 15), D(2024, 3, 15), Both, D(2025, 3, 10), 1, D(2025, 3, 10));
    row("2 n2 mon+thu to 17 jan", weekly(2, "0100100"), D(2024, 1, 2), Both, D(2024, 1, 17), 2, D(2024, 1, 17));
    // 10 January lies in the skipped week, so only Thursday the 4th is counted.
    row("2 n2 mon+thu in skipped week", weekly(2, "0100100"), D(2024, 1, 2), Both, D(2024, 1, 10), 1, D(2024, 1, 10));
    row("32 2nd tue n3 to 31 dec", monthlyWeekday(3, 2, 3), D(2024, 1, 1), Both, D(2024, 12, 31), 4, D(2024, 12, 31));
    row("42 to same day", yearlyWeekday(11, 4, 5), D(2024, 11, 28), Both, D(2024, 11, 28), 1, D(2024, 11, 28));
    // Mended: an end before the begin counts the first occurrence and never ends before it.
    row("11 until before begin", everyDays(3), D(2024, 3, 10), Both, D(2024, 3, 1), 1, D(2024, 3, 10));
    row("12 weekday until before begin", weekdays(), D(2024, 3, 6), Both, D(2024, 3, 4), 1, D(2024, 3, 6));
    row("2 until before begin", weekly(1, "0000010"), D(2024, 3, 6), Both, D(2024, 3, 1), 1, D(2024, 3, 8));
}

void TestRecurrence::countOccurrencesUntil()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(QDate, begin);
    QFETCH(int, weekStart);
    QFETCH(QDate, until);
    QFETCH(int, count);
    QFETCH(QDate, untilAfter);
    for (bool sundayFirst : weekStarts(weekStart)) {
        // A fresh copy for each week start, since the call may move the date and the second round
        // would otherwise begin with the result of the first.
        QDate u = until;
        QCOMPARE(RecurrenceRules::countOccurrencesUntil(pattern, begin, u, sundayFirst), count);
        QCOMPARE(u, untilAfter);
    }
}

// A date is answered with the occurrence that covers it, the begin of the one before and both
// times of the one after. All times of day come from the first begin and end.
void TestRecurrence::occurrenceNeighbours_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<Moment>("occBegin");
    QTest::addColumn<Moment>("occEnd");
    QTest::addColumn<Moment>("prevBegin");
    QTest::addColumn<Moment>("nextBegin");
    QTest::addColumn<Moment>("nextEnd");
    const auto row = [](const char *name, RecurrencePattern p, Moment b, Moment e, int w, QDate d, Moment ob, Moment oe, Moment pb, Moment nb, Moment ne) {
        QTest::newRow(name) << p << b << e << w << d << ob << oe << pb << nb << ne;
    };
    row("11 n3 9 mar", everyDays(3), M(2025, 3, 3, 9), M(2025, 3, 3, 10), Both, D(2025, 3, 9),
        M(2025, 3, 9, 9), M(2025, 3, 9, 10), M(2025, 3, 6, 9), M(2025, 3, 12, 9), M(2025, 3, 12, 10));
    row("11 n3 10 mar", everyDays(3), M(2025, 3, 3, 9), M(2025, 3, 3, 10), Both, D(2025, 3, 10),
        M(2025, 3, 9, 9), M(2025, 3, 9, 10), M(2025, 3, 6, 9), M(2025, 3, 12, 9), M(2025, 3, 12, 10));
    // 11 March is the middle day of the occurrence from the 10th to the 12th, and the neighbours
    // are counted from its begin, not from the asked date.
    row("11 n7 three-day span", everyDays(7), M(2025, 3, 3, 9), M(2025, 3, 5, 17), Both, D(2025, 3, 11),
        M(2025, 3, 10, 9), M(2025, 3, 12, 17), M(2025, 3, 3, 9), M(2025, 3, 17, 9), M(2025, 3, 19, 17));
    row("12 fri", weekdays(), M(2025, 3, 3, 9), M(2025, 3, 3, 10), Both, D(2025, 3, 7),
        M(2025, 3, 7, 9), M(2025, 3, 7, 10), M(2025, 3, 6, 9), M(2025, 3, 10, 9), M(2025, 3, 10, 10));
    row("12 mon", weekdays(), M(2025, 3, 3, 9), M(2025, 3, 3, 10), Both, D(2025, 3, 10),
        M(2025, 3, 10, 9), M(2025, 3, 10, 10), M(2025, 3, 7, 9), M(2025, 3, 11, 9), M(2025, 3, 11, 10));
    // For a weekday series the asked date is taken as it stands, even on a Saturday. Its
    // neighbours are the nearest real weekdays, Friday the 7th and Monday the 10th.
    row("12 sat", weekdays(), M(2025, 3, 3, 9), M(2025, 3, 3, 10), Both, D(2025, 3, 8),
        M(2025, 3, 8, 9), M(2025, 3, 8, 10), M(2025, 3, 7, 9), M(2025, 3, 10, 9), M(2025, 3, 10, 10));
    row("12 22-24", weekdays(), M(2025, 3, 3, 22), M(2025, 3, 4), Both, D(2025, 3, 5),
        M(2025, 3, 5, 22), M(2025, 3, 6), M(2025, 3, 4, 22), M(2025, 3, 6, 22), M(2025, 3, 7));
    row("2 n2 mon+wed sunday-first", weekly(2, "0101000"), M(2025, 3, 3, 9), M(2025, 3, 3, 10), SundayFirst, D(2025, 3, 5),
        M(2025, 3, 5, 9), M(2025, 3, 5, 10), M(2025, 3, 3, 9), M(2025, 3, 17, 9), M(2025, 3, 17, 10));
    row("2 n2 mon+wed monday-first", weekly(2, "0101000"), M(2025, 3, 3, 9), M(2025, 3, 3, 10), MondayFirst, D(2025, 3, 5),
        M(2025, 3, 5, 9), M(2025, 3, 5, 10), M(2025, 3, 3, 9), M(2025, 3, 17, 9), M(2025, 3, 17, 10));
    // With Monday first, 3 and 9 March share one week, so Monday the 3rd comes before Sunday the
    // 9th. The next active week is 17 to 23 March.
    row("2 n2 sun+mon monday-first 9 mar", weekly(2, "1100000"), M(2025, 3, 3, 9), M(2025, 3, 3, 10), MondayFirst, D(2025, 3, 9),
        M(2025, 3, 9, 9), M(2025, 3, 9, 10), M(2025, 3, 3, 9), M(2025, 3, 17, 9), M(2025, 3, 17, 10));
    row("2 n2 sun+mon monday-first 17 mar", weekly(2, "1100000"), M(2025, 3, 3, 9), M(2025, 3, 3, 10), MondayFirst, D(2025, 3, 17),
        M(2025, 3, 17, 9), M(2025, 3, 17, 10), M(2025, 3, 9, 9), M(2025, 3, 23, 9), M(2025, 3, 23, 10));
    // With Sunday first, the Sunday of the first week, 2 March, lies before the series. The next
    // active week opens with Sunday the 16th, so the occurrence before it is Monday the 3rd.
    row("2 n2 sun+mon sunday-first 16 mar", weekly(2, "1100000"), M(2025, 3, 3, 9), M(2025, 3, 3, 10), SundayFirst, D(2025, 3, 16),
        M(2025, 3, 16, 9), M(2025, 3, 16, 10), M(2025, 3, 3, 9), M(2025, 3, 17, 9), M(2025, 3, 17, 10));
    row("2 n3 one day", weekly(3, "0000100"), M(2025, 3, 6, 9), M(2025, 3, 6, 10), Both, D(2025, 3, 27),
        M(2025, 3, 27, 9), M(2025, 3, 27, 10), M(2025, 3, 6, 9), M(2025, 4, 17, 9), M(2025, 4, 17, 10));
    // Mended: Tuesday's own occurrence, not Monday's that ends at 00:00.
    row("2 mon+tue 22-24 tue", weekly(1, "0110000"), M(2024, 3, 4, 22), M(2024, 3, 5), Both, D(2024, 3, 12),
        M(2024, 3, 12, 22), M(2024, 3, 13), M(2024, 3, 11, 22), M(2024, 3, 18, 22), M(2024, 3, 19));
    // A day no occurrence covers: the latest occurrence before it.
    row("2 uncovered day", weekly(1, "0100000"), M(2025, 3, 3, 9), M(2025, 3, 3, 10), Both, D(2025, 3, 12),
        M(2025, 3, 10, 9), M(2025, 3, 10, 10), M(2025, 3, 3, 9), M(2025, 3, 17, 9), M(2025, 3, 17, 10));
    row("31 day31 30 apr", monthlyDay(1, 31), M(2025, 1, 31, 9), M(2025, 1, 31, 10), Both, D(2025, 4, 30),
        M(2025, 4, 30, 9), M(2025, 4, 30, 10), M(2025, 3, 31, 9), M(2025, 5, 31, 9), M(2025, 5, 31, 10));
    row("31 day15 n12", monthlyDay(12, 15), M(2023, 5, 15, 9), M(2023, 5, 15, 10), Both, D(2025, 5, 15),
        M(2025, 5, 15, 9), M(2025, 5, 15, 10), M(2024, 5, 15, 9), M(2026, 5, 15, 9), M(2026, 5, 15, 10));
    // An interval above 12 has to carry into the year: March 2024 plus 14 months is May 2025, and
    // 14 more make July 2026.
    row("31 day15 n14", monthlyDay(14, 15), M(2024, 3, 15, 9), M(2024, 3, 15, 10), Both, D(2025, 5, 15),
        M(2025, 5, 15, 9), M(2025, 5, 15, 10), M(2024, 3, 15, 9), M(2026, 7, 15, 9), M(2026, 7, 15, 10));
    // A begin day off the pattern (an imported row) is the occurrence before the pattern's first.
    row("31 day31 from 15 jan", monthlyDay(1, 31), M(2025, 1, 15, 9), M(2025, 1, 15, 10), Both, D(2025, 1, 31),
        M(2025, 1, 31, 9), M(2025, 1, 31, 10), M(2025, 1, 15, 9), M(2025, 2, 28, 9), M(2025, 2, 28, 10));
    row("41 10 mar from 15 jan", yearlyDay(3, 10), M(2025, 1, 15, 9), M(2025, 1, 15, 10), Both, D(2025, 3, 12),
        M(2025, 3, 10, 9), M(2025, 3, 10, 10), M(2025, 1, 15, 9), M(2026, 3, 10, 9), M(2026, 3, 10, 10));
    row("32 last fri", monthlyWeekday(1, 5, 6), M(2024, 1, 26, 9), M(2024, 1, 26, 10), Both, D(2024, 2, 23),
        M(2024, 2, 23, 9), M(2024, 2, 23, 10), M(2024, 1, 26, 9), M(2024, 3, 29, 9), M(2024, 3, 29, 10));
    row("41 feb29", yearlyDay(2, 29), M(2024, 2, 29, 9), M(2024, 2, 29, 10), Both, D(2025, 3, 1),
        M(2025, 2, 28, 9), M(2025, 2, 28, 10), M(2024, 2, 29, 9), M(2026, 2, 28, 9), M(2026, 2, 28, 10));
    row("42 times of b_date", yearlyWeekday(11, 4, 5), M(2024, 11, 28, 18, 30), M(2024, 11, 28, 21), Both, D(2025, 12, 1),
        M(2025, 11, 27, 18, 30), M(2025, 11, 27, 21), M(2024, 11, 28, 18, 30), M(2026, 11, 26, 18, 30), M(2026, 11, 26, 21));
}

void TestRecurrence::occurrenceNeighbours()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(int, weekStart);
    QFETCH(QDate, date);
    QFETCH(Moment, occBegin);
    QFETCH(Moment, occEnd);
    QFETCH(Moment, prevBegin);
    QFETCH(Moment, nextBegin);
    QFETCH(Moment, nextEnd);
    for (bool sundayFirst : weekStarts(weekStart)) {
        const auto n = RecurrenceRules::occurrenceNeighbours({begin, end, pattern}, date, sundayFirst);
        // Checked first because QVERIFY leaves the function on failure, and the comparisons below
        // read through n.
        QVERIFY(n);
        QCOMPARE(n->occurrenceBegin, occBegin);
        QCOMPARE(n->occurrenceEnd, occEnd);
        QCOMPARE(n->previousBegin, prevBegin);
        QCOMPARE(n->nextBegin, nextBegin);
        QCOMPARE(n->nextEnd, nextEnd);
    }
}

// A reminder is refused when its lead would reach back too far towards the occurrence before. The
// rows come mostly in pairs, the longest lead that is accepted and the first one that is not.
void TestRecurrence::computeReminderTime_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<Moment>("remind"); // None: refused
    const auto row = [](const char *name, RecurrencePattern p, Moment b, int a, int u, int w, Moment r) { QTest::newRow(name) << p << b << a << u << w << r; };
    row("once 15 min", once(), M(2024, 3, 4, 9), 15, Minutes, Both, M(2024, 3, 4, 8, 45));
    // A one-time appointment has no occurrence before it, so even 700 days ahead is accepted.
    row("once 100 weeks", once(), M(2024, 3, 4, 9), 100, Weeks, Both, M(2024, 3, 4, 9).addDays(-700));
    // A unit outside the known ones means no lead, and the reminder falls on the begin itself.
    row("no unit", everyDays(1), M(2024, 3, 4, 9), 15, -1, Both, M(2024, 3, 4, 9));
    for (const auto &[name, p] : std::initializer_list<std::pair<const char *, RecurrencePattern>>{{"11", everyDays(1)}, {"12", weekdays()}, {"2", weekly(1, "0100000")},
                                  {"31", monthlyDay(1, 5)}, {"32", monthlyWeekday(1, 1, 2)}, {"41", yearlyDay(3, 4)}, {"42", yearlyWeekday(3, 1, 2)}})
        row(qPrintable(QStringLiteral("amount 0 %1").arg(QString::fromLatin1(name))), p, M(2024, 3, 4, 9), 0, Minutes, Both, M(2024, 3, 4, 9));
    // The reminder would fall at 23:55 the day before, which a daily series refuses. The weekday
    // rows below draw the same line: nine hours before 09:00 is midnight and accepted, ten is not.
    row("11 00:10 15 min", everyDays(1), M(2024, 3, 4, 0, 10), 15, Minutes, Both, None);
    row("11 09:00 8 hours", everyDays(1), M(2024, 3, 4, 9), 8, Hours, Both, M(2024, 3, 4, 1));
    row("12 9 hours", weekdays(), M(2024, 3, 4, 9), 9, Hours, Both, M(2024, 3, 4));
    row("12 10 hours", weekdays(), M(2024, 3, 4, 9), 10, Hours, Both, None);
    // Monday to Wednesday is the shortest gap, two days, so the lead has to stay below two.
    row("2 mon+wed 1 day", weekly(1, "0101000"), M(2024, 3, 4, 9), 1, Days, Both, M(2024, 3, 3, 9));
    row("2 mon+wed 2 days", weekly(1, "0101000"), M(2024, 3, 4, 9), 2, Days, Both, None);
    row("2 mon 6 days", weekly(1, "0100000"), M(2024, 3, 4, 9), 6, Days, Both, M(2024, 2, 27, 9));
    row("2 mon 7 days", weekly(1, "0100000"), M(2024, 3, 4, 9), 7, Days, Both, None);
    row("2 n2 mon 13 days", weekly(2, "0100000"), M(2024, 3, 4, 9), 13, Days, Both, M(2024, 2, 20, 9));
    row("2 n2 mon 14 days", weekly(2, "0100000"), M(2024, 3, 4, 9), 14, Days, Both, None);
    row("2 no weekday", weekly(1, "0000000"), M(2024, 3, 4, 9), 0, Minutes, Both, None);
    // Mended: the gap follows the user's week order.
    row("2 n2 sat+sun 5 days sunday-first", weekly(2, "1000001"), M(2024, 3, 9, 9), 5, Days, SundayFirst, M(2024, 3, 4, 9));
    // With Sunday first, the shortest gap runs from Sunday to the Saturday six days later, so five
    // days pass and six do not. With Monday first, Saturday and Sunday are neighbours and even one
    // day is too much, while nine hours stay within the same date.
    row("2 n2 sat+sun 6 days sunday-first", weekly(2, "1000001"), M(2024, 3, 9, 9), 6, Days, SundayFirst, None);
    row("2 n2 sat+sun 1 day monday-first", weekly(2, "1000001"), M(2024, 3, 9, 9), 1, Days, MondayFirst, None);
    row("2 n2 sat+sun 0 days monday-first", weekly(2, "1000001"), M(2024, 3, 9, 9), 9, Hours, MondayFirst, M(2024, 3, 9));
    // Monthly leads must stay below 28 days for each month of the interval: 27 and 28 here, 55 and
    // 56 for every second month.
    row("31 27 days", monthlyDay(1, 4), M(2024, 3, 4, 9), 27, Days, Both, M(2024, 2, 6, 9));
    row("31 28 days", monthlyDay(1, 4), M(2024, 3, 4, 9), 28, Days, Both, None);
    row("32 n2 55 days", monthlyWeekday(2, 1, 2), M(2024, 3, 4, 9), 55, Days, Both, M(2024, 1, 9, 9));
    row("32 n2 56 days", monthlyWeekday(2, 1, 2), M(2024, 3, 4, 9), 56, Days, Both, None);
    row("41 335 days", yearlyDay(3, 4), M(2025, 3, 4, 9), 335, Days, Both, M(2025, 3, 4, 9).addDays(-335));
    row("41 336 days", yearlyDay(3, 4), M(2025, 3, 4, 9), 336, Days, Both, None);
    // 47 weeks are 329 days, and 48 weeks are 336, the same count that the row with days refuses.
    row("42 47 weeks", yearlyWeekday(3, 1, 3), M(2025, 3, 4, 9), 47, Weeks, Both, M(2025, 3, 4, 9).addDays(-329));
    row("42 48 weeks", yearlyWeekday(3, 1, 3), M(2025, 3, 4, 9), 48, Weeks, Both, None);
    // Amounts beyond the amount field's signed 16 bits (a damaged row) saturate; none overflows.
    constexpr int IntMin = std::numeric_limits<int>::min(), IntMax = std::numeric_limits<int>::max();
    // The amount is held at -32768, and subtracting a negative lead puts the reminder after the
    // begin.
    row("once INT_MIN minutes", once(), M(2024, 3, 4, 9), IntMin, Minutes, Both, M(2024, 3, 4, 9).addMinutes(32768));
    row("once INT_MAX weeks", once(), M(2024, 3, 4, 9), IntMax, Weeks, Both, M(2024, 3, 4, 9).addDays(-7 * 32767));
    row("11 INT_MIN days", everyDays(1), M(2024, 3, 4, 9), IntMin, Days, Both, M(2024, 3, 4, 9).addDays(32768));
    // Even after the cut to 32767 hours the lead is about 1365 days, far beyond what a yearly
    // series accepts.
    row("41 INT_MAX hours", yearlyDay(3, 4), M(2024, 3, 4, 9), IntMax, Hours, Both, None);
}

void TestRecurrence::computeReminderTime()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(Moment, begin);
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(int, weekStart);
    QFETCH(Moment, remind);
    for (bool sundayFirst : weekStarts(weekStart)) {
        const auto r = RecurrenceRules::computeReminderTime(begin, amount, unit, pattern, sundayFirst);
        QCOMPARE(r.has_value(), remind != None);
        if (r)
            QCOMPARE(*r, remind);
    }
}

// The answer is the date of the latest occurrence whose reminder moment has been reached. Until
// the next reminder comes, the previous occurrence stays the due one, however long ago it was.
void TestRecurrence::dueOccurrence_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<int>("leadMinutes");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<Moment>("now");
    QTest::addColumn<QDate>("expected");
    const auto row = [](const char *name, RecurrencePattern p, Moment b, int lead, int w, Moment now, QDate e) { QTest::newRow(name) << p << b << lead << w << now << e; };
    const Moment mar4 = M(2024, 3, 4, 9);
    row("11 n2 mon 08:45", everyDays(2), mar4, 30, Both, M(2024, 3, 4, 8, 45), D(2024, 3, 4));
    row("11 n2 wed 08:45", everyDays(2), mar4, 30, Both, M(2024, 3, 6, 8, 45), D(2024, 3, 6));
    // The reminder for Wednesday comes at 08:30. At 08:15 Monday is still the due occurrence; at
    // 08:45, the row before this one, it is Wednesday.
    row("11 n2 wed 08:15", everyDays(2), mar4, 30, Both, M(2024, 3, 6, 8, 15), D(2024, 3, 4));
    row("11 n2 sat 12:00", everyDays(2), mar4, 30, Both, M(2024, 3, 9, 12), D(2024, 3, 8));
    row("12 mon 08:00", weekdays(), mar4, 30, Both, M(2024, 3, 11, 8), D(2024, 3, 8));
    row("12 mon 08:45", weekdays(), mar4, 30, Both, M(2024, 3, 11, 8, 45), D(2024, 3, 11));
    row("12 sat", weekdays(), mar4, 30, Both, M(2024, 3, 9, 12), D(2024, 3, 8));
    // The reminder moment itself counts as reached. One millisecond earlier, the next row, the
    // answer is still Friday the 8th.
    row("12 exactly due", weekdays(), mar4, 30, Both, M(2024, 3, 11, 8, 30), D(2024, 3, 11));
    row("12 a ms early", weekdays(), mar4, 30, Both, M(2024, 3, 11, 8, 30).addMSecs(-1), D(2024, 3, 8));
    const auto wedSun = weekly(2, "1001000");
    // The active weeks hold 6 and 10 March, then 20 and 24 March. With three days of lead, the
    // 20th is announced on the 17th and the 24th on the 21st at 09:00, so the 14th still gives the
    // 10th and the 21st at 10:00 already gives the 24th.
    row("2 n2 wed+sun thu 14", wedSun, M(2024, 3, 6, 9), 3 * 1440, MondayFirst, M(2024, 3, 14, 10), D(2024, 3, 10));
    row("2 n2 wed+sun thu 21", wedSun, M(2024, 3, 6, 9), 3 * 1440, MondayFirst, M(2024, 3, 21, 10), D(2024, 3, 24));
    row("2 n2 wed+sun sat 16", wedSun, M(2024, 3, 6, 9), 3 * 1440, MondayFirst, M(2024, 3, 16, 10), D(2024, 3, 10));
    // Mended: the latest due occurrence of a Monday, Tuesday and Saturday series.
    row("2 mon+tue+sat fri 15", weekly(1, "0110001"), mar4, 30, Both, M(2024, 3, 15, 12), D(2024, 3, 12));
    row("2 mon+tue+sat sun 17", weekly(1, "0110001"), mar4, 30, Both, M(2024, 3, 17, 12), D(2024, 3, 16));
    // January 2024 plus 18 months is July 2025, and a lead of one day makes it due on the 14th at
    // 09:00. On the 13th the answer is still the occurrence of January 2024.
    row("31 n18 14 jul", monthlyDay(18, 15), M(2024, 1, 15, 9), 1440, Both, M(2025, 7, 14, 12), D(2025, 7, 15));
    row("31 n18 13 jul", monthlyDay(18, 15), M(2024, 1, 15, 9), 1440, Both, M(2025, 7, 13, 12), D(2024, 1, 15));
    row("31 n12 day31 08:30", monthlyDay(12, 31), M(2024, 1, 31, 9), 60, Both, M(2025, 1, 31, 8, 30), D(2025, 1, 31));
    row("31 n12 day31 07:30", monthlyDay(12, 31), M(2024, 1, 31, 9), 60, Both, M(2025, 1, 31, 7, 30), D(2024, 1, 31));
    row("31 n1 day31 apr 08:30", monthlyDay(1, 31), M(2024, 1, 31, 9), 60, Both, M(2024, 4, 30, 8, 30), D(2024, 4, 30));
    row("31 n1 day31 apr 07:30", monthlyDay(1, 31), M(2024, 1, 31, 9), 60, Both, M(2024, 4, 30, 7, 30), D(2024, 3, 31));
    row("41 feb29 08:30", yearlyDay(2, 29), M(2024, 2, 29, 9), 60, Both, M(2025, 2, 28, 8, 30), D(2025, 2, 28));
    row("41 feb29 07:30", yearlyDay(2, 29), M(2024, 2, 29, 9), 60, Both, M(2025, 2, 28, 7, 30), D(2024, 2, 29));
    row("32 last fri apr", monthlyWeekday(1, 5, 6), M(2024, 3, 29, 9), 60, Both, M(2024, 4, 26, 8, 30), D(2024, 4, 26));
    row("42 last fri apr", yearlyWeekday(4, 5, 6), M(2024, 4, 26, 9), 60, Both, M(2025, 4, 25, 8, 30), D(2025, 4, 25));
    // Once a series has ended, its last occurrence stays the due one. In the weekly row the end
    // date, the 12th, is a Tuesday, so the answer is Monday the 11th.
    row("11 ended", endingOn(everyDays(1), D(2024, 3, 10)), mar4, 30, Both, M(2024, 3, 20, 12), D(2024, 3, 10));
    row("2 ended", endingOn(weekly(1, "0100000"), D(2024, 3, 12)), mar4, 30, Both, M(2024, 3, 20, 12), D(2024, 3, 11));
    row("malformed", everyDays(0), mar4, 30, Both, M(2024, 3, 20, 12), D(2024, 3, 4));
}

void TestRecurrence::dueOccurrence()
{
    QFETCH(RecurrencePattern, pattern);
    QFETCH(Moment, begin);
    QFETCH(int, leadMinutes);
    QFETCH(int, weekStart);
    QFETCH(Moment, now);
    QFETCH(QDate, expected);
    for (bool sundayFirst : weekStarts(weekStart)) {
        const RecurrenceRow row{begin, begin.addMinutes(60), pattern};
        // The lead is not passed as a number but as the reminder moment of the first occurrence.
        // With a begin at 09:00 and 30 minutes, that is 08:30 on the first day.
        QCOMPARE(RecurrenceRules::dueOccurrence(row, begin.addMinutes(-leadMinutes), now, sundayFirst), expected);
    }
}

// Each row breaks one field: an interval of 0 or less, no weekday, or a day, week, weekday or
// month outside its range.
void TestRecurrence::malformedPatternsOccurAtTheirAnchorOnly_data()
{
    QTest::addColumn<RecurrencePattern>("pattern");
    QTest::newRow("11 interval 0") << everyDays(0);
    QTest::newRow("11 interval -3") << everyDays(-3);
    QTest::newRow("2 interval 0") << weekly(0, "0100000");
    QTest::newRow("2 no day") << weekly(1, "0000000");
    auto shortDays = weekly(1, "0000000");
    shortDays.weekDays = RecurrencePattern::weekDaysFromText(u"011");
    QTest::newRow("2 short week_days") << shortDays;
    QTest::newRow("31 interval 0") << monthlyDay(0, 5);
    QTest::newRow("31 day 0") << monthlyDay(1, 0);
    QTest::newRow("31 day 40") << monthlyDay(1, 40);
    QTest::newRow("32 w_num 0") << monthlyWeekday(1, 0, 2);
    QTest::newRow("32 w_num 6") << monthlyWeekday(1, 6, 2);
    QTest::newRow("32 dow 8") << monthlyWeekday(1, 2, 8);
    QTest::newRow("32 dow 0") << monthlyWeekday(1, 2, 0);
    QTest::newRow("41 month 13") << yearlyDay(13, 5);
    QTest::newRow("41 month 0") << yearlyDay(0, 5);
    QTest::newRow("42 month 13") << yearlyWeekday(13, 1, 2);
    QTest::newRow("42 dow 9") << yearlyWeekday(5, 1, 9);
}

void TestRecurrence::malformedPatternsOccurAtTheirAnchorOnly()
{
    QFETCH(RecurrencePattern, pattern);
    QVERIFY(!pattern.isWellFormed());
    // The occurrence touches two dates, 6 and 7 March, so the checks also show that the whole
    // first occurrence is kept and not just its first day.
    const Moment begin = M(2024, 3, 6, 9), end = M(2024, 3, 7, 10);
    const RecurrenceRow row{begin, end, pattern};
    for (bool sundayFirst : {true, false}) {
        QVERIFY(!RecurrenceRules::occursOnDay(row, D(2024, 3, 5), sundayFirst));
        QCOMPARE(RecurrenceRules::occursOnDay(row, D(2024, 3, 6), sundayFirst), std::optional(Occurrence{begin, end}));
        QCOMPARE(RecurrenceRules::occursOnDay(row, D(2024, 3, 7), sundayFirst), std::optional(Occurrence{begin, end}));
        // The first day tried is 8 March, right after the occurrence, and the last lies more than
        // two years on. A step of 3 shares no factor with 7, so all weekdays come up.
        for (int k = 2; k < 800; k += 3)
            QVERIFY(!RecurrenceRules::occursOnDay(row, D(2024, 3, 6).addDays(k), sundayFirst));
        // Counted from 1 March, the 6th is bit 5 and the 7th is bit 6. No other bit may be set.
        QCOMPARE(RecurrenceRules::coveredDays(row, D(2024, 3, 1), 42, sundayFirst), quint64(0b11) << 5);
        QVERIFY(!RecurrenceRules::occurrenceNeighbours(row, D(2024, 3, 6), sundayFirst));
        QCOMPARE(RecurrenceRules::normalizeRecurrenceStart(pattern, begin, sundayFirst), begin);
        // More than nine months after the reminder the first day is still the answer, as no other
        // occurrence can replace it.
        QCOMPARE(RecurrenceRules::dueOccurrence(row, begin.addMinutes(-30), M(2025, 1, 1), sundayFirst), D(2024, 3, 6));
        QVERIFY(!RecurrenceRules::validateRecurrence(pattern, begin, end, sundayFirst).accepted);
        QDate until = D(2025, 1, 1);
        const int count = RecurrenceRules::countOccurrencesUntil(pattern, D(2024, 3, 6), until, sundayFirst);
        // Only a lower bound is asked for, because the patterns differ in which field is bad. The
        // count must not fall to 0, and the large n below must still lead to a valid date.
        QVERIFY(count >= 1);
        const std::optional<QDate> nth = RecurrenceRules::nthOccurrenceDate(pattern, D(2024, 3, 6), 999, sundayFirst);
        QVERIFY(nth && nth->isValid());
        RecurrenceRules::computeReminderTime(begin, 15, Minutes, pattern, sundayFirst); // must not divide by zero
    }
}

// The generated main creates no application object, which is enough here since the tests use no
// event loop.
QTEST_APPLESS_MAIN(TestRecurrence)
#include "tst_recurrence.moc"
