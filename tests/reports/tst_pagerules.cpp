/*
 * Checks the rules for page output: how typed zoom text is read, when margins leave too little
 * paper and how they are then shrunk, and that the paginator applies the shrunken margins. The
 * first two are tables of plain inputs and results; the last lays out a real document for a PDF
 * writer.
 */
#include "reports/pagerules.h"
#include "reports/printsettings.h"
#include "reports/reportpaginator.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

class TestPageRules : public QObject
{
    Q_OBJECT

private slots:
    void zoomText_data();
    void zoomText();
    void marginsAgainstThePaper_data();
    void marginsAgainstThePaper();
    void layoutShrinksMarginsThatCoverThePaper();
};

// Limits are 10 and 500, both included. Blanks around the text and one percent sign are accepted,
// but no blank inside the number. The 0 in rows of another mode is a filler that zoomText() does
// not compare.
void TestPageRules::zoomText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("percent");
    const int percent = int(ZoomChoice::Mode::Percent);
    const int invalid = int(ZoomChoice::Mode::Invalid);
    QTest::newRow("number") << "75" << percent << 75;
    QTest::newRow("percent sign") << "75%" << percent << 75;
    QTest::newRow("blanks") << " 75% " << percent << 75;
    QTest::newRow("bounds") << "10%" << percent << 10;
    QTest::newRow("upper bound") << "500" << percent << 500;
    QTest::newRow("below") << "9" << invalid << 0;
    QTest::newRow("above") << "501" << invalid << 0;
    QTest::newRow("empty") << "" << invalid << 0;
    QTest::newRow("letters") << "abc" << invalid << 0;
    QTest::newRow("two signs") << "75%%" << invalid << 0;
    QTest::newRow("negative") << "-75" << invalid << 0;
    // Too many digits for an int must be refused, not wrapped into some valid percentage.
    QTest::newRow("beyond int") << "99999999999999999999%" << invalid << 0;
    QTest::newRow("inner blank") << "7 5" << invalid << 0;
    QTest::newRow("page width") << " Page width " << int(ZoomChoice::Mode::PageWidth) << 0;
    QTest::newRow("whole page") << "Whole page" << int(ZoomChoice::Mode::WholePage) << 0;
    // Mode names must match in case, though blanks around them are dropped.
    QTest::newRow("mode names exact") << "whole page" << invalid << 0;
}

void TestPageRules::zoomText()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(int, percent);
    const ZoomChoice choice = parseZoomText(text, QStringLiteral("Page width"), QStringLiteral("Whole page"));
    QCOMPARE(int(choice.mode), mode);
    if (choice.mode == ZoomChoice::Mode::Percent)
        QCOMPARE(choice.percent, percent);
}

void TestPageRules::marginsAgainstThePaper_data()
{
    QTest::addColumn<QList<int>>("margins");   // top, bottom, left, right
    QTest::addColumn<int>("fault");
    QTest::addColumn<QMarginsF>("fitted");     // left, top, right, bottom
    const QMarginsF asIs(20, 20, 20, 20);
    QTest::newRow("defaults") << QList<int>{20, 20, 20, 20} << int(MarginFault::None) << asIs;
    // 210 - 95 - 95 leaves 20 mm, the least that still passes.
    QTest::newRow("just enough across") << QList<int>{20, 20, 95, 95} << int(MarginFault::None)
                                        << QMarginsF(95, 20, 95, 20);
    // Only 10 mm would remain, so both sides shrink to share 210 - 20 = 190 mm.
    QTest::newRow("left and right 100") << QList<int>{20, 20, 100, 100} << int(MarginFault::Across)
                                        << QMarginsF(95, 20, 95, 20);
    // Shrinking keeps the proportion: 300 and 100 are scaled by 190 / 400, giving 142.5 and 47.5.
    QTest::newRow("uneven across") << QList<int>{20, 20, 300, 100} << int(MarginFault::Across)
                                   << QMarginsF(142.5, 20, 47.5, 20);
    // Downwards 297 - 20 = 277 mm are shared, 138.5 each; the side margins stay untouched.
    QTest::newRow("down") << QList<int>{500, 500, 20, 20} << int(MarginFault::Down)
                          << QMarginsF(20, 138.5, 20, 138.5);
}

void TestPageRules::marginsAgainstThePaper()
{
    QFETCH(QList<int>, margins);
    QFETCH(int, fault);
    QFETCH(QMarginsF, fitted);
    PrintSettings settings;
    settings.topMargin = margins[0];
    settings.bottomMargin = margins[1];
    settings.leftMargin = margins[2];
    settings.rightMargin = margins[3];
    const QSizeF a4(210, 297);
    QCOMPARE(int(marginFault(settings, a4)), fault);
    QCOMPARE(fittedMargins(settings, a4), fitted);
}

void TestPageRules::layoutShrinksMarginsThatCoverThePaper()
{
    QTemporaryDir dir;
    // Declared after the folder and so destroyed before it, which closes the file before the
    // folder is removed.
    QPdfWriter writer(dir.filePath(QStringLiteral("out.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 300 dots per inch the 20 mm come to about 236.2 units; the check below allows 2 for
    // rounding.
    writer.setResolution(300);
    QTextDocument document;
    document.setPlainText(QStringLiteral("Some text"));
    PrintSettings settings;
    settings.leftMargin = 500;
    settings.rightMargin = 500;
    ReportPaginator pages(document, writer, settings, QDate(2024, 1, 1), QTime(9, 0));
    // 20 mm stay across; the page still holds the text.
    QVERIFY(qAbs(pages.printArea().width() - 20 / 25.4 * 300) < 2);
    QCOMPARE(pages.pageCount(), 1);
}

// Text layout needs fonts, and so a GUI application object.
QTEST_MAIN(TestPageRules)
#include "tst_pagerules.moc"
