/*
 * Tests the life of a database file and the queries on it: creating, opening, upgrading and
 * refusing files, then row access, transactions, reminders and day lists. One Database, m_db, is
 * shared by the tests and closed after each. Most tests start from freshDb(), which creates a
 * numbered file and opens it, while the upgrade tests write an older layout through a separate Qt
 * connection. Several compare a hash of the file before and after, to prove that an operation left
 * every byte alone. Locks, a full disk and translated texts are produced with a second connection,
 * a special VFS and a fake text source.
 */
#include "../support/filehash.h"
#include "../support/faketranslations.h"
#include "../support/fulldiskvfs.h"
#include "data/appointmentqueries.h"
#include "data/databasefaulttext.h"
#include "data/database.h"
#include "data/datapacket.h"
#include "data/reminderqueue.h"
#include "data/schema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Writes a file the way an older version left it: no ABPreferences, no CustomTitle, and the
// free-field and template columns that came later missing. Tables can be left out entirely.
void writeOldSchema(const QString &path, const QStringList &skipTables = {}, const QString &fValue = QString())
{
    // Written as Table.Column. The old file is derived from the current schema minus these, so a
    // column added to the schema later also appears in the old file unless it is listed here.
    const QStringList later = {"AddressBook.CustomTitle", "AddressBookFields.Type", "AddressBookFields.Anniversary",
                               "AddressBookFields.Remind", "Templates.AsTitle",     "Templates.Type1",
                               "Templates.Type2",         "Templates.Type3"};
    {
        // The scope ends the connection and query objects before removeDatabase below. Qt warns
        // about a connection that is still in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        // QVERIFY returns only from this helper. The calling test is marked as failed but goes on.
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const TableDef &t : schemaTables()) {
            const QString name = QLatin1String(t.name);
            if (name == QLatin1String("ABPreferences") || skipTables.contains(name))
                continue;
            // Keeps the table's name and copies the remaining columns in their order.
            TableDef old{t.name, {}};
            for (const ColumnDef &c : t.columns)
                if (!later.contains(name + QLatin1Char('.') + QLatin1String(c.name)))
                    old.columns.append(c);
            QVERIFY2(q.exec(createTableStatement(old)), qPrintable(q.lastError().text()));
        }
        // F_Value is the password marker: any text in it makes the file a protected one, and the
        // default null string leaves it without.
        q.prepare(QStringLiteral("INSERT INTO Additional (F_Value) VALUES (?)"));
        q.addBindValue(fValue);
        QVERIFY(q.exec());
        // One row of old data, so a test can see that an upgrade keeps it.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO AddressBook (Title, Type) VALUES ('Old friend', '1')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
}

QStringList columnsOf(Database &db, const QString &table)
{
    QStringList out;
    Cursor c = db.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (c.next())
        out << c.text(QStringLiteral("name"));
    return out;
}

// Unwraps the result without a check, so only an existing date and time may be passed.
Moment at(int y, int m, int d, int h = 0, int min = 0) { return Moment::fromDateTime(QDate(y, m, d), QTime(h, min)).value(); }

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writeFailureNamesTheCause_data();
    void writeFailureNamesTheCause();
    void messagesComeFromTheLanguageFile_data();
    void messagesComeFromTheLanguageFile();
    // QTest runs init before and cleanup after every test function, and for each of its data rows.
    // They are not tests themselves.
    void init();
    void cleanup();

    void freshDatabaseHasEverySchemaColumn();
    void createRefusesExistingFileAndOpenNeverCreates();
    void oldSchemaIsUpgradedOnce();
    void replacedListIndexIsDropped();
    void failedUpgradeLeavesFileUnchanged();
    void replacedIndexesAreSwapped();
    void everyMissingIndexIsAddedAtOpen();
    void passwordMarker_data();
    void passwordMarker();
    void customTitleChoiceFromPreferences();
    void fileLockedByAnotherProcess();
    void notADatabase();
    void emptyDefaultDatabaseIsCreated();
    void locate_data();
    void locate();

    void appendUpdateDelete();
    void conversionsKeepNullAndEmptyApart();
    void damagedNumbersReadAsNull_data();
    void damagedNumbersReadAsNull();
    void transactionRollsBackUnlessCommitted();
    void readsUnderAWriteLockFail();
    void readsByIdHoldNoLockAfterwards();
    void freeFieldsAndAddressBookFilter();

    void reminderQueues();
    void cutoff_data();
    void cutoff();
    void deleteOldAppointmentsKeepsEndlessSeries();
    void dayRange();
    void dayCandidatesKeepEveryPossibleSeries();

private:
    // Leaves the new file open in m_db and returns its path, so a test that wants the file closed
    // has to close it first.
    QString freshDb();
    QTemporaryDir m_dir;
    // Shared by the tests. Opening another file, or the same one again, is done on this object, in
    // several places without closing it first.
    Database m_db;
};

void TestDatabase::init() { QVERIFY(m_dir.isValid()); }
// Also runs after a test that stopped at a failed check, so the next one starts with a closed
// database.
void TestDatabase::cleanup() { m_db.close(); }

QString TestDatabase::freshDb()
{
    // Static, so the names go on counting over all tests and rows: fresh1.abx, fresh2.abx and so
    // on.
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("fresh%1.abx").arg(++n));
    QString error;
    // QVERIFY2 contains a plain return, which does not compile in a function that returns a
    // QString. The lambda takes that return, so after a failure this function still runs on to its
    // end.
    [&] { QVERIFY2(createEmptyDatabase(path, &error), qPrintable(error)); }();
    // The second argument true asks the opening to refuse a file with a password marker. A new
    // file has none.
    const OpenResult r = m_db.open(path, true);
    [&] { QVERIFY2(r.ok(), qPrintable(r.error)); }();
    return path;
}

void TestDatabase::freshDatabaseHasEverySchemaColumn()
{
    const QString path = freshDb();
    // Everything that would give the group or other users access. The mask picks these bits out of
    // the file's permissions, and none may be set.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    for (const TableDef &t : schemaTables()) {
        QStringList expected;
        for (const ColumnDef &c : t.columns)
            expected << QLatin1String(c.name);
        // Compares whole lists, so the order of the columns counts as well as their names.
        QCOMPARE(columnsOf(m_db, QLatin1String(t.name)), expected);
    }
    // There must be exactly one row, and its F_Value must be blank, because text there would mark
    // the file as protected.
    Cursor add = m_db.select(QStringLiteral("SELECT count(*) AS n, max(F_Value) AS v FROM Additional"));
    QVERIFY(add.next());
    QCOMPARE(add.integer(QStringLiteral("n")), 1);
    QCOMPARE(add.text(QStringLiteral("v")), QString());
    Cursor pref = m_db.select(QStringLiteral("SELECT * FROM ABPreferences"));
    QVERIFY(pref.next());
    QCOMPARE(pref.text(QStringLiteral("PName")), QStringLiteral("CustomTitles"));
    // The three default values N, 0 and Y are joined so that one comparison covers them.
    QCOMPARE(pref.text(QStringLiteral("Val1")) + pref.text(QStringLiteral("Val2")) + pref.text(QStringLiteral("Val3")),
             QStringLiteral("N0Y"));
    QVERIFY(!pref.next());
    Cursor mode = m_db.select(QStringLiteral("PRAGMA journal_mode"));
    QVERIFY(mode.next());
    QCOMPARE(mode.query().value(0).toString(), QStringLiteral("delete"));
}

void TestDatabase::createRefusesExistingFileAndOpenNeverCreates()
{
    const QString path = freshDb();
    const QByteArray before = fileHash(path);
    QString error;
    // Creating over an existing database must fail with a message and leave its bytes alone.
    QVERIFY(!createEmptyDatabase(path, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileHash(path), before);

    const QString missing = m_dir.filePath(QStringLiteral("missing.abx"));
    // SQLite by itself creates a file that is missing when it opens one for writing. The opening
    // must report NotFound instead and leave nothing on the disk.
    const OpenResult r = m_db.open(missing, true);
    QCOMPARE(r.status, OpenStatus::NotFound);
    // The file opened earlier by freshDb() is not kept after a failed opening: the object ends up
    // closed.
    QVERIFY(!m_db.isOpen());
    QVERIFY(!QFile::exists(missing));
    // A path with characters that URIs reserve still names the file itself.
    const QString odd = m_dir.filePath(QStringLiteral("a #b?c%20.abx"));
    QVERIFY(createEmptyDatabase(odd));
    QVERIFY(m_db.open(odd, true).ok());
    QCOMPARE(m_db.path(), odd);
}

void TestDatabase::oldSchemaIsUpgradedOnce()
{
    const QString path = m_dir.filePath(QStringLiteral("old.abx"));
    writeOldSchema(path);
    OpenResult r = m_db.open(path, true);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(r.upgraded);
    // The preference row that the upgrade adds has Val1 = N, which is read as no custom titles.
    QVERIFY(!r.customTitles);
    QVERIFY(columnsOf(m_db, QStringLiteral("AddressBook")).contains(QStringLiteral("CustomTitle")));
    for (const char *c : {"Type", "Anniversary", "Remind"})
        QVERIFY(columnsOf(m_db, QStringLiteral("AddressBookFields")).contains(QLatin1String(c)));
    for (const char *c : {"AsTitle", "Type1", "Type2", "Type3"})
        QVERIFY(columnsOf(m_db, QStringLiteral("Templates")).contains(QLatin1String(c)));
    Cursor pref = m_db.select(QStringLiteral("SELECT PName, Val1, Val2, Val3 FROM ABPreferences"));
    QVERIFY(pref.next());
    QCOMPARE(pref.text(QStringLiteral("Val1")), QStringLiteral("N"));
    QVERIFY(!pref.next());
    Cursor rows = m_db.select(QStringLiteral("SELECT Title, CustomTitle FROM AddressBook"));
    QVERIFY(rows.next());
    QCOMPARE(rows.text(QStringLiteral("Title")), QStringLiteral("Old friend"));
    // A column added to existing rows holds NULL there, not empty text.
    QVERIFY(rows.isNull(QStringLiteral("CustomTitle")));
    Cursor indexes = m_db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    QStringList names;
    while (indexes.next())
        names << indexes.text(QStringLiteral("name"));
    // The upgrade adds indexes as well as columns. The list names several over more than one
    // table.
    for (const char *index : {"AddressBook_ListShown", "Notes_List", "Tasks_Listed", "AddressBook_Listed",
                              "AddressBook_Sticker", "Notes_Sticker"})
        QVERIFY2(names.contains(QLatin1String(index)), index);
    // Closed before hashing, so that the file is in its final state.
    m_db.close();

    const QByteArray upgraded = fileHash(path);
    r = m_db.open(path, true);
    QVERIFY(r.ok());
    // The second opening finds nothing to do. It says so, and the equal hash below proves that it
    // wrote nothing either.
    QVERIFY(!r.upgraded);
    m_db.close();
    QCOMPARE(fileHash(path), upgraded);
}

void TestDatabase::replacedListIndexIsDropped()
{
    // A file from a build whose contact list index held no custom title.
    const QString path = m_dir.filePath(QStringLiteral("listindex.abx"));
    QVERIFY(createEmptyDatabase(path));
    {
        // A separate named connection changes the file without going through Database, whose
        // opening would bring it up to date.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The index of today's schema is exchanged for the narrower one under its earlier name.
        QVERIFY(q.exec(QStringLiteral("DROP INDEX AddressBook_ListShown")));
        QVERIFY(q.exec(QStringLiteral("CREATE INDEX AddressBook_List ON AddressBook (Type, ID, Remind_Check)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO AddressBook (Type, Title, CustomTitle) VALUES ('1', 'a', 'Ann')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("earlier"));
    const OpenResult r = m_db.open(path, true);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(r.upgraded);
    Cursor indexes = m_db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                "AND name IN ('AddressBook_List', 'AddressBook_ListShown')"));
    QStringList names;
    while (indexes.next())
        names << indexes.text(QStringLiteral("name"));
    // Comparing the whole list checks both halves: the earlier index is gone and its replacement
    // is there.
    QCOMPARE(names, QStringList{QStringLiteral("AddressBook_ListShown")});
    // INDEXED BY makes SQLite reject the statement if that index cannot serve it, so the query
    // also proves that the index fits. ShownCustomTitle is an SQL expression put into the text.
    Cursor shown = m_db.select(QStringLiteral("SELECT %1 AS Shown FROM AddressBook INDEXED BY AddressBook_ListShown WHERE Type = '1'")
                                   .arg(QLatin1String(ShownCustomTitle)));
    QVERIFY(shown.next());
    QCOMPARE(shown.text(QStringLiteral("Shown")), QStringLiteral("Ann"));
    m_db.close();
}

// A file of the previous version holds the narrower day indexes: the upgrade puts the covering
// ones in their place, with the rows unchanged, once.
void TestDatabase::replacedIndexesAreSwapped()
{
    const QString path = freshDb();
    const auto id = m_db.append(QStringLiteral("Tasks"), RowValues().setText("Task", "kept").setText("Repeat", "0")
                                                             .setMoment("B_Date", at(2025, 3, 10, 9))
                                                             .setMoment("End_Date", at(2025, 3, 10, 10)));
    QVERIFY(id);
    // Takes the fresh file back to the earlier layout: three of today's indexes are dropped and
    // two earlier ones created. The row added above is there to show that data is untouched.
    for (const char *sql : {"DROP INDEX Tasks_SingleSpan", "DROP INDEX Tasks_Series", "DROP INDEX Tasks_SingleMultiDay",
                            "CREATE INDEX Tasks_SingleBegin ON Tasks (B_Date) WHERE Repeat = '0'",
                            "CREATE INDEX Tasks_SeriesPattern ON Tasks (B_Date, End_Date, Per_Date, Repeat, Count_Val, "
                            "Week_Days, Day_M, Month_Y, DOW) WHERE Repeat <> '0'"})
        QVERIFY2(m_db.exec(QLatin1String(sql)), qPrintable(m_db.lastError()));
    m_db.close();
    const auto indexes = [this] {
        QStringList names;
        Cursor c = m_db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Tasks'"));
        while (c.next())
            names << c.text(QStringLiteral("name"));
        // Sorted, because the order in sqlite_master depends on when an index was created, and the
        // lists of two openings are compared.
        names.sort();
        return names;
    };
    OpenResult r = m_db.open(path, true);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(r.upgraded);
    const QStringList upgraded = indexes();
    // Tasks_SingleLength was not dropped above. It is listed to make sure that the exchange does
    // not lose it.
    for (const char *index : {"Tasks_SingleSpan", "Tasks_Series", "Tasks_SingleLength", "Tasks_SingleMultiDay"})
        QVERIFY2(upgraded.contains(QLatin1String(index)), index);
    for (const QString &old : obsoleteIndexes())
        QVERIFY2(!upgraded.contains(old), qPrintable(old));
    // The day query must find the row that was stored before the indexes were exchanged.
    Cursor day = queryDay(m_db, serialDayOf(QDate(2025, 3, 10)), {QStringLiteral("Task")});
    QVERIFY(day.next());
    QCOMPARE(day.text(QStringLiteral("Task")), QStringLiteral("kept"));
    m_db.close();
    const QByteArray hash = fileHash(path);
    // A further opening must leave names and bytes as they are, so the exchange happens once.
    r = m_db.open(path, true);
    QVERIFY(r.ok() && !r.upgraded);
    QCOMPARE(indexes(), upgraded);
    m_db.close();
    QCOMPARE(fileHash(path), hash);
}

// A file from before an index was added gets it at its next opening, whichever it is.
void TestDatabase::everyMissingIndexIsAddedAtOpen()
{
    const QString path = freshDb();
    QStringList indexes;
    // Indexes that SQLite makes by itself for a constraint have no SQL text and cannot be dropped,
    // so they are left out.
    Cursor names = m_db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    while (names.next())
        indexes << names.text(QStringLiteral("name"));
    m_db.close();
    // Guards the loop below: with an empty or very short list it would pass without testing much.
    QVERIFY(indexes.size() > 10);
    for (const QString &index : std::as_const(indexes)) {
        QVERIFY(m_db.open(path, false).ok());
        // An index name cannot be bound as a parameter, so it is joined to the statement. It comes
        // from the database itself.
        QVERIFY(m_db.exec(QStringLiteral("DROP INDEX ") + index));
        m_db.close();
        // Each round removes a single index, so upgraded must be true because of that one alone.
        const OpenResult r = m_db.open(path, true);
        QVERIFY2(r.ok() && r.upgraded, qPrintable(index));
        Cursor back = m_db.select(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                  {index});
        QVERIFY(back.next());
        QVERIFY2(back.query().value(0).toInt() == 1, qPrintable(index));
        m_db.close();
    }
}

void TestDatabase::failedUpgradeLeavesFileUnchanged()
{
    // Without Templates the upgrade fails after it has created ABPreferences and added columns.
    const QString path = m_dir.filePath(QStringLiteral("broken.abx"));
    // Leaving out Templates means its new columns have no table to go to, which stops the upgrade
    // midway.
    writeOldSchema(path, {QStringLiteral("Templates")});
    const QByteArray before = fileHash(path);
    const OpenResult r = m_db.open(path, true);
    QCOMPARE(r.status, OpenStatus::Failed);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!m_db.isOpen());
    // The steps already done must have been undone together, down to the last byte.
    QCOMPARE(fileHash(path), before);
    // A journal left behind would mean that the rollback was not finished.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

void TestDatabase::passwordMarker_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("opens");
    // The column refuse is the second argument of open, and opens is whether the file may then be
    // used.
    QTest::newRow("marker, start-up") << "x" << true << false;
    QTest::newRow("marker, reopen after maintenance") << "x" << false << true;
    // A single space is a marker too: the text is not trimmed before it is judged.
    QTest::newRow("blank marker counts") << " " << true << false;
    QTest::newRow("no marker") << "" << true << true;
}

void TestDatabase::passwordMarker()
{
    QFETCH(QString, marker);
    QFETCH(bool, refuse);
    QFETCH(bool, opens);
    // Each row gets its own file, named after the row, with the spaces replaced.
    const QString path = m_dir.filePath(QStringLiteral("marker-%1.abx").arg(QTest::currentDataTag()).replace(' ', '_'));
    writeOldSchema(path, {}, marker);
    const QByteArray before = fileHash(path);
    const OpenResult r = m_db.open(path, refuse);
    QCOMPARE(r.ok(), opens);
    // The status and the object must agree: a refused file is not left open.
    QCOMPARE(m_db.isOpen(), opens);
    if (!opens) {
        QCOMPARE(r.status, OpenStatus::PasswordProtected);
        QCOMPARE(fileHash(path), before); // refused before any upgrade
    }
}

void TestDatabase::customTitleChoiceFromPreferences()
{
    const QString path = freshDb();
    // Val1 is the choice itself: Y switches the custom titles on at the next opening.
    QVERIFY(m_db.exec(QStringLiteral("UPDATE ABPreferences SET Val1 = 'Y'")));
    QVERIFY(m_db.open(path, true).customTitles);
    // Without its row the choice falls back to no custom titles. The opening writes the default
    // row again and counts that as an upgrade.
    QVERIFY(m_db.exec(QStringLiteral("DELETE FROM ABPreferences")));
    const OpenResult r = m_db.open(path, true);
    QVERIFY(r.upgraded);
    QVERIFY(!r.customTitles);
    Cursor c = m_db.select(QStringLiteral("SELECT count(*) FROM ABPreferences"));
    QVERIFY(c.next());
    QCOMPARE(c.query().value(0).toInt(), 1);
}

void TestDatabase::fileLockedByAnotherProcess()
{
    const QString path = freshDb();
    // Our own connection goes first, so that only the other one holds the file.
    m_db.close();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery q(other);
        // An exclusive transaction keeps other connections from reading as well as writing, so the
        // opening cannot even look at the schema.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const OpenResult r = m_db.open(path, true);
        // InUse is a status of its own, apart from Failed, so that the user can be told to try
        // again.
        QCOMPARE(r.status, OpenStatus::InUse);
        QVERIFY(!m_db.isOpen());
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // The same file opens once the lock is gone, so the refusal did no damage.
    QVERIFY(m_db.open(path, true).ok());
}

void TestDatabase::notADatabase()
{
    const QString path = m_dir.filePath(QStringLiteral("text.abx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 letters x have no SQLite header, so the content cannot be taken for a database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    const OpenResult r = m_db.open(path, true);
    QCOMPARE(r.status, OpenStatus::Failed);
    QVERIFY(!r.error.isEmpty());
    // The foreign file keeps its size: the opening does not write a schema into it.
    QCOMPARE(QFileInfo(path).size(), 4096);
}

void TestDatabase::emptyDefaultDatabaseIsCreated()
{
    // An empty file where the default database belongs: created from the schema like a missing one.
    const QString path = m_dir.filePath(QStringLiteral("default.abx"));
    {
        // Opening for writing and closing again leaves a file of 0 bytes.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString error;
    QVERIFY2(prepareDefaultDatabase(path, &error), qPrintable(error));
    const OpenResult r = m_db.open(path, true);
    QVERIFY2(r.ok(), qPrintable(r.error));
    for (const TableDef &t : schemaTables())
        QVERIFY2(!columnsOf(m_db, QLatin1String(t.name)).isEmpty(), t.name);
    // A file that already existed must end up as private as a newly created one.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    m_db.close();

    // A file with content, or a link, is never replaced; the opening reports it instead.
    const QString junk = m_dir.filePath(QStringLiteral("junk.abx"));
    {
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not empty");
    }
    const QString empty = m_dir.filePath(QStringLiteral("empty.abx"));
    {
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString link = m_dir.filePath(QStringLiteral("link.abx"));
    // A link to an empty file looks empty when followed, so the link itself has to be recognised.
    QVERIFY(QFile::link(empty, link));
    // Both calls return true: leaving such a file alone is not an error at this stage.
    QVERIFY(prepareDefaultDatabase(junk));
    QVERIFY(prepareDefaultDatabase(link));
    // The text written above has 9 characters. The target of the link must still have 0 bytes.
    QCOMPARE(QFileInfo(junk).size(), 9);
    QCOMPARE(QFileInfo(empty).size(), 0);
    // SQLite accepts an empty file as an empty database. The opening must not, and it names the
    // problem as NotDatabase.
    const OpenResult refused = m_db.open(empty, true);
    QCOMPARE(refused.status, OpenStatus::Failed);
    QCOMPARE(refused.problem, OpenProblem::NotDatabase);
    QCOMPARE(QFileInfo(empty).size(), 0);
}

void TestDatabase::locate_data()
{
    QTest::addColumn<bool>("hasDefaultValue");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isDefault");
    // In the first row there is no default value at all, in the second it is present but empty.
    // Both lead to the fallback path.
    QTest::newRow("empty key") << false << "" << "/home/u/ambrell.abx" << true;
    QTest::newRow("empty DefaultDatabase") << true << "" << "/home/u/ambrell.abx" << true;
    // A name that leads nowhere, or to an empty path, also falls back, and isDefault tells the
    // caller that this happened.
    QTest::newRow("names a missing value") << true << "Gone" << "/home/u/ambrell.abx" << true;
    QTest::newRow("names an empty value") << true << "Blank" << "/home/u/ambrell.abx" << true;
    QTest::newRow("names a present value") << true << "Work" << "/data/work.abx" << false;
    // The stored path is returned as it is, without being made absolute.
    QTest::newRow("relative path kept") << true << "Rel" << "db/rel.abx" << false;
}

void TestDatabase::locate()
{
    QFETCH(bool, hasDefaultValue);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    QFETCH(bool, isDefault);
    // Plays the part of the stored names and their paths. A name that is missing gives a null
    // string, so Gone and Blank look the same to the function.
    const QMap<QString, QString> values{{"Work", "/data/work.abx"}, {"Blank", ""}, {"Rel", "db/rel.abx"}};
    // The lookup is passed in as a function, so no settings are touched. The last argument is the
    // path to fall back on.
    const LocatedDatabase found = locateDatabase(hasDefaultValue ? std::optional(defaultValue) : std::nullopt,
                                                 [&](const QString &name) { return values.value(name); },
                                                 QStringLiteral("/home/u/ambrell.abx"));
    QCOMPARE(found.path, expected);
    QCOMPARE(found.isDefault, isDefault);
}

void TestDatabase::appendUpdateDelete()
{
    freshDb();
    RowValues v;
    v.setText("Title", "First").setText("Type", "1").setText("OwnerID", "0");
    const std::optional<qint64> first = m_db.append("Passwords", v);
    QVERIFY(first);
    const std::optional<qint64> second = m_db.append("Passwords", RowValues().setText("Title", "Second"));
    // IDs rise with each append.
    QVERIFY(second && *second > *first);

    QCOMPARE(m_db.updateById("Passwords", *second, RowValues().setText("Title", "Renamed")), WriteResult::Ok);
    // The result wraps an optional row: value() is the answer of a read that worked, and the arrow
    // reaches the row inside it.
    QCOMPARE(m_db.readById("Passwords", *second).value()->text("Title"), QStringLiteral("Renamed"));
    // The update must touch only the row with the given ID.
    QCOMPARE(m_db.readById("Passwords", *first).value()->text("Title"), QStringLiteral("First"));

    QCOMPARE(m_db.deleteById("Passwords", *second), WriteResult::Ok);
    QCOMPARE(m_db.updateById("Passwords", *second, RowValues().setText("Title", "Lost")), WriteResult::NoSuchRow);
    // Even an update without any values has to notice that the row is gone, rather than report
    // success because there was nothing to write.
    QCOMPARE(m_db.updateById("Passwords", *second, RowValues()), WriteResult::NoSuchRow);
    QCOMPARE(m_db.deleteById("Passwords", *second), WriteResult::NoSuchRow);
    const auto gone = m_db.readById("Passwords", *second);
    QVERIFY(!gone.failed()); // no row is an answer, not a failure
    QVERIFY(!*gone);
    // An ID is never given again: links and stickers carry them.
    const std::optional<qint64> third = m_db.append("Passwords", RowValues().setText("Title", "Third"));
    // The second row had the highest ID and was deleted. A plain SQLite row ID would be one above
    // the highest left and so come round again, which this comparison would catch.
    QVERIFY(third && *third > *second);

    // Names come from the schema only.
    QCOMPARE(m_db.updateById("Passwords", *first, RowValues().setText("Title\" = 'x', \"Type", "y")),
             WriteResult::Failed);
    QVERIFY(!m_db.append("NoSuchTable", v));
    // The ID is given by the database and may not be set by a caller.
    QVERIFY(!m_db.append("Passwords", RowValues().setInt("ID", 5)));
    QCOMPARE(m_db.readById("Passwords", *first).value()->text("Title"), QStringLiteral("First"));
}

void TestDatabase::conversionsKeepNullAndEmptyApart()
{
    freshDb();
    // Has 546 milliseconds, so the comparison after reading also shows that fractions of a second
    // survive storage.
    const Moment reminder = Moment::fromDateTime(QDate(2025, 3, 3), QTime(8, 0, 0, 546)).value();
    RowValues v;
    v.setText("Task", "")              // empty text stays empty text
        .setText("Completion", "")     // empty text into an amount: NULL
        .setText("Remind", "")         // empty text into a moment: NULL
        .setText("Count_Val", " 7 ")
        .setMoment("B_Date", reminder)
        .setMoment("Per_Date", std::optional<Moment>())
        .setBlob("Description", QByteArray())
        .setText("Repeat", "0");
    const std::optional<qint64> id = m_db.append("Tasks", v);
    QVERIFY2(id, qPrintable(m_db.lastError()));
    const Row row = *m_db.readById("Tasks", *id).value();
    // Reading as text cannot tell NULL from empty, so isNull is checked separately here and below.
    QVERIFY(!row.isNull("Task"));
    QCOMPARE(row.text("Task"), QString());
    QVERIFY(row.isNull("Completion"));
    // A NULL reads as 0 through integer(), and as a default Moment through moment(). A caller who
    // needs the difference has to ask isNull or optionalMoment.
    QCOMPARE(row.integer("Completion"), 0);
    QVERIFY(row.isNull("Remind"));
    QCOMPARE(row.optionalMoment("Remind"), std::nullopt);
    QCOMPARE(row.moment("Remind"), Moment());
    // The spaces around the 7 are dropped when text is converted for a number column.
    QCOMPARE(row.integer("Count_Val"), 7);
    QCOMPARE(row.moment("B_Date"), reminder);
    QVERIFY(row.isNull("Per_Date"));
    // An empty blob is a stored value of length 0, while the absent moment in Per_Date became
    // NULL.
    QVERIFY(!row.isNull("Description"));
    QCOMPARE(row.blob("Description").size(), 0);
    // Passes both for a column the table does not have and for one that was left unset.
    QVERIFY(row.isNull("Photo") || !row.has("Photo"));
    QCOMPARE(row.text("Sound_File"), QString()); // never written: NULL reads as ""
    QVERIFY(row.isNull("Sound_File"));
    QCOMPARE(row.idText(), QString::number(*id));

    // A value that cannot stand for the column is refused, not stored as something else.
    QCOMPARE(m_db.updateById("Tasks", *id, RowValues().setText("Completion", "lots")), WriteResult::Failed);
    QCOMPARE(m_db.updateById("Tasks", *id, RowValues().setText("Completion", "100").setMoment("Remind", reminder.dateOf())),
             WriteResult::Ok);
    const Row again = *m_db.readById("Tasks", *id).value();
    QCOMPARE(again.integer("Completion"), 100);
    // dateOf gives the moment without its time of day, which must read back equal.
    QCOMPARE(again.moment("Remind"), reminder.dateOf());
}

// One reading of stored numbers for every reader: a whole number is read only when the value
// is one, never rounded, truncated or cut to the range; a moment only from a serial day of the
// calendar's years 1 to 9999. Anything else reads as NULL.
void TestDatabase::damagedNumbersReadAsNull_data()
{
    // The column stored is the raw value put into both columns of one row. The other two say what
    // an integer reader and a moment reader make of it.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("whole");  // Count_Val (an integer column); null: reads as NULL
    QTest::addColumn<QString>("moment");  // B_Date (a moment column); empty: reads as NULL
    const double inf = std::numeric_limits<double>::infinity();
    const QVariant none;
    // A serial counts days from 1899-12-30, so 7 is 6 January 1900 and -3 is 27 December 1899.
    QTest::newRow("7") << QVariant(7) << QVariant(7) << "1900-01-06 00:00:00.000";
    QTest::newRow("-3") << QVariant(-3) << QVariant(-3) << "1899-12-27 00:00:00.000";
    // The fraction is the time of day: 0.6 of 24 hours is 14.4 hours, or 14:24. As a whole number
    // the same value is refused, not rounded to 3.
    QTest::newRow("2.6") << QVariant(2.6) << none << "1900-01-01 14:24:00.000";
    QTest::newRow("2.5") << QVariant(2.5) << none << "1900-01-01 12:00:00.000";
    // Text that spells a number in full is read like the number. The 3 in 3x is not picked out.
    QTest::newRow("text 12") << QVariant(QStringLiteral("12")) << QVariant(12) << "1900-01-11 00:00:00.000";
    QTest::newRow("text 3x") << QVariant(QStringLiteral("3x")) << none << "";
    QTest::newRow("inf") << QVariant(inf) << none << "";
    QTest::newRow("text inf") << QVariant(QStringLiteral("inf")) << none << "";
    QTest::newRow("-inf") << QVariant(-inf) << none << "";
    QTest::newRow("NaN") << QVariant(std::nan("")) << none << "";
    QTest::newRow("1e300") << QVariant(1e300) << none << "";
    // 9.3e18 is just above the largest 64-bit integer, about 9.22e18, and must not be cut down to
    // it.
    QTest::newRow("beyond 64 bits") << QVariant(9.3e18) << none << "";
    // The half is noon on the last day allowed. One day later, in the next row, the number is
    // still a valid integer but no longer a moment.
    QTest::newRow("last day of 9999") << QVariant(2958465.5) << none << "9999-12-31 12:00:00.000";
    QTest::newRow("year 10000") << QVariant(2958466) << QVariant(2958466) << "";
    // -693593 is the first day of year 1, and the day before it is out of the calendar for a
    // moment while staying a valid integer.
    QTest::newRow("first day of year 1") << QVariant(-693593) << QVariant(-693593) << "0001-01-01 00:00:00.000";
    QTest::newRow("before year 1") << QVariant(-693594) << QVariant(-693594) << "";
    QTest::newRow("blob") << QVariant(QByteArray("\x01\x02", 2)) << none << "";
}

void TestDatabase::damagedNumbersReadAsNull()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, whole);
    QFETCH(QString, moment);
    freshDb();
    // Plain SQL stores the value as given, past the conversions of RowValues, because damaged
    // values are the subject here.
    QVERIFY2(m_db.exec(QStringLiteral("INSERT INTO Tasks (Count_Val, B_Date) VALUES (?, ?)"), {stored, stored}),
             qPrintable(m_db.lastError()));
    Cursor c = m_db.select(QStringLiteral("SELECT Count_Val, B_Date FROM Tasks"));
    QVERIFY(c.next());
    QCOMPARE(c.optionalInteger(QStringLiteral("Count_Val")).has_value(), !whole.isNull());
    // A null expectation converts to 0, which is also what integer() returns for a value it cannot
    // read.
    QCOMPARE(c.integer(QStringLiteral("Count_Val")), whole.toLongLong());
    const std::optional<Moment> m = c.optionalMoment(QStringLiteral("B_Date"));
    QCOMPARE(m ? m->toString() : QString(), moment);
}

void TestDatabase::transactionRollsBackUnlessCommitted()
{
    freshDb();
    // Reads the titles in the order of their IDs, so a list shows both which notes stayed and in
    // what sequence they were written.
    const auto titles = [&] {
        QStringList out;
        Cursor c = m_db.select(QStringLiteral("SELECT Title FROM Notes ORDER BY ID"));
        while (c.next())
            out << c.text("Title");
        return out;
    };
    const auto note = [&](const char *title) { return bool(m_db.append("Notes", RowValues().setText("Title", title))); };
    {
        // Not committed in this block, so its end must roll everything back, including the nested
        // transaction that was committed.
        Transaction t(m_db);
        QVERIFY(t.isActive());
        QVERIFY(note("dropped"));
        Transaction nested(m_db);
        QVERIFY(nested.isActive());
        QVERIFY(note("dropped with the outer one"));
        // Committing a nested transaction only hands its writes to the one around it.
        QVERIFY(nested.commit());
    }
    QCOMPARE(titles(), QStringList());
    {
        Transaction t(m_db);
        QVERIFY(note("kept"));
        {
            Transaction nested(m_db);
            QVERIFY(note("rolled back alone"));
            // Destroyed before nested, as the later declaration. Its commit passes the write to
            // nested, whose missing commit then discards both.
            Transaction deeper(m_db);
            QVERIFY(note("rolled back with its scope"));
            QVERIFY(deeper.commit());
        } // not committed: its own writes go, the outer ones stay
        {
            Transaction nested(m_db);
            QVERIFY(note("kept too"));
            QVERIFY(nested.commit());
        }
        QVERIFY(note("kept last"));
        QVERIFY(t.commit());
    }
    // The writes before and after the discarded scope are kept, so rolling back a nested
    // transaction leaves the outer one usable.
    QCOMPARE(titles(), (QStringList{"kept", "kept too", "kept last"}));
    // A transaction after all of them starts afresh.
    Transaction again(m_db);
    QVERIFY(again.isActive());
    QVERIFY(note("again"));
    QVERIFY(again.commit());
    // Three titles from the block before and one more.
    QCOMPARE(titles().size(), 4);
}

void TestDatabase::readsByIdHoldNoLockAfterwards()
{
    const QString path = freshDb();
    const qint64 a = *m_db.append("Notes", RowValues().setText("Title", "a"));
    const qint64 b = *m_db.append("Notes", RowValues().setText("Title", "b"));
    const QString sql = QStringLiteral("SELECT Title FROM Notes WHERE ID = ?");
    // Maps the position in the list of IDs to the title found, so a position without a row shows
    // as a missing key.
    QMap<qsizetype, QString> got;
    const auto read = [&](const QList<qint64> &ids) {
        got.clear();
        // The callback is told the position of the ID in the list, not the ID itself.
        return m_db.readEachId(sql, ids, [&](qsizetype at, const QVariantList &values) {
            got.insert(at, values.at(0).toString());
        });
    };
    // a + b + 1 is greater than both IDs, so no note has it. The IDs are asked for out of order to
    // show that positions follow the request.
    QVERIFY(read({b, a + b + 1, a}));
    QCOMPARE(got, (QMap<qsizetype, QString>{{0, "b"}, {2, "a"}}));
    {
        // The file's lock went with the read: another connection may write.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery q(other);
        // An exclusive lock is only granted when no other connection holds even a read lock on the
        // file.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    // Declared outside the block because the ID is used again after the rollback.
    qint64 c = 0;
    {
        // Inside a transaction the reads see its writes and leave its rollback whole.
        Transaction t(m_db);
        c = *m_db.append("Notes", RowValues().setText("Title", "c"));
        QVERIFY(read({c, a}));
        QCOMPARE(got, (QMap<qsizetype, QString>{{0, "c"}, {1, "a"}}));
        // The reads must not have ended the transaction they ran in, or the rollback below would
        // have nothing to undo.
        QVERIFY(m_db.inTransaction());
    }
    QVERIFY(!m_db.inTransaction());
    QVERIFY(read({a, c, b}));
    // The note c went with the rollback, so position 1 is missing.
    QCOMPARE(got, (QMap<qsizetype, QString>{{0, "a"}, {2, "b"}}));
}

void TestDatabase::readsUnderAWriteLockFail()
{
    const QString path = freshDb();
    // Rows are stored before the lock, so that an empty answer below could not be mistaken for the
    // truth.
    const qint64 anna = *m_db.append("AddressBook", RowValues().setText("Title", "Anna").setText("Type", "1"));
    QVERIFY(m_db.append("AddressBookFields", RowValues().setText("OwnerID", QString::number(anna)).setInt("RNo", 1)));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery q(other);
        // Keeps m_db from reading until the ROLLBACK further down.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        const auto row = m_db.readById("AddressBook", anna);
        QVERIFY(row.failed());
        QVERIFY(!row.error().isEmpty());
        // The result carries the same text as the database, so a caller can use either one.
        QCOMPARE(m_db.lastError(), row.error());
        const auto fields = m_db.addressBookFields(anna);
        QVERIFY(fields.failed());
        // Reading all fields must report the lock as well, not return an empty set.
        QVERIFY(m_db.allAddressBookFields().failed());

        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));

    // Each call clears the failure of the one before.
    const auto row = m_db.readById("AddressBook", anna);
    QVERIFY(!row.failed());
    QCOMPARE(m_db.lastError(), QString());
    QCOMPARE(row.value()->text("Title"), QStringLiteral("Anna"));
    QCOMPARE(m_db.addressBookFields(anna).value().size(), 1);
    // A table that is unknown is a failure, unlike an ID that has no row.
    QVERIFY(m_db.readById("NoSuchTable", anna).failed());
    QVERIFY(!m_db.lastError().isEmpty());
    // A statement that works clears the error text of the failed read before it.
    QVERIFY(m_db.exec(QStringLiteral("SELECT 1")));
    QCOMPARE(m_db.lastError(), QString());
}

void TestDatabase::freeFieldsAndAddressBookFilter()
{
    freshDb();
    // Anna has a birthday and is visible as a sticker, Bert has neither, and Friends is a visible
    // folder. The filters at the end are told apart by these differences.
    const qint64 anna = *m_db.append("AddressBook", RowValues().setText("Title", "Anna").setText("Type", "1")
                                                        .setMoment("Birthday", at(1980, 2, 29)).setText("S_Visible", "Y"));
    const qint64 bert = *m_db.append("AddressBook", RowValues().setText("Title", "Bert").setText("Type", "1"));
    *m_db.append("AddressBook", RowValues().setText("Title", "Friends").setText("Type", "0").setText("S_Visible", "Y"));
    // Stored as 2, 1, 3, so the expected F1F2F3 proves the sorting by RNo.
    for (int rno : {2, 1, 3})
        QVERIFY(m_db.append("AddressBookFields", RowValues().setText("OwnerID", QString::number(anna)).setInt("RNo", rno)
                                                   .setText("FieldName", QStringLiteral("F%1").arg(rno))));
    QVERIFY(m_db.append("AddressBookFields", RowValues().setText("OwnerID", QString::number(bert)).setInt("RNo", 1)));
    const QList<Row> fields = m_db.addressBookFields(anna).value();
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0].text("FieldName") + fields[1].text("FieldName") + fields[2].text("FieldName"),
             QStringLiteral("F1F2F3"));
    // An owner without fields gives an empty list, not a failure.
    QVERIFY(m_db.addressBookFields(anna + 1000).value().isEmpty());

    // All records' fields in one pass agree with the one-record reader; rows whose owner is not
    // an ID's own text belong to no record.
    for (const char *stray : {"07", " 7", "x", ""})
        QVERIFY(m_db.append("AddressBookFields", RowValues().setText("OwnerID", stray).setInt("RNo", 1)));
    // Values of every kind read the same through both: NULL, empty and repeated short text,
    // long and non-Latin text, whole and real numbers, bytes stored in a text column.
    const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("\u00e9\u4e2d");
    // Anna now has fields 1 to 6, and only number 5 holds the long text.
    for (int rno : {4, 5, 6})
        QVERIFY(m_db.append("AddressBookFields", RowValues().setText("OwnerID", QString::number(anna)).setInt("RNo", rno)
                                                   .setText("FieldName", "Phone").setText("Contents", rno == 5 ? longText : "")
                                                   .setText("AsTitle", "N").setMoment("Anniversary", at(2001, 2, 3, 4, 5))));
    // Uses the connection directly, because bytes in a text column and a number in Type are to be
    // stored just as written.
    QSqlQuery raw(m_db.connection());
    QVERIFY(raw.prepare(QStringLiteral("INSERT INTO AddressBookFields (OwnerID, RNo, Contents, Type) VALUES (?, 7, X'00ff41', 12)")));
    raw.addBindValue(QString::number(bert));
    QVERIFY(raw.exec());
    const auto all = m_db.allAddressBookFields();
    QVERIFY(!all.failed());
    // Only Anna and Bert have entries: the four stray owners stored above appear nowhere.
    QCOMPARE(all->keys().size(), 2);
    const QStringList columns{"ID", "OwnerID", "RNo", "FieldName", "Contents", "AsTitle", "Type", "Anniversary", "Remind"};
    for (qint64 owner : {anna, bert}) {
        const QList<Row> one = m_db.addressBookFields(owner).value();
        const QList<Row> &many = all->value(owner);
        QCOMPARE(many.size(), one.size());
        for (int i = 0; i < one.size(); ++i) {
            for (const QString &column : columns) {
                const QVariant a = many[i].rawValue(column), b = one[i].rawValue(column);
                // The type is compared first, since two values of different types can still count
                // as equal.
                QCOMPARE(a.metaType(), b.metaType());
                QCOMPARE(a.isNull(), b.isNull());
                QCOMPARE(a, b);
                // Even the difference between a null and an empty QString must be the same in both
                // readers.
                QCOMPARE(many[i].text(column).isNull(), one[i].text(column).isNull());
            }
        }
    }
    QCOMPARE(all->value(anna).size(), 6);
    // Position 4 is the field with RNo 5, the one given the long text.
    QCOMPARE(all->value(anna).at(4).text("Contents"), longText);

    // Starts from a default filter and lets the caller change it, so each line below names only
    // what it switches on.
    auto titles = [&](auto setUp) {
        AddressBookFilter f;
        setUp(f);
        QStringList out;
        Cursor c = m_db.addressBook(f);
        while (c.next())
            out << c.text("Title");
        return out;
    };
    QCOMPARE(titles([](auto &) {}), QStringList({"Anna", "Bert", "Friends"}));
    QCOMPARE(titles([](auto &f) { f.itemsOnly = true; }), QStringList({"Anna", "Bert"}));
    // The folder is listed too, because visibility alone does not exclude folders.
    QCOMPARE(titles([](auto &f) { f.stickerVisibleOnly = true; }), QStringList({"Anna", "Friends"}));
    // The conditions add up: a record has to meet all that are switched on.
    QCOMPARE(titles([](auto &f) { f.itemsOnly = f.withBirthdayOnly = true; }), QStringList({"Anna"}));
    QCOMPARE(titles([&](auto &f) { f.itemsOnly = true; f.id = bert; }), QStringList({"Bert"}));
    QCOMPARE(titles([](auto &f) { f.orderByTitle = true; }), QStringList({"Anna", "Bert", "Friends"}));
}

void TestDatabase::reminderQueues()
{
    freshDb();
    // Every task is a single appointment and differs only in its reminder state and moment.
    auto task = [&](const QString &check, std::optional<Moment> remind) {
        return *m_db.append("Tasks", RowValues().setText("Repeat", "0").setText("Remind_Check", check).setMoment("Remind", remind));
    };
    // Stored first but due last, so the queue cannot simply follow the IDs.
    const qint64 late = task("Y", at(2025, 5, 2, 9));
    task("G", at(2025, 5, 1, 7));       // given: not queued
    task("Y", std::nullopt);            // armed without a moment: not queued
    task("N", at(2025, 4, 1));          // no reminder
    const qint64 early = task("Y", at(2025, 5, 1, 8));
    // Has the same moment as the task before it. The lower ID wins, so early comes first.
    const qint64 tie = task("Y", at(2025, 5, 1, 8));

    ReminderQueue queue(m_db, ReminderQueue::Table::Appointments);
    QCOMPARE(queue.head(), std::optional(ReminderQueue::Entry{early, at(2025, 5, 1, 8)}));
    const QList<ReminderQueue::Entry> all = queue.entries();
    // Of the six tasks only the three with check Y and a moment are queued.
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].id, early);
    QCOMPARE(all[1].id, tie);
    QCOMPARE(all[2].id, late);
    // A reminder is due at its own moment, not only after it. One minute earlier, on the next
    // line, nothing is.
    QCOMPARE(queue.dueIds(at(2025, 5, 1, 8)), QList<qint64>({early, tie}));
    QCOMPARE(queue.dueIds(at(2025, 5, 1, 7, 59)), QList<qint64>());

    ReminderQueue birthdays(m_db, ReminderQueue::Table::AddressBook);
    // An empty queue has no head, which is told apart from an entry.
    QVERIFY(!birthdays.head());
    // 28800546 milliseconds are 8 hours and 546 milliseconds, so the time read back must be
    // 08:00:00.546.
    const qint64 anna = *m_db.append("AddressBook", RowValues().setText("Remind_Check", "Y")
                                                        .setMoment("Remind", at(2025, 6, 1).addMSecs(28800546)));
    QCOMPARE(birthdays.head()->id, anna);
    QCOMPARE(birthdays.head()->remind.time(), QTime(8, 0, 0, 546));

    // The head is answered from the index, not by sorting the table.
    Cursor plan = m_db.select(QStringLiteral("EXPLAIN QUERY PLAN SELECT ID, Remind FROM Tasks WHERE Remind IS NOT NULL "
                                             "AND Remind_Check = 'Y' ORDER BY Remind, ID LIMIT 1"));
    QString detail;
    // The plan can have several lines. They are joined so that the index name is found in
    // whichever one holds it, and so that a failure shows the whole plan.
    while (plan.next())
        detail += plan.text("detail") + QLatin1Char('\n');
    QVERIFY2(detail.contains(QStringLiteral("Tasks_ReminderQueue")), qPrintable(detail));
}

void TestDatabase::cutoff_data()
{
    QTest::addColumn<Moment>("now");
    QTest::addColumn<int>("amount");
    // 0 stands for years, 1 for months and 2 for days. A negative number means that no unit was
    // chosen.
    QTest::addColumn<int>("unit");
    QTest::addColumn<Moment>("expected");
    // The two months are taken off in one step. Going by way of February would cut the 31 down to
    // 28 and give 28 January.
    QTest::newRow("2 months on 31 March") << at(2025, 3, 31, 10, 30) << 2 << 1 << at(2025, 1, 31, 10, 30);
    // February 2024 has no 30th, so the day is cut to its last, the 29th. The time of day is kept.
    QTest::newRow("2 months on 30 April, leap year") << at(2024, 4, 30, 10) << 2 << 1 << at(2024, 2, 29, 10);
    QTest::newRow("1 year from 29 February") << at(2024, 2, 29) << 1 << 0 << at(2023, 2, 28);
    QTest::newRow("10 days") << at(2025, 3, 5, 12) << 10 << 2 << at(2025, 2, 23, 12);
    // Without a unit there is no limit, and the result is an empty Moment.
    QTest::newRow("no unit") << at(2025, 3, 5) << 3 << -1 << Moment();
}

void TestDatabase::cutoff()
{
    QFETCH(Moment, now);
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(Moment, expected);
    QCOMPARE(oldAppointmentsCutoff(now, amount, unit < 0 ? std::nullopt : std::optional(AgeUnit(unit))), expected);
}

void TestDatabase::deleteOldAppointmentsKeepsEndlessSeries()
{
    freshDb();
    // Begins lie 400 days before the end, so every row has begun long before the cutoff and only
    // the end can decide.
    auto add = [&](const QString &title, const QString &repeat, Moment end, std::optional<Moment> perDate) {
        m_db.append("Tasks", RowValues().setText("Task", title).setText("Repeat", repeat).setMoment("B_Date", end.addDays(-400))
                                 .setMoment("End_Date", end).setMoment("Per_Date", perDate));
    };
    // The cutoff falls on 31 January at 10:30, yet this one, ending at 23:59, is deleted as well:
    // whole days are compared, not times.
    add("ends on cutoff day, late", "0", at(2025, 1, 31, 23, 59), std::nullopt);
    add("ends on cutoff day, early", "0", at(2025, 1, 31), std::nullopt);
    add("ends the next day", "0", at(2025, 2, 1), std::nullopt);
    // For a series Per_Date, its last day, decides. End_Date is only the end of the first
    // occurrence, in 2020 here and in the next row.
    add("series ended on cutoff day", "11", at(2020, 1, 1), at(2025, 1, 31));
    add("series ends next day", "2", at(2020, 1, 1), at(2025, 2, 1));
    // No Per_Date means that the series goes on without end, so it is kept however old its
    // beginning is.
    add("old series without end", "41", at(1990, 1, 1), std::nullopt);

    const Moment cutoff = oldAppointmentsCutoff(at(2025, 3, 31, 10, 30), 2, AgeUnit::Months);
    // The two single appointments ending on 31 January and the series that ended that day make 3.
    QCOMPARE(deleteOldAppointments(m_db, cutoff), 3);
    QStringList left;
    Cursor c = m_db.select(QStringLiteral("SELECT Task FROM Tasks ORDER BY ID"));
    while (c.next())
        left << c.text("Task");
    QCOMPARE(left, QStringList({"ends the next day", "series ends next day", "old series without end"}));
}

void TestDatabase::dayRange()
{
    freshDb();
    const qint64 day = serialDayOf(QDate(2025, 3, 10));
    auto add = [&](const QString &title, const QString &repeat, Moment begin, Moment end, std::optional<Moment> perDate = {}) {
        m_db.append("Tasks", RowValues().setText("Task", title).setText("Repeat", repeat).setMoment("B_Date", begin)
                                 .setMoment("End_Date", end).setMoment("Per_Date", perDate));
    };
    add("that day", "0", at(2025, 3, 10, 9), at(2025, 3, 10, 10));
    // Ends exactly at 00:00 of the day asked for, and is still listed there.
    add("ends at its midnight", "0", at(2025, 3, 9, 22), at(2025, 3, 10));
    // Begins and ends outside the day and must be found because it spans it.
    add("long trip", "0", at(2025, 1, 1), at(2025, 4, 1));
    add("day before", "0", at(2025, 3, 9, 9), at(2025, 3, 9, 23, 59));
    add("next day", "0", at(2025, 3, 11), at(2025, 3, 11, 1));
    add("endless series", "11", at(2020, 1, 1, 9), at(2020, 1, 1, 10));
    // The end test adds a day to the series' end, so a series that ended the day before still
    // comes; the recurrence rules drop it. Two days before is out.
    add("series ended the day before", "12", at(2024, 1, 1, 9), at(2024, 1, 1, 10), at(2025, 3, 9));
    add("series ended before", "12", at(2024, 1, 1, 9), at(2024, 1, 1, 10), at(2025, 3, 8));
    // The occurrence lasts two days, so a series whose last day is the 8th reaches the 10th. With
    // the extra day of the end test it is also listed on the 11th.
    add("multi-day series reaching the day", "2", at(2024, 1, 1, 9), at(2024, 1, 3, 10), at(2025, 3, 8));
    add("series starting later", "31", at(2025, 3, 11, 9), at(2025, 3, 11, 10));

    auto titles = [&](qint64 first, qint64 last) {
        QStringList out;
        Cursor c = queryDayRange(m_db, first, last);
        // The lambda takes the return inside QVERIFY2, which would not fit a function that returns
        // a list. It also separates a query that failed from a day without rows.
        [&] { QVERIFY2(c.isValid(), qPrintable(m_db.lastError())); }();
        while (c.next())
            out << c.text("Task");
        // The query's order is not the subject here, so both lists are compared in sorted form.
        out.sort();
        return out;
    };
    QCOMPARE(titles(day, day), QStringList({"endless series", "ends at its midnight", "long trip",
                                            "multi-day series reaching the day", "series ended the day before",
                                            "that day"}));
    // On the 11th, the series that ended on the 9th drops out, and the two entries beginning that
    // day come in.
    QCOMPARE(titles(day + 1, day + 1), QStringList({"endless series", "long trip", "multi-day series reaching the day",
                                                    "next day", "series starting later"}));
    // From the 9th to the 11th all ten rows added so far are touched.
    QCOMPARE(titles(day - 1, day + 1).size(), 10);

    // Before 1899-12-30 a moment's serial lies below its day's: listed on its day all the same.
    add("Christmas 1899", "0", at(1899, 12, 25, 10), at(1899, 12, 25, 11));
    add("Christmas Eve 1899", "0", at(1899, 12, 24, 10), at(1899, 12, 24, 11));
    add("long before the epoch", "0", at(1899, 10, 1, 10), at(1899, 12, 25, 11));
    const qint64 christmas = serialDayOf(QDate(1899, 12, 25));
    QCOMPARE(titles(christmas, christmas), QStringList({"Christmas 1899", "long before the epoch"}));
    QCOMPARE(titles(christmas - 1, christmas - 1), QStringList({"Christmas Eve 1899", "long before the epoch"}));
    // 26 December has none of them, so the rule for early days does not spill over to the next
    // day.
    QCOMPARE(titles(christmas + 1, christmas + 1), QStringList());
}

void TestDatabase::dayCandidatesKeepEveryPossibleSeries()
{
    freshDb();
    // One repeating appointment, with defaults for the fields its pattern does not use, so that a
    // row lists only what matters to it.
    struct Series
    {
        const char *title;
        const char *repeat;
        // The date of the first occurrence. The rows are stored with a begin at 9:00 on it and an
        // end one hour later, plus spanDays.
        QDate anchor;
        int spanDays = 0;
        int count = 1;
        // Seven flags, Sunday first: 0100000 is Monday, matching the weekday number 2 used for
        // dow.
        const char *weekDays = "";
        int dayM = 0, monthY = 0, dow = 0;
    };
    // 10 March 2025 is a Monday (DOW 2); 28 February 2025 the last day of its month.
    const QList<Series> rows = {
        {"daily 7, on", "11", QDate(2025, 3, 3), 0, 7},
        {"daily 7, off", "11", QDate(2025, 3, 4), 0, 7},
        {"daily 0, odd", "11", QDate(2025, 3, 4), 0, 0},
        {"weekdays", "12", QDate(2025, 1, 1)},
        {"weekly Monday", "2", QDate(2025, 1, 6), 0, 2, "0100000"},
        {"weekly Tuesday", "2", QDate(2025, 1, 7), 0, 1, "0010000"},
        {"weekly, odd flags", "2", QDate(2025, 1, 7), 0, 1, ""},
        {"monthly 10th", "31", QDate(2025, 1, 10), 0, 2, "", 10},
        {"monthly 11th", "31", QDate(2025, 1, 11), 0, 1, "", 11},
        {"monthly 31st", "31", QDate(2025, 1, 31), 0, 1, "", 31},
        {"monthly 30th", "31", QDate(2025, 1, 30), 0, 1, "", 30},
        {"monthly 27th", "31", QDate(2025, 1, 27), 0, 1, "", 27},
        {"monthly Monday", "32", QDate(2025, 1, 13), 0, 1, "", 0, 0, 2},
        {"monthly Tuesday", "32", QDate(2025, 1, 14), 0, 1, "", 0, 0, 3},
        {"yearly March", "41", QDate(2024, 3, 10), 0, 1, "", 10, 3},
        {"yearly April", "41", QDate(2024, 4, 10), 0, 1, "", 10, 4},
        {"yearly March weekday", "42", QDate(2024, 3, 11), 0, 1, "", 0, 3, 2},
        {"yearly April, three days", "41", QDate(2024, 4, 9), 2, 1, "", 9, 4},
    };
    // Per_Date is NULL in every row, so no series drops out because it has ended, and only the
    // pattern can exclude one.
    for (const Series &r : rows) {
        const Moment begin = Moment::fromDate(r.anchor).value().addMinutes(9 * 60);
        QVERIFY(m_db.append("Tasks", RowValues().setText("Task", r.title).setText("Repeat", r.repeat)
                                         .setMoment("B_Date", begin).setMoment("End_Date", begin.addDays(r.spanDays).addMinutes(60))
                                         .setInt("Count_Val", r.count).setText("Week_Days", r.weekDays)
                                         .setInt("Day_M", r.dayM).setInt("Month_Y", r.monthY).setInt("DOW", r.dow)
                                         .setNull("Per_Date")));
    }
    auto titles = [&](QDate day) {
        QStringList out;
        // The query returns candidates, not occurrences. It may list a series too many but must
        // not lose one, because what is missing here cannot be brought back by a later check.
        Cursor c = queryDayCandidates(m_db, serialDayOf(day), {QStringLiteral("Task")});
        [&] { QVERIFY2(c.isValid(), qPrintable(m_db.lastError())); }();
        while (c.next())
            out << c.text("Task");
        out.sort();
        return out;
    };
    // daily 7 runs from 3 March and hits the 10th. weekly Monday is listed although its two-week
    // rhythm from 6 January misses this day, since only the flag counts. An interval of 0, flags
    // that are empty and a span of several days cannot be judged here, so those rows stay in.
    QStringList monday = {"daily 0, odd", "daily 7, on", "monthly 10th", "monthly Monday", "weekdays", "weekly Monday",
                          "weekly, odd flags", "yearly April, three days", "yearly March", "yearly March weekday"};
    monday.sort();
    QCOMPARE(titles(QDate(2025, 3, 10)), monday);
    // February 2025 ends on the 28th, where a series for the 30th or 31st may fall in a short
    // month. Both must stay, while the 27th is simply another day.
    const QStringList lastOfFebruary = titles(QDate(2025, 2, 28));
    QVERIFY(lastOfFebruary.contains("monthly 31st"));
    QVERIFY(lastOfFebruary.contains("monthly 30th"));
    QVERIFY(!lastOfFebruary.contains("monthly 27th"));
    QVERIFY(!lastOfFebruary.contains("weekly Monday"));
    QVERIFY(lastOfFebruary.contains("weekdays")); // a Friday
}

void TestDatabase::writeFailureNamesTheCause_data()
{
    QTest::addColumn<QString>("cause");
    // The row's name also selects how the fault is produced in the test. The text is the cause
    // that the user should read.
    QTest::newRow("full disk") << "The disk is full.";
    QTest::newRow("read-only") << "The database file is read-only.";
    QTest::newRow("in use") << "The database is in use by another program.";
}

void TestDatabase::writeFailureNamesTheCause()
{
    QFETCH(QString, cause);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    // Created before the database, so that the file is opened while the special file system is in
    // place. It is declared outside the if because it has to last until the file is closed.
    std::optional<FullDiskVfs> disk;
    if (row == QLatin1String("full disk"))
        disk.emplace();
    const QString path = freshDb();
    // This write must succeed. The fault is switched on only afterwards, so it is the update that
    // meets it.
    const std::optional<qint64> id = m_db.append(QStringLiteral("Notes"), RowValues().setText(QStringLiteral("Title"), QStringLiteral("a")));
    QVERIFY(id);
    sqlite3 *other = nullptr;
    if (row == QLatin1String("full disk"))
        disk->failAfter(0, 1000);
    else if (row == QLatin1String("read-only"))
        QVERIFY(m_db.exec(QStringLiteral("PRAGMA query_only = 1")));
    else {
        // Another program holds the file.
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        // A connection made through the plain SQLite interface stands for the other program and
        // keeps its lock until the ROLLBACK below.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    QCOMPARE(m_db.updateById(QStringLiteral("Notes"), *id, RowValues().setText(QStringLiteral("Title"), QStringLiteral("long text"))),
             WriteResult::Failed);
    // Copied at once, because later calls on the database clear or replace the last error.
    const QString technical = m_db.lastError();
    // Only the row in use opened this connection. Its lock is released before the handle is
    // closed.
    if (other) {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    m_db.close();
    // The message puts the readable cause first, then the note that the text is still in the
    // editor, and the technical text last.
    QCOMPARE(databaseWriteFailedMessage(technical, changesKeptInEditorText()),
             QStringLiteral("The change could not be saved to the database. %1\nYour changes are still in the editor.\n\n%2")
                 .arg(cause, technical));
}

// Runs the tests with a core application only, as nothing here needs a display. The macro may
// stand before the last definitions, since it needs just the class.
QTEST_GUILESS_MAIN(TestDatabase)
// The data layer's own refusals are shown as they are: they must be in the user's language.
void TestDatabase::messagesComeFromTheLanguageFile_data()
{
    // Keys and texts alternate in one list, so a row can set several texts: the last row has two
    // pairs.
    QTest::addColumn<QStringList>("keysAndTexts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not open") << QStringList{"Database not open message", "Die Datenbank ist nicht geöffnet."}
                              << "Die Datenbank ist nicht geöffnet.";
    // The placeholder <%v> is replaced by the value, here the name of the table.
    QTest::newRow("table missing") << QStringList{"Table missing message", "Die Tabelle <%v> fehlt."}
                                   << "Die Tabelle Notes fehlt.";
    QTest::newRow("not a packet") << QStringList{"Data packet wrong root message", "Kein Datenpaket: <%v> als Wurzel."}
                                  << "Kein Datenpaket: html als Wurzel.";
    // Two texts are combined: the message with its row number and field name, and the position
    // added behind it. Column 107 is the number of characters up to the end of the ROW element: 95
    // as far as the end of the ROWDATA tag and 12 for the element itself.
    QTest::newRow("value with place")
        << QStringList{"Data packet bad value message", "Zeile <%v1>: Feld <%v2> passt nicht", "Data packet position",
                       " (Zeile <%v1>, Spalte <%v2>)"}
        << "Zeile 1: Feld N passt nicht (Zeile 1, Spalte 107)";
}

void TestDatabase::messagesComeFromTheLanguageFile()
{
    QFETCH(QStringList, keysAndTexts);
    QFETCH(QString, expected);
    FakeTranslations language;
    // Steps in pairs. The test on i + 1 keeps a key without a text from reading past the end.
    for (qsizetype i = 0; i + 1 < keysAndTexts.size(); i += 2)
        language.texts.insert(keysAndTexts[i], keysAndTexts[i + 1]);
    // Only a pointer to the local object is passed, so it must be taken back before the object
    // goes.
    setActiveTextSource(&language);
    // Runs on every way out, also when a check fails and returns early. Being declared after
    // language, it runs before that object is destroyed.
    const auto restore = qScopeGuard([] { setActiveTextSource(nullptr); });
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    QString message;
    if (row == QLatin1String("not open")) {
        // No file has been opened in this row and cleanup closed the one before, so the append
        // meets a closed database.
        QVERIFY(!m_db.append(QStringLiteral("Notes"), RowValues().setText(QStringLiteral("Title"), QStringLiteral("a"))));
        message = m_db.lastError();
    } else if (row == QLatin1String("table missing")) {
        const QString path = freshDb();
        // Notes is part of the schema, but the opening does not create it again: it reports the
        // missing table by name.
        QVERIFY(m_db.exec(QStringLiteral("DROP TABLE Notes")));
        m_db.close();
        message = m_db.open(path, true).error;
    } else {
        DataTable table;
        // The first packet has the wrong root element. The second declares N as an integer field
        // and gives it the value x.
        message = readDataPacket(row == QLatin1String("not a packet")
                                     ? QByteArray("<html/>")
                                     : QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
                                                  "</FIELDS></METADATA><ROWDATA><ROW N=\"x\"/></ROWDATA></DATAPACKET>"),
                                 &table)
                      .error;
    }
    QCOMPARE(message, expected);
}

#include "tst_database.moc"
