/*
 * Exercises bulk reading and writing of stored records against real database files, together with
 * the text rules that import and export apply to links, cells and contact lines. Each database
 * test makes its own file with newDatabase() and opens it. Rows go in through Database::append, a
 * RowAppender or plain SQL, and the result is read back through RecordRanges, readStoredRows or
 * the helpers storedRow() and rowCount(). The link, owner, cell and vCard tests call plain
 * functions and need no file. A recurring theme is that a failed read, an empty result and a
 * damaged row must stay three different answers.
 */
#include "data/database.h"
#include "data/exportrules.h"
#include "data/importrules.h"
#include "data/internallink.h"
#include "data/passwordvault.h"
#include "data/recordranges.h"
#include "data/rowappender.h"
#include "data/schema.h"
#include "platform/keystore.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The result of fromDateTime is unwrapped without a check, so callers must pass a date and time
// that exist.
Moment at(int y, int m, int d, int h = 0, int min = 0) { return Moment::fromDateTime(QDate(y, m, d), QTime(h, min)).value(); }

// A column as stored: its kind and its literal, so a NULL, an empty text and a number differ.
QStringList storedRow(Database &db, const QString &table, qint64 id, const QStringList &columns)
{
    // Runs one query per column. Table and column names cannot be bound as SQL parameters, so they
    // are put into the text, while the ID is bound. A text Call comes back as text:'Call', a NULL
    // as null:NULL and an empty blob as blob:X''.
    QStringList out;
    for (const QString &column : columns) {
        Cursor c = db.select(QStringLiteral("SELECT typeof(\"%1\") || ':' || quote(\"%1\") AS v FROM \"%2\" WHERE ID = ?")
                                 .arg(column, table),
                             {id});
        out << (c.next() ? c.text(QStringLiteral("v")) : QStringLiteral("<none>"));
    }
    return out;
}

int rowCount(Database &db, const QString &table)
{
    Cursor c = db.select(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table));
    // -1 keeps a count that could not be read apart from an empty table, which gives 0.
    return c.next() ? int(c.integer(QStringLiteral("n"))) : -1;
}

} // namespace

// Lets RowValues travel in a QVariant, which is how addColumn and QFETCH carry test data. The
// macro has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(RowValues)

class TestBulkData : public QObject
{
    Q_OBJECT

private:
    // Removed with everything in it when the test object is destroyed, so the tests delete no
    // files themselves.
    QTemporaryDir m_dir;
    // Numbers the files bulk1.abx, bulk2.abx and so on, so that no test meets the rows of another.
    int m_files = 0;

    // Returns the path of a new file holding the empty schema, or a null string when it could not
    // be created. The file is not left open: the test opens it with its own Database.
    QString newDatabase()
    {
        const QString path = m_dir.filePath(QStringLiteral("bulk%1.abx").arg(++m_files));
        return createEmptyDatabase(path) ? path : QString();
    }

private slots:
    // QTest calls these in the order of declaration, and calls a slot ending in _data first to
    // collect the rows for the test of the same name.
    void appenderStoresWhatAppendStores_data();
    void appenderStoresWhatAppendStores();
    void appenderRunsInTheCallersTransaction();
    void appenderRefusesBadRowsAndStaleOpenings();
    void importedLinkTargets_data();
    void importedLinkTargets();
    void topLevelOwners_data();
    void topLevelOwners();
    void exportedLinkTargets_data();
    void exportedLinkTargets();
    void delimitedCells_data();
    void delimitedCells();
    void vCardLines();
    void appointmentRangeKeepsReadableRowsAndCountsDamaged();
    void rangeReadFailureIsNotNoRows();
    void contactsCarryTheirFieldsInListOrder();
    void storedRowsReadAsRows();
    void passwordsRevealedOrLocked();
    void notesAndFoldersUnderTheTopLevelRule();
    void sourceWithoutProtectionTableReadsClear();
};

void TestBulkData::appenderStoresWhatAppendStores_data()
{
    // The column values is what gets written, and columns names what is compared afterwards. The
    // second may list columns the first does not set, so that what an INSERT leaves to the table
    // is compared as well.
    QTest::addColumn<RowValues>("values");
    QTest::addColumn<QStringList>("columns");
    // Sets a null QString beside an empty one, and puts empty text into Remind, a moment column,
    // where it needs converting.
    QTest::newRow("texts, a null text and an empty moment")
        << RowValues().setText("Task", "Call").setText("Priority", QString()).setText("Remind", "")
        << QStringList{"Task", "Priority", "Remind"};
    // The blob is built with its length, 6 bytes, because it starts with a zero byte at which a
    // plain C string would end. The spaces around 40 must be handled alike by both writers.
    QTest::newRow("numbers as text, a moment, a blob")
        << RowValues().setText("Completion", " 40 ").setMoment("B_Date", at(2025, 5, 6, 7, 30))
               .setBlob("Description", QByteArray("\0rich\xff", 6))
        << QStringList{"Completion", "B_Date", "Description"};
    // An explicit NULL and an empty blob are different stored values, and storedRow() shows the
    // difference by type.
    QTest::newRow("NULLs and an empty blob")
        << RowValues().setNull("Task").setNull("B_Date").setBlob("Description", QByteArray()).setInt("S_Color", -3)
        << QStringList{"Task", "B_Date", "Description", "S_Color"};
    // A row without a single value must still be inserted by both writers.
    QTest::newRow("no columns") << RowValues() << QStringList{"Task", "Repeat"};
}

void TestBulkData::appenderStoresWhatAppendStores()
{
    // Importers write through the appender, editors through Database: a row must read back the
    // same whichever wrote it.
    QFETCH(RowValues, values);
    QFETCH(QStringList, columns);
    Database db;
    QVERIFY(db.open(newDatabase(), false).ok());
    // The same values are written twice into one table, first through Database and then through
    // the appender, so that the two stored rows can be compared directly.
    const std::optional<qint64> viaDatabase = db.append("Tasks", values);
    QVERIFY(viaDatabase);
    RowAppender appender(db, "Tasks");
    const std::optional<qint64> viaAppender = appender.append(values);
    QVERIFY2(viaAppender, qPrintable(appender.lastError()));
    // Both writers draw IDs from the same table, so the row written later must have the higher
    // one.
    QVERIFY(*viaAppender > *viaDatabase);
    QCOMPARE(storedRow(db, "Tasks", *viaAppender, columns), storedRow(db, "Tasks", *viaDatabase, columns));
}

// Shows that the appender neither opens nor commits a transaction of its own: the same kind of
// append disappears with the caller's rollback and stays after the caller's commit.
void TestBulkData::appenderRunsInTheCallersTransaction()
{
    Database db;
    QVERIFY(db.open(newDatabase(), false).ok());
    {
        Transaction transaction(db);
        RowAppender appender(db, "Notes");
        QList<qint64> ids;
        // Even numbers set only Title, odd ones also Type, so the column set changes at every row
        // and each set is used 25 times.
        for (int i = 0; i < 50; ++i) {
            // Two column sets alternate: each keeps its own statement.
            RowValues row;
            row.setText("Title", QString::number(i));
            if (i % 2)
                row.setText("Type", "1");
            // A failed append becomes -1. In first place it breaks the test for a positive ID, and
            // later in the list it breaks the ascending order checked below.
            ids << appender.append(row).value_or(-1);
        }
        QCOMPARE(appender.appended(), 50);
        QVERIFY(std::is_sorted(ids.begin(), ids.end()) && ids.first() > 0);
        // The rows are visible on the same connection before any commit. That makes the count of 0
        // after the rollback meaningful.
        QCOMPARE(rowCount(db, "Notes"), 50);
        // The rollback comes while the appender and its statements are still alive, so open
        // statements must not stand in its way.
        transaction.rollback();
    }
    QCOMPARE(rowCount(db, "Notes"), 0);
    {
        Transaction transaction(db);
        RowAppender appender(db, "Notes");
        QVERIFY(appender.append(RowValues().setText("Title", "kept")));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(rowCount(db, "Notes"), 1);
}

void TestBulkData::appenderRefusesBadRowsAndStaleOpenings()
{
    const QString path = newDatabase();
    Database db;
    QVERIFY(db.open(path, false).ok());
    RowAppender appender(db, "Tasks");
    // The unknown column is reported by name through the appender's own error text.
    QVERIFY(!appender.append(RowValues().setText("NoSuchColumn", "x")));
    QVERIFY(appender.lastError().contains("NoSuchColumn"));
    // Completion takes a number, and forty cannot be read as one. This failure must also be
    // visible in the database's last error, not only in the appender's.
    QVERIFY(!appender.append(RowValues().setText("Completion", "forty")));
    QVERIFY(!db.lastError().isEmpty());
    // A refusal does not spoil the appender: the next good row goes in, and the count of 1 shows
    // that neither refused row left anything behind.
    QVERIFY(appender.append(RowValues().setText("Task", "ok")));
    QCOMPARE(rowCount(db, "Tasks"), 1);

    // Constructing an appender for an unknown table reports nothing by itself. The append is what
    // fails.
    RowAppender unknown(db, "NoSuchTable");
    QVERIFY(!unknown.append(RowValues().setText("Task", "x")));

    // A statement never outlives its opening: after a reopening the appender refuses.
    QVERIFY(db.open(path, false).ok());
    QVERIFY(!appender.append(RowValues().setText("Task", "late")));
    QCOMPARE(rowCount(db, "Tasks"), 1);

    // An appender that outlives its database lets its statements go at the closing.
    auto shortLived = std::make_unique<Database>();
    // A second Database on the same file, open beside db, so that it can be destroyed while db
    // remains for counting.
    QVERIFY(shortLived->open(path, false).ok());
    RowAppender orphan(*shortLived, "Tasks");
    QVERIFY(orphan.append(RowValues().setText("Task", "kept")));
    // Destroys the database before the appender that refers to it. The next append must return a
    // failure instead of reaching into the destroyed object.
    shortLived.reset();
    QVERIFY(!orphan.append(RowValues().setText("Task", "lost")));
    // The two rows are ok from the first appender and kept from the orphan. They are counted
    // through db, the other connection.
    QCOMPARE(rowCount(db, "Tasks"), 2);
}

void TestBulkData::importedLinkTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected"); // null: plain text
    // Internal targets hold a kind number and a record ID. With the map filled in the test, kind 4
    // is a password and kind 5 a note, so 4-17 becomes 4-900.
    QTest::newRow("brought along") << "AmbrDB-4-17" << "AmbrDB-4-900";
    // An underscore is accepted before the ID, but the result is written with a hyphen.
    QTest::newRow("other separator") << "AmbrDB-5_3" << "AmbrDB-5-901";
    // The map is keyed by kind and ID together: 17 is known as a password, so it says nothing
    // about a record of kind 3.
    QTest::newRow("same ID, other kind") << "AmbrDB-3-17" << QString();
    QTest::newRow("not brought") << "AmbrDB-1-99" << QString();
    // The ID must be readable as a whole. Cutting it at the x would give 17 and link to a record
    // the text did not name.
    QTest::newRow("damaged ID") << "AmbrDB-4-17x" << QString();
    QTest::newRow("outside link") << "https://example.org/a" << "https://example.org/a";
}

void TestBulkData::importedLinkTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    LinkIdMap ids;
    ids.insert(RecordKind::Password, 17, 900);
    ids.insert(RecordKind::Note, 3, 901);
    const std::optional<QString> remapped = remapImportedLinkTarget(target, ids);
    QCOMPARE(remapped.value_or(QString()), expected);
    // QString compares null and empty as equal, so the line above cannot tell a dropped link from
    // an empty target. This one can.
    QCOMPARE(remapped.has_value(), !expected.isNull());
}

void TestBulkData::topLevelOwners_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<qint64>("folder"); // 0: top level
    // The owner is stored as text. Whatever does not name a positive ID counts as the top level,
    // so a record with a damaged owner still has a place to be shown.
    QTest::newRow("null") << QString() << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("unreadable") << "abc" << qint64(0);
    QTest::newRow("negative") << "-4" << qint64(0);
    // Twenty digits exceed a 64-bit integer, whose largest value has nineteen. The text must count
    // as unreadable, not wrap round to some other folder.
    QTest::newRow("too long") << "99999999999999999999" << qint64(0);
    QTest::newRow("folder") << "12" << qint64(12);
    QTest::newRow("folder with spaces") << " 12 " << qint64(12);
}

void TestBulkData::topLevelOwners()
{
    QFETCH(QString, owner);
    QFETCH(qint64, folder);
    // The two functions must agree on every text: isTopLevel is true exactly where folderIdOf
    // gives no ID, which value_or turns into 0.
    QCOMPARE(isTopLevel(owner), folder == 0);
    QCOMPARE(folderIdOf(owner).value_or(0), folder);
}

void TestBulkData::exportedLinkTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected"); // null: dropped
    QTest::newRow("https") << "https://example.org/a?b=c" << "https://example.org/a?b=c";
    // Only the scheme is put into lower case here. The rest of the address is kept.
    QTest::newRow("scheme case") << "HTTP://example.org/" << "http://example.org/";
    QTest::newRow("ftp") << "ftp://files.example.org/x" << "ftp://files.example.org/x";
    QTest::newRow("mailto") << "mailto:ann@example.org" << "mailto:ann@example.org";
    QTest::newRow("file with space") << "file:///home/ann/my doc.txt" << "file:///home/ann/my%20doc.txt";
    // These characters are percent-encoded, as in %22 for the quote and %5C for the backslash, so
    // the target cannot end the markup it is written into.
    QTest::newRow("quotes and braces escaped")
        << "https://example.org/\"><script>{x}\\" << "https://example.org/%22%3E%3Cscript%3E%7Bx%7D%5C";
    // A record ID means nothing outside the database, so an internal link is dropped on export.
    QTest::newRow("internal") << "AmbrDB-4-17" << QString();
    QTest::newRow("javascript") << "javascript:alert(1)" << QString();
    QTest::newRow("data") << "data:text/html,<b>x</b>" << QString();
    QTest::newRow("no scheme") << "www.example.org" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestBulkData::exportedLinkTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    const std::optional<QString> written = exportLinkTarget(target);
    QCOMPARE(written.has_value(), !expected.isNull());
    // A dropped target has no text to compare. For a written one, none of the eight characters
    // listed below may be left, whatever the row.
    if (written) {
        QCOMPARE(*written, expected);
        for (const char c : {'"', '\'', '<', '>', '{', '}', '\\', ' '})
            QVERIFY(!written->contains(QLatin1Char(c)));
    }
}

void TestBulkData::delimitedCells_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << "Ann" << "Ann";
    // A leading character that a spreadsheet may take for the start of a formula gets an
    // apostrophe in front. The quotes inside stay as they are: this function does not do the
    // quoting of the cell.
    QTest::newRow("formula") << "=HYPERLINK(\"x\")" << "'=HYPERLINK(\"x\")";
    QTest::newRow("plus") << "+1 555" << "'+1 555";
    QTest::newRow("minus") << "-2" << "'-2";
    QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
    // Only the first character decides, so an equals sign further in changes nothing.
    QTest::newRow("inner equals") << "a=b" << "a=b";
    QTest::newRow("tab") << "\tx" << "'\tx";
    // Two rules meet here: the apostrophe goes in front of the break, and the break itself becomes
    // CR LF.
    QTest::newRow("leading line break") << "\nx" << "'\r\nx";
    // Text that already looks like a guarded formula gets a second apostrophe, so that taking one
    // off gives the original back. Apostrophes with no formula start behind them are left alone.
    QTest::newRow("apostrophe before a formula") << "'=1" << "''=1";
    QTest::newRow("apostrophe before text") << "'a" << "'a";
    QTest::newRow("apostrophes alone") << "''" << "''";
    // LF, CR LF, CR and LF CR each count as a single break and become CR LF. Two LFs in a row
    // remain two breaks, as the next row shows.
    QTest::newRow("line breaks") << "a\nb\r\nc\rd\n\re" << "a\r\nb\r\nc\r\nd\r\ne";
    QTest::newRow("empty lines kept") << "a\n\nb" << "a\r\n\r\nb";
    QTest::newRow("empty") << "" << "";
}

void TestBulkData::delimitedCells()
{
    QFETCH(QString, value);
    QFETCH(QString, cell);
    QCOMPARE(delimitedCellText(value), cell);
}

void TestBulkData::vCardLines()
{
    // Comma, semicolon and backslash get a backslash in front, and both CR LF and LF become the
    // two characters \n, so the value stays on one logical line.
    QCOMPARE(escapeVCardText("a,b;c\\d\r\ne\nf"), QStringLiteral("a\\,b\\;c\\\\d\\ne\\nf"));
    // Folded after 75 octets, never inside a character; unfolding gives the line back.
    const QString line = QStringLiteral("NOTE:") + QString(40, QChar(0x00e9)) + QString(60, QLatin1Char('x'));
    const QByteArray folded = foldVCardLine(line);
    QVERIFY(folded.endsWith("\r\n"));
    // The final CR LF is taken off first, so splitting leaves no empty last piece. The pieces
    // before the last still end in CR, which the loop removes before measuring.
    const QList<QByteArray> lines = folded.chopped(2).split('\n');
    QVERIFY(lines.size() > 1);
    for (QByteArray physical : lines) {
        if (physical.endsWith('\r'))
            physical.chop(1);
        QVERIFY(physical.size() <= 75);
        // A character cut in two would decode to replacement characters and not come back as the
        // same bytes.
        QVERIFY(QString::fromUtf8(physical).toUtf8() == physical); // whole characters only
    }
    QByteArray unfolded = folded.chopped(2);
    // Unfolding removes the line break together with the single space that marks a continuation
    // line.
    unfolded.replace("\r\n ", "");
    QCOMPARE(QString::fromUtf8(unfolded), line);
    QCOMPARE(foldVCardLine(QStringLiteral("FN:Ann")), QByteArray("FN:Ann\r\n"));
}

void TestBulkData::appointmentRangeKeepsReadableRowsAndCountsDamaged()
{
    Database db;
    QVERIFY(db.open(newDatabase(), false).ok());
    // 50 MiB of data for one description, to show that a large value arrives whole with its row.
    // Its size is compared below.
    const QByteArray huge(50 * 1024 * 1024, 'x');
    auto single = [&](const QString &task, Moment begin) {
        return db.append("Tasks", RowValues().setText("Task", task).setText("Repeat", "0").setMoment("B_Date", begin)
                                      .setMoment("End_Date", begin.addMSecs(3600 * 1000)).setText("Remind_Check", "Y")
                                      .setMoment("Remind", begin).setText("Alarm_Action", "1"));
    };
    // Inserted before the earlier appointment on purpose, so that reading in ID order would give
    // the wrong sequence.
    const qint64 late = *single("late", at(2025, 3, 4, 15));
    const qint64 early = *single("early", at(2025, 3, 3, 9));
    QVERIFY(single("outside", at(2025, 4, 1, 9)));
    QVERIFY(db.exec("UPDATE Tasks SET Description = ? WHERE ID = ?", {huge, early}));
    // Text in the date column: a row the range reader cannot place.
    QVERIFY(db.exec("INSERT INTO Tasks (Task, Repeat, B_Date, End_Date) VALUES ('damaged', '0', 'tomorrow', 'x')"));
    // A row without a title is readable and must be kept. It lies on 5 March, the last day asked
    // for, so it also shows that the range includes its end.
    QVERIFY(db.exec("INSERT INTO Tasks (Task, Repeat, B_Date, End_Date) VALUES (NULL, '0', ?, ?)",
                    {at(2025, 3, 5, 8).toSerial(), at(2025, 3, 5, 9).toSerial()}));

    const ReadResult<RangeRead<Row>> read = RecordRanges::appointments(db, QDate(2025, 3, 3), QDate(2025, 3, 5));
    QVERIFY(!read.failed());
    QStringList tasks;
    for (const Row &r : read->rows)
        tasks << r.text("Task");
    // Ordered by begin: 3, 4 and 5 March. The NULL title reads as empty text, and the April row is
    // outside the range.
    QCOMPARE(tasks, (QStringList{"early", "late", ""}));
    // The row with text for a date is left out of the list but counted, so a caller can tell the
    // user that something is missing.
    QCOMPARE(read->unreadable, 1);
    const Row &first = read->rows.first();
    QCOMPARE(first.id(), early);
    QCOMPARE(first.blob("Description").size(), huge.size());
    QCOMPARE(first.text("Alarm_Action"), QStringLiteral("1"));
    QVERIFY(first.optionalMoment("Remind"));
    QCOMPARE(read->rows.at(1).id(), late);
}

void TestBulkData::rangeReadFailureIsNotNoRows()
{
    Database db;
    QVERIFY(db.open(newDatabase(), false).ok());
    // Removing the tables makes the SQL itself fail. AddressBook still exists, so the contact
    // reader has to fail because the fields cannot be read, not hand out contacts without them.
    QVERIFY(db.exec("DROP TABLE Notes"));
    QVERIFY(db.exec("DROP TABLE AddressBookFields"));
    QVERIFY(RecordRanges::notes(db).failed());
    QVERIFY(RecordRanges::contacts(db, false).failed());
    QVERIFY(!db.lastError().isEmpty());
    // A closed database is a failed read too, not a range without appointments.
    db.close();
    QVERIFY(RecordRanges::appointments(db, QDate(2025, 1, 1), QDate(2025, 1, 2)).failed());
}

void TestBulkData::contactsCarryTheirFieldsInListOrder()
{
    Database db;
    QVERIFY(db.open(newDatabase(), false).ok());
    auto contact = [&](const QString &title, const QString &custom) {
        return *db.append("AddressBook", RowValues().setText("Type", "1").setText("Title", title).setText("CustomTitle", custom));
    };
    // By title, ignoring case, the order is Ann, bob, Carl. A comparison by character code would
    // put bob last. The custom titles run the other way, Z, Y, X, so the two orders cannot be
    // confused.
    const qint64 bob = contact("bob", "Z");
    const qint64 ann = contact("Ann", "Y");
    const qint64 carl = contact("Carl", "X");
    // Type 0 marks a folder, which must not appear among the three contacts.
    QVERIFY(db.append("AddressBook", RowValues().setText("Type", "0").setText("Title", "A folder")));
    // Ann's second field is stored before her first, so Mail comes first only if the fields are
    // sorted by RNo.
    for (const auto &[owner, rno, name] : {std::tuple{ann, 2, "Phone"}, {ann, 1, "Mail"}, {carl, 1, "Fax"}}) {
        QVERIFY(db.append("AddressBookFields", RowValues().setText("OwnerID", QString::number(owner)).setInt("RNo", rno)
                                                   .setText("FieldName", name)));
    }
    // The owner is bob's ID with a zero in front, 01 for an ID of 1. Fields belong to a contact
    // only when the text is exactly its ID, so bob ends up with none.
    QVERIFY(db.append("AddressBookFields", RowValues().setText("OwnerID", "0" + QString::number(bob)).setInt("RNo", 1)
                                               .setText("FieldName", "Not bob's")));
    ReadResult<RangeRead<ContactRow>> read = RecordRanges::contacts(db, false);
    QVERIFY(!read.failed());
    QCOMPARE(read->rows.size(), 3);
    QCOMPARE(read->rows.at(0).row.id(), ann);
    QCOMPARE(read->rows.at(1).row.id(), bob);
    QCOMPARE(read->rows.at(2).row.id(), carl);
    QCOMPARE(read->rows.at(0).fields.size(), 2);
    QCOMPARE(read->rows.at(0).fields.at(0).text("FieldName"), QStringLiteral("Mail"));
    QVERIFY(read->rows.at(1).fields.isEmpty());
    // With true the list is ordered by custom title, where X puts Carl first.
    read = RecordRanges::contacts(db, true);
    QCOMPARE(read->rows.first().row.id(), carl);
}

void TestBulkData::storedRowsReadAsRows()
{
    Database db;
    QVERIFY(db.open(newDatabase(), false).ok());
    // Every kind of value, and the texts an owner's ID is (or is not) spelt as.
    const QString sql = QStringLiteral(
        "SELECT * FROM (VALUES (7, 2.5, NULL, '', 'Grüße', x'00ff10', '7'), (-3, 1e300, NULL, 'a', 'b', x'', ' 7'),"
        " (0, 0.0, NULL, 'c', 'd', NULL, '07'), (1, 3.0, NULL, 'e', 'f', NULL, '-3'), (2, 3.0, NULL, 'g', 'h', NULL, '0'),"
        " (3, 3.0, NULL, 'i', 'j', NULL, '-0'), (4, 3.0, NULL, 'k', 'l', NULL, '99999999999999999999'),"
        " (5, 3.0, NULL, 'm', 'n', NULL, 7.0), (6, 3.0, NULL, 'o', 'p', NULL, 9223372036854775807))");
    // The same literal rows are read through both readers, and the plain Row is the yardstick for
    // StoredRow. SQLite names the columns of a VALUES list column1, column2 and so on, so no table
    // is needed.
    const ReadResult<QList<Row>> rows = db.readRows(sql);
    const ReadResult<QList<StoredRow>> stored = db.readStoredRows(sql);
    QVERIFY(!rows.failed() && !stored.failed());
    QCOMPARE(stored->size(), rows->size());
    const QStringList columns = {"column1", "column2", "column3", "column4", "column5", "column6", "column7"};
    for (qsizetype r = 0; r < rows->size(); ++r) {
        const Row row = stored->at(r).toRow();
        for (const QString &column : columns) {
            const QVariant expected = rows->at(r).rawValue(column);
            const QVariant got = stored->at(r).rawValue(column);
            // Type and null state are compared on their own because QVariant may call numbers of
            // different types equal.
            QCOMPARE(got.typeId(), expected.typeId());
            QCOMPARE(got.isNull(), expected.isNull());
            QCOMPARE(got, expected);
            QCOMPARE(row.rawValue(column), expected);
        }
        // Column names are found regardless of case.
        QCOMPARE(stored->at(r).text("Column5"), rows->at(r).text("column5"));
    }
    // An unknown column gives an invalid value, which is distinct from the null of a stored NULL.
    QVERIFY(!stored->first().rawValue("nothing").isValid());
    QList<std::optional<qint64>> owners;
    for (const StoredRow &row : *stored)
        owners << row.exactInteger(row.columnOf("column7"));
    // In the order of the rows, 7, -3, 0 and the largest 64-bit integer are read. A leading space,
    // 07, -0, a number of twenty digits and the real 7.0 are not, because none of them is the
    // exact spelling of an ID.
    QCOMPARE(owners, (QList<std::optional<qint64>>{7, {}, {}, -3, 0, {}, {}, {}, Q_INT64_C(9223372036854775807)}));
    QCOMPARE(stored->first().exactInteger(0), std::optional<qint64>(7));
    // An index of -1 is answered with no value instead of being looked up.
    QCOMPARE(stored->first().exactInteger(-1), std::nullopt);
    db.close();
    QVERIFY(db.readStoredRows(sql).failed());
}

void TestBulkData::passwordsRevealedOrLocked()
{
    const QString path = newDatabase();
    auto keys = std::make_shared<MemoryKeyStore>();
    // The vault's callbacks read and write this by reference, so it is declared before the vault
    // and outlives it.
    QString keyId;
    PasswordVault vault(keys, {[&] { return keyId; }, [&](const QString &id) { keyId = id; }});
    Database db;
    QVERIFY(db.open(path, false).ok());
    QVERIFY(vault.check(db).finding == PasswordVault::Finding::None);
    QVERIFY(db.append("Passwords", RowValues().setText("Type", "1").setText("Title", "b").setText("Passwords", *vault.protect("s3cret"))));
    // Carries the ENC1: prefix without usable content behind it. The row must still be returned,
    // with its own status, and its title a puts it first in the list.
    QVERIFY(db.append("Passwords", RowValues().setText("Type", "1").setText("Title", "a").setText("Passwords", "ENC1:damaged")));
    ReadResult<RangeRead<PasswordRow>> read = RecordRanges::passwords(db, vault);
    QVERIFY(!read.failed());
    QCOMPARE(read->rows.size(), 2);
    QCOMPARE(read->rows.at(0).status, PasswordVault::RevealStatus::Damaged);
    QCOMPARE(read->rows.at(1).status, PasswordVault::RevealStatus::Ok);
    QCOMPARE(read->rows.at(1).password, QStringLiteral("s3cret"));

    // Another run without the key: every row locked, no ciphertext handed out as a password.
    PasswordVault keyless(std::make_shared<MemoryKeyStore>(), {});
    // The same file is read again with an empty key store. Without a key even the damaged row is
    // reported as locked, since nothing can be tried on it.
    read = RecordRanges::passwords(db, keyless.forFile(db));
    QVERIFY(!read.failed());
    for (const PasswordRow &r : read->rows) {
        QCOMPARE(r.status, PasswordVault::RevealStatus::Locked);
        QVERIFY(r.password.isEmpty());
    }
}

void TestBulkData::notesAndFoldersUnderTheTopLevelRule()
{
    Database db;
    QVERIFY(db.open(newDatabase(), false).ok());
    auto row = [&](const QString &type, const QString &owner, const QString &title) {
        RowValues v;
        v.setText("Type", type).setText("Title", title);
        // A null owner leaves the column unset, while an empty one is stored as empty text. Both
        // cases are needed below.
        if (!owner.isNull())
            v.setText("OwnerID", owner);
        return *db.append("Notes", v);
    };
    const qint64 work = row("0", "0", "Work");
    const qint64 inner = row("0", QString::number(work), "Inner");
    // Loop A has to be created at the top level first, because the ID of Loop B does not exist
    // yet. The UPDATE then closes the ring.
    const qint64 loopA = row("0", "0", "Loop A");
    const qint64 loopB = row("0", QString::number(loopA), "Loop B");
    QVERIFY(db.exec("UPDATE Notes SET OwnerID = ? WHERE ID = ?", {QString::number(loopB), loopA}));
    row("1", QString(), "null owner");
    row("1", "", "empty owner");
    row("1", "zz", "unreadable owner");
    // Names a folder ID that no row has.
    row("1", "9999", "folder gone");
    row("1", QString::number(inner), "filed");

    const ReadResult<QList<FolderRow>> folders = RecordRanges::folders(db, RecordKind::Note);
    QVERIFY(!folders.failed());
    QHash<qint64, std::optional<qint64>> parent;
    for (const FolderRow &f : *folders)
        parent.insert(f.id, f.parentId);
    QCOMPARE(parent.value(work), std::nullopt);
    QCOMPARE(parent.value(inner), std::optional<qint64>(work));
    // Following the parents of a ring would not end, so both of its folders are given no parent
    // and count as top level.
    QCOMPARE(parent.value(loopA), std::nullopt);
    QCOMPARE(parent.value(loopB), std::nullopt);

    const ReadResult<RangeRead<FiledRow>> notes = RecordRanges::notes(db);
    QVERIFY(!notes.failed());
    // Five notes of type 1. The four folders share the table but are not listed.
    QCOMPARE(notes->rows.size(), 5);
    // Only the note in Inner has a folder. A null, empty, unreadable or dangling owner all lead to
    // the top level.
    for (const FiledRow &n : notes->rows) {
        if (n.row.text("Title") == QLatin1String("filed"))
            QCOMPARE(n.folderId, std::optional<qint64>(inner));
        else
            QVERIFY2(!n.folderId, qPrintable(n.row.text("Title")));
    }
}

void TestBulkData::sourceWithoutProtectionTableReadsClear()
{
    // An older file never had the table: its passwords are clear text, readable.
    const QString path = newDatabase();
    {
        // The inner scope closes the first connection before the file is opened again below.
        Database db;
        QVERIFY(db.open(path, false).ok());
        QVERIFY(db.append("Passwords", RowValues().setText("Type", "1").setText("Passwords", "plain")));
    }
    // Read as another file is, without the upgrade that would add the table.
    Database db;
    QVERIFY(db.open(path, false).ok());
    // Dropped after the opening, so that the opening cannot put it back before the read.
    QVERIFY(db.exec("DROP TABLE PasswordProtection"));
    PasswordVault vault(std::make_shared<MemoryKeyStore>(), {});
    // The vault is derived for this particular file. With no protection table its state is Clear,
    // so stored text is handed out as the password without any key.
    const PasswordVault source = vault.forFile(db);
    QCOMPARE(source.state(), PasswordVault::State::Clear);
    const ReadResult<RangeRead<PasswordRow>> read = RecordRanges::passwords(db, source);
    QVERIFY(!read.failed());
    QCOMPARE(read->rows.size(), 1);
    QCOMPARE(read->rows.first().password, QStringLiteral("plain"));
}

// The moc output is included below because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestBulkData)
#include "tst_bulkdata.moc"
