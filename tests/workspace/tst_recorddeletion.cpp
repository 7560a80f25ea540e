/*
 * Checks what deleteStoredRecord removes, keeps and reports for the record kinds. The slots share
 * one database connection: init() empties the tables before each of them, address() and direct
 * appends fill them, and count() reads back what is left. An address must go together with its
 * field rows or not at all, so the tests look at both tables after a success, a missing id and a
 * forced failure.
 */
#include "../appointments/tasksdb.h"

#include "workspace/recorddeletion.h"

#include <QtTest>

class TestRecordDeletion : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function, so the order of the tests does not matter.
    void init();
    void addressTakesItsFields();
    void vanishedIdDeletesNothing();
    void failureKeepsAddressAndFields();
    void notesAndPasswords();

private:
    qint64 address(const QString &title, int fields);
    // The statement has to name its result column n, since the value is read by that name; -1
    // means that no row came back.
    int count(const QString &sql, const QVariantList &values = {});

    TasksDb m_db;
};

void TestRecordDeletion::init()
{
    // Opened once and kept, as m_db outlives the single test.
    if (!m_db.db.isOpen())
        QVERIFY(m_db.open());
    // failureKeepsAddressAndFields leaves this trigger on the shared connection. It must go before
    // the loop, or it would abort the DELETE on a filled AddressBook.
    QVERIFY(m_db.db.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse")));
    for (const char *table : {"AddressBook", "AddressBookFields", "Notes", "Passwords"})
        QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
}

// Adds a contact with the given number of fields, numbered from 1, and returns its id. The fields
// point to their owner by the id written as text.
qint64 TestRecordDeletion::address(const QString &title, int fields)
{
    const auto id = m_db.db.append(QStringLiteral("AddressBook"),
                                   RowValues().setText(QStringLiteral("Title"), title).setText(QStringLiteral("Type"), QStringLiteral("1")));
    Q_ASSERT(id);
    for (int i = 1; i <= fields; ++i)
        m_db.db.append(QStringLiteral("AddressBookFields"), RowValues()
                                                                .setText(QStringLiteral("OwnerID"), QString::number(*id))
                                                                .setInt(QStringLiteral("RNo"), i)
                                                                .setText(QStringLiteral("FieldName"), title));
    return *id;
}

int TestRecordDeletion::count(const QString &sql, const QVariantList &values)
{
    Cursor c = m_db.db.select(sql, values);
    return c.next() ? int(c.integer(QStringLiteral("n"))) : -1;
}

void TestRecordDeletion::addressTakesItsFields()
{
    const qint64 ann = address(QStringLiteral("Ann"), 2);
    const qint64 bob = address(QStringLiteral("Bob"), 1);
    QCOMPARE(deleteStoredRecord(m_db.db, RecordKind::Address, ann), WriteResult::Ok);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM AddressBook")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM AddressBookFields WHERE OwnerID = ?"), {QString::number(ann)}), 0);
    // Bob's field shows that the fields are deleted by owner and not wholesale.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM AddressBookFields WHERE OwnerID = ?"), {QString::number(bob)}), 1);
}

void TestRecordDeletion::vanishedIdDeletesNothing()
{
    address(QStringLiteral("Ann"), 1);
    // Fields of a record that is gone already stay for a repair to find.
    m_db.db.append(QStringLiteral("AddressBookFields"), RowValues().setText(QStringLiteral("OwnerID"), QStringLiteral("999")));
    // For an address, the orphaned field above belongs to this very id. Deleting fields before
    // finding that the record is missing would remove it.
    for (RecordKind kind : {RecordKind::Address, RecordKind::Note, RecordKind::Password})
        QCOMPARE(deleteStoredRecord(m_db.db, kind, 999), WriteResult::NoSuchRow);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM AddressBook")), 1);
    // Ann's one field and the orphan.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM AddressBookFields")), 2);
}

void TestRecordDeletion::failureKeepsAddressAndFields()
{
    const qint64 ann = address(QStringLiteral("Ann"), 2);
    // The trigger refuses the record's own delete. Whichever of the two tables is handled first,
    // both fields must be there afterwards.
    QVERIFY(m_db.db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON AddressBook "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QCOMPARE(deleteStoredRecord(m_db.db, RecordKind::Address, ann), WriteResult::Failed);
    QVERIFY(m_db.db.lastError().contains(QLatin1String("refused")));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM AddressBook")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM AddressBookFields")), 2);
    // A transaction left open would swallow the statements of the next test on this connection.
    QVERIFY(!m_db.db.inTransaction());
}

void TestRecordDeletion::notesAndPasswords()
{
    const auto note = m_db.db.append(QStringLiteral("Notes"), RowValues().setText(QStringLiteral("Title"), QStringLiteral("n")));
    const auto other = m_db.db.append(QStringLiteral("Notes"), RowValues().setText(QStringLiteral("Title"), QStringLiteral("m")));
    const auto password = m_db.db.append(QStringLiteral("Passwords"), RowValues().setText(QStringLiteral("Title"), QStringLiteral("p")));
    QVERIFY(note && other && password);
    QCOMPARE(deleteStoredRecord(m_db.db, RecordKind::Note, *note), WriteResult::Ok);
    QCOMPARE(deleteStoredRecord(m_db.db, RecordKind::Password, *password), WriteResult::Ok);
    // The second note has to survive, so the delete goes by id and not by kind.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM Notes WHERE ID = ?"), {*other}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM Notes")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM Passwords")), 0);
    // Appointments are not deleted through this function: the answer is Failed, where a missing
    // row of the other kinds gives NoSuchRow.
    QCOMPARE(deleteStoredRecord(m_db.db, RecordKind::Appointment, 1), WriteResult::Failed);
}

QTEST_GUILESS_MAIN(TestRecordDeletion)
#include "tst_recorddeletion.moc"
