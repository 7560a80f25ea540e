#include "../support/skipunlessci.h"
#include "../appointments/tasksdb.h"
#include "../support/datefieldfit.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/blankrows.h"
#include "../support/pdftext.h"
#include "../support/tabwalk.h"
#include "../support/testcontext.h"

#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "reports/reportbuilder.h"
#include "reports/reportpaginator.h"
#include "reports/reportstyles.h"
#include "reports/ui/appointmentsprintdialog.h"
#include "reports/ui/reportprintdialogs.h"
#include "reports/ui/reportwindow.h"
#include "richtext/richdocument.h"
#include "workspace/listroles.h"
#include "workspace/ui/listpictures.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>

#include <algorithm>

namespace {

// Its Cancel is pressed in the build's last turn, once the report is complete (the report it
// built is kept to watch).
class CancelledOnceBuilt : public AppointmentsPrintDialog
{
public:
    using AppointmentsPrintDialog::AppointmentsPrintDialog;
    bool cancel = false;
    QPointer<QTextDocument> report;
    QPointer<ReportWindow> window;

protected:
    bool buildReport(ReportBuilder &builder, const ReportTemplate &chosen, QTextDocument *built) override
    {
        const bool done = AppointmentsPrintDialog::buildReport(builder, chosen, built);
        report = built;
        window = ReportWindow::current();
        if (cancel)
            reject();
        return done;
    }
};

const QString shipped = QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/Templates.RPT");

QString cellText(QTextTable *table, int row, int column)
{
    QTextCursor c = table->cellAt(row, column).firstCursorPosition();
    c.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

bool isHeading(QTextTable *table)
{
    return table->rows() == 1 && table->columns() == 1
        && table->format().background().color() == QColor(244, 244, 244);
}

// A day's heading joined into the list: one grey cell across all columns.
bool isHeadingRow(QTextTable *table, int row)
{
    const QTextTableCell cell = table->cellAt(row, 0);
    return table->columns() > 1 && cell.columnSpan() == table->columns()
        && cell.format().background().color() == QColor(244, 244, 244);
}

QList<QImage> images(QTextDocument *report)
{
    QList<QImage> out;
    for (QTextBlock block = report->begin(); block.isValid(); block = block.next()) {
        // Table cells are blocks of the document too.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            if (image.isValid())
                out << report->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
        }
    }
    return out;
}

} // namespace

class TestAppointmentsPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void monthGroupedByDate();
    void listHeadingsOverTheirColumnsOnEveryPage_data();
    void listHeadingsOverTheirColumnsOnEveryPage();
    void pagesReadyWhileFormattingAreFinal();
    void headingColourStaysOffPageEnds_data();
    void headingColourStaysOffPageEnds();
    void lastRowOfAPageEndsAtItsText_data();
    void lastRowOfAPageEndsAtItsText();
    void rowsWithAPictureMoveWhole_data();
    void rowsWithAPictureMoveWhole();
    void daysAreNamedOnEveryPageTheyAreOn_data();
    void daysAreNamedOnEveryPageTheyAreOn();
    void priorityPictures();
    void oneDayUngrouped();
    void refusals();
    void opensOnTheListsDay();
    void emptyTableFooter();
    void timesWithoutSeconds_data();
    void timesWithoutSeconds();
    void periodFieldsShowWholeDates_data();
    void periodFieldsShowWholeDates();
    void cancelWhileBuilding();
    void longReportGoesInSteps_data();
    void longReportGoesInSteps();
    void tabFollowsReadingOrder();
    void typedPeriodThenOkClicked_data();
    void typedPeriodThenOkClicked();
    void periodAccessLetterTypesTheFromDate_data();
    void periodAccessLetterTypesTheFromDate();

private:
    void choosePeriod(AppointmentsPrintDialog &dialog, QDate first, QDate last);
    void storeSixWeeks(QDate first);
    struct SixWeeksPages
    {
        QTemporaryDir dir;
        QPdfWriter writer{dir.filePath(QStringLiteral("unused.pdf"))};
        std::unique_ptr<ReportPaginator> pages;
    };
    // Six weeks from 1 Jan 2024 listed and paginated on `paper` at `resolution`, without header
    // or footer; null when the list was not built.
    std::unique_ptr<SixWeeksPages> printSixWeeks(int paper, int resolution);

    FakeClock m_clock;
    std::unique_ptr<TestContext> m_run;
    std::unique_ptr<TasksDb> m_tasks;
};

void TestAppointmentsPrint::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_run = std::make_unique<TestContext>(m_clock);
    m_tasks = std::make_unique<TasksDb>();
    QVERIFY(m_tasks->open());
    m_run->context.setDatabase(&m_tasks->db);
    AppointmentRecord weekly = TasksDb::appointment("weekly", at(2023, 3, 2, 9), at(2023, 3, 2, 10));
    weekly.repeat = QStringLiteral("11");
    weekly.countVal = 7;
    m_tasks->store(weekly);
    AppointmentRecord done = TasksDb::appointment("done", at(2023, 3, 10, 8), at(2023, 3, 10, 9));
    done.completion = 100;
    done.priority = QStringLiteral("0");
    m_tasks->store(done);
    m_tasks->store(TasksDb::appointment("open", at(2023, 3, 10, 11), at(2023, 3, 10, 12)));
}

void TestAppointmentsPrint::cleanup()
{
    delete ReportWindow::current();
    m_run->context.setDatabase(nullptr);
    m_tasks.reset();
    m_run.reset();
}

void TestAppointmentsPrint::choosePeriod(AppointmentsPrintDialog &dialog, QDate first, QDate last)
{
    dialog.setTemplateFolder(shipped);
    dialog.loadTemplates();
    dialog.templateBox()->setCurrentIndex(dialog.templateBox()->findText("Appointments - list"));
    QVERIFY(dialog.templateBox()->currentIndex() >= 0);
    dialog.allChoice()->setChecked(true);
    dialog.fromField()->setMoment(Moment::fromDate(first).value());
    dialog.toField()->setMoment(Moment::fromDate(last).value());
}

std::unique_ptr<TestAppointmentsPrint::SixWeeksPages> TestAppointmentsPrint::printSixWeeks(int paper, int resolution)
{
    const QDate first(2024, 1, 1);
    storeSixWeeks(first);
    AppointmentsPrintDialog dialog(&m_run->context, first, DayTable::ByBegin);
    choosePeriod(dialog, first, first.addDays(41));
    if (!dialog.print())
        return nullptr;
    auto printed = std::make_unique<SixWeeksPages>();
    printed->writer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    printed->writer.setResolution(resolution);
    PrintSettings settings;
    settings.headerText.clear();
    settings.footerText.clear();
    printed->pages = std::make_unique<ReportPaginator>(*ReportWindow::current()->document(), printed->writer,
                                                       settings, first, QTime(9, 0));
    return printed;
}

// Four appointments a day for six weeks, with titles of different lengths: several pages.
void TestAppointmentsPrint::storeSixWeeks(QDate first)
{
    for (int day = 0; day < 42; ++day) {
        for (int i = 0; i < 4; ++i) {
            const QDate date = first.addDays(day);
            AppointmentRecord record = TasksDb::appointment(
                QStringLiteral("appt%1%2").arg(day).arg(QString(i * 6, QLatin1Char('x'))),
                at(date.year(), date.month(), date.day(), 8 + 2 * i), at(date.year(), date.month(), date.day(), 9 + 2 * i));
            record.completion = 25 * i;
            m_tasks->store(record);
        }
    }
}

void TestAppointmentsPrint::monthGroupedByDate()
{
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByBegin);
    choosePeriod(dialog, QDate(2023, 3, 1), QDate(2023, 3, 31));
    QVERIFY(dialog.groupBox()->isChecked());
    QVERIFY(dialog.print());
    QCOMPARE(dialog.progressBar()->maximum(), 31);

    QTextDocument *report = ReportWindow::current()->document();
    QStringList headings;
    QStringList details; // title and begin date of each details row, in order
    QList<QTextImageFormat> priorities;
    bool columnHeadings = true;
    for (QTextFrame *frame : report->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QVERIFY(!isHeading(table));
        // The column headings, then a table for each day: its heading as its heading row (kept
        // with its first row and repeated on each page the day goes on to), then its rows.
        QCOMPARE(table->format().headerRowCount(), 1);
        if (columnHeadings) {
            QCOMPARE(table->rows(), 1);
            QCOMPARE(cellText(table, 0, 0), QStringLiteral("Title"));
            columnHeadings = false;
            continue;
        }
        QVERIFY(isHeadingRow(table, 0));
        headings << cellText(table, 0, 0);
        for (int r = 1; r < table->rows(); ++r) {
            QVERIFY(!isHeadingRow(table, r));
            details << cellText(table, r, 0) + " " + cellText(table, r, 1);
        }
    }
    const QLocale locale;
    QStringList expectedHeadings;
    for (int day : {2, 9, 10, 16, 23, 30})
        expectedHeadings << locale.toString(QDate(2023, 3, day), QLocale::LongFormat);
    QCOMPARE(headings, expectedHeadings);
    QStringList expectedDetails;
    for (const auto &[title, day] : {std::pair{"weekly", 2}, {"weekly", 9}, {"done", 10}, {"open", 10}, {"weekly", 16},
                                     {"weekly", 23}, {"weekly", 30}})
        expectedDetails << QString::fromLatin1(title) + " " + locale.toString(QDate(2023, 3, day), QLocale::ShortFormat);
    QCOMPARE(details, expectedDetails);

    // Completion 100 is the check picture, 0 is "0%".
    const QString text = report->toPlainText();
    QVERIFY(text.contains("0%"));
    QVERIFY(!text.contains("100%"));
    QVERIFY(images(report).contains(QImage::fromData(AppointmentsReportSource::completedPicture())));
}

void TestAppointmentsPrint::listHeadingsOverTheirColumnsOnEveryPage_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("grouped by date") << true;
    QTest::newRow("not grouped") << false;
}

void TestAppointmentsPrint::listHeadingsOverTheirColumnsOnEveryPage()
{
    QFETCH(bool, grouped);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    const QDate first(2024, 1, 1);
    storeSixWeeks(first);
    AppointmentsPrintDialog dialog(&m_run->context, first, DayTable::ByBegin);
    choosePeriod(dialog, first, first.addDays(41));
    dialog.groupBox()->setChecked(grouped);
    QVERIFY(dialog.print());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(1200);
        PrintSettings settings;
        settings.headerText.clear();
        settings.footerText.clear();
        ReportPaginator pages(*ReportWindow::current()->document(), writer, settings, first, QTime(9, 0));
        QVERIFY(pages.pageCount() >= 3);
        QPainter painter(&writer);
        for (int page = 1; page <= pages.pageCount(); ++page) {
            if (page > 1)
                writer.newPage();
            pages.paintPage(painter, page);
        }
    }
    const QList<PdfWord> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());
    const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d$"));
    const QRegularExpression percent(QStringLiteral("^\\d+%$"));
    // Every row printed once.
    QCOMPARE(std::count_if(words.cbegin(), words.cend(), [](const PdfWord &w) { return w.text.startsWith(QLatin1String("appt")); }),
             42 * 4);
    const int pages = words.last().page;
    for (int page = 1; page <= pages; ++page) {
        QList<PdfWord> onPage;
        for (const PdfWord &word : words)
            if (word.page == page)
                onPage << word;
        // The heading row: the first "Title" of the page and the words beside it.
        const auto title = std::find_if(onPage.cbegin(), onPage.cend(), [](const PdfWord &w) { return w.text == u"Title"; });
        QVERIFY2(title != onPage.cend(), qPrintable(QStringLiteral("no headings on page %1").arg(page)));
        // Once per page, above every row of the page.
        QCOMPARE(std::count_if(onPage.cbegin(), onPage.cend(), [](const PdfWord &w) { return w.text == u"Title"; }), 1);
        for (const PdfWord &word : std::as_const(onPage))
            QVERIFY2(!word.text.startsWith(QLatin1String("appt")) || word.box.top() > title->box.bottom(),
                     qPrintable(QStringLiteral("page %1: \"%2\" above the headings").arg(page).arg(word.text)));
        // The heading words, column by column: how a heading wraps in its column depends on the font.
        static const QStringList headingWords{"Title", "Begin", "Date", "Time", "End", "Completion"};
        QList<PdfWord> heading;
        for (const PdfWord &word : std::as_const(onPage)) {
            if (word.box.top() > title->box.top() - 1 && word.box.top() < title->box.top() + 2.5 * title->box.height()
                && headingWords.contains(word.text))
                heading << word;
        }
        std::sort(heading.begin(), heading.end(), [](const PdfWord &a, const PdfWord &b) {
            return qAbs(a.box.left() - b.box.left()) < 1 ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
        });
        QStringList row;
        QList<qreal> x;
        for (const PdfWord &word : std::as_const(heading)) {
            row << word.text;
            x << word.box.left();
        }
        QCOMPARE(row, (QStringList{"Title", "Begin", "Date", "Begin", "Time", "End", "Date", "End", "Time", "Completion"}));
        const qreal titleX = x.at(0), beginDateX = x.at(1), beginTimeX = x.at(3), endDateX = x.at(5),
                    endTimeX = x.at(7), completionX = x.at(9);
        const auto near = [](qreal a, qreal b) { return qAbs(a - b) < 1.5; };
        int cells = 0;
        for (const PdfWord &word : std::as_const(onPage)) {
            if (word.box.top() < title->box.bottom())
                continue;
            bool placed = true;
            if (date.match(word.text).hasMatch())
                placed = near(word.box.left(), beginDateX) || near(word.box.left(), endDateX);
            else if (time.match(word.text).hasMatch())
                placed = near(word.box.left(), beginTimeX) || near(word.box.left(), endTimeX);
            else if (percent.match(word.text).hasMatch())
                placed = near(word.box.left(), completionX);
            else if (word.text.startsWith(QLatin1String("appt")))
                placed = near(word.box.left(), titleX);
            else
                continue;
            ++cells;
            QVERIFY2(placed, qPrintable(QStringLiteral("page %1: \"%2\" at %3").arg(page).arg(word.text).arg(word.box.left())));
        }
        QVERIFY(cells > 20);
    }
}

// The pages that can be shown while the rest of a long list is formatted are those printed once
// it all is: its tables read before the layout has ended, its headings over its columns.
void TestAppointmentsPrint::pagesReadyWhileFormattingAreFinal()
{
    const QDate first(2024, 1, 1);
    storeSixWeeks(first);
    AppointmentsPrintDialog dialog(&m_run->context, first, DayTable::ByBegin);
    choosePeriod(dialog, first, first.addDays(41));
    QVERIFY(dialog.print());
    const QTextDocument *report = ReportWindow::current()->document();
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("unused.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    std::unique_ptr<QTextDocument> copy(report->clone());
    RichText::copyPictureBytes(report, copy.get());
    ReportPaginator pages(std::move(copy), writer, PrintSettings(), first, QTime(9, 0));
    const auto picture = [&pages](int page) {
        const QRectF paper = pages.paperRect();
        QImage image(QSize(400, int(400 * paper.height() / paper.width())), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(image.width() / paper.width(), image.width() / paper.width());
        painter.translate(-paper.topLeft());
        pages.paintPage(painter, page);
        return image;
    };
    QList<QImage> early;
    // Steps as short as can be: the layout goes on a table at a time. Drawing a page shown early
    // lays out nothing past it (the whole report at once was a stall of a minute on a year).
    bool laidOutWhole = false;
    while (!pages.layOutStep(1)) {
        const QTextBlock end = pages.copy()->lastBlock();
        const bool endLaidOut = end.layout()->lineCount() > 0;
        while (early.size() < pages.readyPages())
            early << picture(int(early.size()) + 1);
        laidOutWhole = laidOutWhole || (!endLaidOut && end.layout()->lineCount() > 0);
    }
    QVERIFY(!laidOutWhole);
    QVERIFY(pages.pageCount() >= 4);
    QVERIFY(early.size() >= 2);
    QVERIFY(early.size() < pages.pageCount());
    for (int page = 1; page <= early.size(); ++page)
        QVERIFY2(picture(page) == early.at(page - 1), qPrintable(QStringLiteral("page %1").arg(page)));
}

void TestAppointmentsPrint::headingColourStaysOffPageEnds_data()
{
    // Where pages end depends on the font: several papers and resolutions give a few dozen page
    // ends, some of them under a row the layout does not stretch to the page's end.
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("resolution");
    QTest::newRow("A5, 96 dpi") << int(QPageSize::A5) << 96;
    QTest::newRow("A5, 300 dpi") << int(QPageSize::A5) << 300;
    QTest::newRow("A4, 600 dpi") << int(QPageSize::A4) << 600;
    QTest::newRow("A6, 300 dpi") << int(QPageSize::A6) << 300;
}

// The list's tables have the column headings' colour, which their rows' white cells cover: where
// a page ends under a row that the next does not follow on that page, the colour must not show as
// a strip. On every page it shows only above the page's first row (in the headings).
void TestAppointmentsPrint::headingColourStaysOffPageEnds()
{
    QFETCH(int, paper);
    QFETCH(int, resolution);
    const std::unique_ptr<SixWeeksPages> printed = printSixWeeks(paper, resolution);
    QVERIFY(printed);
    ReportPaginator &pages = *printed->pages;
    QVERIFY(pages.pageCount() >= 4);
    const qreal height = pages.printArea().height();
    // The top of the first row on each page (the column headings of page 1 left out).
    const QTextDocument *copy = pages.copy();
    QAbstractTextDocumentLayout *layout = copy->documentLayout();
    QList<qreal> firstRowTop(pages.pageCount(), height);
    bool headings = true;
    for (QTextFrame *frame : copy->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int r = headings ? 1 : 0; r < table->rows(); ++r) {
            const qreal top = layout->blockBoundingRect(table->cellAt(r, 0).firstCursorPosition().block()).top();
            const int page = int(top / height);
            firstRowTop[page] = std::min(firstRowTop.at(page), top - page * height);
        }
        headings = false;
    }
    const QRgb headingColour = QColor(230, 240, 250).rgb();
    int headed = 0;
    for (int page = 1; page <= pages.pageCount(); ++page) {
        QImage image(pages.printArea().size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            pages.paintPage(painter, page);
        }
        bool above = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != headingColour)
                    continue;
                if (y >= firstRowTop.at(page - 1))
                    QFAIL(qPrintable(QStringLiteral("page %1: the headings' colour at %2, %3, under the first row at %4 of %5")
                                         .arg(page).arg(x).arg(y).arg(firstRowTop.at(page - 1)).arg(image.height())));
                above = true;
            }
        }
        headed += above ? 1 : 0;
    }
    // The headings keep their colour.
    QCOMPARE(headed, pages.pageCount());
}

void TestAppointmentsPrint::lastRowOfAPageEndsAtItsText_data()
{
    headingColourStaysOffPageEnds_data();
}

// A row the next does not follow on its page is as tall as its text: the layout stretches it to
// the page's end, but its border and background end under its text and padding, closed there.
void TestAppointmentsPrint::lastRowOfAPageEndsAtItsText()
{
    QFETCH(int, paper);
    QFETCH(int, resolution);
    const std::unique_ptr<SixWeeksPages> printed = printSixWeeks(paper, resolution);
    QVERIFY(printed);
    ReportPaginator &pages = *printed->pages;
    QVERIFY(pages.pageCount() >= 4);
    const qreal height = pages.printArea().height();
    // Each page's last row: where its text ends, where its padding and borders do, and a column
    // inside its first cell. The layout's units are the device's pixels, a table's lengths
    // those of a 96-dpi screen.
    struct PageEnd
    {
        qreal text = 0;
        qreal end = 0;
        int x = 0;
    };
    const qreal scale = resolution / 96.0;
    const QTextDocument *copy = pages.copy();
    QAbstractTextDocumentLayout *layout = copy->documentLayout();
    QList<PageEnd> ends(pages.pageCount());
    for (QTextFrame *frame : copy->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        const QTextTableFormat format = table->format();
        // Under a row's text: its padding, its border, the spacing, the table's padding and border.
        const qreal below = (format.cellPadding() + 2 * format.border() + format.cellSpacing() + format.padding()) * scale;
        for (int r = 0; r < table->rows(); ++r) {
            qreal text = 0;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextBlock last = table->cellAt(r, c).lastCursorPosition().block();
                text = std::max(text, layout->blockBoundingRect(last).bottom() + last.blockFormat().bottomMargin() * scale);
            }
            const QRectF start = layout->blockBoundingRect(table->cellAt(r, 0).firstCursorPosition().block());
            const int page = int(start.top() / height);
            if (text - page * height > ends.at(page).text)
                ends[page] = {text - page * height, text + below - page * height, int(start.left()) + 1};
        }
    }
    for (int page = 1; page <= pages.pageCount(); ++page) {
        const PageEnd &end = ends.at(page - 1);
        // A row whose lines go on to the next page ends this one.
        if (end.end >= height)
            continue;
        QImage image(pages.printArea().size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            pages.paintPage(painter, page);
        }
        const QRgb white = QColor(Qt::white).rgb();
        // A screen pixel of rounding: borders are drawn smoothed at the device's resolution.
        const int from = int(std::ceil(end.end + scale));
        const QPoint drawn = firstPixelNotOf(image, from, white);
        if (drawn.y() >= 0)
            QFAIL(qPrintable(QStringLiteral("page %1: drawn at %2, %3, under the last row ending at %4 of %5")
                                 .arg(page).arg(drawn.x()).arg(drawn.y()).arg(end.end).arg(image.height())));
        bool closed = false;
        for (int y = int(std::ceil(end.text)); y < from && y < image.height(); ++y)
            closed = closed || image.pixel(end.x, y) != white;
        QVERIFY2(closed, qPrintable(QStringLiteral("page %1: no border under the last row's text at %2").arg(page).arg(end.text)));
    }
}

void TestAppointmentsPrint::rowsWithAPictureMoveWhole_data()
{
    QTest::addColumn<qreal>("width");   // of the paper, in points
    QTest::newRow("portrait") << 595.0;
    QTest::newRow("landscape") << 842.0;
}

// A row whose completion check, taller than its text, no longer fits above a page's end goes to
// the next page whole: the layout moves the check's line alone there, leaving the text behind.
// The page ends fall at every place within a few rows, whatever the font's height.
void TestAppointmentsPrint::rowsWithAPictureMoveWhole()
{
    QFETCH(qreal, width);
    const QDate first(2024, 1, 1);
    // Short days: page ends fall under days' headings too.
    for (int day = 0; day < 6; ++day) {
        for (int i = 0; i < 3; ++i) {
            AppointmentRecord record = TasksDb::appointment(QStringLiteral("row%1%2").arg(day).arg(i),
                                                            at(2024, 1, 1 + day, 8 + i), at(2024, 1, 1 + day, 9 + i));
            record.completion = i == 2 ? 40 : 100;
            m_tasks->store(record);
        }
    }
    AppointmentsPrintDialog dialog(&m_run->context, first, DayTable::ByBegin);
    choosePeriod(dialog, first, first.addDays(5));
    QVERIFY(dialog.print());
    const QRgb white = QColor(Qt::white).rgb();
    const auto orange = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 60 && qGreen(p) < 200 && qBlue(p) < 120; };
    const auto dark = [](QRgb p) { return qGray(p) < 128; };
    const auto any = [](const QImage &image, const QRectF &rect, auto wanted) {
        const QRect r = rect.toAlignedRect() & image.rect();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (wanted(image.pixel(x, y)))
                    return true;
            }
        }
        return false;
    };
    int moved = 0, firstRows = 0;
    for (int height = 250; height < 290; ++height) {
        QTemporaryDir dir;
        QPdfWriter writer(dir.filePath(QStringLiteral("unused.pdf")));
        writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
        writer.setResolution(96);
        PrintSettings settings;
        settings.headerText.clear();
        settings.footerText.clear();
        ReportPaginator pages(*ReportWindow::current()->document(), writer, settings, first, QTime(9, 0));
        const qreal pageHeight = pages.printArea().height();
        const auto paint = [&](int page) {
            QImage image(pages.printArea().size().toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            pages.paintPage(painter, page + 1);
            return image;
        };
        QAbstractTextDocumentLayout *layout = pages.copy()->documentLayout();
        // The first line of a cell, where the layout put it (a paragraph's rectangle starts at
        // its position, above a first line moved to the next page).
        const auto firstLine = [&](const QTextTableCell &cell) {
            const QTextBlock block = cell.firstCursorPosition().block();
            const QTextLine line = block.layout()->lineAt(0);
            const QPointF at = layout->blockBoundingRect(block).topLeft() + QPointF(line.x(), line.y());
            return QRectF(at, QSizeF(line.naturalTextWidth(), line.height()));
        };
        for (QTextFrame *frame : pages.copy()->rootFrame()->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table || table->columns() < 2)
                continue;
            for (int r = 0; r < table->rows(); ++r) {
                const QTextTableCell check = table->cellAt(r, table->columns() - 1);
                if (check.firstCursorPosition().block().text() != QChar::ObjectReplacementCharacter)
                    continue;
                // Rows of one line a cell (text wrapped in a cell may still be cut between its lines).
                bool oneLine = true;
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    oneLine = oneLine && cell.firstCursorPosition().block().layout()->lineCount() == 1
                        && cell.lastCursorPosition().block() == cell.firstCursorPosition().block();
                }
                if (!oneLine)
                    continue;
                const QRectF title = firstLine(table->cellAt(r, 0));
                const QRectF picture = firstLine(check);
                const int titlePage = int(title.top() / pageHeight);
                const int page = int(picture.top() / pageHeight);
                if (page == titlePage)
                    continue;
                ++moved;
                const QString where = QStringLiteral("page height %1 pt, %2").arg(height).arg(cellText(table, r, 0));
                // Nothing of the row stays under the row above, nor its day's heading above it alone.
                const bool firstRow = r == table->format().headerRowCount();
                const qreal from = firstRow ? firstLine(table->cellAt(0, 0)).top() : title.top();
                const QImage before = paint(titlePage);
                const QPoint left = firstPixelNotOf(before, int(from - titlePage * pageHeight) + 1, white);
                firstRows += firstRow;
                QVERIFY2(left.y() < 0, qPrintable(QStringLiteral("%1: drawn at %2, %3 of page %4, under the row above")
                                                      .arg(where).arg(left.x()).arg(left.y()).arg(titlePage + 1)));
                // The row is drawn on the next page, its title beside its check.
                const QImage after = paint(page);
                const QRectF band = picture.translated(0, -page * pageHeight);
                QVERIFY2(any(after, band, orange), qPrintable(where + QStringLiteral(": no check")));
                QVERIFY2(any(after, QRectF(title.left(), band.top(), title.width(), band.height()), dark),
                         qPrintable(where + QStringLiteral(": the check without its title")));
            }
        }
    }
    // The page ends fell beside checks, first rows of days among them.
    QVERIFY(moved > 0);
    QVERIFY(firstRows > 0);
}

void TestAppointmentsPrint::daysAreNamedOnEveryPageTheyAreOn_data()
{
    // Where pages end depends on the font: several papers give a few dozen page ends, most of them
    // inside a day, some under a day's heading.
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("A4") << int(QPageSize::A4) << false;
    QTest::newRow("A5") << int(QPageSize::A5) << false;
    QTest::newRow("A5 landscape") << int(QPageSize::A5) << true;
    QTest::newRow("A6") << int(QPageSize::A6) << false;
}

// A day's heading never ends a page, and a page a day goes on to names the day above its rows.
void TestAppointmentsPrint::daysAreNamedOnEveryPageTheyAreOn()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    const QDate first(2024, 1, 1);
    const int days = 35;
    // One to seven rows a day, titled by day and row; one day of more rows than a table of the
    // list takes.
    const auto rowsOf = [](int day) { return day == 20 ? 150 : 1 + (day * 5) % 7; };
    for (int day = 0; day < days; ++day) {
        const QDate date = first.addDays(day);
        for (int i = 0; i < rowsOf(day); ++i)
            m_tasks->store(TasksDb::appointment(QStringLiteral("t%1r%2").arg(day).arg(i),
                                                at(date.year(), date.month(), date.day(), 8 + i / 30, i % 30),
                                                at(date.year(), date.month(), date.day(), 9 + i / 30, i % 30)));
    }
    AppointmentsPrintDialog dialog(&m_run->context, first, DayTable::ByBegin);
    choosePeriod(dialog, first, first.addDays(days - 1));
    QVERIFY(dialog.groupBox()->isChecked());
    QVERIFY(dialog.print());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("days.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer.setResolution(600);
        PrintSettings settings;
        settings.headerText.clear();
        settings.footerText.clear();
        ReportPaginator pages(*ReportWindow::current()->document(), writer, settings, first, QTime(9, 0));
        QVERIFY(pages.pageCount() >= 2);
        QPainter painter(&writer);
        for (int page = 1; page <= pages.pageCount(); ++page) {
            if (page > 1)
                writer.newPage();
            pages.paintPage(painter, page);
        }
    }
    const QList<PdfWord> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());
    // Each page's rows (day of each, top) and days' headings ("Monday, 1 January 2024").
    struct Line
    {
        int day;
        qreal top;
        qreal middle = 0;
    };
    const int pages = words.last().page;
    QList<QList<Line>> rows(pages + 1), headings(pages + 1);
    const QRegularExpression title(QStringLiteral("^t(\\d+)r\\d+$"));
    const QLocale locale;
    int rowCount = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const PdfWord &word = words.at(i);
        if (const QRegularExpressionMatch m = title.match(word.text); m.hasMatch()) {
            rows[word.page].append({m.captured(1).toInt(), word.box.top()});
            ++rowCount;
            continue;
        }
        for (int month : {1, 2}) {
            if (word.text != locale.monthName(month) || i == 0 || i + 1 >= words.size())
                continue;
            const PdfWord &day = words.at(i - 1);
            const QDate date(words.at(i + 1).text.toInt(), month, day.text.toInt());
            if (date.isValid() && day.page == word.page)
                headings[word.page].append({int(first.daysTo(date)), word.box.top(), word.box.center().y()});
        }
    }
    int expectedRows = 0;
    for (int day = 0; day < days; ++day)
        expectedRows += rowsOf(day);
    QCOMPARE(rowCount, expectedRows);
    for (int page = 1; page <= pages; ++page) {
        const QList<Line> &onPage = rows.at(page);
        if (onPage.isEmpty()) {
            // Only the rest of a row the page before began: under its day's heading.
            QVERIFY2(!headings.at(page).isEmpty(), qPrintable(QStringLiteral("page %1 names no day").arg(page)));
            continue;
        }
        const Line top = *std::min_element(onPage.cbegin(), onPage.cend(),
                                           [](const Line &a, const Line &b) { return a.top < b.top; });
        const bool named = std::any_of(headings.at(page).cbegin(), headings.at(page).cend(),
                                       [&](const Line &h) { return h.day == top.day && h.top < top.top; });
        QVERIFY2(named, qPrintable(QStringLiteral("page %1 goes on with day %2 without naming it").arg(page).arg(top.day)));
        // A day is named again only above the first of its rows on a page.
        for (const Line &heading : headings.at(page)) {
            const bool under = std::any_of(onPage.cbegin(), onPage.cend(),
                                           [&](const Line &row) { return row.day == heading.day && row.top < heading.top; });
            QVERIFY2(!under, qPrintable(QStringLiteral("page %1 names day %2 again under its rows").arg(page).arg(heading.day)));
        }
        // Under a heading, its day's first row, or the rest of a row the page before began.
        for (const Line &heading : headings.at(page)) {
            const bool followed = std::any_of(words.cbegin(), words.cend(), [&](const PdfWord &word) {
                return word.page == page && word.box.top() > heading.middle;
            });
            QVERIFY2(followed, qPrintable(QStringLiteral("page %1 ends with day %2's heading").arg(page).arg(heading.day)));
        }
    }
}

void TestAppointmentsPrint::priorityPictures()
{
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByTitle);
    choosePeriod(dialog, QDate(2023, 3, 10), QDate(2023, 3, 10));
    dialog.templateBox()->setCurrentIndex(dialog.templateBox()->findText("Appointments - details"));
    QVERIFY(dialog.print());
    const QList<QImage> shown = images(ReportWindow::current()->document());
    const QImage high = ListPictures::picture(ListPicture::HighPriority).toImage().convertToFormat(QImage::Format_ARGB32);
    bool sawHigh = false, sawBlank = false;
    for (const QImage &image : shown) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        sawHigh = sawHigh || argb == high;
        sawBlank = sawBlank || (argb.size() == QSize(16, 16) && qAlpha(argb.pixel(8, 8)) == 0);
    }
    QVERIFY(sawHigh);
    QVERIFY(sawBlank);
}

void TestAppointmentsPrint::oneDayUngrouped()
{
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByTitle);
    choosePeriod(dialog, QDate(2023, 3, 10), QDate(2023, 3, 10));
    dialog.groupBox()->setChecked(false);
    QVERIFY(dialog.print());
    QCOMPARE(dialog.progressBar()->maximum(), 1);
    QTextDocument *report = ReportWindow::current()->document();
    QStringList titles;
    for (QTextFrame *frame : report->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        QVERIFY(table && !isHeading(table));
        for (int r = 0; r < table->rows(); ++r)
            titles << cellText(table, r, 0);
    }
    QCOMPARE(titles, (QStringList{"Title", "done", "open"}));
}

void TestAppointmentsPrint::refusals()
{
    MessageRecorder messages;
    {
        AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByBegin);
        choosePeriod(dialog, QDate(2023, 3, 5), QDate(2023, 3, 4));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.print());
        QVERIFY(dialog.fromField()->isAncestorOf(dialog.focusWidget()));
        QVERIFY(!ReportWindow::current());
    }
    QCOMPARE(messages.texts(), QStringList{"The Begin Date for printing cannot be later than the End Date."});

    QVERIFY(m_tasks->db.exec("DROP TABLE Tasks"));
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByBegin);
    choosePeriod(dialog, QDate(2023, 3, 1), QDate(2023, 3, 2));
    QVERIFY(!dialog.print());
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY(!messages.texts().last().isEmpty());
    QVERIFY(!ReportWindow::current());
}

void TestAppointmentsPrint::opensOnTheListsDay()
{
    ReportPrintDialogs dialogs(&m_run->context, nullptr);
    PrintPreset preset;
    preset.page = MainPage::Appointments;
    preset.day = QDate(2023, 6, 12);
    std::unique_ptr<TemplatePrintDialog> made(dialogs.makeDialog(nullptr, preset));
    auto *dialog = qobject_cast<AppointmentsPrintDialog *>(made.get());
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->size(), QSize(392, 238));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Appointments - Print"));
    QVERIFY(dialog->currentChoice()->isChecked());
    QCOMPARE(dialog->fromField()->moment().date(), QDate(2023, 6, 12));
    QCOMPARE(dialog->toField()->moment().date(), QDate(2023, 6, 12));
    QVERIFY(!dialog->fromField()->isEnabled());
    QVERIFY(!dialog->toField()->calendarButton()->isEnabled());
    dialog->allChoice()->setChecked(true);
    QVERIFY(dialog->fromField()->isEnabled() && dialog->toField()->calendarButton()->isEnabled());
}

void TestAppointmentsPrint::emptyTableFooter()
{
    AppointmentsReportSource source;
    QCOMPARE(source.openDay(QDate(2023, 3, 1)), 0);
    QCOMPARE(source.fieldValue("Title").text, QString());
    QCOMPARE(source.fieldValue("Completion").text, QStringLiteral("0%"));
    QCOMPARE(source.fieldValue("Priority").kind, ReportValue::Kind::Text);
    QCOMPARE(source.fieldValue("Priority").text, QString());
    QCOMPARE(source.fieldValue("Other").kind, ReportValue::Kind::Keep);
    QCOMPARE(source.fieldCaption("Begin Time"), QStringLiteral("Begin Time"));
}

void TestAppointmentsPrint::timesWithoutSeconds_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    // The C locale's short time carries seconds.
    QTest::newRow("C") << QLocale::c() << "08:00" << "09:00";
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "8:00 AM" << "9:00 AM";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "08:00" << "09:00";
}

void TestAppointmentsPrint::timesWithoutSeconds()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    std::optional<DayTable> table = DayTable::read(m_tasks->db, QDate(2023, 3, 10), QDate(2023, 3, 10), false);
    QVERIFY(table);
    AppointmentsReportSource source(&m_tasks->db, std::move(*table), DayTable::ByBegin, {}, locale);
    QCOMPARE(source.openDay(QDate(2023, 3, 10)), 2);
    QCOMPARE(source.fieldValue("Title").text, QStringLiteral("done"));
    QCOMPARE(source.fieldValue("Begin Time").text.replace(QChar(0x202F), u' '), begin);
    QCOMPARE(source.fieldValue("End Time").text.replace(QChar(0x202F), u' '), end);
}

void TestAppointmentsPrint::periodFieldsShowWholeDates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c(); // "31 Mar 2023"
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom);
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
}

void TestAppointmentsPrint::periodFieldsShowWholeDates()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 31), DayTable::ByBegin);
    dialog.allChoice()->setChecked(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(392, 238));
    const QRect from = dialog.fromField()->parentWidget()->geometry();
    const QRect to = dialog.toField()->parentWidget()->geometry();
    QVERIFY(from.left() >= dialog.allChoice()->geometry().right());
    QVERIFY(from.right() < to.left());
    QVERIFY(to.right() <= dialog.width() - 8);
    for (DateField *field : {dialog.fromField(), dialog.toField()})
        QCOMPARE(dateCutOff(field, {QDate(2023, 3, 31), QDate(2023, 9, 30), QDate(2023, 12, 31), QDate(2023, 5, 17)}), QString());
}

void TestAppointmentsPrint::cancelWhileBuilding()
{
    // Sixty years of days: the dialog answers while they are built, and Cancel stops them.
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByBegin);
    choosePeriod(dialog, QDate(2000, 1, 1), QDate(2059, 12, 31));
    bool building = false;
    QTimer::singleShot(0, &dialog, [&] {
        building = !dialog.okButton()->isEnabled();
        dialog.reject();
    });
    QVERIFY(!dialog.print());
    QVERIFY(building);
    QCOMPARE(dialog.result(), 0);
    QVERIFY(dialog.okButton()->isEnabled());
    QCOMPARE(dialog.progressBar()->value(), dialog.progressBar()->minimum());
    QVERIFY(!ReportWindow::current());
    // Asked again, it builds.
    choosePeriod(dialog, QDate(2023, 3, 1), QDate(2023, 3, 31));
    QVERIFY(dialog.print());
    QVERIFY(ReportWindow::current());
    QVERIFY(ReportWindow::current()->document()->toPlainText().contains(QStringLiteral("weekly")));
}

void TestAppointmentsPrint::longReportGoesInSteps_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("Cancel once the report is built") << true;
    QTest::newRow("the report window closes") << false;
}

// A long report goes from the end a part each turn of the event loop once its window has
// gone, not all at once with the window.
void TestAppointmentsPrint::longReportGoesInSteps()
{
    QFETCH(bool, cancel);
    for (int i = 0; i < 4; ++i) {
        AppointmentRecord daily = TasksDb::appointment(
            QStringLiteral("daily %1 with a title long enough to fill the row's widest column").arg(i),
            at(2023, 1, 1, 8 + 2 * i), at(2023, 1, 1, 9 + 2 * i));
        daily.repeat = QStringLiteral("11");
        daily.countVal = 1;
        m_tasks->store(daily);
    }
    CancelledOnceBuilt dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByBegin);
    dialog.cancel = cancel;
    choosePeriod(dialog, QDate(2023, 1, 1), QDate(2023, 12, 31));
    QCOMPARE(dialog.print(), !cancel);
    QVERIFY(dialog.report);
    QPointer<ReportWindow> window = dialog.window;
    QVERIFY(window);
    const int whole = dialog.report->characterCount();
    QVERIFY2(whole > 100000, qPrintable(QString::number(whole)));
    if (!cancel)
        QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QVERIFY(!ReportWindow::current());
    QVERIFY(dialog.report);
    QList<int> sizes;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (dialog.report && (sizes.isEmpty() || sizes.last() != dialog.report->characterCount()))
            sizes << dialog.report->characterCount();
    });
    ticker.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.report.isNull(), 60000);
    // Still there in later turns, shrinking.
    QVERIFY(!sizes.isEmpty());
    QVERIFY(sizes.first() <= whole);
    QVERIFY(std::is_sorted(sizes.rbegin(), sizes.rend()));
}

void TestAppointmentsPrint::tabFollowsReadingOrder()
{
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByBegin);
    dialog.allChoice()->setChecked(true);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Row by row: the period with its calendar buttons, "Group by date" above the template box,
    // then the buttons.
    const QList<QWidget *> expected{dialog.allChoice(),
                                    dialog.fromField()->editor(),
                                    dialog.fromField()->calendarButton(),
                                    dialog.toField()->editor(),
                                    dialog.toField()->calendarButton(),
                                    dialog.groupBox(),
                                    dialog.templateBox(),
                                    dialog.okButton(),
                                    dialog.findChildren<DialogButton *>().last()};
    QCOMPARE(namesOf(tabWalk(dialog.allChoice())), namesOf(expected));
    QCOMPARE(tabWalk(dialog.allChoice()), expected);
}

void TestAppointmentsPrint::typedPeriodThenOkClicked_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    // Invalid: nothing printed.
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    const QDate none;
    QTest::newRow("from, half-typed year") << "from" << "1/3/202" << none << none;
    QTest::newRow("to, half-typed year") << "to" << "31/3/202" << none << none;
    QTest::newRow("from, two-digit year") << "from" << "2/3/23" << QDate(2023, 3, 2) << QDate(2023, 3, 31);
    QTest::newRow("to, two-digit year") << "to" << "10/3/23" << QDate(2023, 3, 1) << QDate(2023, 3, 10);
    QTest::newRow("from, year of one digit") << "from" << "2/3/2" << none << none;
    QTest::newRow("from, whole date") << "from" << "2/3/2023" << QDate(2023, 3, 2) << QDate(2023, 3, 31);
    QTest::newRow("to, whole date") << "to" << "10/3/2023" << QDate(2023, 3, 1) << QDate(2023, 3, 10);
}

// A click on OK with a period date still being typed prints the period typed, or nothing: a
// date the field refuses is not printed as the one it gives back.
void TestAppointmentsPrint::typedPeriodThenOkClicked()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByBegin);
    choosePeriod(dialog, QDate(2023, 3, 1), QDate(2023, 3, 31));
    QDateTimeEdit *edit = (field == QLatin1String("from") ? dialog.fromField() : dialog.toField())->editor();
    // Typed the same way whatever the machine's locale.
    for (DateField *period : {dialog.fromField(), dialog.toField()})
        period->editor()->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, keys);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    if (first.isValid()) {
        QVERIFY(ReportWindow::current());
        QCOMPARE(dialog.firstDay(), first);
        QCOMPARE(dialog.lastDay(), last);
        return;
    }
    QVERIFY(!ReportWindow::current());
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(!dialog.firstDay().isValid());
    // Refused again while the text typed stands: never printed as the date behind it.
    const QString typed = edit->text();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!ReportWindow::current());
    QVERIFY(dialog.isVisible());
    QCOMPARE(edit->text(), typed);
}

void TestAppointmentsPrint::periodAccessLetterTypesTheFromDate_data()
{
    QTest::addColumn<bool>("periodChosen");
    QTest::newRow("from the current day") << false;
    QTest::newRow("period already chosen") << true;
}

// Alt with the period's access letter chooses the period and puts the keyboard in its first
// date, so that the digits typed next make that date.
void TestAppointmentsPrint::periodAccessLetterTypesTheFromDate()
{
    QFETCH(bool, periodChosen);
    AppointmentsPrintDialog dialog(&m_run->context, QDate(2023, 3, 1), DayTable::ByBegin);
    dialog.allChoice()->setChecked(periodChosen);
    // Typed the same way whatever the machine's locale.
    dialog.fromField()->editor()->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QKeySequence access = QKeySequence::mnemonic(dialog.allChoice()->text());
    QVERIFY2(!access.isEmpty(), qPrintable(dialog.allChoice()->text()));
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), access[0].key(), access[0].keyboardModifiers());
    QVERIFY(dialog.allChoice()->isChecked());
    QCOMPARE(QApplication::focusWidget(), dialog.fromField()->editor());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25/12/2027"));
    QCOMPARE(dialog.fromField()->editor()->text(), QStringLiteral("25/12/2027"));
    // Taken whole on leaving.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(dialog.fromField()->editor()->date(), QDate(2027, 12, 25));
    QCOMPARE(dialog.toField()->editor()->date(), QDate(2023, 3, 1));
}

QTEST_MAIN(TestAppointmentsPrint)
#include "tst_appointmentsprint.moc"
