/*
 * Checks how an appointment travels between the Tasks table, AppointmentRecord and the values the
 * editor shows and saves. The storage tests write a record, read it back and compare it whole,
 * which covers NULLs, partial updates and rows changed in between. The others work on records in
 * memory: whether a row is a series, how the reminder flag maps to the three-state box and back,
 * and what the box state does to the reminder columns on saving. Tests with a _data slot run once
 * for each of its rows.
 */
#include "tasksdb.h"

#include "appointments/seriessplit.h"

#include <QTest>

// QTest::addColumn and QFETCH carry values by their metatype, so these two types are declared
// here, at global scope and ahead of their first use.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ReminderBox)

class TestAppointmentRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no test depends
    // on rows stored by another. If the reset fails, the test function itself is not run.
    void init() { QVERIFY(m.reset()); }

    void everyColumnRoundTrips();
    void nullsStayApartFromEmptyValues();
    void updateWritesChangedColumnsByIdOnly();
    void updateKeepsStickerMovedMeanwhile();
    void recurringOnlyForASeries_data();
    void recurringOnlyForASeries();
    void remindCheckMapsToTheBox_data();
    void remindCheckMapsToTheBox();
    void editorFieldsFromTheRow();
    void savingByBoxState();
    void alarmTasksNormalised_data();
    void alarmTasksNormalised();

private:
    TasksDb m;
};

void TestAppointmentRecord::everyColumnRoundTrips()
{
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("Dentist"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    r.ownerId = QStringLiteral("0");
    // The length is given because the data starts with a zero byte, which would end a C string at
    // once: two bytes, four letters and one more byte make 7.
    r.description = QByteArray("\x00\x01rich\xff", 7);
    r.completion = 40;
    r.remind = at(2025, 3, 3, 8, 45);
    r.remindCheck = QStringLiteral("Y");
    r.remindAgain = QStringLiteral("N");
    r.remindBefore = 15;
    r.remindBeforeVal = QStringLiteral("0");
    r.alarmAction = QStringLiteral("1");
    r.alarmTasks = QStringLiteral("/usr/bin/true\r\n");
    r.playSound = QStringLiteral("Y");
    r.soundFile = QStringLiteral("/tmp/ding.wav");
    r.repeat = QStringLiteral("2");
    r.countVal = 2;
    r.weekDays = QStringLiteral("0101000");
    // The four numbers differ, so swapping any two of these columns would break the comparison of
    // the whole record.
    r.dayM = 1, r.monthY = 2, r.wNum = 3, r.dow = 4;
    r.perType = QStringLiteral("1");
    r.repeatCount = 6;
    r.perDate = at(2025, 4, 30);
    // The milliseconds must survive as well: a time stored to the full second would come back
    // different.
    r.modified = Moment::fromDateTime(QDate(2025, 3, 1), QTime(12, 34, 56, 789)).value();
    r.sVisible = QStringLiteral("Y");
    r.sColor = 0xffcc00, r.sLeft = 10, r.sTop = 20, r.sWidth = 200, r.sHeight = 150;
    r.sOnTop = QStringLiteral("N");
    r.sTransparency = 204;

    const qint64 id = m.store(r);
    QVERIFY(id > 0);
    // The row gets its id on storing and the record read back carries it, so it is filled in
    // before the two are compared.
    r.id = id;
    QCOMPARE(m.read(id), std::optional(r));

    const RecurrencePattern p = m.read(id)->recurrencePattern();
    QCOMPARE(p.repeat, RepeatCode::Weekly);
    // In 0101000 the second and fourth characters are set, Monday and Wednesday counted from
    // Sunday; weekDayBit counts from 1, hence 2 and 4.
    QCOMPARE(p.weekDays, quint8(RecurrencePattern::weekDayBit(2) | RecurrencePattern::weekDayBit(4)));
    QCOMPARE(p.perType, SeriesEnd::AfterCount);
    // The end date is handed on even though this series ends after a count.
    QCOMPARE(p.perDate, std::optional(at(2025, 4, 30)));
}

void TestAppointmentRecord::nullsStayApartFromEmptyValues()
{
    AppointmentRecord r; // every column NULL
    // Built from an empty literal, the string is empty but not null. The byte array below is made
    // the same way, with a pointer and length 0.
    r.task = QString(QLatin1String(""));
    r.description = QByteArray("", 0);
    r.completion = 0;
    const qint64 id = m.store(r);
    const auto back = m.read(id);
    QVERIFY(back);
    // Both halves matter: the column must hold a value, and that value must be empty.
    QVERIFY(back->task && back->task->isEmpty());
    QVERIFY(back->description && back->description->isEmpty());
    QCOMPARE(back->completion, std::optional<qint64>(0));
    QVERIFY(!back->ownerId && !back->alarmTasks && !back->remind && !back->perDate && !back->sColor
            && !back->remindBefore && !back->bDate);
    // The rules read NULLs as zero and "no end".
    QCOMPARE(back->recurrencePattern().perDate, std::nullopt);
    // A missing repeat code is read as Unknown, not as Once.
    QCOMPARE(back->recurrencePattern().repeat, RepeatCode::Unknown);
}

void TestAppointmentRecord::updateWritesChangedColumnsByIdOnly()
{
    AppointmentRecord a = TasksDb::appointment(QStringLiteral("A"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    a.remind = at(2025, 3, 3, 8, 45);
    const qint64 idA = m.store(a);
    const qint64 idB = m.store(TasksDb::appointment(QStringLiteral("B"), at(2025, 3, 4, 9), at(2025, 3, 4, 10)));
    AppointmentRecord before = *m.read(idA);
    AppointmentRecord after = before;
    after.task = QStringLiteral("A2");
    // Clearing a field counts as a change too: Remind has to be listed, or the old reminder time
    // would stay in the row.
    after.remind = std::nullopt;
    after.sColor = 5;
    const RowValues changes = after.changesFrom(before);
    QStringList columns;
    for (const auto &entry : changes.entries())
        columns << entry.first;
    // The order of the columns is compared as well. The extra parentheses keep the commas inside
    // the braces from splitting the macro's arguments.
    QCOMPARE(columns, (QStringList{"Task", "Remind", "S_Color"}));
    QCOMPARE(AppointmentStore::update(m.db, after), WriteResult::Ok);
    QCOMPARE(*m.read(idA), after);

    // A row that is gone is reported; the other row is untouched.
    const AppointmentRecord untouched = *m.read(idB);
    QCOMPARE(m.db.deleteById(QStringLiteral("Tasks"), idA), WriteResult::Ok);
    QCOMPARE(AppointmentStore::update(m.db, after), WriteResult::NoSuchRow);
    AppointmentRecord noId = after;
    // Without an id there is no row to address, and the answer is the same as for a deleted row.
    noId.id.reset();
    QCOMPARE(AppointmentStore::update(m.db, noId), WriteResult::NoSuchRow);
    // Comparing the whole table shows that neither failed update inserted a row or touched B.
    QCOMPARE(m.all(), QList<AppointmentRecord>{untouched});
}

void TestAppointmentRecord::updateKeepsStickerMovedMeanwhile()
{
    AppointmentRecord a = TasksDb::appointment(QStringLiteral("A"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    a.sVisible = QStringLiteral("Y");
    a.sLeft = 10, a.sTop = 20, a.sColor = 1;
    const qint64 id = m.store(a);

    AppointmentRecord edited = *m.read(id); // an editor opens the row
    // The row's sticker is moved and recoloured while the editor is open.
    QCOMPARE(m.db.updateById(QStringLiteral("Tasks"), id,
                             RowValues().setInt("S_Left", 300).setInt("S_Top", 400).setInt("S_Color", 7)),
             WriteResult::Ok);
    edited.task = QStringLiteral("A edited");
    edited.modified = at(2025, 3, 4, 12);
    // No earlier record is passed: the record knows the state it was read in, and only the task
    // and the modified time differ from that. It still holds 10, 20 and 1 for the sticker, but
    // these count as unchanged and do not overwrite 300, 400 and 7.
    QCOMPARE(AppointmentStore::update(m.db, edited), WriteResult::Ok);

    // The expected row is a merge: the editor's fields from the save, the sticker's position and
    // colour from the write in between.
    AppointmentRecord expected = edited;
    expected.sLeft = 300, expected.sTop = 400, expected.sColor = 7;
    QCOMPARE(*m.read(id), expected);

    // A record that was not read from the database has no earlier state: every column is written.
    AppointmentRecord whole = TasksDb::appointment(QStringLiteral("Whole"), at(2025, 3, 5, 9), at(2025, 3, 5, 10));
    whole.id = id;
    QCOMPARE(AppointmentStore::update(m.db, whole), WriteResult::Ok);
    // Unlike the save above, the row now equals the record passed in, with nothing kept from
    // before.
    QCOMPARE(*m.read(id), whole);
}

void TestAppointmentRecord::recurringOnlyForASeries_data()
{
    QTest::addColumn<std::optional<QString>>("repeat");
    QTest::addColumn<qint64>("countVal");
    QTest::addColumn<QString>("weekDays");
    QTest::addColumn<bool>("recurring");
    QTest::newRow("once") << std::optional<QString>("0") << qint64(0) << "" << false;
    // These three rows have a valid interval of 2, so it is the code alone that rules out a
    // series.
    QTest::newRow("NULL") << std::optional<QString>() << qint64(2) << "" << false;
    QTest::newRow("unknown code") << std::optional<QString>("99") << qint64(2) << "" << false;
    QTest::newRow("empty code") << std::optional<QString>("") << qint64(2) << "" << false;
    QTest::newRow("every 2 days") << std::optional<QString>("11") << qint64(2) << "" << true;
    // A known code is not enough: every N days needs an interval above 0 and weekly needs a
    // flagged day, while the weekdays rule recurs even with interval 0.
    QTest::newRow("every 0 days") << std::optional<QString>("11") << qint64(0) << "" << false;
    QTest::newRow("weekly on Monday") << std::optional<QString>("2") << qint64(1) << "0100000" << true;
    QTest::newRow("weekly on no day") << std::optional<QString>("2") << qint64(1) << "0000000" << false;
    QTest::newRow("weekdays") << std::optional<QString>("12") << qint64(0) << "" << true;
}

void TestAppointmentRecord::recurringOnlyForASeries()
{
    QFETCH(std::optional<QString>, repeat);
    QFETCH(qint64, countVal);
    QFETCH(QString, weekDays);
    QFETCH(bool, recurring);
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("R"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    r.repeat = repeat;
    r.countVal = countVal;
    r.weekDays = weekDays;
    QCOMPARE(r.isRecurring(), recurring);
    // The split agrees: it has something to do for a series only.
    r.id = 1;
    // The plan is computed from the record alone, for the day of its begin, Monday 3 March. Which
    // kind of split comes out is not checked, only that it is something other than NotRecurring
    // exactly when the row recurs.
    QCOMPARE(planSeriesSplit(r, SplitRequest{QDate(2025, 3, 3), false, false}, false).kind != SplitCase::NotRecurring,
             recurring);
}

void TestAppointmentRecord::remindCheckMapsToTheBox_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<ReminderBox>("box");
    // This is what the box writes back, which need not be what was stored: a lower case y, an
    // empty text and NULL all leave the box unchecked and are saved as N.
    QTest::addColumn<QString>("saved");
    QTest::newRow("armed") << std::optional<QString>("Y") << ReminderBox::Checked << "Y";
    QTest::newRow("given") << std::optional<QString>("G") << ReminderBox::Grayed << "G";
    QTest::newRow("none") << std::optional<QString>("N") << ReminderBox::Unchecked << "N";
    QTest::newRow("lower case") << std::optional<QString>("y") << ReminderBox::Unchecked << "N";
    QTest::newRow("empty") << std::optional<QString>("") << ReminderBox::Unchecked << "N";
    QTest::newRow("NULL") << std::optional<QString>() << ReminderBox::Unchecked << "N";
}

void TestAppointmentRecord::remindCheckMapsToTheBox()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(ReminderBox, box);
    QFETCH(QString, saved);
    QCOMPARE(reminderBoxFromCheck(stored), box);
    QCOMPARE(remindCheckFromBox(box), saved);
    // A click never grays the box.
    QCOMPARE(clickedReminderBox(box), box == ReminderBox::Checked ? ReminderBox::Unchecked : ReminderBox::Checked);
}

void TestAppointmentRecord::editorFieldsFromTheRow()
{
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("T"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    r.remindBefore = 2;
    r.remindBeforeVal = QStringLiteral("1");
    r.alarmAction = QStringLiteral("1");
    r.alarmTasks = QStringLiteral("a\r\n");
    r.playSound = QStringLiteral("N");
    r.soundFile = QStringLiteral("/old.wav");
    const QString def = QStringLiteral("/default.wav");

    // A reminder already given opens with its stored settings, just as an armed one does.
    for (const char *check : {"Y", "G"}) {
        r.remindCheck = QString::fromLatin1(check);
        const ReminderSettings s = reminderSettingsForEditor(r, def, false);
        QCOMPARE(s.amount, 2);
        // The unit is text in the row and a number in the editor: "1" becomes 1.
        QCOMPARE(s.unit, 1);
        QCOMPARE(s.alarmAction, QStringLiteral("1"));
        QCOMPARE(s.alarmTasks, QStringLiteral("a\r\n"));
        QCOMPARE(s.playSound, QStringLiteral("N"));
        QCOMPARE(s.soundFile, def); // no sound chosen: the default file is offered
    }
    // Once the row plays a sound, its own file wins over the default.
    r.playSound = QStringLiteral("Y");
    QCOMPARE(reminderSettingsForEditor(r, def, false).soundFile, QStringLiteral("/old.wav"));

    // With N the stored amount, unit, action, tasks and sound are all ignored, and the editor gets
    // the settings of a fresh ReminderSettings.
    r.remindCheck = QStringLiteral("N");
    ReminderSettings expected;
    QCOMPARE(reminderSettingsForEditor(r, def, false), expected);
    // The last argument turns the sound on for a row without a reminder, and the default file
    // comes with it; with false, no file is offered.
    expected.playSound = QStringLiteral("Y");
    expected.soundFile = def;
    QCOMPARE(reminderSettingsForEditor(r, def, true), expected);
    // The comparisons above would also pass with other defaults, so the values themselves, 15 and
    // unit 0, are checked here.
    QCOMPARE(expected.amount, 15);
    QCOMPARE(expected.unit, 0);
}

void TestAppointmentRecord::savingByBoxState()
{
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("T"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    // The stored time, 8:00, differs from the 8:45 passed on saving, so the cases below show which
    // of the two is kept.
    r.remind = at(2025, 3, 3, 8);
    ReminderSettings s;
    s.amount = 15;
    s.unit = 0;
    s.alarmAction = QStringLiteral("1");
    s.alarmTasks = QStringLiteral("x\r\n");
    s.playSound = QStringLiteral("Y");
    s.soundFile = QStringLiteral("/s.wav");

    AppointmentRecord checked = r;
    applyReminderOnSave(checked, ReminderBox::Checked, s, at(2025, 3, 3, 8, 45));
    QCOMPARE(checked.remindCheck, std::optional<QString>("Y"));
    QCOMPARE(checked.remind, std::optional(at(2025, 3, 3, 8, 45)));
    QCOMPARE(checked.remindBefore, std::optional<qint64>(15));
    QCOMPARE(checked.remindBeforeVal, std::optional<QString>("0"));
    QCOMPARE(checked.soundFile, std::optional<QString>("/s.wav"));

    AppointmentRecord grayed = r;
    // A grayed box saves the edited settings, such as the tasks, but not the new reminder time.
    applyReminderOnSave(grayed, ReminderBox::Grayed, s, at(2025, 3, 3, 8, 45));
    QCOMPARE(grayed.remindCheck, std::optional<QString>("G"));
    QCOMPARE(grayed.remind, std::optional(at(2025, 3, 3, 8))); // left as stored
    QCOMPARE(grayed.alarmTasks, std::optional<QString>("x\r\n"));

    AppointmentRecord unchecked = r;
    // Unchecking discards the settings passed in. The reminder time becomes NULL, whereas the
    // other columns get zero or empty text, so a comparison with NULL would fail for them.
    applyReminderOnSave(unchecked, ReminderBox::Unchecked, s, at(2025, 3, 3, 8, 45));
    QCOMPARE(unchecked.remindCheck, std::optional<QString>("N"));
    QCOMPARE(unchecked.remind, std::nullopt);
    QCOMPARE(unchecked.remindBefore, std::optional<qint64>(0));
    QCOMPARE(unchecked.remindBeforeVal, std::optional<QString>(""));
    QCOMPARE(unchecked.alarmAction, std::optional<QString>("0"));
    QCOMPARE(unchecked.alarmTasks, std::optional<QString>(""));
    QCOMPARE(unchecked.playSound, std::optional<QString>(""));
    QCOMPARE(unchecked.soundFile, std::optional<QString>(""));
}

void TestAppointmentRecord::alarmTasksNormalised_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<QString>>("copied");
    // NULL and empty text pass through as they are; no line break is added where there is no line.
    QTest::newRow("NULL") << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("empty") << std::optional<QString>("") << std::optional<QString>("");
    // A last line without a break gets one, so "a" becomes "a" with CR LF.
    QTest::newRow("one line, no break") << std::optional<QString>("a") << std::optional<QString>("a\r\n");
    QTest::newRow("lone LF") << std::optional<QString>("a\nb") << std::optional<QString>("a\r\nb\r\n");
    QTest::newRow("lone CR") << std::optional<QString>("a\rb\r") << std::optional<QString>("a\r\nb\r\n");
    // CR LF counts as one break. Taken as two, it would put an empty line after each entry, and
    // text already in this form would change.
    QTest::newRow("already CR LF") << std::optional<QString>("a\r\nb\r\n") << std::optional<QString>("a\r\nb\r\n");
    // Two LFs in a row enclose an empty line, which is kept rather than merged away.
    QTest::newRow("empty line kept") << std::optional<QString>("a\n\nb") << std::optional<QString>("a\r\n\r\nb\r\n");
}

void TestAppointmentRecord::alarmTasksNormalised()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<QString>, copied);
    QCOMPARE(normalizedAlarmTasks(stored), copied);
}

// None of the tests needs a GUI application, so the main function without one is enough.
QTEST_GUILESS_MAIN(TestAppointmentRecord)
#include "tst_appointmentrecord.moc"
