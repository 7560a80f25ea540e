#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/testcontext.h"

#include "shell/appcontext.h"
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
    void restoreAndRaise() override { ++raised; }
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

private:
    OccurrenceMove move(qint64 id, Moment oldStart, Moment oldFinish, Moment start, Moment finish, QDate day)
    {
        return moveOccurrence(*m_context, id, oldStart, oldFinish, start, finish, day);
    }
    qint64 weeklySeries();

    TasksDb m_db;
    std::unique_ptr<TestContext> m_services;
    AppContext *m_context = nullptr;
    FakeClock m_clock{at(2024, 4, 9, 12)};
};

void TestOccurrenceMove::initTestCase() { QVERIFY(m_db.open()); }

void TestOccurrenceMove::init()
{
    QVERIFY(m_db.reset());
    m_services = std::make_unique<TestContext>(m_clock);
    m_context = &m_services->context;
    m_context->setDatabase(&m_db.db);
    m_context->setMarksDirty(false);
}

void TestOccurrenceMove::cleanup()
{
    m_context = nullptr;
    m_services.reset();
}

void TestOccurrenceMove::reminderKeepsItsLead_data()
{
    QTest::addColumn<std::optional<Moment>>("remind");
    QTest::addColumn<Moment>("start");
    QTest::addColumn<Moment>("finish");
    QTest::addColumn<std::optional<Moment>>("expected");
    const std::optional<Moment> quarterBefore = at(2024, 4, 10, 8, 45);
    QTest::newRow("moved") << quarterBefore << at(2024, 4, 10, 13) << at(2024, 4, 10, 14)
                           << std::optional(at(2024, 4, 10, 12, 45));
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
    row.remindCheck = remind ? QStringLiteral("Y") : QStringLiteral("G");
    const qint64 id = m_db.store(row);
    QSignalSpy changed(&m_context->events(), &DataEvents::recordChanged);
    QSignalSpy reminders(&m_context->events(), &DataEvents::remindersChanged);
    QSignalSpy listed(&m_context->events(), &DataEvents::appointmentsChanged);

    const OccurrenceMove r = move(id, at(2024, 4, 10, 9), at(2024, 4, 10, 10), start, finish, QDate(2024, 4, 10));
    QCOMPARE(r.outcome, OccurrenceMove::Moved);
    QCOMPARE(r.id, id);
    QVERIFY(!r.split);
    const auto stored = m_db.read(id);
    QCOMPARE(stored->bDate, std::optional(start));
    QCOMPARE(stored->endDate, std::optional(finish));
    QTEST(stored->remind, "expected");
    QCOMPARE(stored->remindCheck, row.remindCheck);
    QCOMPARE(stored->modified, std::optional(m_clock.now()));
    QCOMPARE(m_db.all().size(), 1);
    QCOMPARE(changed.size(), 1);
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
    series.weekDays = QStringLiteral("0001000");
    series.remindCheck = QStringLiteral("Y");
    series.remind = at(2024, 4, 3, 8, 45);
    series.remindBefore = 15;
    series.remindBeforeVal = QStringLiteral("0");
    return m_db.store(series);
}

void TestOccurrenceMove::seriesIsSplitOnceThenThePlainRowMoves()
{
    const qint64 series = weeklySeries();
    const QDate day(2024, 4, 10);
    const OccurrenceMove first = move(series, at(2024, 4, 10, 9), at(2024, 4, 10, 10), at(2024, 4, 10, 9),
                                      at(2024, 4, 10, 11), day);
    QCOMPARE(first.outcome, OccurrenceMove::Moved);
    QVERIFY(first.split);
    QVERIFY(first.id != series);
    const auto plain = m_db.read(first.id);
    QCOMPARE(plain->repeat, std::optional(QStringLiteral("0")));
    QCOMPARE(plain->bDate, std::optional(at(2024, 4, 10, 9)));
    QCOMPARE(plain->endDate, std::optional(at(2024, 4, 10, 11)));
    QCOMPARE(plain->remind, std::optional(at(2024, 4, 10, 8, 45)));
    QCOMPARE(m_db.all().size(), 3); // the series up to 3 April, its continuation and the occurrence

    // The event carries the plain row's ID now: a second move leaves the series alone.
    QList<AppointmentRecord> before = m_db.all();
    QSignalSpy changed(&m_context->events(), &DataEvents::recordChanged);
    const OccurrenceMove second = move(first.id, at(2024, 4, 10, 9), at(2024, 4, 10, 11), at(2024, 4, 10, 14),
                                       at(2024, 4, 10, 16), day);
    QCOMPARE(second.outcome, OccurrenceMove::Moved);
    QVERIFY(!second.split);
    QCOMPARE(second.id, first.id);
    const QList<AppointmentRecord> after = m_db.all();
    QCOMPARE(after.size(), 3);
    for (int i = 0; i < after.size(); ++i) {
        if (after[i].id != first.id)
            QCOMPARE(after[i], before[i]);
    }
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
    once.perDate = at(2024, 4, 10);
    const qint64 id = m_db.store(once);
    const OccurrenceMove r =
        move(id, at(2024, 4, 10, 9), at(2024, 4, 10, 10), at(2024, 4, 10, 12), at(2024, 4, 10, 13), QDate(2024, 4, 10));
    QCOMPARE(r.outcome, OccurrenceMove::Moved);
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
    QCOMPARE(m_db.all(), before);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!m_context->marksDirty());
}

void TestOccurrenceMove::openEditorRefuses()
{
    const qint64 id = m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 9), at(2024, 4, 10, 10)));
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
    m_context->windows().remove(&editor);
    m_context->windows().remove(&other);
}

void TestOccurrenceMove::vanishedRowRefuses()
{
    const qint64 id = m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 9), at(2024, 4, 10, 10)));
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks")));
    const OccurrenceMove r =
        move(id, at(2024, 4, 10, 9), at(2024, 4, 10, 10), at(2024, 4, 10, 9), at(2024, 4, 10, 11), QDate(2024, 4, 10));
    QCOMPARE(r.outcome, OccurrenceMove::Gone);
    QVERIFY(m_db.all().isEmpty());
    // A series that no longer occurs on the day is refused the same way.
    const qint64 series = weeklySeries();
    const OccurrenceMove off = move(series, at(2024, 4, 11, 9), at(2024, 4, 11, 10), at(2024, 4, 11, 9),
                                    at(2024, 4, 11, 11), QDate(2024, 4, 11));
    QCOMPARE(off.outcome, OccurrenceMove::Gone);
    QCOMPARE(m_db.all().size(), 1);
}

QTEST_GUILESS_MAIN(TestOccurrenceMove)
#include "tst_occurrencemove.moc"
