/*
 * Checks how password and note records are saved to and loaded from a real database, by calling
 * the two stores and then reading the raw columns back. Each test builds its own Fixture, so rows,
 * key id and vault state never pass from one test or data row to the next. The usual path is to
 * fill a record, save it with a fixed time and a flag for opening its folders, then compare both
 * the save result and the stored row. Password tests also pass a vault, which must have been
 * checked against the open database first; note tests pass none.
 */
#include "data/passwordvault.h"
#include "passwords_notes/noterecordstore.h"
#include "passwords_notes/passwordrecordstore.h"
#include "platform/keystore.h"
#include "recordsdb.h"

#include <QTest>

namespace {

// A fixed time in whole seconds, so the Modified value read back from its serial number can be
// compared for equality. value() relies on this date and time being valid.
Moment now() { return Moment::fromDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)).value(); }

// Table names for reading and adding rows directly, past the stores, so that a store is not
// checked only against itself.
const QString P = QStringLiteral("Passwords");
const QString N = QStringLiteral("Notes");

// The vault's callbacks capture this and reach keyId through it, so a Fixture has to stay where it
// was built. keyId is declared before vault and therefore outlives it.
struct Fixture
{
    RecordsDb records;
    QString keyId;
    // The key store lives in memory, and the vault reads and writes its current key id through the
    // two callbacks.
    PasswordVault vault{std::make_shared<MemoryKeyStore>(),
                        {[this] { return keyId; }, [this](const QString &id) { keyId = id; }}};
    Fixture()
    {
        QVERIFY(records.open());
        // The order matters: check() needs the open database, and it has to leave the vault
        // unlocked before a test can store a password.
        vault.check(records.db);
        QCOMPARE(vault.state(), PasswordVault::State::Unlocked);
    }
};

} // namespace

class TestPasswordNoteStores : public QObject
{
    Q_OBJECT

private slots:
    // Saves a new entry whose location holds only the start the field shows. That start must not
    // be stored as if it were an address.
    void newPasswordUntouched()
    {
        Fixture f;
        PasswordRecord r;
        r.location = QStringLiteral("http://");
        const TreeRecordSaveResult result = PasswordRecordStore::save(f.records.db, f.vault, r, now(), true);
        QCOMPARE(result.outcome, TreeRecordSaveResult::Saved);
        QCOMPARE(f.records.count(P), 1);
        // Null and empty strings compare equal here, so this accepts either NULL or empty text in
        // these columns.
        for (const char *column : {"Title", "Location", "UserNames", "AccountID", "Passwords"})
            QCOMPARE(f.records.value(P, result.id, QLatin1String(column)).toString(), QString());
        QVERIFY(f.records.value(P, result.id, QStringLiteral("Description")).toByteArray().isEmpty());
        QCOMPARE(f.records.value(P, result.id, QStringLiteral("Type")).toString(), QStringLiteral("1"));
        // A top-level record has NULL in OwnerID, while the save result reports the same thing as
        // 0.
        QVERIFY(f.records.value(P, result.id, QStringLiteral("OwnerID")).isNull());
        QCOMPARE(Moment::fromSerial(f.records.value(P, result.id, QStringLiteral("Modified")).toDouble()), now());
        QCOMPARE(result.ownerId, 0);
    }

    void location_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownAgain");
        QTest::newRow("empty") << "" << "" << "http://";
        QTest::newRow("bare scheme") << "http://" << "" << "http://";
        // Only the exact lower-case start counts as nothing typed. In capitals, or with a leading
        // blank, the text is kept as it is.
        QTest::newRow("capitals") << "HTTP://" << "HTTP://" << "HTTP://";
        QTest::newRow("leading blank") << " http://" << " http://" << " http://";
        QTest::newRow("host") << "http://host" << "http://host" << "http://host";
        // A whole address typed after the start the field shows stands alone.
        QTest::newRow("address after the start") << "http://https://bank.example" << "https://bank.example"
                                                 << "https://bank.example";
        QTest::newRow("after the start in capitals") << "HTTP://ftp://files.example/a b" << "ftp://files.example/a b"
                                                     << "ftp://files.example/a b";
        // The start is dropped only if a scheme with "://" follows it directly. Here "ftp" is
        // followed by a dot, so it is part of a host name.
        QTest::newRow("host named like a scheme") << "http://ftp.example" << "http://ftp.example" << "http://ftp.example";
        // The second scheme comes after "host/?next=", not right behind the start, so the whole
        // text stays.
        QTest::newRow("scheme further on") << "http://host/?next=https://x" << "http://host/?next=https://x"
                                           << "http://host/?next=https://x";
        QTest::newRow("no slashes after it") << "http://mailto:a@b.example" << "http://mailto:a@b.example"
                                             << "http://mailto:a@b.example";
    }
    void location()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shownAgain);
        Fixture f;
        PasswordRecord r;
        r.location = typed;
        const qint64 id = PasswordRecordStore::save(f.records.db, f.vault, r, now(), false).id;
        QCOMPARE(f.records.value(P, id, QStringLiteral("Location")).toString(), stored);
        const auto loaded = PasswordRecordStore::load(f.records.db, f.vault, id);
        // Two separate answers: failed() reports a database error, while an empty optional means
        // there is no such row.
        QVERIFY(!loaded.failed() && loaded->has_value());
        QCOMPARE((*loaded)->record.location, shownAgain);
    }

    void passwordEncryptedAtRest()
    {
        Fixture f;
        PasswordRecord r;
        r.password = QStringLiteral("s3cret");
        r.ownerId = 5;
        const qint64 id = PasswordRecordStore::save(f.records.db, f.vault, r, now(), false).id;
        // Kept as the reference for the later save: an equal value shows that the column was left
        // alone.
        const QString raw = f.records.value(P, id, QStringLiteral("Passwords")).toString();
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains(QStringLiteral("s3cret")));
        QCOMPARE(f.records.value(P, id, QStringLiteral("OwnerID")).toString(), QStringLiteral("5"));
        auto loaded = PasswordRecordStore::load(f.records.db, f.vault, id);
        QCOMPARE((*loaded)->reading, PasswordReading::Ok);
        QCOMPARE((*loaded)->record.password, std::optional<QString>(QStringLiteral("s3cret")));

        // Without the password (locked, or damaged and not typed again) the stored value stays.
        PasswordRecord edit = (*loaded)->record;
        // An unset password tells save to leave the stored one in place, unlike a password that is
        // set. The other fields are still written, as the new title shows.
        edit.password.reset();
        edit.title = QStringLiteral("t");
        QCOMPARE(PasswordRecordStore::save(f.records.db, f.vault, edit, now(), false).outcome,
                 TreeRecordSaveResult::Saved);
        QCOMPARE(f.records.value(P, id, QStringLiteral("Passwords")).toString(), raw);
        QCOMPARE(f.records.value(P, id, QStringLiteral("Title")).toString(), QStringLiteral("t"));
    }

    void lockedVaultNeverWritesPasswords()
    {
        Fixture f;
        PasswordRecord r;
        r.password = QStringLiteral("a");
        const qint64 id = PasswordRecordStore::save(f.records.db, f.vault, r, now(), false).id;
        const QString raw = f.records.value(P, id, QStringLiteral("Passwords")).toString();
        // Another user's vault: the marker's key is missing.
        QString otherId;
        // It has its own empty key store and empty key id, but is checked against the database
        // that the first vault has already marked.
        PasswordVault other(std::make_shared<MemoryKeyStore>(),
                            {[&otherId] { return otherId; }, [&otherId](const QString &v) { otherId = v; }});
        other.check(f.records.db);
        QVERIFY(other.isLocked());
        auto loaded = PasswordRecordStore::load(f.records.db, other, id);
        QCOMPARE((*loaded)->reading, PasswordReading::Locked);
        PasswordRecord edit = (*loaded)->record;
        // A password typed while the vault is locked is dropped, not stored in the clear, and the
        // save as a whole still succeeds.
        edit.password = QStringLiteral("typed anyway");
        QVERIFY(PasswordRecordStore::save(f.records.db, other, edit, now(), false).stored());
        QCOMPARE(f.records.value(P, id, QStringLiteral("Passwords")).toString(), raw);
    }

    void updateAndVanishedRow()
    {
        Fixture f;
        PasswordRecord r;
        r.title = QStringLiteral("one");
        TreeRecordSaveResult first = PasswordRecordStore::save(f.records.db, f.vault, r, now(), false);
        // Carrying over the id turns the next save into an update of that row, so the count stays
        // at 1.
        r.id = first.id;
        r.title = QStringLiteral("two");
        QCOMPARE(PasswordRecordStore::save(f.records.db, f.vault, r, now(), false).outcome, TreeRecordSaveResult::Saved);
        QCOMPARE(f.records.count(P), 1);
        QCOMPARE(f.records.value(P, first.id, QStringLiteral("Title")).toString(), QStringLiteral("two"));

        // Deleted elsewhere: appended as a new row; the other row is left alone.
        const qint64 other = f.records.add(P, QStringLiteral("1"), QString(), QStringLiteral("0"), QStringLiteral("other"));
        QCOMPARE(f.records.db.deleteById(P, first.id), WriteResult::Ok);
        r.title = QStringLiteral("three");
        r.ownerId = 0;
        // r still carries the deleted row's id. The update finds nothing to change, so the record
        // is appended and the outcome tells the caller that the id is new.
        const TreeRecordSaveResult again = PasswordRecordStore::save(f.records.db, f.vault, r, now(), false);
        QCOMPARE(again.outcome, TreeRecordSaveResult::SavedAsNew);
        QVERIFY(again.id != first.id && again.id != other);
        QCOMPARE(f.records.count(P), 2);
        QCOMPARE(f.records.value(P, other, QStringLiteral("Title")).toString(), QStringLiteral("other"));
        QCOMPARE(f.records.value(P, again.id, QStringLiteral("Title")).toString(), QStringLiteral("three"));
        QCOMPARE(f.records.value(P, again.id, QStringLiteral("Type")).toString(), QStringLiteral("1"));
    }

    void folderWalk_data()
    {
        QTest::addColumn<bool>("expand");
        QTest::newRow("page shows") << true;
        QTest::newRow("other page") << false;
    }
    // Saving with expand set opens the record's folder and the folders above it: from inner to
    // top, but not the unrelated one beside them. Without it, their State stays "0".
    void folderWalk()
    {
        QFETCH(bool, expand);
        Fixture f;
        const qint64 top = f.records.add(N, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        const qint64 inner = f.records.add(N, QStringLiteral("0"), QString::number(top), QStringLiteral("0"));
        const qint64 unrelated = f.records.add(N, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        NoteRecord note;
        note.ownerId = inner;
        const TreeRecordSaveResult result = NoteRecordStore::save(f.records.db, note, now(), expand);
        QVERIFY(result.stored());
        QCOMPARE(result.ownerId, inner);
        const QString expected = expand ? QStringLiteral("1") : QStringLiteral("0");
        QCOMPARE(f.records.value(N, inner, QStringLiteral("State")).toString(), expected);
        QCOMPARE(f.records.value(N, top, QStringLiteral("State")).toString(), expected);
        QCOMPARE(f.records.value(N, unrelated, QStringLiteral("State")).toString(), QStringLiteral("0"));
    }

    void folderWalkEnds_data()
    {
        QTest::addColumn<QString>("chain");
        QTest::newRow("cycle") << "cycle";
        QTest::newRow("missing owner") << "missing";
        QTest::newRow("empty owner") << "empty";
    }
    // The walk up the owners has to stop on damaged chains as well. It starts at b, goes on to a,
    // and then meets b again, an id with no row, or no usable owner.
    void folderWalkEnds()
    {
        QFETCH(QString, chain);
        Fixture f;
        const qint64 a = f.records.add(P, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        const qint64 b = f.records.add(P, QStringLiteral("0"), QString::number(a), QStringLiteral("0"));
        const QString aOwner = chain == QLatin1String("cycle")     ? QString::number(b)
                               : chain == QLatin1String("missing") ? QStringLiteral("999")
                                                                    : QString(QLatin1String(""));
        // The owner of a is set afterwards because the cycle needs the id of b, which exists only
        // once a has been added.
        QCOMPARE(f.records.db.updateById(P, a, RowValues().setText(QStringLiteral("OwnerID"), aOwner)), WriteResult::Ok);
        PasswordRecord r;
        r.ownerId = b;
        QVERIFY(PasswordRecordStore::save(f.records.db, f.vault, r, now(), true).stored());
        // Both folders are open in all three cases, so a bad owner ends the walk without failing
        // the save or undoing what was opened.
        QCOMPARE(f.records.value(P, a, QStringLiteral("State")).toString(), QStringLiteral("1"));
        QCOMPARE(f.records.value(P, b, QStringLiteral("State")).toString(), QStringLiteral("1"));
    }

    void failedSaveRollsBack()
    {
        Fixture f;
        const qint64 folder = f.records.add(N, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        // The trigger stops updates but not inserts, so the note itself can be appended and the
        // failure comes only when its folder is opened.
        QVERIFY(f.records.db.exec(QStringLiteral(
            "CREATE TRIGGER fail_upd BEFORE UPDATE ON Notes BEGIN SELECT RAISE(ABORT, 'disk on fire'); END")));
        NoteRecord note;
        note.ownerId = folder;
        // The append lands, the folder's State does not: neither stays.
        const TreeRecordSaveResult result = NoteRecordStore::save(f.records.db, note, now(), true);
        QCOMPARE(result.outcome, TreeRecordSaveResult::Failed);
        QVERIFY(result.error.contains(QStringLiteral("disk on fire")));
        // The one row left is the folder, which shows that the append and the folder update share
        // one transaction.
        QCOMPARE(f.records.count(N), 1);
    }

    void noteRoundTrip()
    {
        Fixture f;
        NoteRecord note;
        note.title = QString(300, QLatin1Char('x'));
        // The body is handled as plain bytes: content that is no document is neither refused nor
        // changed.
        note.body = QByteArrayLiteral("not a document");
        const TreeRecordSaveResult result = NoteRecordStore::save(f.records.db, note, now(), false);
        const auto loaded = NoteRecordStore::load(f.records.db, result.id);
        QVERIFY(!loaded.failed() && loaded->has_value());
        QCOMPARE((*loaded)->title.size(), 300);
        QCOMPARE((*loaded)->body, note.body);
        QCOMPARE(f.records.value(N, result.id, QStringLiteral("Type")).toString(), QStringLiteral("1"));
        // The table holds a single row, so this id cannot exist, and load answers with an empty
        // optional.
        QVERIFY(!NoteRecordStore::load(f.records.db, result.id + 100)->has_value());
    }
};

// Supplies main() and runs the private slots, calling a slot with a matching _data slot once for
// each row. The moc include has to follow because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPasswordNoteStores)
#include "tst_passwordnotestores.moc"
