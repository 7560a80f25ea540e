/*
 * Checks how an agenda of days and entries becomes a printable report, at three depths. Some tests
 * hand a small agenda to TodayLayout::build and inspect the resulting QTextDocument cell by cell.
 * Others go through TodayPrintout and look at the single current ReportWindow, its read-only
 * state, its heading styles and the refusal of a second print. The last two paginate the document
 * into a PDF and read the words back with pdftotext, so they depend on that tool. The current
 * report window and the active text source are shared by the whole process, which is why cleanup
 * resets both between tests.
 */
#include "../support/skipunlessci.h"
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/pdftext.h"
#include "../support/testcontext.h"
#include "data/datapacket.h"
#include "reminders/ui/todaycommand.h"
#include "reminders/ui/todaywindow.h"
#include "reports/reportpaginator.h"
#include "reports/reportstyles.h"
#include "reports/todaylayout.h"
#include "reports/ui/reportwindow.h"
#include "reports/ui/todayprintout.h"
#include "richtext/richdocument.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtextview.h"
#include "shell/languagetable.h"
#include "shell/options.h"
#include "shell/texts.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// A fixed locale keeps the expected date texts the same whatever the regional settings of the
// machine running the tests.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// Builds the row that opens a day. With only a date given it stands for a day without entries, as
// Monday does in weekAgenda.
AgendaRow dayRow(QDate day, AgendaRow::Kind kind = AgendaRow::None, const QString &text = {},
                 const QString &time = {}, bool completed = false)
{
    AgendaRow row;
    row.day = day;
    row.firstOfDay = true;
    row.kind = kind;
    row.text = text;
    row.timeText = time;
    row.completed = completed;
    return row;
}

// Builds a further entry of a day already opened by dayRow. It must follow that day's rows
// directly, since the cleared firstOfDay is what marks it as a continuation.
AgendaRow moreRow(QDate day, AgendaRow::Kind kind, const QString &text, const QString &time = {})
{
    AgendaRow row = dayRow(day, kind, text, time);
    row.firstOfDay = false;
    return row;
}

TodayAgenda agendaOf(const QString &heading, QList<AgendaRow> rows)
{
    return {QStringLiteral("Today"), heading, QStringLiteral("Calendar"), English, std::move(rows)};
}

// Monday 9 to Sunday 15 March 2026: three entries on Tuesday, two on Sunday.
TodayAgenda weekAgenda()
{
    const QDate monday(2026, 3, 9);
    QList<AgendaRow> rows{dayRow(monday),
                          dayRow(monday.addDays(1), AgendaRow::Birthday, QStringLiteral("Birthday: Ann")),
                          moreRow(monday.addDays(1), AgendaRow::Appointment, QStringLiteral("Dentist"), QStringLiteral("09:00")),
                          moreRow(monday.addDays(1), AgendaRow::Appointment, QStringLiteral("Lunch"), QStringLiteral("12:30"))};
    // Wednesday to Saturday have no entries and take rows 4 to 7. Sunday therefore starts at row
    // 8, and weekMergesEachDay relies on these row numbers.
    for (int d = 2; d <= 5; ++d)
        rows.append(dayRow(monday.addDays(d)));
    rows.append(dayRow(monday.addDays(6), AgendaRow::Appointment, QStringLiteral("Walk"), QStringLiteral("10:00")));
    rows.append(moreRow(monday.addDays(6), AgendaRow::Appointment, QStringLiteral("Call"), QStringLiteral("18:00")));
    return agendaOf(QStringLiteral("Week:  Monday, March 9, 2026 - Sunday, March 15, 2026"), rows);
}

// Finds a table among the direct children of a frame, in document order. An index past the end
// gives null, and so does a child frame that is not a table. The frame itself must not be null.
QTextTable *tableIn(QTextFrame *frame, int index)
{
    const QList<QTextFrame *> frames = frame->childFrames();
    return index < frames.size() ? qobject_cast<QTextTable *>(frames.at(index)) : nullptr;
}

// The report is one outer table with two tables nested in its cells: first the heading, then the
// agenda. The two nested lookups go through the outer table, so a test should verify that a table
// was found before using it.
QTextTable *outerTable(QTextDocument *document) { return tableIn(document->rootFrame(), 0); }
QTextTable *headingTable(QTextDocument *document) { return tableIn(outerTable(document), 0); }
QTextTable *agendaTable(QTextDocument *document) { return tableIn(outerTable(document), 1); }

// Selects from the first to the last position of the cell. Qt returns paragraph breaks in a
// selection as U+2029, so they are turned into line feeds to compare with ordinary strings. An
// inline picture comes out as one object replacement character.
QString cellText(QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The format of the cell's last character.
QTextCharFormat cellFormat(QTextTable *table, int row, int column)
{
    return table->cellAt(row, column).lastCursorPosition().charFormat();
}

// Format of the character at an offset within a block. QTextCursor::charFormat describes the
// character before the cursor, hence the extra 1: offset 2 in "  Today" puts the cursor at 3, just
// behind the T.
QTextCharFormat formatAt(QTextDocument *document, int block, int offset)
{
    QTextCursor c(document->findBlockByNumber(block));
    c.setPosition(c.block().position() + offset + 1);
    return c.charFormat();
}

// Writes a language file with a single text that translates to itself. The contents are the same
// for each name, so any difference between two loaded languages can come only from the file name.
QString languageFile(const QString &folder, const QString &name)
{
    DataTable t({{QStringLiteral("Name"), FieldType::WideString}, {QStringLiteral("Translated"), FieldType::WideString}});
    t.appendRow({QStringLiteral("Print"), QStringLiteral("Print")});
    const QString path = QDir(folder).filePath(name);
    writeDataPacketFile(path, t);
    return path;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data supplies the rows
// for the slot of the same name, and cleanup runs after each test and after each data row, also
// when one fails.
class TestTodayPrintout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void emptyDayView();
    void weekMergesEachDay();
    void entryKinds_data();
    void entryKinds();
    void reportWindowShowsItReadOnly();
    void headingsFollowTheLanguage();
    void printFromTodayRefusedWhileReportOpen();
    void pdfListsRowsInOrder();
    void continuedDaysAreNamed_data();
    void continuedDaysAreNamed();
};

// The report window outlives the test that opened it, so without this the next test would find it
// still open. Deleting null is harmless when no window was made. The text source is reset because
// headingsFollowTheLanguage points it at tables on its own stack.
void TestTodayPrintout::cleanup()
{
    delete ReportWindow::current();
    setActiveTextSource(nullptr);
}

// Checks the fixed frame of the report, block by block and table by table, with the smallest
// agenda: one day whose only row has no kind and the text "None".
void TestTodayPrintout::emptyDayView()
{
    const QDate day(2026, 3, 10);
    const TodayAgenda agenda = agendaOf(QStringLiteral("Day:  Tuesday, March 10, 2026"),
                                        {dayRow(day, AgendaRow::None, QStringLiteral("None"))});
    QTextDocument document;
    // Old content is put in first to prove that build replaces what the document holds instead of
    // adding to it.
    document.setPlainText(QStringLiteral("an earlier report"));
    TodayLayout::build(agenda, &document);

    // Caption, grey line, empty paragraph, view heading, empty paragraph, then the tables.
    QCOMPARE(document.findBlockByNumber(0).text(), QStringLiteral("  Today"));
    // The two leading spaces have a style of their own. The caption's style begins at offset 2,
    // which is why heading formats are read there throughout these tests.
    QCOMPARE(ReportStyles::styleNumber(formatAt(&document, 0, 0)), int(ReportStyles::NormalText));
    QCOMPARE(ReportStyles::styleNumber(formatAt(&document, 0, 2)), int(ReportStyles::ReportTitle));
    const QTextCharFormat line = formatAt(&document, 1, 0);
    QCOMPARE(line.objectType(), int(RichText::HorizontalLineObject));
    QCOMPARE(line.property(RichText::LineWidth).toInt(), 1);
    QCOMPARE(line.property(RichText::LineColor).value<QColor>(), QColor(128, 128, 128));
    QVERIFY(document.findBlockByNumber(2).text().isEmpty());
    QCOMPARE(document.findBlockByNumber(3).text(), QStringLiteral("  ") + agenda.heading);
    QCOMPARE(ReportStyles::styleNumber(formatAt(&document, 3, 2)), int(ReportStyles::Subheading));
    QVERIFY(document.findBlockByNumber(4).text().isEmpty());
    QVERIFY(!document.toPlainText().contains(QLatin1String("earlier")));

    QTextTable *outer = outerTable(&document);
    QVERIFY(outer);
    // Block 5 is already inside the outer table, so nothing stands between the empty paragraph and
    // the tables. currentTable gives the innermost table at the cursor, so this block is the outer
    // cell's own and lies before the nested heading table.
    QCOMPARE(QTextCursor(document.findBlockByNumber(5)).currentTable(), outer);
    QCOMPARE(outer->rows(), 2);
    QCOMPARE(outer->columns(), 1);
    QCOMPARE(RichText::tableLook(outer), TodayLayout::outerLook());
    QTextTable *heading = headingTable(&document);
    QVERIFY(heading);
    QCOMPARE(RichText::tableLook(heading), TodayLayout::headingLook());
    QCOMPARE(RichText::tableLook(heading).color, QColor(236, 245, 253));
    QCOMPARE(cellText(heading, 0, 0), QStringLiteral("Calendar"));
    QCOMPARE(ReportStyles::styleNumber(cellFormat(heading, 0, 0)), int(ReportStyles::Title));

    QTextTable *table = agendaTable(&document);
    QVERIFY(table);
    QCOMPARE(RichText::tableLook(table), TodayLayout::agendaLook());
    QCOMPARE(table->rows(), 1);
    QCOMPARE(table->columns(), 3);
    // The date and time columns have fixed widths, and the entry column between them takes up what
    // the page leaves.
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.value(0), QTextLength(QTextLength::FixedLength, 90));
    QCOMPARE(widths.value(1).type(), QTextLength::VariableLength);
    QCOMPARE(widths.value(2), QTextLength(QTextLength::FixedLength, 90));
    QCOMPARE(cellText(table, 0, 0), English.toString(day, QLocale::ShortFormat));
    QCOMPARE(ReportStyles::styleNumber(cellFormat(table, 0, 0)), int(ReportStyles::Normal));
    QCOMPARE(RichText::cellColor(table, 0, 0), QColor(230, 248, 236));
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("None"));
    QCOMPARE(ReportStyles::styleNumber(cellFormat(table, 0, 1)), int(ReportStyles::Normal));
    QVERIFY(cellText(table, 0, 2).isEmpty());
}

// Checks that the rows of one day share a single date cell. By agenda row, Monday is 0, Tuesday 1
// to 3, Wednesday to Saturday 4 to 7 and Sunday 8 and 9.
void TestTodayPrintout::weekMergesEachDay()
{
    const TodayAgenda agenda = weekAgenda();
    QTextDocument document;
    TodayLayout::build(agenda, &document);
    QTextTable *table = agendaTable(&document);
    QVERIFY(table);
    // The agenda table has no heading row of its own, so agenda row numbers can be used directly
    // as table row numbers.
    QCOMPARE(table->rows(), int(agenda.rows.size()));
    const QDate tuesday(2026, 3, 10);
    const QString tuesdayText = English.toString(tuesday, QLocale::ShortFormat);
    QCOMPARE(table->cellAt(1, 0).rowSpan(), 3);
    QCOMPARE(table->cellAt(3, 0).row(), 1);   // rows 2 and 3 belong to Tuesday's cell
    QCOMPARE(cellText(table, 1, 0), tuesdayText);
    // A count over the whole text also catches a date written into the merged rows 2 and 3. The
    // week heading does not add to it, as it names only Monday and Sunday.
    QCOMPARE(document.toPlainText().count(tuesdayText), 1);
    QCOMPARE(RichText::cellColor(table, 1, 0), QColor(230, 248, 236));
    QCOMPARE(table->cellAt(0, 0).rowSpan(), 1);
    QCOMPARE(table->cellAt(4, 0).rowSpan(), 1);
    QCOMPARE(RichText::cellColor(table, 7, 0), QColor(255, 240, 240));   // Saturday
    QCOMPARE(table->cellAt(8, 0).rowSpan(), 2);                        // the week's last day
    QCOMPARE(RichText::cellColor(table, 8, 0), QColor(255, 240, 240));
    QCOMPARE(cellText(table, 9, 1), QStringLiteral("Call"));
    QCOMPARE(cellText(table, 9, 2), QStringLiteral("18:00"));
    // No line between an entry and its time.
    for (int row : {0, 2, 9}) {
        const QTextTableCellFormat entry = table->cellAt(row, 1).format().toTableCellFormat();
        const QTextTableCellFormat time = table->cellAt(row, 2).format().toTableCellFormat();
        // The property has to be checked as well as its value, because a border style that was
        // never set also reads as BorderStyle_None. The opposite sides must stay unset so that
        // they keep the table's own lines.
        QVERIFY(entry.hasProperty(QTextFormat::TableCellRightBorderStyle));
        QCOMPARE(entry.rightBorderStyle(), QTextFrameFormat::BorderStyle_None);
        QVERIFY(!entry.hasProperty(QTextFormat::TableCellLeftBorderStyle));
        QVERIFY(time.hasProperty(QTextFormat::TableCellLeftBorderStyle));
        QCOMPARE(time.leftBorderStyle(), QTextFrameFormat::BorderStyle_None);
        QVERIFY(!time.hasProperty(QTextFormat::TableCellRightBorderStyle));
    }
}

// The kind is held as a plain number and cast back to AgendaRow::Kind in the test. Each row is
// given the time 09:00 there, so a false "timed" means that the layout leaves out a time it was
// given.
void TestTodayPrintout::entryKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<int>("style");      // of the entry; -1 for an empty cell
    QTest::addColumn<bool>("timed");     // the time cell holds the time, in the entry's style
    QTest::addColumn<bool>("marker");
    const int normal = ReportStyles::Normal;
    QTest::newRow("appointment") << 1 << "Dentist" << false << normal << true << false;
    QTest::newRow("completed appointment") << 1 << "Dentist" << true << int(ReportStyles::Completed) << true << false;
    QTest::newRow("birthday") << 3 << "Birthday: Ann" << false << int(ReportStyles::Birthday) << false << true;
    QTest::newRow("no kind") << int(AgendaRow::None) << "Other" << false << normal << false << false;
    QTest::newRow("markup and line breaks as typed") << 1 << "A & B <b>x</b>\nnext" << false << normal << true << false;
    // An entry without text leaves its time cell empty too, although the row has a time.
    QTest::newRow("empty text") << 1 << "" << false << -1 << false << false;
}

void TestTodayPrintout::entryKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, completed);
    QFETCH(int, style);
    QFETCH(bool, timed);
    QFETCH(bool, marker);
    const QDate day(2026, 3, 10);
    const TodayAgenda agenda = agendaOf(QStringLiteral("Day"),
        {dayRow(day, AgendaRow::Kind(kind), text, QStringLiteral("09:00"), completed)});
    QTextDocument document;
    TodayLayout::build(agenda, &document);
    QTextTable *table = agendaTable(&document);
    QVERIFY(table);
    const QString shown = cellText(table, 0, 1);
    // An empty cell has no entry character whose style could be compared, so the test ends here.
    if (style < 0) {
        QVERIFY(shown.isEmpty());
        QVERIFY(cellText(table, 0, 2).isEmpty());
        return;
    }
    // The marker is a picture inside the text and counts as one character, so a birthday reads as
    // U+FFFC followed by "Birthday: Ann".
    QCOMPARE(shown, marker ? QString(QChar::ObjectReplacementCharacter) + text : text);
    const QTextCharFormat entry = cellFormat(table, 0, 1);
    QCOMPARE(ReportStyles::styleNumber(entry), style);
    QCOMPARE(entry.fontStrikeOut(), completed);
    if (completed)
        QCOMPARE(entry.foreground().color(), QColor(128, 128, 128));
    QCOMPARE(cellText(table, 0, 2), timed ? QStringLiteral("09:00") : QString());
    if (timed)
        QCOMPARE(cellFormat(table, 0, 2), entry);
    if (marker) {
        // One step past the start of the cell puts the picture just before the cursor, where
        // charFormat reports on it.
        QTextCursor c = table->cellAt(0, 1).firstCursorPosition();
        c.movePosition(QTextCursor::NextCharacter);
        const QTextImageFormat picture = c.charFormat().toImageFormat();
        QVERIFY(picture.isValid());
        QImage image;
        QVERIFY(image.loadFromData(RichText::picturePng(&document, picture.name())));
        QCOMPARE(image.size(), QSize(16, 10));
        // QImage treats images of different pixel formats as unequal, and decoding the PNG may
        // give another format than the drawn marker has. The expected picture is therefore
        // converted to the decoded one's format first.
        QCOMPARE(image, TodayLayout::markerPicture(TodayLayout::Marker::Blue).convertToFormat(image.format()));
    }
}

void TestTodayPrintout::reportWindowShowsItReadOnly()
{
    FakeClock clock;
    TestContext run(clock);
    // The second argument supplies the Today window. None is needed when an agenda is printed
    // directly.
    TodayPrintout printout(&run.context, [] { return nullptr; });
    QVERIFY(!printout.reportWindowOpen());
    printout.printAgenda(weekAgenda());
    ReportWindow *window = ReportWindow::current();
    QVERIFY(window);
    QVERIFY(printout.reportWindowOpen());
    QVERIFY(window->isVisible());
    QVERIFY(window->isViewMode());
    // Filling the window must not count as an edit, and the view must start at the top of the
    // report, not at the end of the inserted text.
    QVERIFY(!window->document()->isModified());
    QCOMPARE(window->editor()->activeView()->textCursor().position(), 0);
    QVERIFY(agendaTable(window->document()));
    QCOMPARE(agendaTable(window->document())->cellAt(1, 0).rowSpan(), 3);
    // Brought back from the task bar as it was.
    window->showMinimized();
    printout.restoreReportWindow();
    QVERIFY(!window->isMinimized());
    QVERIFY(window->close());
    QVERIFY(!printout.reportWindowOpen());
}

// Headings are bold in both languages but italic only in English. The second half switches the
// language while the report is open, so the existing document has to be restyled without being
// printed again.
void TestTodayPrintout::headingsFollowTheLanguage()
{
    FakeClock clock;
    TestContext run(clock);
    LanguageTable arabic;
    QVERIFY(arabic.load(languageFile(run.dir.path(), QStringLiteral("Arabic.ln"))));
    setActiveTextSource(&arabic);
    TodayPrintout printout(&run.context, [] { return nullptr; });
    printout.printAgenda(weekAgenda());
    QTextDocument *document = ReportWindow::current()->document();
    // Reads the formats afresh at each call, for the caption, the view heading and the table
    // heading. The document pointer is kept across the language change, so translateTexts must go
    // on using the same document.
    auto headings = [document] {
        return QList<QTextCharFormat>{formatAt(document, 0, 2), formatAt(document, 3, 2),
                                      cellFormat(headingTable(document), 0, 0)};
    };
    for (const QTextCharFormat &format : headings()) {
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QVERIFY(!format.fontItalic());
    }
    LanguageTable english;
    QVERIFY(english.load(languageFile(run.dir.path(), QStringLiteral("English.ln"))));
    setActiveTextSource(&english);
    // Changing the active source is followed by this explicit call, which brings the open window
    // up to date.
    ReportWindow::current()->translateTexts();
    for (const QTextCharFormat &format : headings()) {
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QVERIFY(format.fontItalic());
    }
}

// Goes the whole way from a stored appointment through Ctrl+P in the Today window to the report. A
// second Ctrl+P must show a message, bring the report window back and leave its contents alone.
void TestTodayPrintout::printFromTodayRefusedWhileReportOpen()
{
    TasksDb db;
    QVERIFY(db.open());
    db.store(TasksDb::appointment(QStringLiteral("Dentist"), at(2025, 3, 5, 9), at(2025, 3, 5, 10)));
    FakeClock clock{at(2025, 3, 5, 8, 45)};
    TestContext run(clock);
    Options options;
    run.context.setDatabase(&db.db);
    run.context.setOptions(&options);
    TodayCommand today(run.context, nullptr, nullptr);
    // The window is asked for when needed, not passed in, because the printout is constructed
    // before today.open is called.
    TodayPrintout printout(&run.context, [&today] { return today.window(); });
    today.setPrintHooks(&printout);
    today.open(QDate(2025, 3, 5));
    MessageRecorder messages;
    QTest::keyClick(today.window(), Qt::Key_P, Qt::ControlModifier);
    ReportWindow *window = ReportWindow::current();
    QVERIFY(window);
    QVERIFY(messages.texts().isEmpty());
    QTextTable *table = agendaTable(window->document());
    QVERIFY(table);
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Dentist"));
    // The HTML is kept to prove that the refused print did not rebuild the report. Comparing the
    // window pointer alone would miss new contents in the same window.
    const QString built = window->document()->toHtml();
    // Minimised so that the refusal can be seen to restore the window.
    window->showMinimized();
    QTest::keyClick(today.window(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Please close the print preview window.")});
    QCOMPARE(ReportWindow::current(), window);
    QVERIFY(!window->isMinimized());
    QCOMPARE(window->document()->toHtml(), built);
}

void TestTodayPrintout::pdfListsRowsInOrder()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    const TodayAgenda agenda = weekAgenda();
    QTextDocument document;
    TodayLayout::build(agenda, &document);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("today.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        ReportPaginator pages(document, writer, PrintSettings(), QDate(2026, 3, 9), QTime(8, 0));
        QPainter painter(&writer);
        for (int page = 1; page <= pages.pageCount(); ++page) {
            // QPdfWriter starts on its first page by itself, so a new page is asked for only from
            // the second one on. Doing it each time would leave an empty first page.
            if (page > 1)
                writer.newPage();
            pages.paintPage(painter, page);
        }
    }
    QProcess text;
    // The option -layout keeps the texts of a table row on one line, and the final dash sends the
    // result to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QStringList expected{QStringLiteral("Today"), QStringLiteral("Calendar")};
    // Lists the texts in reading order, with the date only on a day's first row. Tuesday gives its
    // date, "Birthday: Ann", "Dentist", "09:00", "Lunch" and "12:30".
    for (const AgendaRow &row : agenda.rows) {
        if (row.firstOfDay)
            expected << agenda.dayText(row);
        if (!row.text.isEmpty())
            expected << row.text;
        if (!row.timeText.isEmpty())
            expected << row.timeText;
    }
    int from = 0;
    for (const QString &item : expected) {
        const int at = printed.indexOf(item, from);
        QVERIFY2(at >= 0, qPrintable(item + QLatin1String(" missing or out of order in:\n") + printed));
        // The search goes on behind the text just found, so a text that is present but too early
        // counts as missing.
        from = at + int(item.size());
    }
}

void TestTodayPrintout::continuedDaysAreNamed_data()
{
    // Where pages end depends on the font: several papers give a few dozen page ends.
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("inSteps");
    QTest::newRow("A4") << int(QPageSize::A4) << false;
    QTest::newRow("A5") << int(QPageSize::A5) << false;
    QTest::newRow("A6") << int(QPageSize::A6) << false;
    QTest::newRow("A6, formatted in steps") << int(QPageSize::A6) << true;
}

// A day whose entries go on to the next page is named there beside its first entry.
void TestTodayPrintout::continuedDaysAreNamed()
{
    QFETCH(int, paper);
    QFETCH(bool, inSteps);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    // A month of seven entries a day, named by day and entry.
    const QDate first(2026, 3, 1);
    QList<AgendaRow> rows;
    // Makes 31 times 7, that is 217 rows. The text gives the position away: e4n2 is the third
    // entry of the fifth day and stands at row 4 * 7 + 2 = 30.
    for (int day = 0; day < 31; ++day) {
        for (int i = 0; i < 7; ++i) {
            const QString text = QStringLiteral("e%1n%2").arg(day).arg(i);
            rows.append(i == 0 ? dayRow(first.addDays(day), AgendaRow::Appointment, text, QStringLiteral("09:00"))
                               : moreRow(first.addDays(day), AgendaRow::Appointment, text, QStringLiteral("10:00")));
        }
    }
    const TodayAgenda agenda = agendaOf(QStringLiteral("Month:  March 2026"), rows);
    QTextDocument document;
    TodayLayout::build(agenda, &document);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("today.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        writer.setResolution(600);
        PrintSettings settings;
        // Without header and footer, a date printed in the margin cannot be taken for the name of
        // a continued day.
        settings.headerText.clear();
        settings.footerText.clear();
        std::unique_ptr<ReportPaginator> pages;
        if (inSteps) {
            // The constructor for layout in steps takes ownership of its document, so it is given
            // a clone, with the picture bytes copied across separately.
            std::unique_ptr<QTextDocument> copy(document.clone());
            RichText::copyPictureBytes(&document, copy.get());
            pages = std::make_unique<ReportPaginator>(std::move(copy), writer, settings, first, QTime(8, 0));
            // layOutStep returns false while work remains. Until it returns true no page may be
            // reported as ready, because naming the continued days can still change the pages.
            while (!pages->layOutStep(1))
                QCOMPARE(pages->readyPages(), 0);   // nothing shown before the days are named
        } else {
            pages = std::make_unique<ReportPaginator>(document, writer, settings, first, QTime(8, 0));
        }
        // With a single page no day could be continued, and the checks below would prove nothing.
        QVERIFY(pages->pageCount() >= 2);
        QPainter painter(&writer);
        for (int page = 1; page <= pages->pageCount(); ++page) {
            if (page > 1)
                writer.newPage();
            pages->paintPage(painter, page);
        }
    }
    const QList<PdfWord> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());
    // Captures only the day number, so e12n3 gives 12. The anchors keep out other words that
    // merely contain such a text.
    const QRegularExpression entry(QStringLiteral("^e(\\d+)n\\d+$"));
    int entries = 0;
    // Takes the page of the last word as the highest page number, which relies on pdfWords listing
    // the words in page order.
    for (int page = 1; page <= words.last().page; ++page) {
        // The page's first entry, and its day's name beside it.
        const PdfWord *top = nullptr;
        int day = -1;
        for (const PdfWord &word : words) {
            const QRegularExpressionMatch m = entry.match(word.text);
            if (word.page != page || !m.hasMatch())
                continue;
            ++entries;
            // The entry nearest the top is the one with the smallest top coordinate, whatever
            // order the words are listed in.
            if (!top || word.box.top() < top->box.top()) {
                top = &word;
                day = m.captured(1).toInt();
            }
        }
        if (!top)
            continue;
        // Each day has seven rows, so day * 7 is its first: day 12 starts at row 84 and is 13
        // March.
        const QString name = agenda.dayText(rows.at(day * 7));
        // The name must be on the same page and begin above the middle of the top entry, so a name
        // further down does not count. It is compared with single words, which works only while a
        // day's name contains no space. A page that opens with a new day passes through its
        // ordinary date cell.
        const bool named = std::any_of(words.cbegin(), words.cend(), [&](const PdfWord &word) {
            return word.page == page && word.text == name && word.box.top() < top->box.center().y();
        });
        QVERIFY2(named, qPrintable(QStringLiteral("page %1 goes on with %2 without naming its day %3")
                                       .arg(page).arg(top->text, name)));
    }
    // The total over the pages shows that no entry was lost or printed twice at a page end, and
    // that the pattern did match the words.
    QCOMPARE(entries, 31 * 7);
}

// The class is declared in a source file, so the code moc generates for it has to be included
// here, after the declaration.
QTEST_MAIN(TestTodayPrintout)
#include "tst_todayprintout.moc"
