/*
 * Checks that a record search finds the right rows in a real database and shows the right titles.
 * Each test builds its own Fixture, fills tables through it, and runs a search either whole,
 * through RecordSearch::run(), or piece by piece with start() and step(). Expected ids come from
 * the inserts, so a test fails on a missing hit, an extra hit or a changed order. The cases on
 * long text also ask shownLine() the same question, which ties the search to what a list displays.
 * Others cover owners, folders, odd stored types and the query plan.
 */
#include "../passwords_notes/recordsdb.h"

#include "data/shownline.h"
#include "richtext/storeddocument.h"
#include "workspace/recordlistmodel.h"
#include "workspace/recordsearch.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTextDocument>

namespace {

// Gives the bytes of a saved rich text document, so a description can be searched in its stored
// form. Tests that want a description which is not such a document pass raw bytes to add()
// instead.
QByteArray stored(const QString &text)
{
    QTextDocument document;
    document.setPlainText(text);
    return RichText::saveDocument(&document);
}

// One opened database per test, with helpers that insert rows and run searches. Since no rows are
// shared between tests, a test can compare whole lists of ids and exact counts.
struct Fixture
{
    RecordsDb records;
    Fixture()
    {
        // A constructor cannot report failure to Qt Test, and every helper relies on an open
        // database, so qFatal() ends the whole run here.
        if (!records.open())
            qFatal("cannot open the test database");
    }
    Database &db() { return records.db; }
    // Appends one row and returns its id, or 0 if the append fails. Type "1" is an ordinary record
    // and "0" a folder. OwnerID is not set here; a test that needs one updates the row afterwards.
    qint64 add(const QString &table, const QString &title, const QByteArray &description = {},
               const QString &type = QStringLiteral("1"))
    {
        const bool tasks = table == QLatin1String("Tasks");
        RowValues v;
        // A null title leaves the column out of the insert, which is how titlesAndCase() gets a
        // row without a title. An empty but non-null title would still be written.
        if (!title.isNull())
            v.setText(tasks ? QStringLiteral("Task") : QStringLiteral("Title"), title);
        v.setText(QStringLiteral("Type"), type);
        // The test is isNull(), not isEmpty(): the default argument writes no description, while
        // QByteArray("") is stored as an empty blob. descriptionOnlyWhenAsked() uses that
        // difference.
        if (!description.isNull())
            v.setBlob(table == QLatin1String("Notes") ? QStringLiteral("Notes") : QStringLiteral("Description"), description);
        return db().append(table, v).value_or(0);
    }
    // Writes the owner as plain decimal digits, the form under which a field counts for its
    // record.
    void field(qint64 owner, const QString &name, const QString &contents)
    {
        field(QString::number(owner), name, contents);
    }
    // Takes the owner as raw text, so a test can store spellings such as " 2" or "02" that are
    // numerically equal to an id but differ as text.
    void field(const QString &owner, const QString &name, const QString &contents)
    {
        RowValues v;
        v.setText(QStringLiteral("OwnerID"), owner)
            .setInt(QStringLiteral("RNo"), 1)
            .setText(QStringLiteral("FieldName"), name)
            .setText(QStringLiteral("Contents"), contents);
        // QVERIFY leaves only this helper when it fails: the test is marked as failed, but its
        // body goes on after the call.
        QVERIFY(db().append(QStringLiteral("AddressBookFields"), v));
    }
    // Reduces the hits to their ids, in the order the search gave them, so comparisons check order
    // too. An error is printed as a warning and does not end the test.
    QList<qint64> find(const SearchRequest &request)
    {
        QList<SearchHit> hits;
        QString error;
        if (!RecordSearch::run(db(), request, &hits, &error))
            qWarning("search failed: %s", qPrintable(error));
        QList<qint64> ids;
        for (const SearchHit &hit : hits)
            ids << hit.id;
        return ids;
    }
};

// By default a request ignores case and looks in descriptions and free fields as well as titles.
// Tests switch off one part at a time by position.
SearchRequest request(RecordKind kind, const QString &text, bool caseSensitive = false, bool description = true,
                      bool fields = true)
{
    return SearchRequest{kind, text, caseSensitive, description, fields};
}

} // namespace

// Qt Test runs each private slot as a test. A slot named like another plus _data fills a table
// first, and the other then runs once per row, with a new Fixture each time.
class TestRecordSearch : public QObject
{
    Q_OBJECT

private slots:
    void hugeTitleIsSearchedAndShownCut()
    {
        // A title is one line: Find reads and searches the part a list shows, and the hit shows
        // that part; a description is searched whole.
        Fixture f;
        // The needle takes the last six places of the shown part: (ShownLineLength - 6) + 6 =
        // ShownLineLength. The word "hidden" comes more than eight million characters later, so
        // only a search that goes past the cut could find it.
        const QString huge = QString(ShownLineLength - 6, QLatin1Char('x')) + QStringLiteral("needle")
            + QString(8 * 1024 * 1024, QLatin1Char('x')) + QStringLiteral(" hidden");
        // The word to find sits behind 4 MiB of other bytes, so finding "DEEP" below proves that
        // the shown-part limit does not apply to descriptions.
        const qint64 id = f.add(QStringLiteral("Notes"), huge, QByteArray(4 * 1024 * 1024, 'y') + " deep");
        QList<SearchHit> hits;
        QVERIFY(RecordSearch::run(f.db(), request(RecordKind::Note, QStringLiteral("NEEDLE")), &hits, nullptr));
        // Compares the title as well as the id: the hit must carry the cut title, not the full
        // one.
        QCOMPARE(hits, (QList<SearchHit>{{id, huge.left(ShownLineLength)}}));
        QCOMPARE(f.find(request(RecordKind::Note, QStringLiteral("hidden"))), QList<qint64>());
        QCOMPARE(f.find(request(RecordKind::Note, QStringLiteral("DEEP"))), QList<qint64>{id});
    }

    void longTitlesSearchedInTheirShownPart_data()
    {
        // Only a match wholly inside the shown part counts: at its end, across it, past it; a
        // surrogate pair the end would part is left out whole, a character the read cuts is not
        // read as a replacement mark; case folding inside and past the end.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("found");
        const QString mega(1024 * 1024, QLatin1Char('x'));
        const auto pad = [](qsizetype n) { return QString(n, QLatin1Char('x')); };
        const QString pair = QStringLiteral("\U0001F600");
        const qsizetype end = ShownLineLength;
        // Starts at end - 6 and is six long, so its last letter is the last one shown.
        QTest::newRow("ending at the end") << pad(end - 6) + QStringLiteral("needle") + mega << QStringLiteral("NEEDLE")
                                           << false << true;
        // Only "nee" lies inside the shown part; "dle" falls after it.
        QTest::newRow("across the end") << pad(end - 3) + QStringLiteral("needle") + mega << QStringLiteral("NEEDLE")
                                        << false << false;
        QTest::newRow("past the end") << mega + QStringLiteral("needle") << QStringLiteral("needle") << true << false;
        // The emoji takes two UTF-16 units, here the last two shown. In the next row its first
        // unit would be the last one shown and its second would fall outside, so neither is kept.
        QTest::newRow("pair before the end") << pad(end - 2) + pair + mega << pair << false << true;
        QTest::newRow("pair across the end") << pad(end - 1) + pair + mega << pair << false << false;
        // Three bytes a character read to the end, then a four-byte character cut by the read.
        const QString wide = QString(end - 1, QChar(0x20ac)) + pair + mega;
        // The euro signs take 3 * (end - 1) bytes in UTF-8. A read of 3 * end bytes then has three
        // left for a character of four, and decoding that stump would give U+FFFD, which must not
        // become a match.
        QTest::newRow("cut character") << wide << QStringLiteral("\ufffd") << false << false;
        // Same title as above: dropping the cut character must not cost the whole characters
        // before it.
        QTest::newRow("before a cut character") << wide << QStringLiteral("\u20ac\u20ac") << true << true;
        // The Kelvin sign folds to "k", so Unicode case folding is needed here, not just ASCII. It
        // is one UTF-16 unit, which keeps the word at six and ends it exactly at the limit.
        QTest::newRow("folded kelvin sign") << pad(end - 6) + QStringLiteral("\u212aelvin") + mega
                                            << QStringLiteral("KELVIN") << false << true;
        // The long s, U+017F, folds to "s", so "sun" matches in the last three places.
        QTest::newRow("long s") << pad(end - 3) + QStringLiteral("\u017fun") + mega << QStringLiteral("sun") << false
                                << true;
        // Starts one place later than the Kelvin row: (end - 5) + 6 = end + 1, so the final "n" is
        // outside.
        QTest::newRow("folded across the end") << pad(end - 5) + QStringLiteral("\u212aelvin") + mega
                                               << QStringLiteral("KELVIN") << false << false;
        QTest::newRow("case kept") << pad(10) + QStringLiteral("Needle") + mega << QStringLiteral("needle") << true
                                   << false;
        QTest::newRow("case matched") << pad(10) + QStringLiteral("Needle") + mega << QStringLiteral("Needle") << true
                                      << true;
        QTest::newRow("nowhere") << mega + mega << QStringLiteral("xy") << false << false;
    }

    void longTitlesSearchedInTheirShownPart()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, found);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("Tasks"), title);
        // A second record that matches none of the texts, so a search returning every row would
        // fail the comparison.
        f.add(QStringLiteral("Tasks"), QStringLiteral("short"));
        QCOMPARE(f.find(request(RecordKind::Appointment, text, caseSensitive)), found ? QList<qint64>{id} : QList<qint64>());
        // The same answer as a search of the shown part at once.
        QCOMPARE(shownLine(title).contains(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), found);
    }

    void longFieldsSearchedInTheirShownPart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        const QString tail(64 * 1024, QLatin1Char('x'));
        const auto pad = [](qsizetype n) { return QString(n, QLatin1Char('x')); };
        const qsizetype end = ShownLineLength;
        // The name "Phone" does not contain "555", so the match can come only from the contents,
        // whose last shown characters are the three fives. One place further on, in the next row,
        // the third five is cut off.
        QTest::newRow("contents ending at the end") << QStringLiteral("Phone") << pad(end - 3) + QStringLiteral("555") + tail
                                                   << QStringLiteral("555") << true;
        QTest::newRow("contents across the end") << QStringLiteral("Phone") << pad(end - 2) + QStringLiteral("555") + tail
                                                 << QStringLiteral("555") << false;
        // The name's "Phone" begins at the first place not shown, and the contents "1" cannot
        // match instead.
        QTest::newRow("name past the end") << pad(end) + QStringLiteral("Phone") << QStringLiteral("1")
                                           << QStringLiteral("phone") << false;
        QTest::newRow("cut character") << QStringLiteral("Wide")
                                       << QString(end - 1, QChar(0x20ac)) + QStringLiteral("\U0001F600") + tail
                                       << QStringLiteral("\ufffd") << false;
    }

    void longFieldsSearchedInTheirShownPart()
    {
        // A free field's name and contents are one line each, searched as far as they are shown.
        QFETCH(QString, name);
        QFETCH(QString, contents);
        QFETCH(QString, text);
        QFETCH(bool, found);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("AddressBook"), QStringLiteral("Ann"));
        f.field(id, name, contents);
        QCOMPARE(f.find(request(RecordKind::Address, text)), found ? QList<qint64>{id} : QList<qint64>());
        // A match in either the name or the contents is enough, but each is cut on its own.
        QCOMPARE(shownLine(name).contains(text, Qt::CaseInsensitive) || shownLine(contents).contains(text, Qt::CaseInsensitive),
                 found);
    }

    void titlesStoredAsBlobsAndNumbers()
    {
        // Titles written by other programs: a blob reads as UTF-8, a number as its digits.
        Fixture f;
        const qint64 blob = f.add(QStringLiteral("Tasks"), QStringLiteral("placeholder"));
        const qint64 number = f.add(QStringLiteral("Tasks"), QStringLiteral("placeholder"));
        // Rewrites the title in place as a blob, since add() can only store titles as text.
        QVERIFY(f.db().exec(QStringLiteral("UPDATE Tasks SET Task = CAST('caf\u00e9 blob' AS BLOB) WHERE ID = ?"), {blob}));
        QVERIFY(f.db().exec(QStringLiteral("UPDATE Tasks SET Task = 12345 WHERE ID = ?"), {number}));
        QList<SearchHit> hits;
        // Capital É has to match the small é in the blob, so the bytes must be decoded before case
        // is ignored.
        QVERIFY(RecordSearch::run(f.db(), request(RecordKind::Appointment, QStringLiteral("\u00c9 BLOB")), &hits));
        QCOMPARE(hits, (QList<SearchHit>{{blob, QStringLiteral("caf\u00e9 blob")}}));
        // The list still holds the blob's hit from the first search, and the comparison below
        // expects only the new one: run() has to replace the contents, not add to them.
        QVERIFY(RecordSearch::run(f.db(), request(RecordKind::Appointment, QStringLiteral("234")), &hits));
        QCOMPARE(hits, (QList<SearchHit>{{number, QStringLiteral("12345")}}));
    }

    void titlesAndCase()
    {
        Fixture f;
        const qint64 meeting = f.add(QStringLiteral("Tasks"), QStringLiteral("Meeting"));
        f.add(QStringLiteral("Tasks"), QStringLiteral("Lunch"));
        f.add(QStringLiteral("Tasks"), QString()); // NULL title
        const qint64 second = f.add(QStringLiteral("Tasks"), QStringLiteral("team MEETING"));
        // The row with the NULL title must neither match nor stop the search before the later
        // "team MEETING".
        QCOMPARE(f.find(request(RecordKind::Appointment, QStringLiteral("meet"))), (QList<qint64>{meeting, second}));
        QCOMPARE(f.find(request(RecordKind::Appointment, QStringLiteral("meet"), true)), QList<qint64>());
        QCOMPARE(f.find(request(RecordKind::Appointment, QStringLiteral("Meet"), true)), QList<qint64>{meeting});
    }

    void descriptionOnlyWhenAsked()
    {
        Fixture f;
        const qint64 note = f.add(QStringLiteral("Notes"), QStringLiteral("Shopping"), stored(QStringLiteral("buy Milk")));
        // An empty blob, unlike a missing one, is stored and read; it must simply give no match.
        f.add(QStringLiteral("Notes"), QStringLiteral("Empty"), QByteArray(""));
        // Not a stored document: read as the plain text it holds.
        const qint64 plain = f.add(QStringLiteral("Notes"), QStringLiteral("Old"), QByteArray("milk run"));
        QCOMPARE(f.find(request(RecordKind::Note, QStringLiteral("milk"))), (QList<qint64>{note, plain}));
        QCOMPARE(f.find(request(RecordKind::Note, QStringLiteral("milk"), false, false)), QList<qint64>());
        // With case respected, "buy Milk" drops out and only "milk run" is left.
        QCOMPARE(f.find(request(RecordKind::Note, QStringLiteral("milk"), true)), QList<qint64>{plain});
    }

    void addressFieldsAndFolders()
    {
        Fixture f;
        const qint64 ann = f.add(QStringLiteral("AddressBook"), QStringLiteral("Ann"));
        f.field(ann, QStringLiteral("Phone"), QStringLiteral("555-0100"));
        const qint64 folder = f.add(QStringLiteral("AddressBook"), QStringLiteral("555 folder"), {}, QStringLiteral("0"));
        // The folder has "555" in both its title and its field, so its absence from the results
        // shows that folders are skipped altogether.
        f.field(folder, QStringLiteral("Phone"), QStringLiteral("555"));
        QCOMPARE(f.find(request(RecordKind::Address, QStringLiteral("555"))), QList<qint64>{ann});
        // The field's name is searched as well as its contents.
        QCOMPARE(f.find(request(RecordKind::Address, QStringLiteral("phone"))), QList<qint64>{ann});
        QCOMPARE(f.find(request(RecordKind::Address, QStringLiteral("555"), false, true, false)), QList<qint64>());
        // Passwords have no free fields.
        const qint64 bank = f.add(QStringLiteral("Passwords"), QStringLiteral("Bank"));
        QCOMPARE(f.find(request(RecordKind::Password, QStringLiteral("bank"))), QList<qint64>{bank});
        // Ann's "555" field is still in the database and must not surface in a password search,
        // even if the two records should have equal ids.
        QCOMPARE(f.find(request(RecordKind::Password, QStringLiteral("555"))), QList<qint64>());
    }

    // Each field counts for the record whose ID is its owner's own text; fields of several
    // records come in any order, and every field of a record is looked at.
    void fieldsCountForTheirOwnersOwnText()
    {
        Fixture f;
        const qint64 ann = f.add(QStringLiteral("AddressBook"), QStringLiteral("Ann"));
        const qint64 bob = f.add(QStringLiteral("AddressBook"), QStringLiteral("Bob"));
        const qint64 cy = f.add(QStringLiteral("AddressBook"), QStringLiteral("Cy"));
        // With Bob's id as 2, the owners here are " 2" and "02". A numeric comparison would give
        // Bob both fields and make "zebra" find him; comparing the text does not.
        f.field(QLatin1Char(' ') + QString::number(bob), QStringLiteral("Note"), QStringLiteral("zebra"));
        f.field(QLatin1Char('0') + QString::number(bob), QStringLiteral("Note"), QStringLiteral("Zebra"));
        f.field(ann, QStringLiteral("Phone"), QStringLiteral("1"));
        f.field(cy, QStringLiteral("City"), QStringLiteral("Ålesund"));
        // No contents, but the name still counts: this field is why Ann is found by "note" below.
        f.field(ann, QStringLiteral("Note"), QString());
        f.field(ann, QStringLiteral("City"), QStringLiteral("Bergen"));
        // Bob's one properly owned field stops a letter short of "zebra", so it cannot explain a
        // hit for that word, yet its name makes him match "note".
        f.field(bob, QStringLiteral("Note"), QStringLiteral("zebr"));
        QCOMPARE(f.find(request(RecordKind::Address, QStringLiteral("zebra"))), QList<qint64>());
        QCOMPARE(f.find(request(RecordKind::Address, QStringLiteral("åLESUND"))), QList<qint64>{cy});
        QCOMPARE(f.find(request(RecordKind::Address, QStringLiteral("ålesund"), true)), QList<qint64>());
        QCOMPARE(f.find(request(RecordKind::Address, QStringLiteral("BERGEN"))), QList<qint64>{ann});
        QCOMPARE(f.find(request(RecordKind::Address, QStringLiteral("note"))), (QList<qint64>{ann, bob}));
    }

    // A record whose folder cannot be read (an unreadable OwnerID, a folder that is gone) is
    // listed at the top level and found, never lost from the list and Find.
    void recordsUnderUnreadableOwnersAreListedAndFound_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("owner");
        for (const char *table : {"Notes", "Passwords"}) {
            QTest::addRow("%s, unreadable", table) << table << QStringLiteral("zz");
            // A null string stands for SQL NULL; the test turns it into an empty QVariant when
            // binding.
            QTest::addRow("%s, null", table) << table << QString();
            QTest::addRow("%s, folder gone", table) << table << QStringLiteral("424242");
        }
    }
    void recordsUnderUnreadableOwnersAreListedAndFound()
    {
        QFETCH(QString, table);
        QFETCH(QString, owner);
        Fixture f;
        const qint64 id = f.add(table, QStringLiteral("Orphan record"));
        // The table name is put into the statement because SQL cannot bind identifiers; the values
        // are bound.
        QVERIFY(f.db().exec(QStringLiteral("UPDATE \"%1\" SET OwnerID = ? WHERE ID = ?").arg(table),
                            {owner.isNull() ? QVariant() : QVariant(owner), id}));
        const RecordKind kind = table == QLatin1String("Notes") ? RecordKind::Note : RecordKind::Password;
        QCOMPARE(f.find(request(kind, QStringLiteral("orphan"))), QList<qint64>{id});
        QString error;
        // Reads the same database through the list's model, so that the list and the search are
        // held to the same answer.
        const auto listed = RecordListModel::read(
            f.db(), kind == RecordKind::Note ? RecordListKind::Notes : RecordListKind::Passwords, false, &error);
        QVERIFY2(listed, qPrintable(error));
        QCOMPARE(listed->size(), 1);
        QCOMPARE(listed->first().id, id);
    }

    // Texts are compared as they are: nothing in them is a pattern or reaches SQL.
    void literalTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("percent") << QStringLiteral("50%") << true;
        QTest::newRow("percent alone") << QStringLiteral("%") << true;
        // In a LIKE pattern the underscore would stand for the "x" of "axb" and match; taken
        // literally it does not.
        QTest::newRow("underscore") << QStringLiteral("a_b") << false;
        // As a GLOB pattern a lone star would match any title.
        QTest::newRow("star") << QStringLiteral("*") << false;
        QTest::newRow("quotes") << QStringLiteral("'\"; DROP TABLE Tasks; --") << false;
        QTest::newRow("long") << QString(10000, QLatin1Char('x')) << false;
    }
    void literalTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("Tasks"), QStringLiteral("50% off, axb"));
        QCOMPARE(f.find(request(RecordKind::Appointment, text)), found ? QList<qint64>{id} : QList<qint64>());
        // The table must still exist and hold its row after each text, including the one with DROP
        // TABLE in it.
        QCOMPARE(f.records.count(QStringLiteral("Tasks")), 1);
    }

    void sliceReadsAnIdRangeWithoutSortingTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("descriptions");
        QTest::newRow("appointments") << int(RecordKind::Appointment) << true;
        QTest::newRow("contacts") << int(RecordKind::Address) << true;
        QTest::newRow("passwords") << int(RecordKind::Password) << false;
        QTest::newRow("notes") << int(RecordKind::Note) << true;
    }
    void sliceReadsAnIdRangeWithoutSortingTheKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, descriptions);
        Fixture f;
        const RecordKind recordKind = RecordKind(kind);
        // The statement is taken from a search that has not been started; start() is not needed
        // for it.
        RecordSearch search(f.db(), request(recordKind, QStringLiteral("x"), false, descriptions));
        QSqlQuery plan = f.db().query();
        QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + search.sliceStatement()));
        // Values are bound in the order of the placeholders. Appointments have one fewer, as their
        // statement takes no Type value, so the running index keeps the last value in the right
        // place for every kind.
        int at = 0;
        plan.bindValue(at++, 0);
        if (recordKind != RecordKind::Appointment)
            plan.bindValue(at++, QStringLiteral("1"));
        plan.bindValue(at, 1000);
        QVERIFY2(plan.exec(), qPrintable(plan.lastError().text()));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        const QString joined = steps.join(QLatin1Char('|'));
        // The slice must seek by key to the rows after a given id. Otherwise each slice would go
        // over the earlier rows again, and a long search would slow down as it advanced.
        QVERIFY2(joined.contains(QLatin1String("INTEGER PRIMARY KEY (rowid>?)")), qPrintable(joined));
        // SQLite reports a temporary B-tree when it has to sort or group rows itself, which would
        // make each slice pay for far more rows than it returns.
        QVERIFY2(!joined.contains(QLatin1String("TEMP B-TREE")), qPrintable(joined));
    }

    void slicesGiveTheSameHits()
    {
        Fixture f;
        QList<qint64> expected;
        for (int i = 0; i < 25; ++i) {
            // Indexes 0, 3, 6 up to 24 become hits: nine of the 25 entries, spread so that they
            // fall in different slices.
            const qint64 id = f.add(QStringLiteral("Passwords"), QStringLiteral("entry %1").arg(i % 3 ? "a" : "hit"));
            if (i % 3 == 0)
                expected << id;
        }
        // Matches by title but is a folder, so it must appear neither in the hits nor in the total
        // of 25.
        f.add(QStringLiteral("Passwords"), QStringLiteral("hit folder"), {}, QStringLiteral("0"));
        RecordSearch search(f.db(), request(RecordKind::Password, QStringLiteral("HIT")));
        // start() comes before the total is read and before the first step().
        QVERIFY(search.start());
        QCOMPARE(search.total(), 25);
        int slices = 0;
        while (search.step(4))
            ++slices;
        // Six steps of four rows cover 24 and return true, as one row remains. The seventh
        // examines that last row and returns false, so the loop does not count it.
        QCOMPARE(slices, 6);
        QCOMPARE(search.examined(), 25);
        QList<qint64> ids;
        for (const SearchHit &hit : search.hits())
            ids << hit.id;
        // Equal lists mean that no row was lost or repeated where one slice ends and the next
        // begins, and that hits stay in insertion order.
        QCOMPARE(ids, expected);
        QCOMPARE(search.hits().first().title, QStringLiteral("entry hit"));
    }
};

// Supplies main() and the application object that the tests run under. The moc file has to be
// included below because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestRecordSearch)
#include "tst_recordsearch.moc"
