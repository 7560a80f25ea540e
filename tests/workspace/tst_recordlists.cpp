/*
 * Tests the lists of the workspace and the calculations around them: reading records into
 * RecordListModel, sorting and searching them, the day list, column widths, stored sort settings,
 * ages, the address details table and the preview's geometry. Database tests write rows to one
 * shared connection, fill a model with refill, refillByScreens or read, compare order and cells,
 * and delete the rows again, because a later test expects just its own rows in the same tables.
 * The others hand their models or functions ready-made values and need no database.
 */
#include "../appointments/tasksdb.h"

#include "appointments/dayoccurrences.h"
#include "data/database.h"
#include "data/shownline.h"
#include "workspace/addressdetailsdocument.h"
#include "workspace/daylistmodel.h"
#include "workspace/listlayout.h"
#include "workspace/listroles.h"
#include "workspace/previewgeometry.h"
#include "workspace/recordlistmodel.h"

#include <QBuffer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// Gives -1 when the insert fails, so that a caller can check for an id above 0.
qint64 add(Database &db, const QString &table, RowValues values)
{
    const std::optional<qint64> id = db.append(table, values);
    return id.value_or(-1);
}

RecordListRow titled(qint64 id, const QString &title)
{
    RecordListRow r;
    r.id = id;
    r.title = title;
    return r;
}

// Goes by recordCount and not rowCount, since the model adds empty rows after the records.
QStringList titles(const RecordListModel &model)
{
    QStringList out;
    for (int r = 0; r < model.recordCount(); ++r)
        out << model.recordAt(r).title;
    return out;
}

// An entry with completion 100 counts as done, which daySortAndDrawing uses to see it struck out.
DayEntry dayEntry(qint64 id, const QString &title, Moment begin, Moment end, qint64 completion = 0)
{
    DayEntry e;
    e.id = id;
    e.title = title;
    e.begin = begin;
    e.end = end;
    e.completion = completion;
    e.priority = QStringLiteral("1");
    return e;
}

// Returns a real encoded picture, so the details table can decode it. The buffer writes straight
// into bytes and must be open before the image is saved.
QByteArray pngOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// QtTest runs the slots in the order they are declared here; those ending in _data supply the rows
// for their namesakes.
class TestRecordLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsReadItemsAndFlags();
    void valuesStoredByOtherProgramsAreListed();
    void customTitleShowsAndSorts();
    void hugeTitlesAreListedCut_data();
    void hugeTitlesAreListedCut();
    void listStatementsReadNoValueAfterTheTitle_data();
    void listStatementsReadNoValueAfterTheTitle();
    void customTitlesListAsPeekedTitles_data();
    void customTitlesListAsPeekedTitles();
    void sortingKeepsEmptyLast();
    void screensReadAsWholeRead_data();
    void screensReadAsWholeRead();
    void headerClicks();
    void quickSearch_data();
    void quickSearch();
    void daySortAndDrawing();
    void columnFit_data();
    void columnFit();
    void storedSort_data();
    void storedSort();
    void age_data();
    void age();
    void addressDetailsTable();
    void previewGeometry();

private:
    // Opened once in initTestCase and used by all database tests, so rows left behind would turn
    // up in the next list.
    TasksDb m_db;
};

// The default locale is set before any date is formatted or title sorted, so the expected texts
// and orders do not depend on the machine.
void TestRecordLists::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(m_db.open());
}

void TestRecordLists::listsReadItemsAndFlags()
{
    Database &db = m_db.db;
    // Internet is stored as an empty text and not left out, to show that an empty value gives no
    // web picture either.
    const qint64 anna = add(db, QStringLiteral("AddressBook"),
                            RowValues().setText("Type", "1").setText("Title", "Anna").setText("Remind_Check", "Y")
                                .setText("Email", "anna@example.org").setText("Internet", ""));
    // Type "0" is a folder. The list asks for type "1", so this row must not appear.
    add(db, QStringLiteral("AddressBook"), RowValues().setText("Type", "0").setText("Title", "A folder"));
    const qint64 bert = add(db, QStringLiteral("AddressBook"),
                            RowValues().setText("Type", "1").setText("Title", "bert").setText("Internet", "example.org"));
    // The two password rows are opposites: the first has a password and no location, the second a
    // location and no password. The flags first and second must tell them apart.
    add(db, QStringLiteral("Passwords"), RowValues().setText("Type", "1").setText("Title", "bank").setText("Passwords", "ENC:xyz"));
    add(db, QStringLiteral("Passwords"), RowValues().setText("Type", "1").setText("Title", "mail").setText("Location", "https://x"));
    add(db, QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "n1").setBlob("Notes", QByteArray("body"))
                                         .setMoment("Modified", at(2024, 3, 1, 10)));
    add(db, QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "n2"));

    RecordListModel addresses(RecordListKind::Addresses);
    QVERIFY(addresses.refill(db, false));
    QCOMPARE(titles(addresses), (QStringList{"Anna", "bert"}));
    QCOMPARE(addresses.rowCount(), 3); // one empty row after the records
    // The empty row has no id, which is how a caller tells it from a record.
    QVERIFY(!addresses.idAt(2));
    QCOMPARE(addresses.idAt(0), std::optional<qint64>(anna));
    QCOMPARE(addresses.index(0, 0).data(ListRoles::Picture).toInt(), int(ListPicture::Reminder));
    QCOMPARE(addresses.index(1, 0).data(ListRoles::Picture).toInt(), int(ListPicture::NoReminder));
    QCOMPARE(addresses.index(0, RecordListModel::Email).data(ListRoles::Picture).toInt(), int(ListPicture::Email));
    QCOMPARE(addresses.index(0, RecordListModel::Web).data(ListRoles::Picture).toInt(), int(ListPicture::None));
    QCOMPARE(addresses.index(1, RecordListModel::Web).data(ListRoles::Picture).toInt(), int(ListPicture::Web));
    QCOMPARE(addresses.index(1, RecordListModel::Details).data(ListRoles::Picture).toInt(), int(ListPicture::HasText));
    QCOMPARE(addresses.index(1, RecordListModel::Id).data().toString(), QString::number(bert));
    // The minimum counts all rows: two records and eight empty ones make 10.
    addresses.setMinimumRowCount(10);
    QCOMPARE(addresses.rowCount(), 10);
    QVERIFY(!addresses.index(5, 0).data().isValid());

    RecordListModel passwords(RecordListKind::Passwords);
    QVERIFY(passwords.refill(db, false));
    QCOMPARE(titles(passwords), (QStringList{"bank", "mail"}));
    QVERIFY(passwords.recordAt(0).first && !passwords.recordAt(0).second);
    QVERIFY(!passwords.recordAt(1).first && passwords.recordAt(1).second);

    RecordListModel notes(RecordListKind::Notes);
    QVERIFY(notes.refill(db, false));
    QCOMPARE(titles(notes), (QStringList{"n1", "n2"}));
    QVERIFY(notes.recordAt(0).hasBody);
    // The expected date is formatted with the same default locale, so the check is on the date and
    // the short format, not on one spelling.
    QCOMPARE(notes.index(0, RecordListModel::Modified).data().toString(),
             QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat));
    QCOMPARE(notes.index(1, RecordListModel::Body).data(ListRoles::Picture).toInt(), int(ListPicture::NoText));
    QVERIFY(!notes.index(1, RecordListModel::Body).data(ListRoles::Active).toBool());

    // The query never names the texts it does not show.
    for (RecordListKind kind : {RecordListKind::Addresses, RecordListKind::Passwords, RecordListKind::Notes}) {
        // Asked for with custom titles on; the type stays a parameter that the caller binds.
        const QString sql = RecordListModel::selectSql(kind, true);
        QVERIFY(!sql.contains(QLatin1String("SELECT *")));
        QVERIFY(sql.contains(QLatin1String("Type = ?")));
    }
    QVERIFY(db.exec(QStringLiteral("DELETE FROM AddressBook")) && db.exec(QStringLiteral("DELETE FROM Passwords"))
            && db.exec(QStringLiteral("DELETE FROM Notes")));
}

void TestRecordLists::hugeTitlesAreListedCut_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("customTitle");
    QTest::newRow("contact") << int(RecordListKind::Addresses) << false;
    // Contacts alone have a second title column, so they get a row for each of the two.
    QTest::newRow("custom title") << int(RecordListKind::Addresses) << true;
    QTest::newRow("password") << int(RecordListKind::Passwords) << false;
    QTest::newRow("note") << int(RecordListKind::Notes) << false;
}

void TestRecordLists::hugeTitlesAreListedCut()
{
    // A title of many megabytes in one line is read and laid out only as far as a line shows.
    QFETCH(int, kind);
    QFETCH(bool, customTitle);
    Database &db = m_db.db;
    // Eight million characters in one line: reading it whole would be slow, and the list must cut
    // it to ShownLineLength.
    const QString huge = QString(8 * 1024 * 1024, QLatin1Char('x'));
    const QString table = kind == int(RecordListKind::Addresses)   ? QStringLiteral("AddressBook")
                          : kind == int(RecordListKind::Passwords) ? QStringLiteral("Passwords")
                                                                   : QStringLiteral("Notes");
    const auto row = [&](const QString &title) {
        RowValues values = RowValues().setText("Type", "1").setText("Title", title);
        // The custom title gets the same text, so the expected list is the same for either column.
        if (kind == int(RecordListKind::Addresses))
            values.setText("CustomTitle", title);
        return values;
    };
    QVERIFY(add(db, table, row(huge)) > 0);
    // A short title next to the huge one shows that the rest of the list is still read and sorted.
    QVERIFY(add(db, table, row(QStringLiteral("small"))) > 0);
    RecordListModel model{RecordListKind(kind)};
    QVERIFY(model.refill(db, customTitle));
    QCOMPARE(titles(model), (QStringList{"small", huge.left(ShownLineLength)}));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM ") + table));
}

void TestRecordLists::listStatementsReadNoValueAfterTheTitle_data()
{
    QTest::addColumn<int>("kind");
    // Name of the index the second statement must use. Empty means that the kind has no such
    // statement, as for passwords.
    QTest::addColumn<QString>("index");
    QTest::newRow("contacts") << int(RecordListKind::Addresses) << QStringLiteral("AddressBook_ListShown");
    QTest::newRow("passwords") << int(RecordListKind::Passwords) << QString();
    QTest::newRow("notes") << int(RecordListKind::Notes) << QStringLiteral("Notes_List");
}

void TestRecordLists::listStatementsReadNoValueAfterTheTitle()
{
    // A column stored after a huge title or body is read from an index alone; the table statement
    // names only the columns before the title and the types and lengths from the row's header.
    QFETCH(int, kind);
    QFETCH(QString, index);
    Database &db = m_db.db;
    // Returns the steps of SQLite's query plan joined by bars; the text of a step is in column 3.
    // On an error it returns the message instead, so that the failing check prints the reason.
    const auto plan = [&](const QString &sql) {
        QSqlQuery q = db.query();
        if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            return q.lastError().text();
        q.addBindValue(QStringLiteral("1"));
        if (!q.exec())
            return q.lastError().text();
        QStringList steps;
        while (q.next())
            steps << q.value(3).toString();
        return steps.join(QLatin1Char('|'));
    };
    const QString sql = RecordListModel::selectSql(RecordListKind(kind), true);
    // None of these columns may be named in the table statement, as reaching one would mean
    // reading past the title.
    for (const char *late : {"Remind_Check", "Modified", "Description"})
        QVERIFY2(!sql.contains(QLatin1String(late)), qPrintable(sql));
    const QString tableSteps = plan(sql);
    // This step would mean that SQLite sorts the rows itself before handing them over.
    QVERIFY2(!tableSteps.contains(QLatin1String("TEMP B-TREE")), qPrintable(tableSteps));
    const QString indexed = RecordListModel::indexedSql(RecordListKind(kind));
    // A kind has an indexed statement exactly when the table of test rows names an index for it.
    QCOMPARE(indexed.isEmpty(), index.isEmpty());
    if (indexed.isEmpty())
        return;
    const QString indexSteps = plan(indexed);
    // SQLite before 3.41 does not call an index holding an expression covering, yet takes the
    // expression's value from it: the program is what tells whether the row is read.
    QVERIFY2(indexSteps.contains(QLatin1String("USING COVERING INDEX ") + index)
                 || indexSteps.contains(QLatin1String("USING INDEX ") + index + QLatin1Char(' ')),
             qPrintable(indexSteps));
    QVERIFY2(!indexSteps.contains(QLatin1String("TEMP B-TREE")), qPrintable(indexSteps));
    // Plain EXPLAIN lists the program's instructions: column 1 is the opcode, column 2 its first
    // operand, here the cursor, and column 5 the fourth operand.
    QSqlQuery program = db.query();
    QVERIFY(program.prepare(QStringLiteral("EXPLAIN ") + indexed));
    program.addBindValue(QStringLiteral("1"));
    QVERIFY2(program.exec(), qPrintable(program.lastError().text()));
    // Cursors opened on an index. A read through one of these is wanted; one through another
    // cursor goes to the table row.
    QSet<int> indexCursors;
    QStringList tableReads;
    while (program.next()) {
        const QString op = program.value(1).toString();
        const int cursor = program.value(2).toInt();
        // An index is opened with a key description, which SQLite prints starting with "k(". The
        // loop needs the opening listed before the reads that use the cursor.
        if (op == QLatin1String("OpenRead") && program.value(5).toString().startsWith(QLatin1String("k(")))
            indexCursors.insert(cursor);
        else if ((op == QLatin1String("Column") || op == QLatin1String("SeekRowid") || op == QLatin1String("NotExists")
                  || op == QLatin1String("Rowid"))
                 && !indexCursors.contains(cursor))
            tableReads << op;
    }
    // Without an index cursor the statement would not be using an index at all.
    QVERIFY(!indexCursors.isEmpty());
    QVERIFY2(tableReads.isEmpty(), qPrintable(tableReads.join(QLatin1Char(' '))));
}

void TestRecordLists::customTitlesListAsPeekedTitles_data()
{
    QTest::addColumn<QVariant>("value");
    // One character outside the basic plane, which QString holds as two UTF-16 units; a cut
    // between them would leave half a character.
    const QString pair = QStringLiteral("😀");
    QTest::newRow("short") << QVariant(QStringLiteral("Ann"));
    QTest::newRow("empty") << QVariant(QString(""));
    QTest::newRow("null") << QVariant();
    // The first half of the pair is the last unit inside the limit and the second half the first
    // one outside it.
    QTest::newRow("pair at the end of the shown part") << QVariant(QString(ShownLineLength - 1, u'x') + pair);
    QTest::newRow("pair across the end of the shown part") << QVariant(QString(ShownLineLength - 1, u'x') + pair + QStringLiteral("z"));
    // The euro sign is one UTF-16 unit but three bytes in UTF-8, so a limit counted in bytes would
    // cut this title too early.
    QTest::newRow("wide characters past the shown part") << QVariant(QString(ShownLineLength + 5, u'\u20ac'));
    QTest::newRow("blob") << QVariant(QByteArray("caf\xc3\xa9 \xe2\x82\xac"));
    // The blob is cut far before its end, so the wide character behind the limit must not change
    // the result.
    QTest::newRow("long blob") << QVariant(QByteArray(3 * ShownLineLength, 'b') + "\xe2\x82\xac");
    QTest::newRow("number") << QVariant(42);
}

void TestRecordLists::customTitlesListAsPeekedTitles()
{
    // A custom title comes from the list index, a title from a peek at the row: the same stored
    // value lists as the same text either way.
    QFETCH(QVariant, value);
    Database &db = m_db.db;
    const qint64 id = add(db, QStringLiteral("AddressBook"), RowValues().setText("Type", "1"));
    // Written by a plain UPDATE, so that blob, number and null are stored as they are, and in both
    // columns alike.
    QVERIFY(db.exec(QStringLiteral("UPDATE AddressBook SET Title = ?, CustomTitle = ? WHERE ID = ?"), {value, value, id}));
    // Lists the table by one of the two title columns. A failed read, or any number of rows other
    // than one, gives no value.
    const auto listed = [&](bool customTitle) {
        const auto rows = RecordListModel::read(db, RecordListKind::Addresses, customTitle);
        return rows && rows->size() == 1 ? std::optional<QString>(rows->first().title) : std::nullopt;
    };
    const std::optional<QString> peeked = listed(false);
    // Checked first, since two failed reads would compare equal below.
    QVERIFY(peeked);
    QCOMPARE(listed(true), peeked);
    QVERIFY(peeked->size() <= ShownLineLength);
    QVERIFY(db.exec(QStringLiteral("DELETE FROM AddressBook")));
}

void TestRecordLists::valuesStoredByOtherProgramsAreListed()
{
    // Titles and cells written as blobs or numbers read as the driver reads them; an empty text
    // or blob leaves its cell empty. Equal titles stay in one order whichever way they are sorted.
    Database &db = m_db.db;
    // All four rows start as plain text; the first two are then overwritten by SQL with blobs and
    // numbers, which RowValues::setText would not produce.
    const qint64 blob = add(db, QStringLiteral("AddressBook"), RowValues().setText("Type", "1").setText("Title", "x"));
    const qint64 number = add(db, QStringLiteral("AddressBook"), RowValues().setText("Type", "1").setText("Title", "x"));
    const qint64 twin = add(db, QStringLiteral("AddressBook"), RowValues().setText("Type", "1").setText("Title", "Twin"));
    const qint64 twin2 = add(db, QStringLiteral("AddressBook"), RowValues().setText("Type", "1").setText("Title", "twin"));
    QVERIFY(db.exec(QStringLiteral("UPDATE AddressBook SET Title = CAST('caf\u00e9' AS BLOB), Email = x'', "
                                   "Internet = 7 WHERE ID = ?"),
                    {blob}));
    QVERIFY(db.exec(QStringLiteral("UPDATE AddressBook SET Title = 42, Email = x'41', Internet = '' WHERE ID = ?"),
                    {number}));
    RecordListModel model(RecordListKind::Addresses);
    QVERIFY(model.refill(db, false));
    QCOMPARE(titles(model), (QStringList{"42", QStringLiteral("caf\u00e9"), "Twin", "twin"}));
    QCOMPARE(model.recordAt(0).id, number);
    // Email is the one-byte blob x'41' and counts as filled; Internet is an empty text and does
    // not.
    QVERIFY(model.recordAt(0).first && !model.recordAt(0).second);
    QCOMPARE(model.recordAt(1).id, blob);
    // The other way round: an empty blob in Email counts as empty, the number 7 in Internet as
    // filled.
    QVERIFY(!model.recordAt(1).first && model.recordAt(1).second);
    // "Twin" and "twin" are equal when case is ignored. Turning the sort round brings them to the
    // top but must not swap them, so the one stored first stays first.
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(model.recordAt(0).id, twin);
    QCOMPARE(model.recordAt(1).id, twin2);
    QVERIFY(db.exec(QStringLiteral("DELETE FROM AddressBook")));
}

void TestRecordLists::customTitleShowsAndSorts()
{
    Database &db = m_db.db;
    // The custom titles run opposite to the titles, so the order alone tells which column was used
    // for sorting.
    add(db, QStringLiteral("AddressBook"), RowValues().setText("Type", "1").setText("Title", "a").setText("CustomTitle", "Zed"));
    add(db, QStringLiteral("AddressBook"), RowValues().setText("Type", "1").setText("Title", "b").setText("CustomTitle", "Ann"));
    RecordListModel model(RecordListKind::Addresses);
    QVERIFY(model.refill(db, false));
    QCOMPARE(titles(model), (QStringList{"a", "b"}));
    QVERIFY(model.refill(db, true));
    QCOMPARE(titles(model), (QStringList{"Ann", "Zed"}));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM AddressBook")));
}

void TestRecordLists::sortingKeepsEmptyLast()
{
    RecordListModel model(RecordListKind::Addresses);
    // No sort is asked for, so setRows applies the default, by title ascending. Case is ignored,
    // and the umlaut sorts with the letter A, between "alpha2" and "beta".
    model.setRows({titled(1, "beta"), titled(2, ""), titled(3, "Alpha"), titled(4, "alpha2"), titled(5, "Ärger")});
    QCOMPARE(titles(model), (QStringList{"Alpha", "alpha2", "Ärger", "beta", ""}));
    model.sort(0, Qt::DescendingOrder);
    // Not a plain reversal of the list above: the row without a title stays at the end.
    QCOMPARE(titles(model), (QStringList{"beta", "Ärger", "alpha2", "Alpha", ""}));

    RecordListModel notes(RecordListKind::Notes);
    RecordListRow a = titled(1, "a"), b = titled(2, "b"), c = titled(3, "c");
    a.modified = at(2023, 12, 31, 23); // as "mm/dd/yyyy" text it would sort after b
    b.modified = at(2024, 1, 2, 8);
    // The third note has no date, so it must come last in both directions.
    notes.setRows({c, b, a});
    notes.sort(RecordListModel::Modified, Qt::AscendingOrder);
    // Sorting by the shown date column is turned into sorting by its key column, which holds the
    // moment itself.
    QCOMPARE(notes.sortColumn(), int(RecordListModel::ModifiedKey));
    QCOMPARE(titles(notes), (QStringList{"a", "b", "c"}));
    notes.sort(RecordListModel::ModifiedKey, Qt::DescendingOrder);
    QCOMPARE(titles(notes), (QStringList{"b", "a", "c"}));
}

void TestRecordLists::screensReadAsWholeRead_data()
{
    // The test takes plain ints, so the enum values are cast here and turned back there.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::newRow("contacts by title") << int(RecordListKind::Addresses) << 0 << false;
    QTest::newRow("contacts by title down") << int(RecordListKind::Addresses) << 0 << true;
    QTest::newRow("passwords by title") << int(RecordListKind::Passwords) << 0 << false;
    QTest::newRow("notes by title") << int(RecordListKind::Notes) << 0 << false;
    QTest::newRow("notes by date down") << int(RecordListKind::Notes) << int(RecordListModel::ModifiedKey) << true;
}

void TestRecordLists::screensReadAsWholeRead()
{
    // Read by screens, a list has the whole read's order and cells wherever it is looked at;
    // a record deleted before its row is shown shows empty cells.
    QFETCH(int, kind);
    QFETCH(int, column);
    QFETCH(bool, descending);
    Database &db = m_db.db;
    const QString table = kind == int(RecordListKind::Addresses)   ? QStringLiteral("AddressBook")
                          : kind == int(RecordListKind::Passwords) ? QStringLiteral("Passwords")
                                                                   : QStringLiteral("Notes");
    // "beta" and "Beta" differ in case alone, and one title is empty, so the order has ties and
    // rows that belong at the end.
    const QStringList titles = {QStringLiteral("beta"), QStringLiteral("Beta"), QString(), QStringLiteral("alpha"),
                                QStringLiteral("\u00c4rger"), QStringLiteral("gamma 1"), QStringLiteral("Gamma")};
    QVERIFY(db.exec(QStringLiteral("DELETE FROM %1").arg(table)));
    // One transaction around all inserts, as committing 300 of them one by one would be slow.
    Transaction writing(db);
    for (int i = 0; i < 300; ++i) {
        RowValues v;
        // A fourth of the records get their number added. The rest repeat the seven titles, so
        // both ways of reading must settle many ties alike.
        v.setText("Type", "1").setText("Title", titles.at(i % titles.size()) + (i % 4 ? QString() : QString::number(i)));
        // Steps of 3 and 5 give all four combinations of the two flags: record 0 has both, 3 the
        // first, 5 the second and 1 neither.
        const bool a = i % 3 == 0, b = i % 5 == 0;
        if (kind == int(RecordListKind::Addresses)) {
            v.setText("Email", a ? "x@example.org" : "").setText("Internet", b ? "example.org" : "");
            // "Y" on multiples of 7 and "L" on the remaining multiples of 11; 77 is a multiple of
            // both and gets "Y".
            v.setText("Remind_Check", i % 7 == 0 ? "Y" : i % 11 == 0 ? "L" : "N");
        } else if (kind == int(RecordListKind::Passwords)) {
            // The first flag may come from either of two columns, so odd records fill one and even
            // records the other.
            v.setText(i % 2 ? "UserNames" : "AccountID", a ? "me" : "").setText("Location", b ? "https://x" : "");
        } else {
            if (a)
                v.setBlob("Notes", QByteArray("body"));
            // Every ninth record stays without a date, which the sort by date has to place.
            if (i % 9)
                v.setMoment("Modified", at(2024, 1 + i % 12, 1 + i % 5, 10));
        }
        QVERIFY(add(db, table, v) > 0);
    }
    QVERIFY(writing.commit());
    // Both models get the same sort before they are filled; one reads all at once, the other
    // fetches its cells later.
    RecordListModel whole{RecordListKind(kind)}, screens{RecordListKind(kind)};
    for (RecordListModel *m : {&whole, &screens})
        m->sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QVERIFY(whole.refill(db, false));
    QVERIFY(screens.refillByScreens(db, false));
    // The order and the number of records are known at once, while the cells are still to be read.
    QVERIFY(screens.cellsPending());
    QCOMPARE(screens.recordCount(), 300);
    for (int r = 0; r < 300; ++r)
        QCOMPARE(screens.idAt(r), whole.idAt(r));

    // Deleted after the order was read but before the row's cells were looked at, so the second
    // model still lists the id and finds no record for it.
    const qint64 deleted = *whole.idAt(150);
    QVERIFY(db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {deleted}));
    // Compares one row of the two models. Row 150 is left out of the comparison, because the whole
    // read still holds the deleted record's values, and is checked for empty cells instead.
    const auto same = [&](int r) {
        for (int c = 0; c < 4; ++c)
            for (int role : {int(ListRoles::Picture), int(ListRoles::Active)})
                if (screens.index(r, c).data(role) != whole.index(r, c).data(role) && r != 150)
                    return false;
        const RecordListRow &a = screens.recordAt(r), &b = whole.recordAt(r);
        if (r == 150)
            return !a.reminder && !a.first && !a.second && !a.hasBody;
        return a.reminder == b.reminder && a.first == b.first && a.second == b.second && a.hasBody == b.hasBody
            && a.title == b.title && a.modified == b.modified;
    };
    // The last screen first, then the deleted record's, then the rest once the cells are all read.
    QVERIFY(same(299));
    QVERIFY(same(150));
    // Reads what is still missing, so the loop after it covers rows that had not been looked at
    // before.
    screens.finishCells();
    QVERIFY(!screens.cellsPending());
    for (int r = 0; r < 300; ++r)
        QVERIFY2(same(r), qPrintable(QString::number(r)));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM %1").arg(table)));
}

void TestRecordLists::headerClicks()
{
    RecordListModel addresses(RecordListKind::Addresses);
    // A new list is sorted by title ascending, so a click on that header turns it round.
    QCOMPARE(addresses.sortAfterHeaderClick(0), std::optional(std::pair{0, Qt::DescendingOrder}));
    // The picture columns cannot be sorted by, and a click on them gives no value.
    QVERIFY(!addresses.sortAfterHeaderClick(RecordListModel::Email));

    RecordListModel notes(RecordListKind::Notes);
    notes.sort(0, Qt::DescendingOrder);
    // Changing column keeps the direction; the sorted header flips it.
    QCOMPARE(notes.sortAfterHeaderClick(RecordListModel::Modified),
             std::optional(std::pair{int(RecordListModel::ModifiedKey), Qt::DescendingOrder}));
    notes.sort(RecordListModel::ModifiedKey, Qt::DescendingOrder);
    // The sort runs on the key column, but the header mark belongs on the column the user sees.
    QCOMPARE(notes.sortedSection(), int(RecordListModel::Modified));
    QCOMPARE(notes.sortAfterHeaderClick(RecordListModel::Modified),
             std::optional(std::pair{int(RecordListModel::ModifiedKey), Qt::AscendingOrder}));
    QVERIFY(!notes.sortAfterHeaderClick(RecordListModel::Body));
}

void TestRecordLists::quickSearch_data()
{
    // The row the search starts from, or -1 for none. The row itself is tried neither first nor
    // after the wrap to the top.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    QTest::newRow("from the next row") << 0 << "an" << 1;
    QTest::newRow("last match wraps to the top") << 1 << "an" << 0;
    QTest::newRow("longer prefix moves on") << 2 << "bert" << 3;
    // With nothing selected the search begins at row 0.
    QTest::newRow("case ignored") << -1 << "CAR" << 4;
    QTest::newRow("no match") << 2 << "zz" << -1;
    // Row 4 is the one match and already selected, so there is nothing to move to.
    QTest::newRow("only the selected row matches") << 4 << "carl" << -1;
    QTest::newRow("empty text") << 0 << "" << -1;
}

void TestRecordLists::quickSearch()
{
    QFETCH(int, selected);
    QFETCH(QString, text);
    QFETCH(int, found);
    // Sorted by title the rows are: 0 Anna, 1 anton, 2 Bert, 3 Berta, 4 Carl.
    RecordListModel model(RecordListKind::Addresses);
    // Handed over unsorted, so the row numbers in the test data are those after sorting, not the
    // order given here.
    model.setRows({titled(1, "Carl"), titled(2, "anton"), titled(3, "Berta"), titled(4, "Anna"), titled(5, "Bert")});
    QCOMPARE(titles(model), (QStringList{"Anna", "anton", "Bert", "Berta", "Carl"}));
    QCOMPARE(model.quickSearch(text, selected), found);
}

// Walks one model through title, begin and due date in turn. Each sort starts from the state the
// last one left, so the steps cannot be reordered.
void TestRecordLists::daySortAndDrawing()
{
    DayListModel model;
    // The three entries give a different order for each column: begins at 9, 10 and 8, ends at 12,
    // 11 and 13. One is completed and one has no title.
    model.setEntries({dayEntry(1, "b", at(2024, 4, 5, 9), at(2024, 4, 5, 12)),
                      dayEntry(2, "a", at(2024, 4, 5, 10), at(2024, 4, 5, 11), 100),
                      dayEntry(3, "", at(2024, 4, 5, 8), at(2024, 4, 5, 13), 40)});
    const auto ids = [&model] {
        QList<qint64> out;
        for (const DayEntry &e : model.entries())
            out << e.id;
        return out;
    };
    model.sort(DayListModel::Title, Qt::AscendingOrder);
    QCOMPARE(ids(), (QList<qint64>{2, 1, 3}));
    model.sort(DayListModel::Title, Qt::DescendingOrder);
    QCOMPARE(ids(), (QList<qint64>{1, 2, 3})); // the empty title stays last
    // "Begin" sorts ascending, again descending; "Due date" by the end.
    auto click = model.sortAfterHeaderClick(DayListModel::Begin);
    // Moving to another column starts ascending here, although the title was sorted descending;
    // RecordListModel keeps the direction instead.
    QCOMPARE(click, std::optional(std::pair{int(DayListModel::BeginKey), Qt::AscendingOrder}));
    model.sort(click->first, click->second);
    QCOMPARE(ids(), (QList<qint64>{3, 1, 2}));
    click = model.sortAfterHeaderClick(DayListModel::Begin);
    QCOMPARE(click->second, Qt::DescendingOrder);
    model.sort(click->first, click->second);
    QCOMPARE(ids(), (QList<qint64>{2, 1, 3}));
    click = model.sortAfterHeaderClick(DayListModel::End);
    QCOMPARE(click, std::optional(std::pair{int(DayListModel::EndKey), Qt::AscendingOrder}));
    model.sort(click->first, click->second);
    // By their ends at 11, 12 and 13. This equals the order before the click, so the section check
    // that follows tells the two sorts apart.
    QCOMPARE(ids(), (QList<qint64>{2, 1, 3}));
    QCOMPARE(model.sortedSection(), int(DayListModel::End));
    QVERIFY(!model.sortAfterHeaderClick(DayListModel::Recurring));

    // The rows have moved with the sorts, so the entry is looked up by its id.
    const int completed = model.rowOfId(2);
    QVERIFY(model.index(completed, 0).data(ListRoles::Struck).toBool());
    QCOMPARE(model.index(completed, DayListModel::Completion).data(ListRoles::Picture).toInt(), int(ListPicture::Completed));
    const int forty = model.rowOfId(3);
    QVERIFY(!model.index(forty, 0).data(ListRoles::Struck).toBool());
    QCOMPARE(model.index(forty, DayListModel::Completion).data().toString(), QStringLiteral("40%"));
    QVERIFY(model.index(forty, DayListModel::Completion).data(ListRoles::Active).toBool());
    // Three entries and one empty row after them.
    QCOMPARE(model.rowCount(), 4);
}

void TestRecordLists::columnFit_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("expected");
    // In the day list column 0 is the title, 2 the begin and 3 the end; the title takes what the
    // others leave.
    const int day = int(ListWidthRule::Day);
    // The other columns need 20 + 62 + 62 + 20 + 30 + 20 = 214, so 186 of 400 remain for the
    // title.
    QTest::newRow("title takes the rest") << day << QList<int>{0, 20, 62, 62, 20, 30, 20} << 400
                                          << QList<int>{186, 20, 62, 62, 20, 30, 20};
    // The others need 232 of 250 and leave 18. The title must have 60, so the missing 42 come off
    // the wider column, the end: 80 - 42 = 38.
    QTest::newRow("narrow: from the wider end") << day << QList<int>{0, 20, 62, 80, 20, 30, 20} << 250
                                                << QList<int>{60, 20, 62, 38, 20, 30, 20};
    // The others need 260, which is 10 too many, so the title lacks 70. The begin is wider and
    // gives them: 90 - 70 = 20.
    QTest::newRow("narrow: begin wider") << day << QList<int>{0, 20, 90, 80, 20, 30, 20} << 250
                                         << QList<int>{60, 20, 20, 80, 20, 30, 20};
    // 220 - 214 leaves 6, so 54 are missing. Begin and end are equally wide, and then the end
    // gives way: 62 - 54 = 8.
    QTest::newRow("narrow: tie takes the end") << day << QList<int>{0, 20, 62, 62, 20, 30, 20} << 220
                                               << QList<int>{60, 20, 62, 8, 20, 30, 20};
    // A begin of 5 is first raised to 20. The others then need 172, and the title gets 228.
    QTest::newRow("begin back to 20") << day << QList<int>{0, 20, 5, 62, 20, 30, 20} << 400
                                      << QList<int>{228, 20, 20, 62, 20, 30, 20};
    // Column 1 is raised from 3 to 20, which leaves 300 - 40 = 260.
    QTest::newRow("notes column 1 at least 20") << int(ListWidthRule::Notes) << QList<int>{0, 3, 20} << 300
                                                << QList<int>{260, 20, 20};
    // 120 - 83 leaves 37, so the title lacks 23 and column 1 drops from 63 to 40.
    QTest::newRow("notes narrow") << int(ListWidthRule::Notes) << QList<int>{0, 63, 20} << 120
                                  << QList<int>{60, 40, 20};
    // The plain rule returns the widths as given, even when they exceed the space.
    QTest::newRow("plain") << int(ListWidthRule::Plain) << QList<int>{0, 20, 20, 20} << 50 << QList<int>{0, 20, 20, 20};
}

void TestRecordLists::columnFit()
{
    QFETCH(int, rule);
    QFETCH(QList<int>, widths);
    QFETCH(int, available);
    QFETCH(QList<int>, expected);
    QCOMPARE(fitListColumns(ListWidthRule(rule), widths, int(widths.size()) - 1, available), expected);
}

void TestRecordLists::storedSort_data()
{
    QTest::addColumn<QVariant>("column");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("expectedColumn");
    QTest::addColumn<bool>("descending");
    QTest::newRow("stored") << QVariant(9) << "Descending" << 9 << true;
    QTest::newRow("ascending") << QVariant(4) << "Ascending" << 4 << false;
    // Just the word "Descending" sorts downwards; any other text counts as ascending.
    QTest::newRow("other text ascends") << QVariant(0) << "down" << 0 << false;
    // Without a stored column the fallback 8 is used, and the stored direction is dropped with it.
    QTest::newRow("missing") << QVariant() << "Descending" << 8 << false;
    // Column 6 is not among the allowed ones, so it is treated like a missing one.
    QTest::newRow("unknown column") << QVariant(6) << "Descending" << 8 << false;
}

void TestRecordLists::storedSort()
{
    QFETCH(QVariant, column);
    QFETCH(QString, direction);
    QFETCH(int, expectedColumn);
    QFETCH(bool, descending);
    // An invalid QVariant stands for a setting that was not stored; converting it directly would
    // give 0, which is an allowed column.
    const std::optional<int> stored = column.isValid() ? std::optional<int>(column.toInt()) : std::nullopt;
    QCOMPARE(parseListSort(stored, direction, {0, 4, 5, 8, 9}, 8), (ListSort{expectedColumn, descending}));
}

void TestRecordLists::age_data()
{
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("age"); // -1: no age
    // In a year without 29 February the birthday counts from 1 March: 2006 - 1980 = 26.
    QTest::newRow("29 Feb on 1 Mar") << QDate(1980, 2, 29) << QDate(2006, 3, 1) << 26;
    // One day earlier the birthday has not come yet, so it is still 25.
    QTest::newRow("29 Feb on 28 Feb") << QDate(1980, 2, 29) << QDate(2006, 2, 28) << 25;
    QTest::newRow("29 Feb in a leap year") << QDate(1980, 2, 29) << QDate(2008, 2, 29) << 28;
    QTest::newRow("birthday today") << QDate(1990, 6, 15) << QDate(2020, 6, 15) << 30;
    QTest::newRow("day before") << QDate(1990, 6, 15) << QDate(2020, 6, 14) << 29;
    QTest::newRow("born today") << QDate(2020, 6, 15) << QDate(2020, 6, 15) << 0;
    QTest::newRow("after today") << QDate(2021, 1, 1) << QDate(2020, 6, 15) << -1;
}

void TestRecordLists::age()
{
    QFETCH(QDate, birthday);
    QFETCH(QDate, today);
    QFETCH(int, age);
    // -1 cannot be mistaken for an age, because the youngest valid age is 0.
    QCOMPARE(AddressDetailsDocument::ageOn(birthday, today).value_or(-1), age);
}

void TestRecordLists::addressDetailsTable()
{
    // Finds the first table directly under the root frame, or null when the document has none.
    const auto tableOf = [](const QTextDocument &doc) -> QTextTable * {
        for (QTextFrame *frame : doc.rootFrame()->childFrames())
            if (auto *table = qobject_cast<QTextTable *>(frame))
                return table;
        return nullptr;
    };
    // Reads a cell by selecting it from its first to its last position. Qt returns a paragraph
    // break in selected text as U+2029, which the check on the two-line phone number expects.
    const auto cellText = [](QTextTable *table, int r, int c) {
        QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
        cursor.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };

    // A photo and one field: five rows with the photo over all of them.
    AddressDetails withPhoto;
    withPhoto.photo = pngOf(300, 400);
    withPhoto.fields = {{QStringLiteral("Phone"), QStringLiteral("123\n456")}};
    QTextDocument doc;
    AddressDetailsDocument::build(&doc, withPhoto, QDate(2006, 3, 1));
    QTextTable *table = tableOf(doc);
    QVERIFY(table);
    QCOMPARE(table->rows(), 5);
    // One field would need one row, but the photo's cell spans five, so the table has four rows
    // without text.
    QCOMPARE(table->cellAt(0, 0).rowSpan(), 5);
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Phone"));
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("123\u2029456"));
    QCOMPARE(table->format().columnWidthConstraints().first().rawValue(), qreal(AddressDetailsDocument::PhotoWidth));
    QVERIFY(!doc.toPlainText().contains(QLatin1String("Description:")));

    // Birthday and age first; an empty first field without a birthday keeps an empty row.
    AddressDetails born;
    // Built into the same document as before; the row count also shows that the earlier table is
    // gone.
    born.birthday = QDate(1980, 2, 29);
    born.description = QByteArray("Met at the fair");
    AddressDetailsDocument::build(&doc, born, QDate(2006, 2, 28));
    table = tableOf(doc);
    // One row for the date of birth and one for the age, as there is neither a field nor a photo.
    QCOMPARE(table->rows(), 2);
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Date of Birth:"));
    QCOMPARE(cellText(table, 1, 2), QStringLiteral("25"));
    QVERIFY(doc.toPlainText().contains(QLatin1String("Description:")));
    QVERIFY(doc.toPlainText().endsWith(QLatin1String("Met at the fair")));

    AddressDetails emptyFirst;
    emptyFirst.photo = QByteArray("not a picture"); // undecodable: the narrow column
    emptyFirst.fields = {{QStringLiteral("Phone"), QString()}, {QStringLiteral("Mail"), QStringLiteral("m@x")}};
    AddressDetailsDocument::build(&doc, emptyFirst, QDate(2006, 3, 1));
    table = tableOf(doc);
    // The first field has no contents, so its row stays but shows nothing, not even the name; the
    // second is shown as usual.
    QCOMPARE(table->rows(), 2);
    QCOMPARE(cellText(table, 0, 1), QString());
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Mail"));
    // The photo column remains, one pixel wide, so names and contents keep their column numbers.
    QCOMPARE(table->format().columnWidthConstraints().first().rawValue(), qreal(1));

    // A birthday in the future shows no age.
    AddressDetails future;
    future.birthday = QDate(2030, 1, 1);
    AddressDetailsDocument::build(&doc, future, QDate(2006, 3, 1));
    // The date of birth alone; the row for the age is left out.
    QCOMPARE(tableOf(doc)->rows(), 1);
}

void TestRecordLists::previewGeometry()
{
    using namespace PreviewGeometry;
    const QSize size(396, 102);
    // Points are relative to the preview's own top left corner, not to the screen.
    QCOMPARE(cursorAt(size, {2, 50}), BorderCursor::LeftRight);
    QCOMPARE(cursorAt(size, {2, 10}), BorderCursor::Default); // the header does not resize
    QCOMPARE(cursorAt(size, {200, 100}), BorderCursor::UpDown);
    QCOMPARE(cursorAt(size, {3, 99}), BorderCursor::DownLeft);
    QCOMPARE(cursorAt(size, {393, 99}), BorderCursor::DownRight);
    // The last two numbers bound the side borders: x = 393 lies beyond 391 and is the right one, x
    // = 2 lies before 5 and is the left one. At a corner the letter D is added.
    QCOMPARE(resizeSideAt(size, {393, 50}, 5, 391), QStringLiteral("R"));
    QCOMPARE(resizeSideAt(size, {2, 50}, 5, 391), QStringLiteral("L"));
    QCOMPARE(resizeSideAt(size, {200, 100}, 5, 391), QStringLiteral("D"));
    QCOMPARE(resizeSideAt(size, {393, 99}, 5, 391), QStringLiteral("RD"));
    QCOMPARE(resizeSideAt(size, {3, 99}, 5, 391), QStringLiteral("LD"));

    // The left border stops where the width would fall below 200.
    const QRect g(100, 100, 396, 102);
    // The point is relative to the old rectangle: the left edge moves by 150 to x = 250 and the
    // width shrinks to 396 - 150 = 246, so the right edge stays.
    QCOMPARE(resized(g, "L", {150, 50}), QRect(250, 100, 246, 102));
    // 396 - 250 would leave 146, so the rectangle is returned unchanged instead of being cut to
    // the limit.
    QCOMPARE(resized(g, "L", {250, 50}), g);
    // The right border does not refuse a move that is too far; it stops at the minimum width.
    QCOMPARE(resized(g, "R", {50, 50}).width(), MinimumWidth);
    QCOMPARE(resized(g, "RD", {150, 40}), QRect(100, 100, 396, 102));
    // The bottom border follows the pointer: y = 150 gives the height.
    QCOMPARE(resized(g, "D", {10, 150}).height(), 150);

    const QRect screen(0, 0, 1280, 1024);
    // A preview that would start off the left edge is moved to one pixel inside it.
    QCOMPARE(placed({-5, 100}, size, screen), QPoint(1, 100));
    // 1000 + 102 would run past 1024, so it is moved up to 921, one pixel clear of the bottom.
    QCOMPARE(placed({10, 1000}, size, screen), QPoint(10, 1024 - 102 - 1));
    QCOMPARE(placed({10, 1000}, size, QRect(0, 1024, 1280, 1024)), QPoint(10, 1000)); // a second screen below
    QCOMPARE(heightFor(3), 137);
    QCOMPARE(heightFor(5), 122);
    QCOMPARE(heightFor(1), 102);
}

// Needs a GUI application, unlike a test of plain data, because QTextDocument works with fonts.
QTEST_MAIN(TestRecordLists)
#include "tst_recordlists.moc"
