/*
 * Builds reports from small templates and known records and checks the QTextDocument that comes
 * out: replaced placeholders, joined and divided tables, a stopped build, the order of records,
 * and the list of templates offered. The header, details and footer of a template are made with
 * section(), row() and placeholder(); a ReportFieldSource gives the values and
 * ReportBuilder::build() fills the document. The result is read back as plain text, tagged items
 * or table cells. Two tests build the same report with setFragmentCells() off and on and compare
 * everything structure() can see. The sources for notes, passwords and addresses are read from a
 * RecordsDb.
 */
#include "../passwords_notes/recordsdb.h"
#include "templatesample.h"

#include "data/passwordvault.h"
#include "platform/keystore.h"
#include "reports/addressbookreportsource.h"
#include "reports/recordreportsources.h"
#include "reports/reportbuilder.h"
#include "reports/reportstyles.h"
#include "reports/reporttemplate.h"
#include "workspace/recordlistmodel.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

using namespace TemplateSample;

namespace {

// The tag decides what a placeholder prints: the caption of the field it names, the value of that
// field, or the source's title whatever its own text says.
const QString Name = RichText::fieldNameTag;
const QString Value = RichText::fieldValueTag;
const QString Title = RichText::reportTitleTag;

// Serves values from plain hashes. Only the field "Title" has a caption other than its name, so a
// printed "Caption" shows that the caption was asked for and not the name.
struct FakeSource : ReportFieldSource
{
    QList<QHash<QString, ReportValue>> records;
    int current = 0;
    // Without a value unless a test sets it, which keeps a source with no custom fields apart from
    // one whose list is empty.
    std::optional<QList<std::pair<QString, QString>>> fields;
    QString reportTitle() const override { return QStringLiteral("The Title"); }
    int recordCount() const override { return int(records.size()); }
    std::optional<QList<std::pair<QString, QString>>> customFields() const override { return fields; }
    void setRecord(int index) override { current = index; }
    QString fieldCaption(const QString &name) const override { return name == u"Title" ? QStringLiteral("Caption") : name; }
    ReportValue fieldValue(const QString &name) const override
    {
        // The current index must be one of a record that exists, so a report of no records must
        // not ask for a value. A field the record lacks gives keep(), which leaves the placeholder
        // as it stands.
        return records.at(current).value(name, ReportValue::keep());
    }
};

// One record for each title, with "Title" as its only field; any other field named in a template
// is unknown to the source.
QList<QHash<QString, ReportValue>> titled(const QStringList &titles)
{
    QList<QHash<QString, ReportValue>> out;
    for (const QString &t : titles)
        out.append({{QStringLiteral("Title"), ReportValue::plain(t)}});
    return out;
}

// Looks only at the direct children of the root frame, so a table inside a cell is not counted.
QList<QTextTable *> topTables(QTextDocument *document)
{
    QList<QTextTable *> out;
    for (QTextFrame *frame : document->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            out.append(table);
    return out;
}

QString cellText(QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c(table->document());
    c.setPosition(cell.firstPosition());
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    // A paragraph break inside the cell comes out as U+2029, not as a line feed; expected texts of
    // several paragraphs must be written that way.
    return c.selectedText();
}

// Item ids come from a counter shared by all documents: each is written as the order of its
// first use in the document.
QString formatText(const QTextFormat &format, QHash<qint64, int> *ids = nullptr)
{
    QString text;
    QDebug out(&text);
    out.nospace();
    // The map is ordered by property key, so equal formats always give the same text, in whatever
    // order their properties were set.
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it.key() == RichText::ItemId && ids) {
            const qint64 id = it.value().toLongLong();
            // A new id gets the number of ids held so far: the first is #0, the second #1. An id
            // seen before gets its old number again.
            out << it.key() << "=#" << ids->value(id, int(ids->size())) << ';';
            // The value is worked out before the insert, so it is the number just written; for a
            // known id the entry stays the same.
            ids->insert(id, ids->value(id, int(ids->size())));
            continue;
        }
        out << it.key() << '=' << it.value() << ';';
    }
    return text;
}

// The report as a list of lines: each paragraph with its table cell (table, cell and their
// formats), block and character formats, and its runs of equal format with their pictures' bytes.
QStringList structure(QTextDocument *document)
{
    QStringList lines;
    // Shared by all blocks of the document, so an item that goes on in another paragraph keeps its
    // number there.
    QHash<qint64, int> ids;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString line;
        if (QTextTable *table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            // The table's first position tells two tables of equal shape apart, and it also shifts
            // when anything before the table has another length.
            line = QStringLiteral("table@%1 %2x%3 {%4} cell %5,%6 %7x%8 {%9} | ")
                       .arg(table->firstPosition())
                       .arg(table->rows())
                       .arg(table->columns())
                       .arg(formatText(table->format()))
                       .arg(cell.row())
                       .arg(cell.column())
                       .arg(cell.rowSpan())
                       .arg(cell.columnSpan())
                       .arg(formatText(cell.format()));
        }
        line += formatText(block.blockFormat()) + QStringLiteral(" / ") + formatText(block.charFormat(), &ids);
        QString text;
        QTextCharFormat format;
        // Writes out the run collected so far and empties it. Nothing is written for an empty run,
        // which is the case before the first fragment of a block.
        const auto run = [&] {
            if (text.isEmpty())
                return;
            // Both texts go into one arg() call, so a percent sign in the report's text, such as
            // "55%", cannot be taken for a place marker.
            line += QStringLiteral(" | \"%1\" {%2}").arg(text, formatText(format, &ids));
            // The format holds only the picture's name. The hash of its bytes tells two pictures
            // apart that carry the same name but not the same data.
            if (format.isImageFormat())
                line += QString::fromLatin1(QCryptographicHash::hash(
                    RichText::pictureBytes(document, format.toImageFormat().name()), QCryptographicHash::Md5).toHex());
            text.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // The document may hold text of one format in several fragments. They are gathered
            // until the properties change, so the way the text was inserted does not show.
            if (it.fragment().charFormat().properties() != format.properties())
                run();
            format = it.fragment().charFormat();
            text += it.fragment().text();
        }
        // No change of format follows the last run, so it has to be written out here.
        run();
        lines << line;
    }
    return lines;
}

// The five parts are owner, caption, header, details and footer; header and footer stay empty
// here.
bool writeTemplate(const QString &path, const QString &owner, const QString &caption, const QByteArray &details = {})
{
    return ReportTemplates::write(path, {owner, caption, {}, details, {}});
}

} // namespace

class TestReportBuilder : public QObject
{
    Q_OBJECT

private slots:
    void templateListByOwnerAndName();
    void shippedTemplatesAreListed();
    void placeholders_data();
    void placeholders();
    void zeroRecordsHeaderAndFooter();
    void detailTablesJoin_data();
    void detailTablesJoin();
    void joinKeepsTheLookOfUncolouredCells();
    void longReportsKeepTheirOrder_data();
    void longReportsKeepTheirOrder();
    void stoppedBuildIsDroppedInSteps_data();
    void stoppedBuildIsDroppedInSteps();
    void stopAskedWhileMarksAreCleared();
    void markRemovalAndKeptPlaceholders();
    void insertedContentIsNeverWalked();
    void notesInListOrder();
    void printAllFollowsTheListOrder();
    void passwordFields();
    void rowsWithoutCopiesMatchCopies_data();
    void rowsWithoutCopiesMatchCopies();
    void grownTablesMatchAppendedRows_data();
    void grownTablesMatchAppendedRows();
};

void TestReportBuilder::templateListByOwnerAndName()
{
    QTemporaryDir dir;
    const QByteArray details = section([](QTextCursor &c) { placeholder(c, Value, "Title"); });
    QVERIFY(writeTemplate(dir.filePath("b.rep"), "Notes", "B", details));
    // The extension counts in capitals too: this one must be listed, and under the name it has on
    // the disk.
    QVERIFY(writeTemplate(dir.filePath("a.REP"), "Notes", "A"));
    // The owner is compared with its case, so "notes" is not offered for "Notes".
    QVERIFY(writeTemplate(dir.filePath("c.rep"), "notes", "case differs"));
    QVERIFY(writeTemplate(dir.filePath("d.rep"), "Address Book", "other owner"));
    QVERIFY(writeTemplate(dir.filePath("e.txt"), "Notes", "not a template"));
    // A section that loads only as plain text, damaged XML, an oversized file.
    QVERIFY(ReportTemplates::write(dir.filePath("f.rep"), {"Notes", "plain", {}, "just text", {}}));
    QFile damaged(dir.filePath("g.rep"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("<DATAPACKET Version=\"2.0\"><METADATA>");
    damaged.close();
    QFile huge(dir.filePath("h.rep"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is enough to be left out. Resizing gives the length without writing
    // any content.
    QVERIFY(huge.resize(ReportTemplates::maxFileSize + 1));
    huge.close();

    const TemplateList list = TemplateList::load(dir.path(), "Notes");
    QStringList captions;
    for (const TemplateList::Entry &e : list.entries())
        captions << e.caption;
    // Of the eight files only two are left. "B" was written first, so the list does not simply
    // follow the order in which the files were made.
    QCOMPARE(captions, (QStringList{"A", "B"}));
    QVERIFY(list.entries().first().path.endsWith("a.REP"));
    // A folder that does not exist gives an empty list, the same as one with no fitting template.
    QVERIFY(TemplateList::load(dir.filePath("missing"), "Notes").isEmpty());

    const std::optional<ReportTemplate> read = ReportTemplates::read(dir.filePath("b.rep"));
    QVERIFY(read);
    // The section must come back byte for byte, and the header that was written empty must still
    // be empty.
    QCOMPARE(read->details, details);
    QVERIFY(read->header.isEmpty());
}

void TestReportBuilder::shippedTemplatesAreListed()
{
    const QString folder = QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/Templates.RPT");
    // The order within each list counts, and it is not that of the captions: "Passwords - list
    // without passwords" is expected before "Passwords - full".
    const QList<std::pair<QString, QStringList>> expected{
        {"Notes", {"Notes - full text", "Notes - titles"}},
        {"Passwords", {"Passwords - list without passwords", "Passwords - full"}},
        {"Address Book", {"Address Book - cards", "Address Book - list"}},
        {"Appointments", {"Appointments - list", "Appointments - details"}},
    };
    for (const auto &[owner, captions] : expected) {
        const TemplateList list = TemplateList::load(folder, owner);
        QStringList listed;
        for (const TemplateList::Entry &e : list.entries())
            listed << e.caption;
        QCOMPARE(listed, captions);
    }
}

void TestReportBuilder::placeholders_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("depth"); // tables around the placeholder
    QTest::addColumn<QString>("printed");
    // True where the placeholder must come out unreplaced, still carrying a tag by which it could
    // be found again.
    QTest::addColumn<bool>("keepsTag");
    QTest::newRow("value") << Value << "Title" << 0 << "first" << false;
    QTest::newRow("name") << Name << "Title" << 0 << "Caption" << false;
    // The text is what the source returns as the caption: for a field it has no caption for,
    // FakeSource gives back the name. The placeholder counts as replaced and loses its tag.
    QTest::newRow("unknown name keeps its text") << Name << "Other" << 0 << "Other" << false;
    QTest::newRow("report title") << Title << "anything" << 0 << "The Title" << false;
    QTest::newRow("empty text is no placeholder") << Value << "" << 0 << "" << false;
    QTest::newRow("tag case differs") << "field value" << "Title" << 0 << "Title" << true;
    // The record has no field "Other", so the source answers keep(): both text and tag stay.
    // Compare the row for an unknown name, where only the text stays.
    QTest::newRow("unknown value kept") << Value << "Other" << 0 << "Other" << true;
    QTest::newRow("name two tables deep") << Name << "Title" << 2 << "Caption" << false;
}

void TestReportBuilder::placeholders()
{
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(int, depth);
    QFETCH(QString, printed);
    QFETCH(bool, keepsTag);
    // Wraps the placeholder in one-cell tables, calling itself once for each level: depth 2 gives
    // a table in a table with the placeholder in the inner one. It needs a std::function because a
    // lambda stored with auto could not name itself.
    std::function<void(QTextCursor &, int)> inner = [&](QTextCursor &c, int level) {
        if (level == 0) {
            placeholder(c, tag, text);
            return;
        }
        row(c, {100}, [&](QTextCursor &cell, int) { inner(cell, level - 1); });
    };
    const ReportTemplate t{"Notes", "t", {}, section([&](QTextCursor &c) { inner(c, depth); }), {}};
    FakeSource source;
    source.records = titled({"first"});
    QTextDocument report;
    ReportBuilder(source).build(t, &report);
    // Tables leave empty paragraphs around them in the plain text, so the ends are trimmed before
    // comparing.
    QCOMPARE(RichText::plainText(&report).trimmed(), printed);
    const QList<RichText::TextItem> tagged = RichText::taggedItems(&report);
    QCOMPARE(!tagged.isEmpty(), keepsTag);
}

void TestReportBuilder::zeroRecordsHeaderAndFooter()
{
    const ReportTemplate t{"Notes", "t", section([](QTextCursor &c) { c.insertText("head"); }),
                           section([](QTextCursor &c) { placeholder(c, Value, "Title"); }),
                           section([](QTextCursor &c) { c.insertText("foot"); })};
    FakeSource source;
    // Starts at a value the builder cannot report, so the 0 below proves that the callback was
    // called and was told there are no records.
    int maximum = -1;
    ReportBuilder builder(source);
    builder.setProgress([&](int m) { maximum = m; }, [](int) {});
    QTextDocument report;
    builder.build(t, &report);
    QCOMPARE(maximum, 0);
    // The details are left out altogether: not even the placeholder's own text "Title" appears
    // between head and foot.
    QCOMPARE(RichText::plainText(&report).split('\n', Qt::SkipEmptyParts), (QStringList{"head", "foot"}));
}

void TestReportBuilder::detailTablesJoin_data()
{
    QTest::addColumn<QList<int>>("detailWidths");
    QTest::addColumn<int>("tables");
    // Whether a detail row joins the heading's table depends on the column widths: 300 and 100 on
    // both sides make one table. In the other two rows the heading stays alone and the three
    // copies form the second table.
    QTest::newRow("equal widths: one table") << QList<int>{300, 100} << 1;
    // The copies still join one another.
    QTest::newRow("a width differs") << QList<int>{300, 120} << 2;
    QTest::newRow("column count differs") << QList<int>{300, 100, 50} << 2;
}

void TestReportBuilder::detailTablesJoin()
{
    QFETCH(QList<int>, detailWidths);
    QFETCH(int, tables);
    const ReportTemplate t{
        "Notes", "t",
        section([](QTextCursor &c) {
            row(c, {300, 100}, [](QTextCursor &cell, int col) { placeholder(cell, Name, col == 0 ? "Title" : "Modified"); });
        }),
        section([&](QTextCursor &c) {
            row(c, detailWidths, [](QTextCursor &cell, int col) { placeholder(cell, Value, col == 0 ? "Title" : "Modified"); });
        }),
        {}};
    FakeSource source;
    source.records = titled({"a", "b", "c"});
    QTextDocument report;
    ReportBuilder(source).build(t, &report);
    const QList<QTextTable *> found = topTables(&report);
    QCOMPARE(found.size(), tables);
    if (tables == 1) {
        // One heading row and one row for each of three records make 4 rows, so record "c" stands
        // in row 3.
        QCOMPARE(found.first()->rows(), 4);
        QCOMPARE(cellText(found.first(), 0, 0), QStringLiteral("Caption"));
        QCOMPARE(cellText(found.first(), 3, 0), QStringLiteral("c"));
    }
}

// A cell without a colour of its own shows the colour of its table. Once its row is moved into the
// heading's table that colour would be lost, so the row must bring it along.
void TestReportBuilder::joinKeepsTheLookOfUncolouredCells()
{
    const QColor blue(200, 220, 255);
    const ReportTemplate t{
        "Notes", "t", section([](QTextCursor &c) { row(c, {100}, [](QTextCursor &cell, int) { cell.insertText("h"); }); }),
        section([&](QTextCursor &c) {
            QTextTable *table = row(c, {100}, [](QTextCursor &cell, int) { placeholder(cell, Value, "Title"); }, blue);
            // An invalid colour takes away the cell's own one, so the blue now comes from the
            // table alone.
            RichText::setCellColor(table, 0, 0, QColor());
        }),
        {}};
    FakeSource source;
    source.records = titled({"a"});
    QTextDocument report;
    ReportBuilder(source).build(t, &report);
    const QList<QTextTable *> found = topTables(&report);
    QCOMPARE(found.size(), 1);
    // Row 0 is the heading and row 1 the joined detail row. The table as a whole keeps the
    // heading's white, so the blue must now belong to the cell.
    QCOMPARE(RichText::cellColor(found.first(), 1, 0), blue);
    QCOMPARE(RichText::tableLook(found.first()).color, QColor(255, 255, 255));
}

void TestReportBuilder::longReportsKeepTheirOrder_data()
{
    QTest::addColumn<bool>("tables");
    QTest::newRow("joined table rows") << true;
    QTest::newRow("paragraphs") << false;
}

// Hundreds of copies, past the points where the assembly hands its parts on.
void TestReportBuilder::longReportsKeepTheirOrder()
{
    QFETCH(bool, tables);
    // With at most 60 rows to a table, the heading and 250 records need at least five tables, so
    // the joins between tables are covered as well.
    const int records = 250;
    const auto cells = [](QTextCursor &cell, int col) { placeholder(cell, col == 0 ? Value : Name, "Title"); };
    const ReportTemplate t{
        "Notes", "t",
        section([&](QTextCursor &c) {
            if (tables)
                row(c, {300, 100}, [](QTextCursor &cell, int) { cell.insertText("head"); });
            else
                c.insertText("head");
        }),
        section([&](QTextCursor &c) {
            if (tables)
                row(c, {300, 100}, cells);
            else
                placeholder(c, Value, "Title");
        }),
        section([](QTextCursor &c) { c.insertText("foot"); })};
    FakeSource source;
    QStringList titles;
    for (int i = 0; i < records; ++i)
        titles.append(QStringLiteral("r%1").arg(i));
    source.records = titled(titles);
    QTextDocument report;
    ReportBuilder(source).build(t, &report);
    QStringList lines = RichText::plainText(&report).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("head"));
    QCOMPARE(lines.last(), QStringLiteral("foot"));
    if (tables) {
        // The list goes on in tables of a few dozen rows, one column geometry throughout: the
        // headings' best widths as shares.
        const QList<QTextTable *> found = topTables(&report);
        QVERIFY(found.size() > 1);
        QCOMPARE(found.first()->format().headerRowCount(), 1);
        QCOMPARE(cellText(found.first(), 0, 0), QStringLiteral("head"));
        // 300 of 400 is 75 percent and 100 of 400 is 25. Each table has to carry the same shares,
        // or the columns would not line up from one table to the next.
        const QList<QTextLength> shares{QTextLength(QTextLength::PercentageLength, 75),
                                        QTextLength(QTextLength::PercentageLength, 25)};
        QStringList read;
        for (QTextTable *table : found) {
            QCOMPARE(table->format().columnWidthConstraints(), shares);
            // The first table opens the list; those after it must carry the mark of a continued
            // one.
            QCOMPARE(table->format().hasProperty(ReportStyles::ContinuedList), table != found.first());
            QVERIFY(table->rows() <= 60);
            // Only the first table has a heading row to step over; in the others row 0 is already
            // a record.
            for (int r = table == found.first() ? 1 : 0; r < table->rows(); ++r) {
                read.append(cellText(table, r, 0));
                QCOMPARE(cellText(table, r, 1), QStringLiteral("Caption"));
            }
        }
        // Nothing lost, doubled or out of place where one table ends and the next begins.
        QCOMPARE(read, titles);
    } else {
        QCOMPARE(lines.mid(1, records), titles);
        // One line for each record, plus the head and the foot.
        QCOMPARE(lines.size(), records + 2);
    }
}

void TestReportBuilder::stoppedBuildIsDroppedInSteps_data()
{
    // The same two kinds of report as the order test, with its column and its rows.
    longReportsKeepTheirOrder_data();
}

// A build stopped with much of the report made drops it in steps, asking the stop callback
// between them (the print dialog turns the event loop there): at the first ask after the stop
// most of the report is still there, none grows it again, and the report ends empty.
void TestReportBuilder::stoppedBuildIsDroppedInSteps()
{
    QFETCH(bool, tables);
    const auto cells = [](QTextCursor &cell, int col) { placeholder(cell, col == 0 ? Value : Name, "Title"); };
    const ReportTemplate t{
        "Notes", "t",
        section([&](QTextCursor &c) {
            if (tables)
                row(c, {300, 100}, [](QTextCursor &cell, int) { cell.insertText("head"); });
            else
                c.insertText("head");
        }),
        section([&](QTextCursor &c) {
            if (tables)
                row(c, {300, 100}, cells);
            else
                placeholder(c, Value, "Title");
        }),
        section([](QTextCursor &c) { c.insertText("foot"); })};
    FakeSource source;
    QStringList titles;
    // The titles have 25 to 28 characters each, so 4000 of them hold at least 100000: the mark of
    // 80000 is passed, and the stop comes, before the records run out.
    for (int i = 0; i < 4000; ++i)
        titles.append(QStringLiteral("record %1 of a long report").arg(i));
    source.records = titled(titles);
    QTextDocument report;
    ReportBuilder builder(source);
    // Stays 0 until the stop is asked for, then holds the report's length at that moment. It
    // serves as both the flag and the measure.
    int atStop = 0;
    QList<int> heldAfter;
    builder.setStop([&] {
        // Looked at first, so that the ask which brings the stop records only atStop, and each
        // later one adds the length still held. Once set, the answer stays true.
        if (atStop > 0)
            heldAfter.append(report.characterCount());
        else if (report.characterCount() >= 80000)
            atStop = report.characterCount();
        return atStop > 0;
    });
    builder.build(t, &report);
    QVERIFY(builder.wasStopped());
    QVERIFY(atStop > 0);
    QVERIFY(report.toPlainText().isEmpty());
    // Had the report been dropped in one go, there would be no ask after the stop or the first
    // would find it almost empty. Over half must still be there.
    QVERIFY2(!heldAfter.isEmpty() && heldAfter.first() > atStop / 2,
             qPrintable(QStringLiteral("%1 characters at the stop; after it: %2")
                            .arg(atStop)
                            .arg(heldAfter.isEmpty() ? QStringLiteral("no ask") : QString::number(heldAfter.first()))));
    // Each ask must find less than the one before; equal lengths would mean a step that removed
    // nothing.
    for (qsizetype i = 1; i < heldAfter.size(); ++i)
        QVERIFY(heldAfter.at(i) < heldAfter.at(i - 1));
}

// The marks of a long report are cleared with the stop callback asked as it goes (the print
// dialog turns the event loop there), not only before and after: a walk of every block of a
// year's report holds the loop for a quarter of a second.
void TestReportBuilder::stopAskedWhileMarksAreCleared()
{
    const ReportTemplate t{"Notes", "t", {}, section([](QTextCursor &c) { placeholder(c, Value, "Title"); }), {}};
    FakeSource source;
    QStringList titles;
    constexpr int Records = 4000;
    for (int i = 0; i < Records; ++i)
        titles.append(QStringLiteral("record %1").arg(i));
    source.records = titled(titles);
    QTextDocument report;
    ReportBuilder builder(source);
    int done = 0, asksAfterLast = 0;
    // The second callback is told how many records are done, which lets the stop callback know
    // when the last one has been written.
    builder.setProgress([](int) {}, [&done](int records) { done = records; });
    builder.setStop([&] {
        // Asks made while the records are still being written do not count; only the work after
        // the 4000th is measured.
        if (done == Records)
            ++asksAfterLast;
        // The build is never stopped here, so the walk that clears the marks runs to its end.
        return false;
    });
    builder.build(t, &report);
    QVERIFY(!builder.wasStopped());
    QVERIFY(report.toPlainText().contains(QStringLiteral("record 3999")));
    QVERIFY2(asksAfterLast >= 10, qPrintable(QString::number(asksAfterLast)));
}

void TestReportBuilder::markRemovalAndKeptPlaceholders()
{
    const ReportTemplate t{"Notes", "t", {},
                           section([](QTextCursor &c) {
                               // Ordinary text that happens to have the placeholders' highlight.
                               // It must come out without it.
                               c.insertText("plain ", marked());
                               placeholder(c, Value, "Title");
                               c.insertBlock();
                               // The record has no such field, so this placeholder stays, with its
                               // tag and its highlight.
                               placeholder(c, Value, "Unknown", RichText::Keywords);
                           }),
                           {}};
    FakeSource source;
    source.records = titled({"x"});
    QTextDocument report;
    ReportBuilder(source).build(t, &report);
    bool plainHighlighted = false, unknownHighlighted = false;
    for (QTextBlock b = report.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // The highlight is read from each fragment, as one paragraph holds both plain text and
            // a replaced placeholder, each with its own format.
            const bool highlighted = it.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush);
            if (it.fragment().text().startsWith("plain"))
                plainHighlighted = highlighted;
            if (it.fragment().text() == u"Unknown")
                unknownHighlighted = highlighted;
        }
    QVERIFY(!plainHighlighted);
    QVERIFY(unknownHighlighted);
    const QList<RichText::TextItem> tagged = RichText::taggedItems(&report);
    // The replaced "Title" has lost its tag, so the kept placeholder is the only tagged item left.
    QCOMPARE(tagged.size(), 1);
    QCOMPARE(tagged.first().tag, Value);
}

void TestReportBuilder::insertedContentIsNeverWalked()
{
    // A description that holds the placeholder of its own field prints once, as it stands.
    const QByteArray description = section([](QTextCursor &c) {
        // Highlighted text inside the value belongs to the user's description. Unlike highlighted
        // text of the template itself, it must keep its background.
        c.insertText("see ", marked());
        placeholder(c, Value, "Description");
    });
    const ReportTemplate t{"Passwords", "t", {},
                           section([](QTextCursor &c) { placeholder(c, Value, "Description"); }), {}};
    FakeSource source;
    source.records = {{{QStringLiteral("Description"), ReportValue::document(description)}}};
    QTextDocument report;
    ReportBuilder(source).build(t, &report);
    // A second walk over the inserted text would meet the same placeholder and put the description
    // into itself. That "Description" is still there as a word shows the builder did not go back
    // to it.
    QCOMPARE(RichText::plainText(&report).trimmed(), QStringLiteral("see Description"));
    bool seeHighlighted = false;
    for (auto it = report.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().text().startsWith("see"))
            seeHighlighted = it.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush);
    QVERIFY(seeHighlighted);
}

void TestReportBuilder::notesInListOrder()
{
    RecordsDb records;
    QVERIFY(records.open());
    auto note = [&](const QString &title, double modified, const QString &owner) {
        RowValues v;
        v.setText("Type", "1").setText("Title", title).setText("OwnerID", owner);
        // The number is a count of days from 1 January 2025, so the dates follow it: "b" on the
        // 2nd, "c" on the 3rd and "a" on the 4th.
        v.setMoment("Modified", Moment::fromDate(QDate(2025, 1, 1)).value().addDays(modified));
        return records.db.append("Notes", v).value_or(0);
    };
    const qint64 b = note("b", 1, "0");
    // This note has another owner than the rest; a report of all notes must still hold it.
    note("a", 3, "7");
    note("c", 2, "0");
    // A folder stored in the same table as the notes. None of the lists below may show it.
    records.add("Notes", "0", "0", "0", "folder");
    auto titles = [&](std::optional<qint64> id, int sort) {
        NotesReportSource source;
        QString error;
        // QVERIFY returns without a value, which a function giving a list cannot do, so it stands
        // in a lambda of its own. A failed read is recorded and the outer function goes on.
        [&] { QVERIFY(source.read(records.db, id, sort, &error)); }();
        QStringList out;
        for (int i = 0; i < source.recordCount(); ++i) {
            source.setRecord(i);
            out << source.fieldValue("Title").text;
        }
        return out;
    };
    QCOMPARE(titles(std::nullopt, NotesReportSource::ByTitle), (QStringList{"a", "b", "c"}));
    QCOMPARE(titles(std::nullopt, NotesReportSource::ByModified), (QStringList{"b", "c", "a"}));
    // A sort number the source does not know gives the order by title.
    QCOMPARE(titles(std::nullopt, 5), (QStringList{"a", "b", "c"}));
    // With an id given, the report holds that note alone, whatever the sort.
    QCOMPARE(titles(b, 0), (QStringList{"b"}));
}

void TestReportBuilder::printAllFollowsTheListOrder()
{
    // Capitals, accents, numbers in titles, an empty title, titles equal but for case and a
    // repeated one: every "Print all" lists them as the list does (notes by date too).
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    RecordsDb records;
    QVERIFY(records.open());
    const QStringList titles{"apple", "Zebra", "\u00c9mile", "banana", "Apple pie", "Note 100", "Note 1009",
                             "Note 1010", "", "Apple", "apple", "emu", "zoo"};
    // The list model is asked for ids only; this finds the title for each, under which the lists
    // are compared.
    QHash<qint64, QString> titleOf;
    for (const char *table : {"Notes", "Passwords", "AddressBook"}) {
        for (qsizetype i = 0; i < titles.size(); ++i) {
            RowValues v;
            v.setText("Type", "1").setText("State", "0").setText("OwnerID", "0").setText("Title", titles.at(i));
            // Dates with ties and one note without a date.
            if (i % 5 != 4)
                v.setMoment("Modified", Moment::fromDate(QDate(2025, 1, 1)).value().addDays(double(i % 3)));
            const qint64 id = records.db.append(QString::fromLatin1(table), v).value_or(0);
            QVERIFY(id > 0);
            titleOf.insert(id, titles.at(i));
        }
    }
    // The expected order is taken from the list model itself, so list and report are held to one
    // another and not to an order written down here.
    const auto listed = [&](RecordListKind kind, int column) {
        RecordListModel model(kind);
        [&] { QVERIFY(model.refill(records.db, false)); }();
        // Sorted after the refill, so that all records are there to be put in order.
        model.sort(column);
        QStringList out;
        for (int r = 0; r < model.recordCount(); ++r)
            out << titleOf.value(model.idAt(r).value_or(0));
        return out;
    };
    const auto printed = [](ReportFieldSource &source) {
        QStringList out;
        for (int i = 0; i < source.recordCount(); ++i) {
            source.setRecord(i);
            out << source.fieldValue("Title").text;
        }
        return out;
    };
    for (const int column : {int(NotesReportSource::ByTitle), int(NotesReportSource::ByModified)}) {
        NotesReportSource notes;
        QVERIFY(notes.read(records.db, std::nullopt, column));
        // Report and list number their orders differently, so the report's sort is turned into the
        // list's column.
        QCOMPARE(printed(notes), listed(RecordListKind::Notes, column == NotesReportSource::ByModified
                                                                ? int(RecordListModel::ModifiedKey)
                                                                : int(RecordListModel::Title)));
    }
    const QStringList byTitle = listed(RecordListKind::Notes, RecordListModel::Title);
    // Letters decide first, and case only between titles otherwise equal: both "apple" come after
    // "Apple" but before the longer "Apple pie".
    QCOMPARE(byTitle.mid(0, 4), (QStringList{"Apple", "apple", "apple", "Apple pie"}));
    // An empty title goes to the end, not to the front.
    QCOMPARE(byTitle.last(), QString());
    PasswordVault vault(std::make_shared<MemoryKeyStore>(), {});
    PasswordsReportSource passwords;
    QVERIFY(passwords.read(records.db, vault, std::nullopt));
    QCOMPARE(printed(passwords), listed(RecordListKind::Passwords, RecordListModel::Title));
    AddressBookReportSource book;
    QVERIFY(book.read(records.db, std::nullopt));
    QCOMPARE(printed(book), listed(RecordListKind::Addresses, RecordListModel::Title));
}

void TestReportBuilder::passwordFields()
{
    RecordsDb records;
    QVERIFY(records.open());
    QString keyId;
    // The vault reads and stores the id of its key through these two callbacks. They refer to
    // keyId, which is declared first so that it outlives the vault.
    PasswordVault vault(std::make_shared<MemoryKeyStore>(), {[&] { return keyId; }, [&](const QString &id) { keyId = id; }});
    vault.check(records.db);
    const QStringList locations{"https://bank.example", "HTTP://x", "x.org"};
    for (int i = 0; i < locations.size(); ++i)
        QVERIFY(records.db.append("Passwords", RowValues()
                                                   .setText("Type", "1")
                                                   .setText("Title", QString::number(i))
                                                   .setText("Location", locations.at(i))
                                                   .setText("Passwords", *vault.protect("pw"))));
    // The link stands where its placeholder stood, inside the cell, before what follows.
    const ReportTemplate t{"Passwords", "t", {},
                           section([](QTextCursor &c) {
                               row(c, {200}, [](QTextCursor &cell, int) {
                                   placeholder(cell, Value, "Location");
                                   cell.insertText(" after", RichText::standardTextStyle(RichText::NormalText));
                               });
                               placeholder(c, Value, "Password");
                           }),
                           {}};
    PasswordsReportSource source;
    QVERIFY(source.read(records.db, vault, std::nullopt));
    QTextDocument report;
    ReportBuilder builder(source);
    // Set before the build, which gives the link this format as it writes it.
    builder.setLinkFormat(RichText::linkVariant(RichText::standardTextStyle(RichText::Jump1)));
    builder.build(t, &report);
    QStringList lines = RichText::plainText(&report).split('\n', Qt::SkipEmptyParts);
    // Two lines for each record: the cell with its location, then the password below the table. "
    // after" shows that the link was put in its place and not at the cell's end.
    QCOMPARE(lines, (QStringList{"https://bank.example after", "pw", "HTTP://x after", "pw", "x.org after", "pw"}));
    QStringList links;
    // A link is an item with the jump mark, and its tag holds the address. The two locations
    // printed as text leave nothing here.
    for (const RichText::TextItem &item : RichText::taggedItems(&report))
        if (item.jump)
            links << item.tag;
    QCOMPARE(links, (QStringList{"https://bank.example"}));

    // A second vault with a key store of its own does not hold the key of these passwords. Reading
    // still succeeds, and the field prints a note in place of the password.
    PasswordVault keyless(std::make_shared<MemoryKeyStore>(), {});
    PasswordsReportSource locked;
    QVERIFY(locked.read(records.db, keyless.forFile(records.db), std::nullopt));
    locked.setRecord(0);
    QCOMPARE(locked.fieldValue("Password").text, QStringLiteral("(locked)"));
}

void TestReportBuilder::rowsWithoutCopiesMatchCopies_data()
{
    QTest::addColumn<QString>("file"); // a shipped template; empty: one made here
    QTest::addColumn<bool>("grouped");
    for (const char *file : {"Notes2.rep", "AddressBook2.rep", "Appointments1.rep", "Passwords1.rep", "AddressBook1.rep"})
        QTest::newRow(file) << QString::fromLatin1(file) << false;
    QTest::newRow("appointments by day") << QStringLiteral("Appointments1.rep") << true;
    QTest::newRow("multi-paragraph cells, other colour") << QString() << false;
}

// Rows written without a copy document, and cells carried paragraph by paragraph, give the
// report that copies and Qt's fragments give, for every kind of value.
void TestReportBuilder::rowsWithoutCopiesMatchCopies()
{
    QFETCH(QString, file);
    QFETCH(bool, grouped);
    std::optional<ReportTemplate> t;
    if (file.isEmpty()) {
        // Each cell has fixed text in front of a placeholder, a second paragraph with another
        // placeholder in another look, and highlighted text at its end. So values have to fit in
        // at the start, the middle and the end of what a template cell can hold.
        const auto cells = [](QTextCursor &cell, int col) {
            cell.insertText("Name: ", RichText::standardTextStyle(RichText::Heading));
            placeholder(cell, col == 0 ? Name : Value, "Title");
            cell.insertBlock();
            placeholder(cell, Value, col == 0 ? "Title" : "EMail", RichText::Keywords);
            cell.insertText(" tail", marked());
        };
        t = ReportTemplate{"Notes", "t",
                           section([&](QTextCursor &c) {
                               placeholder(c, Title, "x");
                               c.insertBlock();
                               row(c, {300, 100}, cells);
                           }),
                           section([&](QTextCursor &c) {
                               // The details differ from the heading in the table's colour, and
                               // one cell has a colour of its own. Joining the rows must keep the
                               // two apart.
                               QTextTable *table = row(c, {300, 100}, cells, QColor(200, 220, 255));
                               RichText::setCellColor(table, 0, 1, QColor(250, 200, 200));
                           }),
                           section([](QTextCursor &c) { c.insertText("foot"); })};
    } else {
        t = ReportTemplates::read(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/Templates.RPT/") + file);
    }
    QVERIFY(t);

    // A small real picture, saved as PNG; the list below also has bytes that are no picture at
    // all.
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray document = section([](QTextCursor &c) {
        c.insertText("bold ", RichText::standardTextStyle(RichText::Heading));
        c.insertBlock();
        c.insertText("second");
    });
    // One value of each kind with its awkward cases: empty text, mixed line ends, a picture that
    // cannot be read, a list without links, a link with no text, and keep().
    const QList<ReportValue> kinds{
        ReportValue::plain(QStringLiteral("plain")),
        ReportValue::plain(QString()),
        ReportValue::plain(QStringLiteral("two\nlines\r\nand\rmore")),
        ReportValue::lines(QStringLiteral("a\r\nb\rc\n")),
        ReportValue::picture(png),
        ReportValue::picture("no picture"),
        ReportValue::link(QStringLiteral("site"), QStringLiteral("http://x.org")),
        ReportValue::linkList({{"a@b.c", "mailto:a@b.c"}, {"plain line", ""}, {"x.org", "http://x.org"}}),
        ReportValue::linkList({}),
        ReportValue::linkList({{"", "http://empty"}, {"after", "http://after"}}),
        ReportValue::document(document),
        ReportValue::keep(),
    };
    const QStringList names{"Title", "Modified", "EMail", "Birthday", "Begin Date", "Begin Time", "End Date",
                            "End Time", "Completion", "Location", "User Name", "Account ID", "Photo", "Internet"};
    FakeSource source;
    // Custom fields as well, with mixed line ends, an empty value and a single line.
    source.fields = QList<std::pair<QString, QString>>{{"Phone", "1\n2\r\n3"}, {"Empty", ""}, {"Note", "one"}};
    for (int r = 0; r < 30; ++r) {
        QHash<QString, ReportValue> record;
        // Steps of 5 through 12 kinds meet each kind once before one repeats, as 5 and 12 share no
        // factor: in record 0 "Title" gets kind 0, "Modified" 5, "EMail" 10 and "Birthday" 3.
        // Adding the record's number moves them all on by one, so within 12 records each field has
        // had each kind.
        for (int n = 0; n < names.size(); ++n)
            record.insert(names.at(n), kinds.at((r + 5 * n) % kinds.size()));
        source.records.append(record);
    }
    // Days of 10, none and 20 records, each opening with a one-cell heading.
    struct Day
    {
        int first;
        int count;
    };
    const QList<Day> days{{0, 10}, {10, 0}, {10, 20}};
    // Shows the part of the records that belongs to one day. The days and the ungrouped report
    // share the same FakeSource, so the values are the same in both.
    struct DaySource : ReportFieldSource
    {
        FakeSource &all;
        int first = 0;
        int count = 0;
        explicit DaySource(FakeSource &source) : all(source) {}
        QString reportTitle() const override { return all.reportTitle(); }
        int recordCount() const override { return count; }
        // The builder counts from 0 within the day: record 0 of the third day is record 10 of the
        // whole source.
        void setRecord(int index) override { all.setRecord(first + index); }
        QString fieldCaption(const QString &name) const override { return all.fieldCaption(name); }
        ReportValue fieldValue(const QString &name) const override { return all.fieldValue(name); }
    } daySource(source);

    // Makes the whole report afresh, either with rows written directly (false) or by way of copies
    // and Qt's fragments (true). Nothing else may differ between the two calls.
    const auto build = [&](bool fragments) {
        source.current = 0;
        auto report = std::make_unique<QTextDocument>();
        // The two sources have different types, so one is cast to their common base to give the
        // choice a single type.
        ReportBuilder builder(grouped ? static_cast<ReportFieldSource &>(daySource) : source);
        builder.setLinkFormat(RichText::linkVariant(RichText::standardTextStyle(RichText::Jump1)));
        builder.setFragmentCells(fragments);
        if (grouped) {
            ReportGroups groups;
            groups.count = int(days.size());
            // Moves the source to the day asked for and tells how many records it has. This must
            // happen before the day's first setRecord(), which adds the day's start to its index.
            groups.open = [&](int day) {
                daySource.first = days.at(day).first;
                daySource.count = days.at(day).count;
                return daySource.count;
            };
            groups.heading = [](QTextDocument *heading) {
                QTextCursor c(heading);
                row(c, {100}, [](QTextCursor &cell, int) { cell.insertText("day"); }, QColor(244, 244, 244));
            };
            builder.build(*t, report.get(), groups);
        } else {
            builder.build(*t, report.get());
        }
        return report;
    };
    const auto direct = build(false);
    const auto copied = build(true);
    const QStringList lines = structure(direct.get());
    // Makes sure there is something to compare: two reports that both came out nearly empty would
    // be equal too.
    QVERIFY(lines.size() > 30);
    QCOMPARE(lines, structure(copied.get()));
}

void TestReportBuilder::grownTablesMatchAppendedRows_data()
{
    QTest::addColumn<bool>("paragraphs");    // cells of two paragraphs, the last one centred
    QTest::addColumn<bool>("emptyHeadings"); // groups opening with an empty heading: the table grows at each
    QTest::addColumn<bool>("markedText");    // text after the placeholder in its look, which loses its background
    QTest::newRow("centred last paragraphs") << true << false << false;
    QTest::newRow("grown again after empty headings") << false << true << false;
    // Both at once: the centred paragraphs have to stay right also when the table has been added
    // to several times.
    QTest::newRow("both") << true << true << false;
    QTest::newRow("text in a placeholder's look") << false << false << true;
    QTest::newRow("text in a placeholder's look, grown again") << true << true << true;
}

// A table grows by the waiting rows in whichever way spares format changes; the report is the one
// plain appended rows give.
void TestReportBuilder::grownTablesMatchAppendedRows()
{
    QFETCH(bool, paragraphs);
    QFETCH(bool, emptyHeadings);
    QFETCH(bool, markedText);
    const auto cells = [&](QTextCursor &cell, int col) {
        if (paragraphs) {
            cell.insertText("Item ");
            // The last paragraph of the cell has another format than the first. The alignment
            // shows whether new rows take each paragraph's own format or that of a neighbour.
            QTextBlockFormat centred;
            centred.setAlignment(Qt::AlignHCenter);
            cell.insertBlock(centred);
        }
        placeholder(cell, Value, col == 0 ? "Title" : "Completion");
        if (markedText)
            cell.insertText(" tail", marked());
    };
    const ReportTemplate t{"Notes", "t", {}, section([&](QTextCursor &c) { row(c, {200, 80, 80}, cells); }), {}};
    // Adds the start of the group to the index the builder gives: record 3 of the third group is 4
    // * 2 + 3 = 11. Without groups the start stays 0 and the index is used as it is.
    struct GroupedSource : FakeSource
    {
        int first = 0;
        void setRecord(int index) override { current = first + index; }
    } source;
    // Twelve records, "t0" with "0%" to "t11" with "55%".
    for (int r = 0; r < 12; ++r)
        source.records.append({{"Title", ReportValue::plain(QStringLiteral("t%1").arg(r))},
                               {"Completion", ReportValue::plain(QStringLiteral("%1%").arg(r * 5))}});
    const auto build = [&](bool fragments) {
        auto report = std::make_unique<QTextDocument>();
        ReportBuilder builder(source);
        builder.setFragmentCells(fragments);
        if (emptyHeadings) {
            ReportGroups groups;
            groups.count = 3;
            // Three groups of 4 use up the 12 records, so the grouped and the plain report hold
            // the same rows.
            groups.open = [&](int group) {
                source.first = 4 * group;
                return 4;
            };
            // Writes nothing, so no heading comes between the groups. Their rows must end up in
            // one table, which grows at each group.
            groups.heading = [](QTextDocument *) {};
            builder.build(t, report.get(), groups);
        } else {
            builder.build(t, report.get());
        }
        return report;
    };
    const auto grown = build(false);
    const auto appended = build(true);
    const QList<QTextTable *> tables = topTables(grown.get());
    // One table of 12 rows is expected with and without groups; a second table would mean that an
    // empty heading broke the list.
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables.first()->rows(), 12);
    // Row 11 holds the last record. The cell reads "t11", with "Item" and a paragraph break before
    // it or " tail" after it where the row of the data asks for them.
    QCOMPARE(cellText(tables.first(), 11, 0),
             (paragraphs ? QStringLiteral("Item \u2029t11") : QStringLiteral("t11")) + (markedText ? " tail" : ""));
    if (markedText) {
        QTextCursor tail(grown.get());
        // The cursor's character format is that of the character before it, so at the cell's end
        // it gives the look of " tail". In the last row this shows that rows added later were
        // cleared as well.
        tail.setPosition(tables.first()->cellAt(11, 0).lastPosition());
        QVERIFY(!tail.charFormat().hasProperty(QTextFormat::BackgroundBrush));
    }
    QCOMPARE(structure(grown.get()), structure(appended.get()));
}

QTEST_MAIN(TestReportBuilder)
#include "tst_reportbuilder.moc"
