/*
 * Checks the rules behind the appointment editor as plain functions over an AppointmentEditorState
 * value, without opening a window. A state is filled field by field, by fromRecord from a stored
 * row, or by newOnDay from the defaults; a rule is then applied and the fields it should change or
 * leave alone are compared. The rules change the state they are given, so later calls in a slot
 * often build on earlier ones.
 */
#include "appointments/appointmenteditorstate.h"

#include "tasksdb.h"

#include <QTest>

using namespace AppointmentEditorRules;

class TestAppointmentEditorState : public QObject
{
    Q_OBJECT

private slots:
    void beginMovesEnd()
    {
        AppointmentEditorState s;
        s.begin = at(2025, 3, 3, 9);
        s.end = at(2025, 3, 3, 10);
        // The end moves by the same distance as the begin, so the hour's length survives: a day
        // later gives 10:00 on 4 March, and 30 minutes more gives 10:30.
        moveBegin(s, at(2025, 3, 4, 9));
        QCOMPARE(s.end, at(2025, 3, 4, 10));
        moveBegin(s, at(2025, 3, 4, 9, 30));
        QCOMPARE(s.end, at(2025, 3, 4, 10, 30));
        // Near the end of 9999 the end stops at the last moment a date field holds.
        s.begin = at(9999, 12, 31, 23);
        s.end = at(9999, 12, 31, 23, 30);
        // Keeping the full 30 minutes would put the end at 00:05 in the year 10000.
        moveBegin(s, at(9999, 12, 31, 23, 35));
        QCOMPARE(s.end, *Moment::fromDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
        QVERIFY(s.end >= s.begin);
        // The same cap holds for a new appointment. Only the time of day, 23:50, comes from the
        // second argument; its date in 2025 is dropped.
        const AppointmentEditorState late = newOnDay(QDate(9999, 12, 31), at(2025, 3, 3, 23, 50), {});
        QCOMPARE(late.begin, at(9999, 12, 31, 23, 50));
        QCOMPARE(late.end, s.end);
    }

    void rangeOnTheSelectedDay()
    {
        AppointmentEditorState s;
        // The range of 7 May moves to the selected day with its times and its length of 90 minutes
        // kept.
        placeOnDay(s, QDate(2025, 5, 3), at(2025, 5, 7, 9), at(2025, 5, 7, 10, 30));
        QCOMPARE(s.begin, at(2025, 5, 3, 9));
        QCOMPARE(s.end, at(2025, 5, 3, 10, 30));
        placeOnDay(s, QDate(2025, 5, 3), at(2025, 5, 3, 9), at(2025, 5, 3, 10, 30));
        QCOMPARE(s.begin, at(2025, 5, 3, 9));
        QCOMPARE(s.end, at(2025, 5, 3, 10, 30));
        // Up to midnight: the end is the next midnight, not the day's first minute.
        placeOnDay(s, QDate(2025, 5, 3), at(2025, 5, 7, 23), at(2025, 5, 8));
        QCOMPARE(s.begin, at(2025, 5, 3, 23));
        QCOMPARE(s.end, at(2025, 5, 4));
    }

    void presets()
    {
        AppointmentEditorState s;
        s.begin = at(2025, 3, 5, 9); // a Wednesday
        s.end = at(2025, 3, 5, 10);
        QCOMPARE(chooseKind(s, 2), KindChoice::OpenDialog);
        QCOMPARE(s.recurrence.repeat, RepeatCode::Weekly);
        // The flags run from Sunday, so Wednesday, the weekday of the begin, is the fourth
        // character.
        QCOMPARE(RecurrencePattern::weekDaysText(s.recurrence.weekDays), QStringLiteral("0001000"));
        QCOMPARE(s.recurrence.countVal, 1);
        QCOMPARE(s.recurrence.perType, SeriesEnd::Never);

        AppointmentEditorState leap;
        // An end equal to the begin is accepted; it is refused only when it lies before the begin,
        // as further down.
        leap.begin = leap.end = at(2024, 2, 29, 9);
        leap.recurrence.countVal = 7;
        // The yearly choice takes day and month from the begin, 29 February, and leaves the
        // interval of 7 already in the state.
        QCOMPARE(chooseKind(leap, 4), KindChoice::OpenDialog);
        QCOMPARE(leap.recurrence.repeat, RepeatCode::YearlyOnDay);
        QCOMPARE(leap.recurrence.monthY, 2);
        QCOMPARE(leap.recurrence.dayM, 29);
        QCOMPARE(leap.recurrence.countVal, 7);

        AppointmentEditorState weekdays;
        weekdays.recurrence.repeat = RepeatCode::EveryWeekday;
        const AppointmentEditorState before = weekdays;
        // Choice 1 must not replace a rule for every weekday: the state stays equal as a whole.
        QCOMPARE(chooseKind(weekdays, 1), KindChoice::Unchanged);
        QCOMPARE(weekdays, before);

        AppointmentEditorState backwards;
        backwards.begin = at(2025, 3, 3, 10);
        backwards.end = at(2025, 3, 3, 9);
        const AppointmentEditorState kept = backwards;
        // A refused choice leaves no half-applied recurrence behind.
        QCOMPARE(chooseKind(backwards, 2), KindChoice::EndBeforeBegin);
        QCOMPARE(backwards, kept);

        weekdays.datesEnabled = false;
        // Going back to one time also enables the dates, which were disabled just above.
        QCOMPARE(chooseKind(weekdays, 0), KindChoice::OneTime);
        QCOMPARE(weekdays.recurrence.repeat, RepeatCode::Once);
        QVERIFY(weekdays.datesEnabled);
    }

    void percentText_data()
    {
        QTest::addColumn<QString>("text");
        // No parsed number can be mistaken for -1, because values are clamped to 0..100: 150 gives
        // 100 and -3 gives 0.
        QTest::addColumn<int>("value"); // -1: does not parse
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("letters") << QStringLiteral("1a") << -1;
        QTest::newRow("over") << QStringLiteral("150") << 100;
        QTest::newRow("negative") << QStringLiteral("-3") << 0;
        QTest::newRow("plain") << QStringLiteral("40") << 40;
    }
    void percentText()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(percentFromText(text).value_or(-1), value);
    }

    void completionAndReminder()
    {
        AppointmentEditorState s;
        s.reminderBox = ReminderBox::Checked;
        QVERIFY(!setCompletion(s, 100, false)); // filling before show leaves the box
        QCOMPARE(s.reminderBox, ReminderBox::Checked);
        QVERIFY(setCompletion(s, 100, true));
        QCOMPARE(s.reminderBox, ReminderBox::Unchecked);

        s.reminderBox = ReminderBox::Grayed;
        setCompletion(s, 100, true);
        // Completing clears a checked box only; a grayed one stands for a reminder already given.
        QCOMPARE(s.reminderBox, ReminderBox::Grayed);

        s.completion = 40;
        s.reminderBox = ReminderBox::Checked;
        markCompleted(s);
        QCOMPARE(s.completion, 100);
        QCOMPARE(s.reminderBox, ReminderBox::Unchecked);
    }

    void fillFromRow()
    {
        // Values out of range must still open: the long title is kept whole, completion 140
        // becomes 100, the amount -5 becomes 0, and the unreadable priority and unit become -1.
        AppointmentRecord r = TasksDb::appointment(QString(251, QLatin1Char('x')), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        r.id = 7;
        r.priority = QStringLiteral("9");
        r.completion = 140;
        r.remindCheck = QStringLiteral("G");
        r.remindBefore = -5;
        r.remindBeforeVal = QStringLiteral("x");
        r.alarmTasks = QStringLiteral("a\r\nb\r\n");
        r.repeat = QStringLiteral("77");
        r.bDate.reset();
        const AppointmentEditorState s = fromRecord(r, QStringLiteral("default.wav"), true);
        QVERIFY(s.isEditMode());
        QCOMPARE(s.recordId, std::optional<qint64>(7));
        QCOMPARE(s.title.size(), 251);
        QCOMPARE(s.begin, at(2025, 3, 3, 10)); // a missing begin opens as the end
        QCOMPARE(s.priority, -1);
        QCOMPARE(s.completion, 100);
        QCOMPARE(s.reminderBox, ReminderBox::Grayed);
        QCOMPARE(s.amount, 0);
        QCOMPARE(s.unit, -1);
        // The break after the last line adds no empty third entry.
        QCOMPARE(s.alarm.alarmTasks, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        // 77 is no known repeat code, so no kind is selected.
        QCOMPARE(s.kind(), -1);
        QVERIFY(!s.datesEnabled);
    }

    void newSeed()
    {
        NewAppointmentDefaults d;
        d.reminder = false;
        d.amount = 2;
        d.unit = 1;
        d.playSound = true;
        d.soundFile = QStringLiteral("a.wav");
        // The day comes from the first argument and the time from the second, with its 33 seconds
        // dropped; the end follows half an hour later, at 14:37.
        const AppointmentEditorState s = newOnDay(QDate(2025, 3, 3), at(2025, 3, 1, 14, 7).addSecs(33), d);
        QVERIFY(!s.isEditMode());
        QCOMPARE(s.begin, at(2025, 3, 3, 14, 7));
        QCOMPARE(s.end, at(2025, 3, 3, 14, 37));
        QCOMPARE(s.reminderBox, ReminderBox::Unchecked);
        QCOMPARE(s.priority, 1);
        QCOMPARE(s.alarm.playSound, QStringLiteral("Y"));
        QCOMPARE(s.alarm.soundFile, QStringLiteral("a.wav"));
        QCOMPARE(s.kind(), 0);
    }

    void alarmLines()
    {
        AlarmState a;
        // A lone CR and a lone LF both end a line, and joining writes CR LF after every line, the
        // last one included.
        a.alarmTasks = AlarmState::alarmTaskLines(QStringLiteral("one\rtwo\nthree"));
        QCOMPARE(a.alarmTasksText(), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
        QVERIFY(AlarmState::alarmTaskLines(QString()).isEmpty());
    }
};

// The guiless main creates no GUI application, so the test needs no display. The moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAppointmentEditorState)
#include "tst_appointmenteditorstate.moc"
