/*
 * Tests moving, resizing and completing one occurrence of an appointment, against a real database
 * and a fake clock. A test stores rows through TasksDb, calls moveOccurrence, moveOccurrenceToDay
 * or markCompleted on the context, then reads the rows back and compares them field by field. The
 * returned OccurrenceMove gives the outcome, the ID to go on with and whether the occurrence left
 * a series; signal spies and the context's marks flag show what was announced. Every test depends
 * on init() having emptied the database and built a new context, because several of them count the
 * rows in the whole table.
 */
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/testcontext.h"

#include "shell/appcontext.h"
#include "workspace/completionmark.h"
#include "workspace/occurrencemove.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// An appointment editor as the registry sees it.
class FakeEditor : public QObject, public RecordWindow
{
public:
    explicit FakeEditor(qint64 id) : m_id(id) {}
    RecordKind recordKind() const override { return RecordKind::Appointment; }
    qint64 recordId() const override { return m_id; }
    bool closeRecord() override { return true; }
    // Counts the calls in place of touching a window, so a test can prove which editor was raised
    // and how often.
    void restoreAndRaise() override { ++raised; }
    // The object stands in for its own window, so no widget has to exist.
    QObject *windowObject() override { return this; }
    void translateTexts() override {}

    int raised = 0;

private:
    qint64 m_id;
};

} // namespace

class TestOccurrenceMove : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() once, and init() and cleanup() around every test function and
    // every data row, so no row sees what an earlier one stored. A slot ending in _data supplies
    // the rows for the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();
    void reminderKeepsItsLead_data();
    void reminderKeepsItsLead();
    void seriesIsSplitOnceThenThePlainRowMoves();
    void firstOccurrenceTurnsTheRowPlain();
    void droppedBackWritesNothing();
    void openEditorRefuses();
    void vanishedRowRefuses();
    void completionToggles_data();
    void completionToggles();
    void completingAnOccurrenceSplitsItOff();
    void dropMovesByWholeDays_data();
    void dropMovesByWholeDays();
    void dropMovesOneOccurrenceOnly();

private:
    // Takes the times the occurrence had before the drag as well as the new ones. For a series the
    // old times can't be read off the row, which holds those of the first occurrence.
    OccurrenceMove move(qint64 id, Moment oldStart, Moment oldFinish, Moment start, Moment finish, QDate day)
    {
        return moveOccurrence(*m_context, id, oldStart, oldFinish, start, finish, day);
    }
    qint64 weeklySeries();

    TasksDb m_db;
    std::unique_ptr<TestContext> m_services;
    // Points into m_services, so it is valid only between init() and cleanup().
    AppContext *m_context = nullptr;
    // Noon on 9 April 2024, the day before most of the appointments here. The tests compare the
    // modified stamp with now() for equality, so the time must not run on between the call and the
    // check.
    FakeClock m_clock{at(2024, 4, 9, 12)};
};

void TestOccurrenceMove::initTestCase() { QVERIFY(m_db.open()); }

void TestOccurrenceMove::init()
{
    QVERIFY(m_db.reset());
    m_services = std::make_unique<TestContext>(m_clock);
    m_context = &m_services->context;
    m_context->setDatabase(&m_db.db);
    // Cleared last, so that a flag found set later comes from the operation under test.
    // droppedBackWritesNothing() needs it to start out false.
    m_context->setMarksDirty(false);
}

void TestOccurrenceMove::cleanup()
{
    // Dropped before the object it points into is destroyed.
    m_context = nullptr;
    m_services.reset();
}

void TestOccurrenceMove::reminderKeepsItsLead_data()
{
    QTest::addColumn<std::optional<Moment>>("remind");
    QTest::addColumn<Moment>("start");
    QTest::addColumn<Moment>("finish");
    QTest::addColumn<std::optional<Moment>>("expected");
    // 15 minutes before 09:00, the start that reminderKeepsItsLead() stores.
    const std::optional<Moment> quarterBefore = at(2024, 4, 10, 8, 45);
    // The start goes from 09:00 to 13:00, so the reminder follows by the same four hours, from
    // 08:45 to 12:45.
    QTest::newRow("moved") << quarterBefore << at(2024, 4, 10, 13) << at(2024, 4, 10, 14)
                           << std::optional(at(2024, 4, 10, 12, 45));
    // Only the finish changes, from 10:00 to 11:00. The lead counts from the start, so the
    // reminder stays at 08:45.
    QTest::newRow("resized") << quarterBefore << at(2024, 4, 10, 9) << at(2024, 4, 10, 11) << quarterBefore;
    QTest::newRow("no reminder") << std::optional<Moment>() << at(2024, 4, 10, 13) << at(2024, 4, 10, 14)
                                 << std::optional<Moment>();
}

void TestOccurrenceMove::reminderKeepsItsLead()
{
    QFETCH(std::optional<Moment>, remind);
    QFETCH(Moment, start);
    QFETCH(Moment, finish);
    AppointmentRecord row = TasksDb::appointment(QStringLiteral("dentist"), at(2024, 4, 10, 9), at(2024, 4, 10, 10));
    row.remind = remind;
    // The check differs between the rows with and without a reminder, and the move has to leave
    // either value as it was.
    row.remindCheck = remind ? QStringLiteral("Y") : QStringLiteral("G");
    const qint64 id = m_db.store(row);
    QSignalSpy changed(&m_context->events(), &DataEvents::recordChanged);
    QSignalSpy reminders(&m_context->events(), &DataEvents::remindersChanged);
    QSignalSpy listed(&m_context->events(), &DataEvents::appointmentsChanged);

    const OccurrenceMove r = move(id, at(2024, 4, 10, 9), at(2024, 4, 10, 10), start, finish, QDate(2024, 4, 10));
    QCOMPARE(r.outcome, OccurrenceMove::Moved);
    QCOMPARE(r.id, id);
    // The row doesn't recur, so there is nothing to split off and it keeps its ID.
    QVERIFY(!r.split);
    const auto stored = m_db.read(id);
    QCOMPARE(stored->bDate, std::optional(start));
    QCOMPARE(stored->endDate, std::optional(finish));
    QTEST(stored->remind, "expected");
    QCOMPARE(stored->remindCheck, row.remindCheck);
    QCOMPARE(stored->modified, std::optional(m_clock.now()));
    QCOMPARE(m_db.all().size(), 1);
    QCOMPARE(changed.size(), 1);
    // The second argument of recordChanged is the ID of the record.
    QCOMPARE(changed[0][1].toLongLong(), id);
    QCOMPARE(reminders.size(), 1);
    QCOMPARE(listed.size(), 0); // the grid shows the new place already
    QVERIFY(m_context->marksDirty());
}

qint64 TestOccurrenceMove::weeklySeries()
{
    // Wednesdays from 3 April 2024, 09:00-10:00, reminded 15 minutes before.
    AppointmentRecord series = TasksDb::appointment(QStringLiteral("gym"), at(2024, 4, 3, 9), at(2024, 4, 3, 10));
    series.repeat = QStringLiteral("2");
    series.countVal = 1;
    // The fourth character marks Wednesday, so the string counts from Sunday. The tests use 10
    // April as a day the series occurs on and Thursday 11 April as one it doesn't.
    series.weekDays = QStringLiteral("0001000");
    series.remindCheck = QStringLiteral("Y");
    // The moment belongs to the first occurrence, and remindBefore holds the same lead in minutes.
    // An occurrence split off later needs its own moment: for 10 April that is 08:45 on the 10th,
    // not on the 3rd.
    series.remind = at(2024, 4, 3, 8, 45);
    series.remindBefore = 15;
    series.remindBeforeVal = QStringLiteral("0");
    return m_db.store(series);
}

void TestOccurrenceMove::seriesIsSplitOnceThenThePlainRowMoves()
{
    const qint64 series = weeklySeries();
    const QDate day(2024, 4, 10);
    // Keeps the start and moves the finish from 10:00 to 11:00. The old times are those of 10
    // April, although the series row begins on 3 April.
    const OccurrenceMove first = move(series, at(2024, 4, 10, 9), at(2024, 4, 10, 10), at(2024, 4, 10, 9),
                                      at(2024, 4, 10, 11), day);
    QCOMPARE(first.outcome, OccurrenceMove::Moved);
    QVERIFY(first.split);
    // The series row stays behind for 3 April, so the occurrence gets a row of its own and the
    // caller must go on with the returned ID.
    QVERIFY(first.id != series);
    const auto plain = m_db.read(first.id);
    QCOMPARE(plain->repeat, std::optional(QStringLiteral("0")));
    QCOMPARE(plain->bDate, std::optional(at(2024, 4, 10, 9)));
    QCOMPARE(plain->endDate, std::optional(at(2024, 4, 10, 11)));
    QCOMPARE(plain->remind, std::optional(at(2024, 4, 10, 8, 45)));
    QCOMPARE(m_db.all().size(), 3); // the series up to 3 April, its continuation and the occurrence

    // The event carries the plain row's ID now: a second move leaves the series alone.
    QList<AppointmentRecord> before = m_db.all();
    // Created after the first move, so it counts the signals of the second one alone.
    QSignalSpy changed(&m_context->events(), &DataEvents::recordChanged);
    // The old finish is now 11:00, as the first move left it.
    const OccurrenceMove second = move(first.id, at(2024, 4, 10, 9), at(2024, 4, 10, 11), at(2024, 4, 10, 14),
                                       at(2024, 4, 10, 16), day);
    QCOMPARE(second.outcome, OccurrenceMove::Moved);
    QVERIFY(!second.split);
    QCOMPARE(second.id, first.id);
    const QList<AppointmentRecord> after = m_db.all();
    QCOMPARE(after.size(), 3);
    // Compares by position, which relies on all() listing the rows in the same order both times.
    // The size check above keeps the index within both lists.
    for (int i = 0; i < after.size(); ++i) {
        if (after[i].id != first.id)
            QCOMPARE(after[i], before[i]);
    }
    // The start moved five hours, from 09:00 to 14:00, and so did the reminder, from 08:45 to
    // 13:45.
    QCOMPARE(m_db.read(first.id)->remind, std::optional(at(2024, 4, 10, 13, 45)));
    QCOMPARE(changed.size(), 1);
}

void TestOccurrenceMove::firstOccurrenceTurnsTheRowPlain()
{
    // A series of one occurrence: the row itself stops recurring and keeps its ID.
    AppointmentRecord once = TasksDb::appointment(QStringLiteral("one"), at(2024, 4, 10, 9), at(2024, 4, 10, 10));
    once.repeat = QStringLiteral("11");
    once.countVal = 1;
    once.perType = QStringLiteral("2");
    // The series ends on the day it starts, so no later occurrence is left that would need a row.
    once.perDate = at(2024, 4, 10);
    const qint64 id = m_db.store(once);
    const OccurrenceMove r =
        move(id, at(2024, 4, 10, 9), at(2024, 4, 10, 10), at(2024, 4, 10, 12), at(2024, 4, 10, 13), QDate(2024, 4, 10));
    QCOMPARE(r.outcome, OccurrenceMove::Moved);
    // split is true even though no row was added: it tells that the occurrence left its series,
    // not that the ID is new.
    QVERIFY(r.split);
    QCOMPARE(r.id, id);
    const QList<AppointmentRecord> rows = m_db.all();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].repeat, std::optional(QStringLiteral("0")));
    QCOMPARE(rows[0].bDate, std::optional(at(2024, 4, 10, 12)));
}

void TestOccurrenceMove::droppedBackWritesNothing()
{
    // A later occurrence dropped where it was: its own times, not the series' first, decide.
    const qint64 series = weeklySeries();
    const QList<AppointmentRecord> before = m_db.all();
    QSignalSpy changed(&m_context->events(), &DataEvents::recordChanged);
    const OccurrenceMove r = move(series, at(2024, 4, 10, 9), at(2024, 4, 10, 10), at(2024, 4, 10, 9),
                                  at(2024, 4, 10, 10), QDate(2024, 4, 10));
    QCOMPARE(r.outcome, OccurrenceMove::Unchanged);
    // The drop must not split the series either. A real change on this day would leave three rows,
    // as in seriesIsSplitOnceThenThePlainRowMoves().
    QCOMPARE(m_db.all(), before);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!m_context->marksDirty());
}

void TestOccurrenceMove::openEditorRefuses()
{
    const qint64 id = m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 9), at(2024, 4, 10, 10)));
    // The second editor shows another record, which proves that the open editor is looked up by
    // record ID and not just by its kind.
    FakeEditor other(id + 100), editor(id);
    m_context->windows().add(&other);
    m_context->windows().add(&editor);
    const QList<AppointmentRecord> before = m_db.all();
    const OccurrenceMove r =
        move(id, at(2024, 4, 10, 9), at(2024, 4, 10, 10), at(2024, 4, 10, 9), at(2024, 4, 10, 11), QDate(2024, 4, 10));
    QCOMPARE(r.outcome, OccurrenceMove::EditorOpen);
    QVERIFY(!r.accepted());
    QCOMPARE(editor.raised, 1);
    QCOMPARE(other.raised, 0);
    QCOMPARE(m_db.all(), before);
    // Both editors live on the stack, while the registry lasts until cleanup(), so they are taken
    // out before they go out of scope.
    m_context->windows().remove(&editor);
    m_context->windows().remove(&other);
}

void TestOccurrenceMove::vanishedRowRefuses()
{
    const qint64 id = m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 9), at(2024, 4, 10, 10)));
    // Deletes with plain SQL behind the context's back, so the move has to find out for itself
    // that the row is gone.
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks")));
    const OccurrenceMove r =
        move(id, at(2024, 4, 10, 9), at(2024, 4, 10, 10), at(2024, 4, 10, 9), at(2024, 4, 10, 11), QDate(2024, 4, 10));
    QCOMPARE(r.outcome, OccurrenceMove::Gone);
    QVERIFY(m_db.all().isEmpty());
    // A series that no longer occurs on the day is refused the same way.
    const qint64 series = weeklySeries();
    // 11 April 2024 is a Thursday and the series falls on Wednesdays. The one row counted below is
    // the series itself, not split.
    const OccurrenceMove off = move(series, at(2024, 4, 11, 9), at(2024, 4, 11, 10), at(2024, 4, 11, 9),
                                    at(2024, 4, 11, 11), QDate(2024, 4, 11));
    QCOMPARE(off.outcome, OccurrenceMove::Gone);
    QCOMPARE(m_db.all().size(), 1);
}

void TestOccurrenceMove::completionToggles_data()
{
    QTest::addColumn<std::optional<qint64>>("completion");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("checkAfter"); // after the first toggle; Remind NULL where it turned "G"
    QTest::addColumn<qint64>("second");      // the completion after the second toggle
    // Completion goes from 40 to 100 and then to 0. Marking it completed turns the check from "Y"
    // to "G" and clears the reminder moment.
    QTest::newRow("40 armed") << std::optional<qint64>(40) << "Y" << "G" << qint64(0);
    QTest::newRow("listed in a reminder window") << std::optional<qint64>(40) << "L" << "G" << qint64(0);
    QTest::newRow("given stays") << std::optional<qint64>(40) << "G" << "G" << qint64(0);
    QTest::newRow("none stays") << std::optional<qint64>(0) << "N" << "N" << qint64(0);
    // The first toggle unmarks, from 100 to 0, and leaves the reminder alone; the second marks it
    // again. After that second toggle only the completion is compared.
    QTest::newRow("completed keeps its reminder") << std::optional<qint64>(100) << "Y" << "Y" << qint64(100);
    // Only exactly 100 counts as completed, so 150 goes to 100 first and then to 0.
    QTest::newRow("above 100") << std::optional<qint64>(150) << "N" << "N" << qint64(0);
    QTest::newRow("NULL") << std::optional<qint64>() << "N" << "N" << qint64(0);
}

void TestOccurrenceMove::completionToggles()
{
    QFETCH(std::optional<qint64>, completion);
    QFETCH(QString, check);
    QFETCH(QString, checkAfter);
    AppointmentRecord row = TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 9), at(2024, 4, 10, 10));
    row.completion = completion;
    row.remindCheck = check;
    // Set for every data row, even where the check is "G" or "N", so that a cleared moment can be
    // told from one left alone.
    row.remind = at(2024, 4, 10, 8, 45);
    const qint64 id = m_db.store(row);
    QSignalSpy changed(&m_context->events(), &DataEvents::recordChanged);
    QSignalSpy reminders(&m_context->events(), &DataEvents::remindersChanged);

    const OccurrenceMove first = markCompleted(*m_context, id, QDate(2024, 4, 10));
    QCOMPARE(first.outcome, OccurrenceMove::Moved);
    QCOMPARE(first.id, id);
    auto stored = m_db.read(id);
    // An empty optional doesn't equal 100, so a NULL completion is expected to become 100 like any
    // other unfinished value.
    const qint64 afterFirst = completion == 100 ? 0 : 100;
    QCOMPARE(stored->completion, std::optional(afterFirst));
    QCOMPARE(stored->remindCheck, std::optional(checkAfter));
    // True where the toggle itself changed the check to "G", from "Y" or "L". A row that had "G"
    // beforehand isn't spent by this call and keeps its 08:45.
    const bool spent = check != QLatin1String("G") && checkAfter == QLatin1String("G");
    QCOMPARE(stored->remind, spent ? std::optional<Moment>() : row.remind);
    QCOMPARE(stored->modified, std::optional(m_clock.now()));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(reminders.size(), 1);

    // Unmarking never arms a spent reminder again.
    QCOMPARE(markCompleted(*m_context, id, QDate(2024, 4, 10)).outcome, OccurrenceMove::Moved);
    stored = m_db.read(id);
    QTEST(*stored->completion, "second");
    if (spent) {
        QCOMPARE(stored->remindCheck, std::optional(QStringLiteral("G")));
        QCOMPARE(stored->remind, std::optional<Moment>());
    }
}

void TestOccurrenceMove::completingAnOccurrenceSplitsItOff()
{
    // Daily from 5 March 2024, 09:00-10:00.
    AppointmentRecord daily = TasksDb::appointment(QStringLiteral("walk"), at(2024, 3, 5, 9), at(2024, 3, 5, 10));
    daily.repeat = QStringLiteral("11");
    daily.countVal = 1;
    const qint64 series = m_db.store(daily);
    QSignalSpy changed(&m_context->events(), &DataEvents::recordChanged);
    // Completes the first day of a series that goes on. The series row keeps its ID and now starts
    // on 6 March, while 5 March gets a new row. Nothing lies before that day, so there are two
    // rows and not three.
    const OccurrenceMove r = markCompleted(*m_context, series, QDate(2024, 3, 5));
    QCOMPARE(r.outcome, OccurrenceMove::Moved);
    QVERIFY(r.split);
    QVERIFY(r.id != series);
    const auto plain = m_db.read(r.id);
    QCOMPARE(plain->repeat, std::optional(QStringLiteral("0")));
    QCOMPARE(plain->completion, std::optional<qint64>(100));
    QCOMPARE(plain->bDate, std::optional(at(2024, 3, 5, 9)));
    const auto rest = m_db.read(series);
    QCOMPARE(rest->bDate, std::optional(at(2024, 3, 6, 9)));
    // The completion belongs to the split-off day alone; the rest of the series stays at 0.
    QCOMPARE(rest->completion, std::optional<qint64>(0));
    QCOMPARE(m_db.all().size(), 2);
    // The series first, the row to select last.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last()[1].toLongLong(), r.id);

    // With its editor open the command only raises the editor.
    FakeEditor editor(r.id);
    m_context->windows().add(&editor);
    const QList<AppointmentRecord> before = m_db.all();
    QCOMPARE(markCompleted(*m_context, r.id, QDate(2024, 3, 5)).outcome, OccurrenceMove::EditorOpen);
    QCOMPARE(moveOccurrenceToDay(*m_context, r.id, QDate(2024, 3, 5), QDate(2024, 3, 7)).outcome,
             OccurrenceMove::EditorOpen);
    // One raise for each of the two refused calls.
    QCOMPARE(editor.raised, 2);
    QCOMPARE(m_db.all(), before);
    m_context->windows().remove(&editor);
}

void TestOccurrenceMove::dropMovesByWholeDays_data()
{
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<std::optional<Moment>>("remind");
    // The shift is the number of days from shown, the day the entry is listed under, to day, the
    // one it is dropped on. The start date isn't the base, which matters for entries that span
    // midnight.
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<Moment>("newBegin");
    QTest::addColumn<Moment>("newEnd");
    QTest::addColumn<std::optional<Moment>>("newRemind");
    QTest::newRow("three days on") << at(2024, 4, 10, 9, 30) << at(2024, 4, 10, 11) << std::optional(at(2024, 4, 10, 9, 15))
                                   << QDate(2024, 4, 10) << QDate(2024, 4, 13) << at(2024, 4, 13, 9, 30)
                                   << at(2024, 4, 13, 11) << std::optional(at(2024, 4, 13, 9, 15));
    // Listed on its second day, dropped two days back: it still spans two days.
    QTest::newRow("two-day span") << at(2024, 4, 10, 22) << at(2024, 4, 11, 2) << std::optional<Moment>()
                                  << QDate(2024, 4, 11) << QDate(2024, 4, 9) << at(2024, 4, 8, 22) << at(2024, 4, 9, 2)
                                  << std::optional<Moment>();
    // Two days on, across the year's end. The reminder lies a full day before the start, and it
    // moves from 30 December to 1 January at the same time of day.
    QTest::newRow("into another year") << at(2024, 12, 31, 8) << at(2024, 12, 31, 9) << std::optional(at(2024, 12, 30, 8))
                                       << QDate(2024, 12, 31) << QDate(2025, 1, 2) << at(2025, 1, 2, 8)
                                       << at(2025, 1, 2, 9) << std::optional(at(2025, 1, 1, 8));
}

void TestOccurrenceMove::dropMovesByWholeDays()
{
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(std::optional<Moment>, remind);
    QFETCH(QDate, shown);
    QFETCH(QDate, day);
    AppointmentRecord row = TasksDb::appointment(QStringLiteral("a"), begin, end);
    row.remind = remind;
    row.remindCheck = remind ? QStringLiteral("Y") : QStringLiteral("N");
    const qint64 id = m_db.store(row);
    // Passes days only, so the times of day must come from the stored row.
    const OccurrenceMove r = moveOccurrenceToDay(*m_context, id, shown, day);
    QCOMPARE(r.outcome, OccurrenceMove::Moved);
    QCOMPARE(r.id, id);
    const auto stored = m_db.read(id);
    QTEST(*stored->bDate, "newBegin");
    QTEST(*stored->endDate, "newEnd");
    QTEST(stored->remind, "newRemind");
    QCOMPARE(stored->remindCheck, row.remindCheck);
    QCOMPARE(stored->modified, std::optional(m_clock.now()));
    QVERIFY(m_context->marksDirty());
}

void TestOccurrenceMove::dropMovesOneOccurrenceOnly()
{
    const qint64 series = weeklySeries();
    const AppointmentRecord seriesBefore = *m_db.read(series);
    // From Wednesday to Friday, two days on. The result starts on 12 April at 09:00, so the shift
    // applies to the occurrence of the 10th and not to the row's own start on 3 April.
    const OccurrenceMove r = moveOccurrenceToDay(*m_context, series, QDate(2024, 4, 10), QDate(2024, 4, 12));
    QCOMPARE(r.outcome, OccurrenceMove::Moved);
    QVERIFY(r.split);
    const auto plain = m_db.read(r.id);
    QCOMPARE(plain->repeat, std::optional(QStringLiteral("0")));
    QCOMPARE(plain->bDate, std::optional(at(2024, 4, 12, 9)));
    QCOMPARE(plain->endDate, std::optional(at(2024, 4, 12, 10)));
    QCOMPARE(plain->remind, std::optional(at(2024, 4, 12, 8, 45)));
    // The series keeps its first Wednesday and goes on after the 10th.
    QCOMPARE(m_db.read(series)->bDate, seriesBefore.bDate);
    // The series up to 3 April, its continuation after the 10th and the moved occurrence.
    QCOMPARE(m_db.all().size(), 3);

    // A row gone meanwhile, or a day the series does not occur on: nothing is written.
    const QList<AppointmentRecord> before = m_db.all();
    QCOMPARE(moveOccurrenceToDay(*m_context, series, QDate(2024, 4, 11), QDate(2024, 4, 12)).outcome,
             OccurrenceMove::Gone);
    // No row has this ID, so the lookup fails just as it would for a deleted one.
    QCOMPARE(moveOccurrenceToDay(*m_context, r.id + 100, QDate(2024, 4, 12), QDate(2024, 4, 13)).outcome,
             OccurrenceMove::Gone);
    QCOMPARE(m_db.all(), before);
}

// Runs without a GUI application object, so nothing here may create a widget. The moc file is
// included below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestOccurrenceMove)
#include "tst_occurrencemove.moc"
