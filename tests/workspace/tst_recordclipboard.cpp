/*
 * Checks that records copied through RecordClipboard come back as new rows with the right content,
 * and that a copy or paste that cannot be carried out leaves buffer and tables as they were. A
 * copy reads a stored row into a buffer of the session; a paste writes that buffer as a new row,
 * so one copy serves several pastes and outlives its source. Tests that need a database build a
 * Fixture, which joins a test database, a clock standing at Now, the session buffers and a
 * password vault, and then read the stored rows back.
 */
#include "../appointments/tasksdb.h"
#include "../passwords_notes/recordsdb.h"
#include "../support/fakeclock.h"

#include "addressbook/contactrecord.h"
#include "addressbook/contactwriter.h"
#include "data/passwordvault.h"
#include "passwords_notes/passwordrecordstore.h"
#include "passwords_notes/treerecordsave.h"
#include "platform/keystore.h"
#include "workspace/recordclipboard.h"

#include <QTest>

namespace {

// The clock is fixed at this instant, so a stored Modified stamp can be compared for equality
// instead of within a tolerance.
const Moment Now = at(2025, 3, 20, 12, 0);

// The order of the members matters. The clipboard is handed the database, session, clock and
// vault, so it is declared last and destroyed first. The vault's callbacks capture this, so a
// Fixture must stay where it was built and not be copied or moved.
struct Fixture
{
    TasksDb tasks;
    FakeClock clock{Now};
    SessionState session;
    // Holds the vault's key id for the life of the fixture; it is declared before the vault
    // because the vault's two callbacks read and write it.
    QString keyId;
    // Each fixture makes its own MemoryKeyStore, so two fixtures in one test have different keys;
    // passwordThatDoesNotDecryptIsNotCopied relies on that.
    PasswordVault vault{std::make_shared<MemoryKeyStore>(),
                        {[this] { return keyId; }, [this](const QString &id) { keyId = id; }}};
    std::unique_ptr<RecordClipboard> clipboard;

    Fixture()
    {
        // QVERIFY here would just return from the constructor and let the test run on without a
        // database, so qFatal ends the program instead.
        if (!tasks.open())
            qFatal("cannot open the test database");
        // The vault checks itself against the database, so this must follow open() and come before
        // a test protects a password.
        vault.check(tasks.db);
        clipboard = std::make_unique<RecordClipboard>(tasks.db, session, clock, true, &vault);
    }
    Database &db() { return tasks.db; }
    // Table and column names cannot be bound as SQL parameters, so they are put into the text in
    // quotes, while the id is bound. A failed query or a missing row gives an invalid QVariant,
    // which reads as empty text or 0.
    QVariant value(const QString &table, qint64 id, const QString &column)
    {
        QSqlQuery q = db().query();
        q.prepare(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE ID = ?").arg(column, table));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    // A failed query gives -1, so a test expecting 0 rows cannot pass because the query itself
    // broke.
    int count(const QString &table)
    {
        QSqlQuery q = db().query();
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) && q.next() ? q.value(0).toInt() : -1;
    }
    // Stores a one-off meeting and returns its id. The reminder switch is set to "Y" even when no
    // reminder time is passed.
    qint64 appointment(Moment begin, Moment end, std::optional<Moment> remind = std::nullopt)
    {
        AppointmentRecord r = TasksDb::appointment(QStringLiteral("Meeting"), begin, end);
        r.remind = remind;
        r.remindCheck = QStringLiteral("Y");
        return tasks.store(r);
    }
};

} // namespace

// Slots ending in _data fill the table of the slot they are named after; QtTest then runs that
// slot once per row. The class holds no state of its own.
class TestRecordClipboard : public QObject
{
    Q_OBJECT

private slots:
    // The shift is the number of days from copiedOn to pastedOn, added to begin and end alike, so
    // the time of day and the length stay.
    void appointmentMovesByWholeDays_data()
    {
        QTest::addColumn<Moment>("begin");
        QTest::addColumn<Moment>("end");
        QTest::addColumn<QDate>("copiedOn");
        QTest::addColumn<QDate>("pastedOn");
        QTest::addColumn<Moment>("newBegin");
        QTest::addColumn<Moment>("newEnd");
        QTest::newRow("three days later") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << QDate(2025, 3, 3)
                                          << QDate(2025, 3, 6) << at(2025, 3, 6, 9) << at(2025, 3, 6, 10);
        // The day of the copy counts, not the day of the begin: 4 to 7 March is three days, so the
        // begin goes from 3 to 6 March and the pasted day is again the second one.
        QTest::newRow("over midnight, copied on its second day")
            << at(2025, 3, 3, 22) << at(2025, 3, 4, 2) << QDate(2025, 3, 4) << QDate(2025, 3, 7) << at(2025, 3, 6, 22)
            << at(2025, 3, 7, 2);
        // From 3 March back to 27 February is minus four days; the shift crosses a month's end.
        QTest::newRow("backwards") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << QDate(2025, 3, 3)
                                   << QDate(2025, 2, 27) << at(2025, 2, 27, 9) << at(2025, 2, 27, 10);
    }
    void appointmentMovesByWholeDays()
    {
        QFETCH(Moment, begin);
        QFETCH(Moment, end);
        QFETCH(QDate, copiedOn);
        QFETCH(QDate, pastedOn);
        QFETCH(Moment, newBegin);
        QFETCH(Moment, newEnd);
        Fixture f;
        const qint64 id = f.appointment(begin, end, begin.addMinutes(-15));
        // Kept to prove at the end that neither the copy nor the paste altered the source row.
        const AppointmentRecord before = *f.tasks.read(id);
        QVERIFY(f.clipboard->copyAppointment(id, copiedOn).ok());
        const ClipboardResult pasted = f.clipboard->pasteAppointment(pastedOn);
        QVERIFY(pasted.ok());
        QVERIFY(pasted.id != id);
        const AppointmentRecord row = *f.tasks.read(pasted.id);
        QCOMPARE(row.bDate, newBegin);
        QCOMPARE(row.endDate, newEnd);
        // The reminder moves by the same days, so it stays 15 minutes ahead of the new begin.
        QCOMPARE(row.remind, newBegin.addMinutes(-15));
        QCOMPARE(row.repeat, QStringLiteral("0"));
        // The stamp comes from the fixture's clock and not from the copied row.
        QCOMPARE(row.modified, Now);
        QCOMPARE(row.task, QStringLiteral("Meeting"));
        QCOMPARE(*f.tasks.read(id), before);
    }

    // All rows are copied on 3 March and pasted on 8 March, while the slot names 6 March: the day
    // comes from the paste, and the slot gives the time of day alone.
    void timeGridSlot_data()
    {
        QTest::addColumn<Moment>("begin");
        QTest::addColumn<Moment>("end");
        QTest::addColumn<Moment>("slot");
        QTest::addColumn<Moment>("newBegin");
        QTest::addColumn<Moment>("newEnd");
        // The begin keeps its offset within the half hour: 09:10 is 10 minutes past 09:00, so it
        // lands at 14:40. The length of 50 minutes gives the end, 15:30.
        QTest::newRow("09:10 into 14:30") << at(2025, 3, 3, 9, 10) << at(2025, 3, 3, 10) << at(2025, 3, 6, 14, 30)
                                          << at(2025, 3, 8, 14, 40) << at(2025, 3, 8, 15, 30);
        // 09:45 lies 15 minutes past 09:30, so in the 14:00 slot it becomes 14:15, and its 30
        // minutes end at 14:45.
        QTest::newRow("09:45 into 14:00") << at(2025, 3, 3, 9, 45) << at(2025, 3, 3, 10, 15) << at(2025, 3, 6, 14)
                                          << at(2025, 3, 8, 14, 15) << at(2025, 3, 8, 14, 45);
        // Over midnight the slot is ignored: whole days from the day of the copy.
        QTest::newRow("two days") << at(2025, 3, 3, 22) << at(2025, 3, 4, 2) << at(2025, 3, 6, 14)
                                  << at(2025, 3, 8, 22) << at(2025, 3, 9, 2);
    }
    // placeAppointment works out times without a clipboard object or a database, so the buffer is
    // filled by hand here.
    void timeGridSlot()
    {
        QFETCH(Moment, begin);
        QFETCH(Moment, end);
        QFETCH(Moment, slot);
        QFETCH(Moment, newBegin);
        QFETCH(Moment, newEnd);
        CopiedAppointment copied;
        copied.full = true;
        copied.copiedOnDay = QDate(2025, 3, 3);
        copied.begin = begin;
        copied.end = end;
        copied.remind = begin.addMinutes(-30);
        const PastedTimes t = RecordClipboard::placeAppointment(copied, QDate(2025, 3, 8), slot);
        QCOMPARE(t.begin, newBegin);
        QCOMPARE(t.end, newEnd);
        // Whichever way the begin was placed, the reminder keeps its distance of 30 minutes before
        // it.
        QCOMPARE(t.remind, newBegin.addMinutes(-30));
    }

    // Copying from a series takes the single occurrence on the listed day, and the paste stores it
    // as an ordinary appointment without any of the repeat settings.
    void seriesOccurrenceIsCopiedAndPastedOnce()
    {
        Fixture f;
        AppointmentRecord series = TasksDb::appointment(QStringLiteral("Weekly"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        series.repeat = QStringLiteral("2");
        series.countVal = 1;
        // The digits count from Sunday, so positions 1 and 4 are set.
        series.weekDays = QStringLiteral("0100100"); // Monday and Thursday
        series.remind = at(2025, 3, 3, 8, 45);
        series.remindCheck = QStringLiteral("Y");
        series.alarmAction = QString(); // empty: copied as "0"
        const qint64 id = f.tasks.store(series);
        // 13 March 2025 is a Thursday in the week after the series began, so the buffer must hold
        // times ten days after the stored ones.
        QVERIFY(f.clipboard->copyAppointment(id, QDate(2025, 3, 13)).ok());
        const CopiedAppointment &c = f.session.copiedAppointment;
        QCOMPARE(c.begin, at(2025, 3, 13, 9));
        QCOMPARE(c.end, at(2025, 3, 13, 10));
        QCOMPARE(c.remind, at(2025, 3, 13, 8, 45));
        QCOMPARE(c.alarmAction, QStringLiteral("0"));
        // Pasting on the day of the copy is a shift of zero. Had the buffer kept the series' own
        // begin, the new row would land on 3 March.
        const ClipboardResult pasted = f.clipboard->pasteAppointment(QDate(2025, 3, 13));
        QVERIFY(pasted.ok());
        const AppointmentRecord row = *f.tasks.read(pasted.id);
        QCOMPARE(row.bDate, at(2025, 3, 13, 9));
        QCOMPARE(row.remind, at(2025, 3, 13, 8, 45));
        // The repeat fields must be reset together; one left over would make the pasted row look
        // like part of a series.
        QCOMPARE(row.repeat, QStringLiteral("0"));
        QCOMPARE(row.countVal, 0);
        QCOMPARE(row.weekDays, QString(QLatin1String("")));
        QVERIFY(!row.perDate);
    }

    // A copy of a vanished row, or of one that no longer covers the listed day, keeps the buffer.
    void missingCopyKeepsBuffer()
    {
        Fixture f;
        const qint64 id = f.appointment(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        QVERIFY(f.clipboard->copyAppointment(id, QDate(2025, 3, 3)).ok());
        const qint64 other = f.appointment(at(2025, 3, 5, 9), at(2025, 3, 5, 10));
        // The appointment exists but lies on 5 March, so asking for it on 4 March finds no
        // occurrence to copy.
        QCOMPARE(f.clipboard->copyAppointment(other, QDate(2025, 3, 4)).outcome, ClipboardResult::NotFound);
        // An id well past the last one stored has no row at all, which gives the same outcome.
        QCOMPARE(f.clipboard->copyAppointment(other + 100, QDate(2025, 3, 5)).outcome, ClipboardResult::NotFound);
        QCOMPARE(f.clipboard->copyNote(12345).outcome, ClipboardResult::NotFound);
        QVERIFY(!f.session.copiedNote.full);
        // Still the first appointment: the failed copies in between did not touch the buffer.
        QCOMPARE(f.session.copiedAppointment.begin, at(2025, 3, 3, 9));
        // Deleting the copied record leaves the buffer to paste.
        QVERIFY(f.db().deleteById(QStringLiteral("Tasks"), id) == WriteResult::Ok);
        QVERIFY(f.clipboard->pasteAppointment(QDate(2025, 3, 4)).ok());
    }

    // A new session has empty buffers. The paste must report that and store nothing, instead of
    // adding a blank row.
    void nothingToPaste()
    {
        Fixture f;
        QCOMPARE(f.clipboard->pasteAppointment(QDate(2025, 3, 4)).outcome, ClipboardResult::NotFound);
        QCOMPARE(f.clipboard->pasteAddress().outcome, ClipboardResult::NotFound);
        QCOMPARE(f.count(QStringLiteral("Tasks")), 0);
        QCOMPARE(f.count(QStringLiteral("AddressBook")), 0);
    }

    // The source row holds values that a paste has to change on the way, next to values that must
    // arrive untouched. The second half makes the same paste fail half way.
    void addressPastesAtTopLevelInOneStep()
    {
        Fixture f;
        // The custom title is built from the fields listed here: Phone gives its first line "555"
        // and Mobile "777", joined as "555, 777".
        QVERIFY(f.db().exec(QStringLiteral("UPDATE ABPreferences SET Fields = ?, Val2 = '1', Val3 = 'Y'"),
                            {QStringLiteral("Phone\r\nMobile\r\n")}));
        RowValues v;
        // Ten megabytes, so that a shortened or re-encoded photo would show in the comparison.
        const QByteArray photo(10 * 1024 * 1024, '\x7f');
        // OwnerID 7 must become "0", which is the top level. The lone line feed in Email must
        // become CR LF with one more at the end, and Birthday must lose its time of day.
        v.setText(QStringLiteral("OwnerID"), QStringLiteral("7"))
            .setText(QStringLiteral("Type"), QStringLiteral("1"))
            .setText(QStringLiteral("Title"), QStringLiteral("Ann"))
            .setText(QStringLiteral("Email"), QStringLiteral("a\nb"))
            .setBlob(QStringLiteral("Photo"), photo)
            .setMoment(QStringLiteral("Birthday"), at(1980, 5, 6, 13))
            .setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"))
            .setInt(QStringLiteral("Remind_Before"), 3);
        const qint64 id = f.db().append(QStringLiteral("AddressBook"), v).value();
        // The field without a name is dropped by the paste, and the other two close the gap:
        // stored numbers 2 and 3 become 1 and 2.
        const char *fields[][2] = {{"", "lost"}, {"Phone", "555\r\nsecond"}, {"Mobile", "777"}};
        int rno = 0;
        for (const auto &field : fields) {
            RowValues row;
            row.setText(QStringLiteral("OwnerID"), QString::number(id))
                .setInt(QStringLiteral("RNo"), ++rno)
                .setText(QStringLiteral("FieldName"), QLatin1String(field[0]))
                .setText(QStringLiteral("Contents"), QLatin1String(field[1]))
                .setText(QStringLiteral("AsTitle"), QStringLiteral("0"));
            QVERIFY(f.db().append(QStringLiteral("AddressBookFields"), row));
        }
        QVERIFY(f.clipboard->copyAddress(id).ok());
        const ClipboardResult pasted = f.clipboard->pasteAddress();
        QVERIFY2(pasted.ok(), qPrintable(pasted.error));
        const QString A = QStringLiteral("AddressBook");
        QCOMPARE(f.value(A, pasted.id, QStringLiteral("OwnerID")).toString(), QStringLiteral("0"));
        QCOMPARE(f.value(A, pasted.id, QStringLiteral("Type")).toString(), QStringLiteral("1"));
        QCOMPARE(f.value(A, pasted.id, QStringLiteral("Email")).toString(), QStringLiteral("a\r\nb\r\n"));
        QCOMPARE(f.value(A, pasted.id, QStringLiteral("Photo")).toByteArray(), photo);
        // Stored at 13:00, pasted as midnight of the same day.
        QCOMPARE(Moment::fromSerial(f.value(A, pasted.id, QStringLiteral("Birthday")).toDouble()), at(1980, 5, 6));
        QCOMPARE(f.value(A, pasted.id, QStringLiteral("Remind_Before")).toInt(), 3);
        QCOMPARE(f.value(A, pasted.id, QStringLiteral("CustomTitle")).toString(), QStringLiteral("555, 777"));
        const ReadResult<QList<Row>> copiedFields = f.db().addressBookFields(pasted.id);
        QCOMPARE(copiedFields->size(), 2);
        QCOMPARE(copiedFields->at(0).text(QStringLiteral("FieldName")), QStringLiteral("Phone"));
        QCOMPARE(copiedFields->at(0).integer(QStringLiteral("RNo")), 1);
        // The whole contents are copied, although the custom title used the first line alone.
        QCOMPARE(copiedFields->at(0).text(QStringLiteral("Contents")), QStringLiteral("555\r\nsecond"));
        QCOMPARE(copiedFields->at(1).text(QStringLiteral("FieldName")), QStringLiteral("Mobile"));
        QCOMPARE(copiedFields->at(1).integer(QStringLiteral("RNo")), 2);

        // A failing field write takes the record with it.
        QVERIFY(f.db().exec(QStringLiteral("CREATE TRIGGER broken BEFORE INSERT ON AddressBookFields "
                                           "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END")));
        // The fields need the new record's id, so the record is inserted before the trigger
        // strikes. RAISE(ABORT) undoes just the failing statement; an unchanged count shows that
        // the paste rolled back the record as well.
        const int records = f.count(A);
        const ClipboardResult failed = f.clipboard->pasteAddress();
        QCOMPARE(failed.outcome, ClipboardResult::Failed);
        QVERIFY(failed.error.contains(QStringLiteral("disk on fire")));
        QCOMPARE(f.count(A), records);
    }

    void pasteAndImportWriteTheRowsOfTheEditorsSave()
    {
        // One contact write path: the editor's save, a paste and an importer's append leave the
        // same free fields (numbering, empty contents, title flags) and the same custom title.
        Fixture f;
        QVERIFY(f.db().exec(QStringLiteral("UPDATE ABPreferences SET Fields = ?, Val2 = '1', Val3 = 'Y'"),
                            {QStringLiteral("Phone\r\nNote\r\n")}));
        // Four rows, each with its own catch: two lines of contents with the title flag, a row
        // with neither name nor contents, a named but empty one, and text that looks like a
        // formula.
        ContactRecord record;
        record.title = QStringLiteral("Ann");
        record.fields = FieldList({{QStringLiteral("Phone"), QStringLiteral("555\nsecond"), true},
                                   {QString(), QString()},
                                   {QStringLiteral("Empty"), QString(), false},
                                   {QStringLiteral("Note"), QStringLiteral("=1+2"), false}});
        ContactStore::SaveOptions options{Now};
        // Without this the named empty field would be dropped by the save, and the three write
        // paths could not be compared on it.
        options.deleteEmptyFields = false;
        const ContactSaveResult saved = ContactStore::save(f.db(), record, options);
        QCOMPARE(saved.outcome, ContactSaveResult::Saved);

        QVERIFY(f.clipboard->copyAddress(saved.id).ok());
        const ClipboardResult pasted = f.clipboard->pasteAddress();
        QVERIFY2(pasted.ok(), qPrintable(pasted.error));

        // The importer takes plain field values, so the contents are first brought into stored
        // form with contentsOf, which the editor's save is not asked to do here.
        QList<ContactFieldValue> fields;
        for (const ContactField &field : record.fields.rows())
            fields.append({field.name, FieldList::contentsOf(field.value), field.asTitle, std::nullopt});
        std::optional<qint64> imported;
        {
            // The writer's append runs inside a transaction that the caller opens and commits. The
            // block ends it before the rows are read back.
            Transaction transaction(f.db());
            ContactWriter writer(f.db());
            imported = writer.append(RowValues().setText(QStringLiteral("Title"), record.title), record.title, fields);
            QVERIFY2(imported, qPrintable(writer.lastError()));
            QVERIFY(transaction.commit());
        }

        // Turns a contact into comparable lines: the custom title, then one line per field in RNo
        // order. typeof and quote show the storage class and exact contents, so NULL, an empty
        // text and a number cannot pass for one another.
        const auto stored = [&](qint64 id) {
            QStringList out{f.value(QStringLiteral("AddressBook"), id, QStringLiteral("CustomTitle")).toString()};
            Cursor c = f.db().select(QStringLiteral("SELECT RNo, FieldName, typeof(Contents) || quote(Contents) AS C, "
                                                    "AsTitle FROM AddressBookFields WHERE OwnerID = ? ORDER BY RNo"),
                                     {QString::number(id)});
            while (c.next())
                out << QStringLiteral("%1|%2|%3|%4").arg(c.text("RNo"), c.text("FieldName"), c.text("C"), c.text("AsTitle"));
            return out;
        };
        const QStringList expected = stored(saved.id);
        // One title and three fields: the row with neither name nor contents is not stored, the
        // named empty one is.
        QCOMPARE(expected.size(), 4);
        // Guards the comparison below, which would also hold if all three titles were empty.
        QVERIFY(expected.first().startsWith(QStringLiteral("555")) && expected.first().endsWith(QStringLiteral("=1+2")));
        QCOMPARE(stored(pasted.id), expected);
        QCOMPARE(stored(*imported), expected);
    }

    // The buffer holds a readable password, so the paste must encrypt it before writing; otherwise
    // the new row would show it in plain text.
    void passwordIsProtectedAgain()
    {
        Fixture f;
        PasswordRecord r;
        r.title = QStringLiteral("Bank");
        r.password = QStringLiteral("s3cret");
        r.description = QByteArray("doc bytes");
        const TreeRecordSaveResult saved = PasswordRecordStore::save(f.db(), f.vault, r, Now, false);
        QVERIFY(saved.stored());
        QVERIFY(f.clipboard->copyPassword(saved.id).ok());
        const ClipboardResult pasted = f.clipboard->pastePassword();
        QVERIFY(pasted.ok());
        const QString stored = f.value(QStringLiteral("Passwords"), pasted.id, QStringLiteral("Passwords")).toString();
        QVERIFY(stored != QLatin1String("s3cret"));
        // The stored text is compared by decrypting it, as what matters is that this vault can
        // read it back.
        QCOMPARE(f.vault.reveal(stored).text, QStringLiteral("s3cret"));
        QCOMPARE(f.value(QStringLiteral("Passwords"), pasted.id, QStringLiteral("Description")).toByteArray(),
                 QByteArray("doc bytes"));

        // Locked: nothing is copied, nothing pasted.
        PasswordVault locked(std::make_shared<MemoryKeyStore>(), {[] { return QString(); }, [](const QString &) {}});
        // Shares the database and the session with the fixture's clipboard, so a write to the
        // buffer would show in f.session. The vault is the one difference.
        RecordClipboard lockedClipboard(f.db(), f.session, f.clock, true, &locked);
        // A marker: if the copy cleared or filled the buffer before noticing the lock, this title
        // would be gone.
        f.session.copiedPassword.title = QStringLiteral("kept");
        QCOMPARE(lockedClipboard.copyPassword(saved.id).outcome, ClipboardResult::Locked);
        QCOMPARE(f.session.copiedPassword.title, QStringLiteral("kept"));
        const int rows = f.count(QStringLiteral("Passwords"));
        QCOMPARE(lockedClipboard.pastePassword().outcome, ClipboardResult::Locked);
        QCOMPARE(f.count(QStringLiteral("Passwords")), rows);
    }

    void passwordThatDoesNotDecryptIsNotCopied_data()
    {
        QTest::addColumn<bool>("otherKey");
        // Well-formed text that another fixture's vault protected, so decryption fails on the key
        // and not on the format.
        QTest::newRow("another key's ciphertext") << true;
        QTest::newRow("damaged value") << false;
    }

    void passwordThatDoesNotDecryptIsNotCopied()
    {
        QFETCH(bool, otherKey);
        Fixture f;
        Fixture other;
        const QString stored = otherKey ? other.vault.protect(QStringLiteral("bank PIN 4711")).value()
                                        : QStringLiteral("ENC1:not base64 at all");
        // Makes sure of the starting point: for both rows the vault itself reports damage, so the
        // clipboard is what the later checks test.
        QCOMPARE(f.vault.reveal(stored).status, PasswordVault::RevealStatus::Damaged);
        RowValues v;
        // Appended directly, because PasswordRecordStore::save would protect the text a second
        // time.
        v.setText(QStringLiteral("Type"), QStringLiteral("1"))
            .setText(QStringLiteral("Title"), QStringLiteral("Bank"))
            .setText(QStringLiteral("Passwords"), stored);
        const qint64 id = f.db().append(QStringLiteral("Passwords"), v).value();
        f.session.copiedPassword.title = QStringLiteral("kept");
        // Cut copies first and deletes only what was copied: the ciphertext stays for its key.
        QCOMPARE(f.clipboard->copyPassword(id).outcome, ClipboardResult::Damaged);
        QCOMPARE(f.session.copiedPassword.title, QStringLiteral("kept"));
        QCOMPARE(f.value(QStringLiteral("Passwords"), id, QStringLiteral("Passwords")).toString(), stored);
    }

    void noteKeepsItsBytes()
    {
        Fixture f;
        RowValues v;
        // The length is given outright: 7 letters, the byte 0x1A and 11 more characters make 19,
        // without the terminating zero. The bytes are no real document, so a paste that parsed
        // them would not return them unchanged.
        const QByteArray body("AMBRDOC\x1a not really", 19);
        v.setText(QStringLiteral("OwnerID"), QStringLiteral("3"))
            .setText(QStringLiteral("Type"), QStringLiteral("1"))
            .setText(QStringLiteral("Title"), QStringLiteral("Groceries"))
            .setBlob(QStringLiteral("Notes"), body);
        const qint64 id = f.db().append(QStringLiteral("Notes"), v).value();
        QVERIFY(f.clipboard->copyNote(id).ok());
        const ClipboardResult first = f.clipboard->pasteNote();
        // The first paste must not empty the buffer, so a second one gives another row with its
        // own id.
        const ClipboardResult second = f.clipboard->pasteNote();
        QVERIFY(first.ok() && second.ok() && first.id != second.id);
        QCOMPARE(f.value(QStringLiteral("Notes"), first.id, QStringLiteral("Notes")).toByteArray(), body);
        QCOMPARE(f.value(QStringLiteral("Notes"), first.id, QStringLiteral("Title")).toString(), QStringLiteral("Groceries"));
        QCOMPARE(Moment::fromSerial(f.value(QStringLiteral("Notes"), first.id, QStringLiteral("Modified")).toDouble()), Now);
        // The source sat under owner 3; the pasted note goes to the top level.
        QCOMPARE(ownerIdOf(*f.db().readById(QStringLiteral("Notes"), first.id).value()), 0);
    }
};

// A core application is enough, as no test here draws anything. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordClipboard)
#include "tst_recordclipboard.moc"
