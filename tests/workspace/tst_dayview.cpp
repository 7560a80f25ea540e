/*
 * Checks which appointments a day lists, how the month grid's marks are computed, and how the day
 * list model sorts and shows its rows. Many tests work out the expected result a second, simpler
 * way, such as a plain stable sort or the rule asked day by day, and compare it with the faster
 * path. The tests share one database that initTestCase() fills with a handful of single and
 * recurring rows around April 2024. Tests that add or change rows mostly undo that at their end,
 * because later tests count on those first rows.
 */
#include "../appointments/tasksdb.h"

#include "workspace/daylistmodel.h"
#include "workspace/monthmarks.h"
#include "workspace/workspacestate.h"

#include <QCollator>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// One row per column and direction.
void addSortRows(std::initializer_list<DayListModel::Column> columns)
{
    // Declares the data columns itself, so a calling data function must not add "column" or
    // "order" again. The values travel as plain int and are cast back in the tests.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    for (const int column : columns)
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
            QTest::addRow("column %d %s", column, order == Qt::AscendingOrder ? "up" : "down") << column << int(order);
}

// The value a number column sorts an entry by.
qint64 numberSortedBy(const DayEntry &e, int column)
{
    // Only the number columns are told apart. Title and priority would fall through to the ID, so
    // callers have to compare those two themselves.
    switch (column) {
    case DayListModel::Begin: return e.begin.msecs();
    case DayListModel::End: return e.end.msecs();
    case DayListModel::Completion: return e.completion;
    default: return e.id;
    }
}

// The model sorts the entries by a number column as a plain stable sort of their values does;
// with a day, also when they come as the listing of that day.
void checkNumberSort(const QList<DayEntry> &entries, int column, int order, QDate day = {})
{
    const bool descending = order == Qt::DescendingOrder;
    const auto value = [column](const DayEntry &e) { return numberSortedBy(e, column); };
    QList<DayEntry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const DayEntry &a, const DayEntry &b) {
        // Descending swaps the operands instead of reversing the result, so entries with equal
        // values keep their fill order in both directions.
        return descending ? value(b) < value(a) : value(a) < value(b);
    });
    DayListModel model;
    // Sorting is set before the model is filled, so it is the fill that has to put the rows in
    // order.
    model.sort(column, Qt::SortOrder(order));
    model.setEntries(entries);
    QCOMPARE(model.entries(), sorted);
    if (!day.isValid())
        return;
    DayListing listing;
    for (const DayEntry &e : entries) {
        listing.singles.append({e.title, e.priority, QString(), e.completion, e.hasDescription});
        listing.singleIds.append(e.id);
        // A single appointment is referred to by a negative number counted from one: the first
        // entry is appended when singles holds one element and gets -1, the second gets -2. The
        // append to singles must therefore come before this line.
        listing.rows.append({e.id, e.begin, e.end, qint32(-listing.singles.size()), e.recurring});
    }
    // Marks the texts of all singles as already read, so the model can work from this listing
    // without a reader behind it.
    listing.singleRead.assign(size_t(listing.singles.size()), true);
    DayListModel listed;
    listed.sort(column, Qt::SortOrder(order));
    listed.setListing(std::move(listing), day, {});
    QList<qint64> ids, expected;
    for (int row = 0; row < listed.recordCount(); ++row)
        ids.append(listed.idAt(row).value_or(-1));
    for (const DayEntry &e : std::as_const(sorted))
        expected.append(e.id);
    QCOMPARE(ids, expected);
}

} // namespace

// A month of April 2024 (the 1st a Monday, four Fridays) with the rows that test the day rules.
class TestDayView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void daysListTheirOccurrences_data();
    void daysListTheirOccurrences();
    void midnightEndTexts_data();
    void midnightEndTexts();
    void marksEqualTheDayRule_data();
    void marksEqualTheDayRule();
    void rowColumnsForTheList();
    void keptSeriesAreNotReadAgain();
    void navigationDuringARunEndsWithTheNewMonth();
    void changeDuringARunIsNotLost();
    void runFinishedAtOnce();
    void failedReadClearsTheFlag();
    void sortsByMoments();
    void sortsEachColumnByItsValues_data();
    void sortsEachColumnByItsValues();
    void textsFollowTheLocale();
    void rowAfterRefill_data();
    void rowAfterRefill();
    void sortsManyRowsByNumbers_data();
    void sortsManyRowsByNumbers();
    void sortsDayShapedRows_data();
    void sortsDayShapedRows();
    void keptListingGivesTheDaysEntries_data();
    void keptListingGivesTheDaysEntries();
    void listedTextsOutlastAnEdit();
    void textsAreReadWhenShown_data();
    void textsAreReadWhenShown();
    void keptListingFollowsTheWeekStart();

private:
    // Stores an appointment after the optional callback has set further fields, such as the repeat
    // rule, and returns its ID.
    qint64 add(const QString &title, Moment begin, Moment end, const std::function<void(AppointmentRecord &)> &set = {})
    {
        AppointmentRecord r = TasksDb::appointment(title, begin, end);
        if (set)
            set(r);
        return m_db.store(r);
    }
    // A failed read gives an empty list, which looks like a range without appointments; tests that
    // depend on rows check for that or look up an entry they know.
    QList<DayRangeRow> rows(QDate first, QDate last)
    {
        return readDayRange(m_db.db, first, last).value_or(QList<DayRangeRow>());
    }

    TasksDb m_db;
    // IDs of the shared rows by title. The rows themselves stay in the database for all the tests.
    QHash<QString, qint64> m_ids;
};

void TestDayView::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY(m_db.open());
    m_ids[QStringLiteral("midnight")] = add(QStringLiteral("midnight"), at(2024, 4, 5, 23), at(2024, 4, 6));
    // Three days long and repeated every third day: 1 to 3 April, 4 to 6 April and so on. It
    // therefore covers each day from 1 April onwards.
    m_ids[QStringLiteral("daily")] = add(QStringLiteral("daily"), at(2024, 4, 1, 10), at(2024, 4, 3, 11), [](AppointmentRecord &r) {
        r.repeat = QStringLiteral("11");
        r.countVal = 3;
    });
    // A month without a 31st uses its last day, so in April this occurs on the 30th.
    m_ids[QStringLiteral("day31")] = add(QStringLiteral("day31"), at(2024, 1, 31, 8), at(2024, 1, 31, 9), [](AppointmentRecord &r) {
        r.repeat = QStringLiteral("31");
        r.countVal = 1;
        r.dayM = 31;
    });
    // Monday and Friday, anchored on Wednesday 3 April: on the anchor, not on Monday 1 April.
    m_ids[QStringLiteral("weekly")] = add(QStringLiteral("weekly"), at(2024, 4, 3, 12), at(2024, 4, 3, 13), [](AppointmentRecord &r) {
        r.repeat = QStringLiteral("2");
        r.countVal = 1;
        r.weekDays = QStringLiteral("0100010");
    });
    // Asks for the fifth Friday, with the weekday counted from Sunday as 1. April 2024 has Fridays
    // on the 5th, 12th, 19th and 26th only, and the last of them, the 26th, is taken.
    m_ids[QStringLiteral("fifthFriday")] = add(QStringLiteral("fifthFriday"), at(2024, 3, 29, 14), at(2024, 3, 29, 15), [](AppointmentRecord &r) {
        r.repeat = QStringLiteral("32");
        r.countVal = 1;
        r.wNum = 5;
        r.dow = 6;
    });
    // Repeats daily until 10 April, and each occurrence reaches into the next day. The last one
    // begins on the 10th and so is still listed on the 11th.
    m_ids[QStringLiteral("untilTenth")] = add(QStringLiteral("untilTenth"), at(2024, 4, 8, 9), at(2024, 4, 9, 10), [](AppointmentRecord &r) {
        r.repeat = QStringLiteral("11");
        r.countVal = 1;
        r.perType = QStringLiteral("2");
        r.perDate = Moment::fromDate(QDate(2024, 4, 10));
    });
}

void TestDayView::daysListTheirOccurrences_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::newRow("Sunday first") << true;
    QTest::newRow("Monday first") << false;
}

// Checks each day of April for exactly the expected rows, none missing and none twice. The weekly
// rows here repeat every week, so the week start must make no difference. Rows left behind by
// keptListingGivesTheDaysEntries() would add to the 30th, so this test has to run before that one.
void TestDayView::daysListTheirOccurrences()
{
    QFETCH(bool, sundayFirst);
    const QHash<QString, QList<int>> daysOf = {
        {QStringLiteral("midnight"), {5}},
        {QStringLiteral("day31"), {30}},
        {QStringLiteral("weekly"), {3, 5, 8, 12, 15, 19, 22, 26, 29}},
        {QStringLiteral("fifthFriday"), {26}},
        {QStringLiteral("untilTenth"), {8, 9, 10, 11}},
    };
    for (int d = 1; d <= 30; ++d) {
        const QDate day(2024, 4, d);
        QSet<qint64> expected{m_ids.value(QStringLiteral("daily"))}; // every third day, covering three
        for (auto it = daysOf.cbegin(); it != daysOf.cend(); ++it)
            if (it.value().contains(d))
                expected.insert(m_ids.value(it.key()));
        QSet<qint64> listed;
        for (const DayEntry &e : buildDayEntries(rows(day, day), day, {DayTimeDisplay::Automatic, DayTimeDisplay::Automatic, sundayFirst}))
            QVERIFY2(!std::exchange(listed, listed + QSet<qint64>{e.id}).contains(e.id), "a row listed twice");
        QVERIFY2(listed == expected, qPrintable(day.toString(Qt::ISODate)));
    }
}

void TestDayView::midnightEndTexts_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::newRow("Automatic") << int(DayTimeDisplay::Automatic) << "23:00" << "00:00";
    // The end is the first moment of 6 April, yet as a date alone it reads 5 April, the last day
    // the appointment touches. With the time beside it, the real date of the 6th is shown.
    QTest::newRow("Date") << int(DayTimeDisplay::Date) << "05/04/2024" << "05/04/2024";
    QTest::newRow("Time") << int(DayTimeDisplay::Time) << "23:00" << "00:00";
    QTest::newRow("Date and Time") << int(DayTimeDisplay::DateAndTime) << "05/04/2024 23:00" << "06/04/2024 00:00";
}

void TestDayView::midnightEndTexts()
{
    QFETCH(int, display);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    const QDate day(2024, 4, 5);
    const DayTimeDisplay type = dayTimeDisplayFromIndex(display);
    const auto entries = buildDayEntries(rows(day, day), day, {type, type, false});
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const DayEntry &e) { return e.id == m_ids.value(QStringLiteral("midnight")); });
    QVERIFY(it != entries.end());
    QCOMPARE(it->beginText, begin);
    QCOMPARE(it->endText, end);

    // A series' occurrence on a later day shows that day's date under Automatic only when it began earlier.
    const QDate later(2024, 4, 3);
    // The daily series began its first occurrence on 1 April at 10:00, so on the 3rd the automatic
    // display gives that earlier date in place of a time.
    for (const DayEntry &e : buildDayEntries(rows(later, later), later, {type, type, false}))
        if (e.id == m_ids.value(QStringLiteral("daily")) && type == DayTimeDisplay::Automatic)
            QCOMPARE(e.beginText, QStringLiteral("01/04/2024"));
}

void TestDayView::marksEqualTheDayRule_data() { daysListTheirOccurrences_data(); }

// Compares the marks with the recurrence rule asked for each cell, first row by row and then for
// the whole grid. The marks from the reader's spans must equal those from the full rows.
void TestDayView::marksEqualTheDayRule()
{
    QFETCH(bool, sundayFirst);
    for (int month : {3, 4, 5}) {
        const MonthGrid grid(2024, month, sundayFirst);
        // Row and column count from zero, so this is the last of the grid's 42 cells.
        const QDate last = grid.dateAt(MonthGrid::Weeks - 1, MonthGrid::Columns - 1);
        const QList<DayRangeRow> read = rows(grid.firstShownDate(), last);
        QVERIFY(!read.isEmpty());
        quint64 all = 0;
        for (const DayRangeRow &row : read) {
            quint64 expected = 0;
            for (int i = 0; i < 42; ++i)
                if (RecurrenceRules::occursOnDay(row.recurrence, grid.firstShownDate().addDays(i), sundayFirst))
                    expected |= quint64(1) << i;
            QVERIFY2(markRows({row}, 0, 1, grid.firstShownDate(), sundayFirst) == expected, qPrintable(row.title));
            // A day is marked as soon as one row occurs on it, so the month's marks are the rows'
            // marks joined with OR.
            all |= expected;
        }
        QCOMPARE(computeMonthMarks(read, grid), all);
        DayReader reader(m_db.db);
        const auto spans = reader.readSpans(grid.firstShownDate(), last);
        QVERIFY(spans);
        QCOMPARE(spans->size(), read.size());
        QCOMPARE(computeMonthMarks(*spans, grid), all);
    }
    // The weekly series' Monday before its anchor is not marked, its Friday is.
    const MonthGrid april(2024, 4, sundayFirst);
    DayRangeRow weekly;
    for (const DayRangeRow &r : rows(QDate(2024, 4, 1), QDate(2024, 4, 5)))
        if (r.id == m_ids.value(QStringLiteral("weekly")))
            weekly = r;
    const quint64 weeklyMarks = markRows({weekly}, 0, 1, april.firstShownDate(), sundayFirst);
    // The shift binds tighter than the AND, so this picks the single bit of 1 April. The distance
    // is taken from the grid's first date because the grid may begin before the month.
    QVERIFY(!(weeklyMarks >> april.firstShownDate().daysTo(QDate(2024, 4, 1)) & 1));
    QVERIFY(weeklyMarks >> april.firstShownDate().daysTo(QDate(2024, 4, 5)) & 1);
}

void TestDayView::rowColumnsForTheList()
{
    const qint64 id = add(QStringLiteral("details"), at(2024, 6, 1, 9), at(2024, 6, 1, 10), [](AppointmentRecord &r) {
        r.priority = QStringLiteral("0");
        r.remindCheck = QStringLiteral("Y");
        r.completion = 100;
        r.description = QByteArray("stored document");
    });
    const QDate day(2024, 6, 1);
    const auto entries = buildDayEntries(rows(day, day), day, {});
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const DayEntry &e) { return e.id == id; });
    QVERIFY(it != entries.end());
    QCOMPARE(it->priority, QStringLiteral("0"));
    QVERIFY(it->reminder);
    QVERIFY(it->hasDescription);
    QVERIFY(!it->recurring);
    QCOMPARE(it->completion, qint64(100));
    // The daily series also covers 1 June, so this loop has at least one other entry to look at.
    for (const DayEntry &e : entries)
        if (e.id != id)
            QVERIFY(!e.hasDescription); // the stored empty value
    // The database is shared, so the added row is taken out again.
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks WHERE ID = %1").arg(id)));
}

void TestDayView::keptSeriesAreNotReadAgain()
{
    DayReader reader(m_db.db);
    for (int d = 1; d <= 30; ++d)
        QVERIFY(reader.read(QDate(2024, 4, d), QDate(2024, 4, d)));
    // Thirty days were read, but the series only once; the reader keeps them as long as the table
    // does not change.
    QCOMPARE(reader.seriesReads(), 1);
    // A single appointment is enough to make the reader fetch the series again, although no series
    // was touched.
    const qint64 id = add(QStringLiteral("later"), at(2024, 4, 2, 9), at(2024, 4, 2, 10));
    QVERIFY(reader.read(QDate(2024, 4, 2), QDate(2024, 4, 2)));
    QCOMPARE(reader.seriesReads(), 2);
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks WHERE ID = %1").arg(id)));
}

void TestDayView::navigationDuringARunEndsWithTheNewMonth()
{
    WorkspaceState state(QDate(2024, 4, 10), false);
    bool dirty = false;
    MonthMarks marks(state, [&](QDate f, QDate l) { return readDayRange(m_db.db, f, l); }, [&](bool d) { dirty = d; });
    // One row per slice stretches the run over several turns of the event loop, which leaves time
    // to change the month in the middle of it.
    marks.setSliceRows(1);
    QSignalSpy ready(&marks, &MonthMarks::marksReady);
    state.flagMarks(true);
    QVERIFY(dirty);
    QTRY_VERIFY(marks.isRunning());
    QCoreApplication::processEvents(); // the first slices
    QVERIFY(ready.isEmpty());
    QVERIFY(state.stepMonths(1)); // to May while April is being marked
    // One signal only: the April run is given up without announcing marks, and the signal belongs
    // to May.
    QTRY_COMPARE(ready.size(), 1);
    QVERIFY(!dirty);
    const MonthGrid may(2024, 5, false);
    QCOMPARE(state.marks(), computeMonthMarks(rows(may.firstShownDate(), may.dateAt(5, 6)), may));
    QVERIFY(state.marks() != 0);
}

// Adds a row while the marks are being computed and flags them again. The run that started before
// must not end with marks lacking that row or with the flag cleared too early.
void TestDayView::changeDuringARunIsNotLost()
{
    WorkspaceState state(QDate(2024, 7, 10), true);
    bool dirty = false;
    MonthMarks marks(state, [&](QDate f, QDate l) { return readDayRange(m_db.db, f, l); }, [&](bool d) { dirty = d; });
    marks.setSliceRows(1);
    QSignalSpy ready(&marks, &MonthMarks::marksReady);
    state.flagMarks(true);
    QCoreApplication::processEvents();
    const qint64 id = add(QStringLiteral("saved meanwhile"), at(2024, 7, 17, 9), at(2024, 7, 17, 10));
    state.flagMarks(false); // what the change announcement does
    QTRY_COMPARE(ready.size(), 1);
    const MonthGrid july(2024, 7, true);
    // The 17th is the row stored after the run had begun, so its bit shows that the data was read
    // again.
    QVERIFY(state.marks() >> july.firstShownDate().daysTo(QDate(2024, 7, 17)) & 1);
    QVERIFY(!dirty);
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks WHERE ID = %1").arg(id)));
}

// finishNow() completes a pending run within the call, so the signal, the marks and the cleared
// flag can be checked without the event loop.
void TestDayView::runFinishedAtOnce()
{
    WorkspaceState state(QDate(2024, 4, 10), false);
    bool dirty = false;
    MonthMarks marks(state, [&](QDate f, QDate l) { return readDayRange(m_db.db, f, l); }, [&](bool d) { dirty = d; });
    marks.setSliceRows(1);
    QSignalSpy ready(&marks, &MonthMarks::marksReady);
    marks.finishNow(); // nothing pending: no read
    QCOMPARE(marks.reads(), 0);
    state.flagMarks(true);
    marks.finishNow();
    QCOMPARE(ready.size(), 1);
    QVERIFY(!marks.isRunning());
    QVERIFY(!dirty);
    const MonthGrid april(2024, 4, false);
    QCOMPARE(state.marks(), computeMonthMarks(rows(april.firstShownDate(), april.dateAt(5, 6)), april));
    QVERIFY(state.marks() != 0);
    // No slice is left to run, and nothing is read again.
    QTest::qWait(20);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(marks.reads(), 1);
}

void TestDayView::failedReadClearsTheFlag()
{
    WorkspaceState state(QDate(2024, 4, 10), false);
    // Starts with marks that are not zero, so that the zero checked after the failed read is known
    // to come from that read.
    QVERIFY(state.setMarks(state.marksGeneration(), 0b111));
    bool dirty = false;
    int reads = 0;
    // An empty optional stands for a failed read, as opposed to an empty list, which would mean a
    // month without appointments.
    MonthMarks marks(state, [&](QDate, QDate) { ++reads; return std::optional<QList<DayRangeRow>>(); },
                     [&](bool d) { dirty = d; });
    QSignalSpy ready(&marks, &MonthMarks::marksReady);
    // Besides silencing the warning, this makes the test fail if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read")));
    state.flagMarks(false);
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(state.marks(), quint64(0));
    // The flag is cleared even though nothing could be read. Left set, it would call for another
    // run that fails in the same way.
    QVERIFY(!dirty);
    QTest::qWait(20);
    QCOMPARE(reads, 1); // no retry loop
}

void TestDayView::sortsByMoments()
{
    DayListModel model;
    auto entry = [](qint64 id, Moment begin, const QString &text) {
        DayEntry e;
        e.id = id;
        e.title = QString::number(id);
        e.begin = begin;
        e.end = begin;
        e.beginText = text;
        return e;
    };
    // Texts that sort the other way round than the moments.
    model.setEntries({entry(1, at(2024, 4, 5, 9), QStringLiteral("9:00")), entry(2, at(2024, 4, 5, 10), QStringLiteral("10:00")),
                      entry(3, at(2024, 4, 4, 23), QStringLiteral("04/04/2024"))});
    QCOMPARE(model.recordCount(), 3);
    QCOMPARE(model.rowCount(), 4); // one empty row after the appointments
    model.sort(DayListModel::Begin, Qt::AscendingOrder);
    QCOMPARE(model.data(model.index(0, DayListModel::Id)).toString(), QStringLiteral("3"));
    QCOMPARE(model.data(model.index(2, DayListModel::Id)).toString(), QStringLiteral("2"));
    // A refill keeps the sort.
    model.setEntries({entry(5, at(2024, 4, 5, 12), QString()), entry(4, at(2024, 4, 5, 8), QString())});
    QCOMPARE(model.entries().first().id, qint64(4));
    model.sort(DayListModel::Begin, Qt::DescendingOrder);
    QCOMPARE(model.entries().first().id, qint64(5));

    model.setHeaderTexts(QStringLiteral("Titel"), QStringLiteral("Beginn:"), QStringLiteral("Fällig"));
    // The colon at the end of the given text is dropped in the header.
    QCOMPARE(model.headerData(DayListModel::Begin, Qt::Horizontal).toString(), QStringLiteral("Beginn"));
}

void TestDayView::sortsEachColumnByItsValues_data()
{
    addSortRows({DayListModel::Title, DayListModel::Begin, DayListModel::End, DayListModel::Priority,
                 DayListModel::Completion, DayListModel::Id});
}

// Every sort against a plain stable sort by the column's values: titles by the locale ignoring
// case with empty ones last both ways, the rest by their values, equal values in fill order.
void TestDayView::sortsEachColumnByItsValues()
{
    QFETCH(int, column);
    QFETCH(int, order);
    const bool descending = order == Qt::DescendingOrder;
    const QStringList titles = {QStringLiteral("beta"), QString(), QStringLiteral("Alpha"), QStringLiteral("alpha"),
                                QStringLiteral("Émile"), QStringLiteral("emil"), QStringLiteral("zeta"), QString(),
                                QStringLiteral("Beta"), QStringLiteral("10 items"), QStringLiteral("9 items"),
                                QStringLiteral("Zoë")};
    QList<DayEntry> entries;
    for (int i = 0; i < titles.size(); ++i) {
        DayEntry e;
        // The IDs fall as the fill order rises, from 100 down to 23, so an ID sort cannot be
        // mistaken for rows left as they were filled.
        e.id = 100 - 7 * i;
        e.title = titles.at(i);
        e.begin = at(2024, 4, 5, 8 + i % 4);
        // The small moduli here and in the neighbouring lines make values repeat, which is what
        // puts the order of equal values to the test.
        e.end = e.begin.addMinutes(i % 3 == 0 ? 24 * 60 : 30 * (i % 5));
        e.priority = QString::number(i % 3);
        e.completion = (i * 40) % 120;
        entries.append(e);
    }
    const auto value = [column](const DayEntry &e) { return numberSortedBy(e, column); };
    // Takes the default locale set in initTestCase(). Numeric ordering is off by default in
    // QCollator, so "10 items" comes before "9 items".
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto sorted = [&](QList<DayEntry> list) {
        std::stable_sort(list.begin(), list.end(), [&](const DayEntry &a, const DayEntry &b) {
            if (column == DayListModel::Title) {
                if (a.title.isEmpty() || b.title.isEmpty())
                    return !a.title.isEmpty() && b.title.isEmpty();
                const int c = collator.compare(a.title, b.title);
                return descending ? c > 0 : c < 0;
            }
            if (column == DayListModel::Priority)
                return descending ? b.priority < a.priority : a.priority < b.priority;
            return descending ? value(b) < value(a) : value(a) < value(b);
        });
        return list;
    };
    DayListModel model;
    model.setEntries(entries);
    model.sort(column, Qt::SortOrder(order));
    QCOMPARE(model.entries(), sorted(entries));
    // A refill keeps the sort, equal values in the new fill order.
    std::reverse(entries.begin(), entries.end());
    model.setEntries(entries);
    QCOMPARE(model.entries(), sorted(entries));
}

// The day's texts come from the locale given, also when lists of another locale came between.
void TestDayView::textsFollowTheLocale()
{
    const QDate day(2024, 4, 5);
    const QList<DayRangeRow> read = rows(day, day);
    QVERIFY(!read.isEmpty());
    // The first locale comes back at the end, so formats kept from the German list in between
    // would show up in the comparison.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                 QLocale(QLocale::English, QLocale::UnitedStates)}) {
        const QString timeFormat = naiveTimeFormat(locale, QLocale::ShortFormat);
        const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
        const auto entries = buildDayEntries(read, day, {DayTimeDisplay::DateAndTime, DayTimeDisplay::Time, false}, locale);
        QVERIFY(!entries.isEmpty());
        for (const DayEntry &e : entries) {
            QCOMPARE(e.beginText, locale.toString(e.begin.date(), dateFormat) + QLatin1Char(' ')
                                      + locale.toString(e.begin.time(), timeFormat));
            QCOMPARE(e.endText, locale.toString(e.end.time(), timeFormat));
        }
    }
}

// The cases follow the order of preference: the announced ID, then the formerly selected one, then
// the old row number, limited to the last row. Three rows are listed, so a previous row of 3
// becomes 2.
void TestDayView::rowAfterRefill_data()
{
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("previousRow");
    QTest::addColumn<int>("row");
    QTest::newRow("saved ID") << 30 << 10 << 0 << 2;
    QTest::newRow("saved ID not listed: selected one") << 99 << 20 << 0 << 1;
    QTest::newRow("selected one gone: same row") << 0 << 99 << 1 << 1;
    QTest::newRow("last row deleted: its predecessor") << 0 << 99 << 3 << 2;
}

void TestDayView::rowAfterRefill()
{
    QFETCH(int, announced);
    QFETCH(int, selected);
    QFETCH(int, previousRow);
    QFETCH(int, row);
    DayListModel model;
    QList<DayEntry> entries;
    for (qint64 id : {10, 20, 30}) {
        DayEntry e;
        e.id = id;
        entries << e;
    }
    model.setEntries(entries);
    // Zero in the data stands for "no ID", which the function takes as an empty optional.
    const auto opt = [](int id) { return id ? std::optional<qint64>(id) : std::nullopt; };
    // The leading colons are needed because the test slot of the same name hides the free
    // function.
    QCOMPARE(::rowAfterRefill(model, opt(announced), opt(selected), previousRow), row);
    model.setEntries({});
    // With no rows left there is nothing to select, whatever IDs are asked for.
    QCOMPARE(::rowAfterRefill(model, opt(announced), opt(selected), previousRow), -1);
}


void TestDayView::sortsManyRowsByNumbers_data()
{
    addSortRows({DayListModel::Begin, DayListModel::End, DayListModel::Completion, DayListModel::Id});
}

// A day of a large file: many rows, many equal values, moments before 1899, IDs and completions
// far apart; against a plain stable sort.
void TestDayView::sortsManyRowsByNumbers()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QList<DayEntry> entries;
    quint32 seed = 7;
    // A fixed seed makes the rows the same in each run. The multiplication wraps as unsigned
    // arithmetic, and the upper 16 bits give a number from 0 to 65535, never a negative one.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, int(seed >> 16); };
    for (int i = 0; i < 700; ++i) {
        DayEntry e;
        // Mixes IDs just below the largest 64-bit value with negative ones and with many repeats
        // from 0 to 89. A comparison by subtraction would overflow between the first two groups.
        e.id = i % 50 == 0 ? std::numeric_limits<qint64>::max() - i : i % 7 == 0 ? -i : next() % 90;
        // Every 97th row begins in 1850, and the others fall on the quarter hours of one day, so
        // 700 rows share at most 96 begins there.
        e.begin = i % 97 == 0 ? at(1850, 1, 2, next() % 24) : at(2024, 4, 5, next() % 24, next() % 4 * 15);
        e.end = e.begin.addMinutes(next() % 3 * 30 + (i % 113 == 0 ? 3 * 24 * 60 : 0));
        e.completion = i % 61 == 0 ? -5 : next() % 3 * 50;
        e.title = QString::number(i);
        entries.append(e);
    }
    checkNumberSort(entries, column, order);
}

void TestDayView::sortsDayShapedRows_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("shape");
    for (const char *shape : {"in order", "reversed", "whole minutes", "seconds", "seconds before 1899", "few",
                              "around the day", "around the day in seconds"})
        for (const int column : {DayListModel::Begin, DayListModel::End})
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
                QTest::addRow("%s, column %d %s", shape, column, order == Qt::AscendingOrder ? "up" : "down")
                    << column << int(order) << QString::fromLatin1(shape);
}

// The shapes a day's rows come in: already in either order with runs of equal moments, spread over
// the day in whole minutes, off the minute by seconds (also before the calendar's day zero), a
// handful, some begun days before or ending days after; against a plain stable sort.
void TestDayView::sortsDayShapedRows()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QString, shape);
    // Sizes far apart, so that both a short list and a long one are sorted.
    const int count = shape == QLatin1String("few") ? 10 : 1500;
    const bool around = shape.startsWith(QLatin1String("around"));
    quint32 seed = 11;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, int(seed >> 16); };
    const QDate day = shape == QLatin1String("seconds before 1899") ? QDate(1850, 4, 5) : QDate(2024, 4, 5);
    QList<DayEntry> entries;
    for (int i = 0; i < count; ++i) {
        DayEntry e;
        e.id = i;
        // Dividing by three gives runs of three equal minutes: in order, rows 0 to 2 begin at
        // minute 0 and rows 3 to 5 at minute 1. The reversed shape counts down from minute 500.
        const int minute = shape == QLatin1String("in order")   ? i / 3
                           : shape == QLatin1String("reversed") ? (count - i) / 3
                           // One in eight begins up to two days before the day.
                           : around && i % 8 == 0 ? -(next() % (2 * 24 * 60))
                                                  : next() % (24 * 60);
        e.begin = Moment::fromDate(day)->addMinutes(minute);
        // The word is contained in three of the shape names. Adding 0, 20 or 40 seconds moves
        // those rows, and the short list's, off the whole minute.
        if (shape.contains(QLatin1String("seconds")) || shape == QLatin1String("few"))
            e.begin = e.begin.addSecs(next() % 3 * 20);
        // The shapes around the day run for up to three days and so often end after it. The whole
        // minutes shape adds ends of its own; in the remaining ones the end follows the begin by
        // 30 minutes, which keeps both columns in the same order.
        e.end = e.begin.addMinutes(shape == QLatin1String("whole minutes") ? next() % 3 * 30
                                   : around                                ? next() % (3 * 24 * 60)
                                                                           : 30);
        entries.append(e);
    }
    // Passing the day also checks the path through a listing, where the model gets row references
    // instead of finished entries.
    checkNumberSort(entries, column, order, day);
}

void TestDayView::keptListingGivesTheDaysEntries_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("sortColumn");
    QTest::newRow("Sunday first, automatic, unsorted") << true << int(DayTimeDisplay::Automatic) << -1;
    QTest::newRow("Monday first, date and time, by begin") << false << int(DayTimeDisplay::DateAndTime)
                                                            << int(DayListModel::Begin);
    QTest::newRow("Monday first, date, by title") << false << int(DayTimeDisplay::Date) << int(DayListModel::Title);
}

// The rows the kept reader lists for the day list, with the texts they show, are the entries the
// day's candidate rows give, day after day across month ends, single appointments reaching into
// the next day and ending at its midnight included.
void TestDayView::keptListingGivesTheDaysEntries()
{
    QFETCH(bool, sundayFirst);
    QFETCH(int, display);
    QFETCH(int, sortColumn);
    // The test runs once per data row on the same database, so the three rows are added the first
    // time only. They stay afterwards, which is why the tests counting exact rows come before this
    // one.
    if (!m_ids.contains(QStringLiteral("twoNights"))) {
        // Each of the three crosses a month end: from 30 April to 2 May, from 31 March to midnight
        // on 1 April, and a monthly one that on the 31st, or the last day, runs past midnight.
        m_ids[QStringLiteral("twoNights")] = add(QStringLiteral("twoNights"), at(2024, 4, 30, 22), at(2024, 5, 2, 1));
        m_ids[QStringLiteral("toMidnight")] = add(QStringLiteral("toMidnight"), at(2024, 3, 31, 20), at(2024, 4, 1));
        m_ids[QStringLiteral("monthEnd")] = add(QStringLiteral("monthEnd"), at(2024, 1, 31, 23), at(2024, 2, 1, 1),
                                                [](AppointmentRecord &r) {
            r.repeat = QStringLiteral("31");
            r.countVal = 1;
            r.dayM = 31;
        });
    }
    const DayTimeDisplay type = dayTimeDisplayFromIndex(display);
    const DayViewOptions options{type, type, sundayFirst};
    // One reader serves the whole range, so what it keeps from one day is used for the next. Both
    // paths start from it and differ in how they turn rows into entries.
    DayReader reader(m_db.db);
    DayListModel listed, expected;
    listed.sort(sortColumn);
    expected.sort(sortColumn);
    int rowsSeen = 0;
    for (QDate day(2024, 3, 25); day <= QDate(2024, 5, 3); day = day.addDays(1)) {
        std::optional<DayListing> listing = reader.readDay(day, sundayFirst);
        QVERIFY(listing);
        listed.setListing(std::move(*listing), day, options);
        const auto read = reader.read(day, day);
        QVERIFY(read);
        expected.setEntries(buildDayEntries(*read, day, options));
        QVERIFY2(listed.entries() == expected.entries(), qPrintable(day.toString(Qt::ISODate)));
        for (int row = 0; row < listed.recordCount(); ++row)
            for (int c = 0; c < DayListModel::ColumnCount; ++c)
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(ListRoles::Picture),
                                 int(DayListModel::FlagRole), int(DayListModel::SortRole)})
                    QCOMPARE(listed.index(row, c).data(role), expected.index(row, c).data(role));
        rowsSeen += listed.recordCount();
    }
    // The range has 40 days, so this demands more than one row a day on average and keeps the
    // comparison from passing on empty lists.
    QVERIFY(rowsSeen > 40);
}

// A list keeps showing what it was filled with while a series it shows is edited and the reader
// reads the series again; the next fill shows the edit.
void TestDayView::listedTextsOutlastAnEdit()
{
    const QDate day(2024, 4, 5);
    const qint64 id = m_ids.value(QStringLiteral("weekly"));
    DayReader reader(m_db.db);
    DayListModel model;
    std::optional<DayListing> listing = reader.readDay(day, false);
    QVERIFY(listing);
    model.setListing(std::move(*listing), day, {});
    const int row = model.rowOfId(id);
    QVERIFY(row >= 0);
    // Asking for the title here makes the list show it before the edit; the later check that the
    // text stays the same depends on it.
    QCOMPARE(model.index(row, DayListModel::Title).data().toString(), QStringLiteral("weekly"));
    QVERIFY(m_db.db.exec(QStringLiteral("UPDATE Tasks SET Task = 'weekly, moved' WHERE ID = ?"), {id}));
    std::optional<DayListing> again = reader.readDay(day, false);
    QVERIFY(again);
    // Proves that the reader really fetched the series again while the model still held the
    // earlier listing.
    QCOMPARE(reader.seriesReads(), 2);
    QCOMPARE(model.index(row, DayListModel::Title).data().toString(), QStringLiteral("weekly"));
    model.setListing(std::move(*again), day, {});
    QCOMPARE(model.index(model.rowOfId(id), DayListModel::Title).data().toString(), QStringLiteral("weekly, moved"));
    // Puts the title back, because the shared row is used by other tests.
    QVERIFY(m_db.db.exec(QStringLiteral("UPDATE Tasks SET Task = 'weekly' WHERE ID = ?"), {id}));
}

void TestDayView::textsAreReadWhenShown_data()
{
    QTest::addColumn<bool>("recurring");
    QTest::newRow("single appointments") << false;
    QTest::newRow("series") << true;
}

// An appointment's texts are read when the list first shows the row; one deleted before that
// still lists its occurrence, without texts, until the next fill.
void TestDayView::textsAreReadWhenShown()
{
    QFETCH(bool, recurring);
    const QDate day(2024, 4, 12);
    const auto daily = [recurring](AppointmentRecord &r) {
        if (recurring) {
            r.repeat = QStringLiteral("11");
            r.countVal = 1;
        }
    };
    const qint64 kept = add(QStringLiteral("kept"), at(2024, 4, 12, 9), at(2024, 4, 12, 10), daily);
    const qint64 gone = add(QStringLiteral("gone"), at(2024, 4, 12, 11), at(2024, 4, 12, 12), daily);
    DayReader reader(m_db.db);
    std::optional<DayListing> listing = reader.readDay(day, false);
    QVERIFY(listing);
    // The edit and the delete must come after readDay() and before the model is first asked for a
    // text. Only then does the new title show that texts are read late.
    QVERIFY(m_db.db.exec(QStringLiteral("UPDATE Tasks SET Task = 'kept, renamed' WHERE ID = ?"), {kept}));
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks WHERE ID = ?"), {gone}));
    DayListModel model;
    model.sort(DayListModel::Begin);
    model.setListing(std::move(*listing), day, {});
    QCOMPARE(model.index(model.rowOfId(kept), DayListModel::Title).data().toString(), QStringLiteral("kept, renamed"));
    QCOMPARE(model.index(model.rowOfId(kept), DayListModel::Recurring).data(DayListModel::FlagRole).toBool(), recurring);
    QVERIFY(model.rowOfId(gone) >= 0);
    QCOMPARE(model.index(model.rowOfId(gone), DayListModel::Title).data().toString(), QString());
    // The times come with the listing, so the deleted row still knows its begin even though its
    // title can no longer be read.
    QCOMPARE(model.index(model.rowOfId(gone), DayListModel::Begin).data().toString(), QStringLiteral("11:00"));
    model.sort(DayListModel::Title);
    // Sorting by title needs the texts of all rows; the one without a text must stay in the list
    // and not be dropped.
    QCOMPARE(model.entries().size(), model.recordCount());
    // The next fill reads the series again and lists the deleted one no more.
    listing = reader.readDay(day, false);
    QVERIFY(listing);
    model.setListing(std::move(*listing), day, {});
    QCOMPARE(model.rowOfId(gone), -1);
    QCOMPARE(model.index(model.rowOfId(kept), DayListModel::Title).data().toString(), QStringLiteral("kept, renamed"));
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks WHERE ID = ?"), {kept}));
}

// The reader works the series' rules out once for a week start; a list asking with the other
// week start gets that one's occurrences.
void TestDayView::keptListingFollowsTheWeekStart()
{
    // Every other week on Sunday and Monday from Sunday 7 April: the week start decides whether
    // Monday 8 April is in the anchor's week.
    const qint64 id = add(QStringLiteral("fortnightly"), at(2024, 4, 7, 10), at(2024, 4, 7, 11), [](AppointmentRecord &r) {
        r.repeat = QStringLiteral("2");
        r.countVal = 2;
        // Sunday is the first digit and Monday the second. With Sunday first, the anchor's week is
        // 7 to 13 April and Monday the 8th is in it. With Monday first, that week is 1 to 7 April,
        // so the 8th falls into the week that is skipped.
        r.weekDays = QStringLiteral("1100000");
    });
    DayReader reader(m_db.db), other(m_db.db);
    DayListModel listed, expected;
    QSet<bool> listedOnTheEighth;
    for (bool sundayFirst : {true, false}) {
        std::optional<DayListing> listing = reader.readDay(QDate(2024, 4, 8), sundayFirst);
        QVERIFY(listing);
        listed.setListing(std::move(*listing), QDate(2024, 4, 8), {DayTimeDisplay::Automatic, DayTimeDisplay::Automatic, sundayFirst});
        listedOnTheEighth.insert(listed.rowOfId(id) >= 0);
    }
    // Holds both true and false only if the two week starts gave different answers for the 8th,
    // although they asked the same reader.
    QCOMPARE(listedOnTheEighth.size(), 2);
    int day = 0;
    // Despite its name, the counter numbers blocks of six days: 1 to 6 April, 7 to 12 April, up to
    // 25 to 30 April. The week start changes between some blocks and stays the same between
    // others, so kept rules are both reused and replaced.
    for (bool sundayFirst : {true, false, false, true, false}) {
        for (QDate d(2024, 4, 1 + day * 6); d <= QDate(2024, 4, 6 + day * 6); d = d.addDays(1)) {
            const DayViewOptions options{DayTimeDisplay::Automatic, DayTimeDisplay::Automatic, sundayFirst};
            std::optional<DayListing> listing = reader.readDay(d, sundayFirst);
            QVERIFY(listing);
            listed.setListing(std::move(*listing), d, options);
            // The expected entries come from a second reader and the day rule itself, so rules
            // kept by the first reader cannot affect them.
            expected.setEntries(buildDayEntries(other.read(d, d).value_or(QList<DayRangeRow>()), d, options));
            QVERIFY2(listed.entries() == expected.entries(), qPrintable(d.toString(Qt::ISODate)));
        }
        ++day;
    }
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks WHERE ID = ?"), {id}));
}

// A core application without a GUI is enough here: the tests use models, signals and the event
// loop, but no widgets.
QTEST_GUILESS_MAIN(TestDayView)
#include "tst_dayview.moc"
