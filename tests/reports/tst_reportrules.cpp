/*
 * Checks the report rules that need no window: expanding macros in header and footer texts,
 * forcing a file name's extension to the chosen format, reading and writing print settings, and
 * switching the italics of headings in a document. The two table-driven tests take their rows from
 * the slot of the same name ending in _data, and Qt Test runs them once per row. The settings
 * tests put a SettingsStore over an ini file in a temporary folder of their own, so they start
 * with no stored key.
 */
#include "reports/pagemacros.h"
#include "reports/printsettings.h"
#include "reports/reportfiles.h"
#include "reports/reportstyles.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

class TestReportRules : public QObject
{
    Q_OBJECT

private slots:
    void pageMacros_data();
    void pageMacros();
    void forcedExtension_data();
    void forcedExtension();
    void printSettingsDefaultsAndDamage();
    void printSettingsRoundTrip();
    void headingsLoseItalicsInPlace();
};

void TestReportRules::pageMacros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("page of count") << "Page &p of &P" << 2 << 5 << "Page 2 of 5";
    // A doubled ampersand is no escape. The first one is followed by another ampersand and not by
    // a macro letter, so it stays as text; the second joins the p and becomes page 3.
    QTest::newRow("doubled ampersand") << "&&p" << 3 << 5 << "&3";
    QTest::newRow("twice") << "&p&p" << 3 << 5 << "33";
    QTest::newRow("case counts") << "&p/&P" << 1 << 12 << "1/12";
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The long time without the zone Qt's long format adds ("UTC", or a long zone name).
    QTest::newRow("date and time") << "&d &t" << 1 << 1 << "3/14/26 " + us.toString(QTime(21, 5, 7), "h:mm:ss AP");
    // An ampersand before a space, before an unknown letter or at the end of the text stays as it
    // is.
    QTest::newRow("no macro") << "& p &x &" << 1 << 1 << "& p &x &";
    QTest::newRow("empty") << "" << 1 << 1 << "";
    QTest::newRow("count not known") << "&p of &P" << 3 << -1 << "3 of ?";
}

void TestReportRules::pageMacros()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(QString, expected);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Date and time are arguments and not read from a clock, so the rows can expect fixed texts:
    // 21:05:07 comes out as 9:05:07 PM.
    QCOMPARE(expandPageMacros(text, page, count, QDate(2026, 3, 14), QTime(21, 5, 7), us), expected);
}

void TestReportRules::forcedExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case of the extension") << "report.RTF" << false << "report.rtf";
    // The extension of the other format is replaced, not added to; otherwise this would become
    // notes.rtf.htm.
    QTest::newRow("other filter") << "notes.rtf" << true << "notes.htm";
    QTest::newRow("html becomes htm") << "page.HTML" << true << "page.htm";
    QTest::newRow("kept") << "report.rtf" << false << "report.rtf";
    // What follows the last dot, "2024 summary", is not an extension of either format, so the name
    // is kept whole and .rtf goes after it. The list.txt row follows the same rule.
    QTest::newRow("dot in the name") << "Q1.2024 summary" << false << "Q1.2024 summary.rtf";
    QTest::newRow("dot in the folder") << "/tmp/a.b/report" << true << "/tmp/a.b/report.htm";
    QTest::newRow("other extension") << "list.txt" << false << "list.txt.rtf";
}

void TestReportRules::forcedExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, html);
    QFETCH(QString, expected);
    const auto format = html ? ReportFiles::Format::Html : ReportFiles::Format::Rtf;
    QCOMPARE(ReportFiles::withExtension(name, format), expected);
    ReportFiles::Format saved;
    // The forced name has to lead back to the format it was made for. QVERIFY leaves the test if
    // formatOf() refuses the name, so `saved` is compared only after a true result.
    QVERIFY(ReportFiles::formatOf(expected, &saved));
    QCOMPARE(saved, format);
}

void TestReportRules::printSettingsDefaultsAndDamage()
{
    QTemporaryDir dir;
    IniSettingsBackend backend(dir.filePath(QStringLiteral("s.ini")));
    // The store works on the backend, so values set straight on the backend below, past any checks
    // on writing, are what the next read() meets.
    SettingsStore store(backend);
    // No key at all: the defaults.
    const PrintSettings fresh = PrintSettings::read(store);
    QCOMPARE(fresh, PrintSettings());
    QCOMPARE(fresh.topMargin, 20);
    QCOMPARE(fresh.headerText, QStringLiteral("- &p -"));
    QCOMPARE(fresh.headerFont.name, QStringLiteral("Arial"));
    QCOMPARE(fresh.footerFont.pointSize, 10);
    QCOMPARE(fresh.footerFont.color, ColorValues::WindowText);

    // Damaged values read as their defaults; margins are clamped.
    backend.setValue(QStringLiteral("Print/TopMargin"), QStringLiteral("abc"));
    // A number out of range goes to the nearer end, 9999 to 500 and -5 to 0, while 7 is kept. Text
    // that is no number, as in the top margin, gives the default 20 instead.
    backend.setValue(QStringLiteral("Print/BottomMargin"), 9999);
    backend.setValue(QStringLiteral("Print/LeftMargin"), -5);
    backend.setValue(QStringLiteral("Print/RightMargin"), 7);
    backend.setValue(QStringLiteral("Print/HeaderFontSize"), QStringLiteral("big"));
    // A font size is not clamped as a margin is: 0 gives the default 10, just as the text "big"
    // does.
    backend.setValue(QStringLiteral("Print/FooterFontSize"), 0);
    backend.setValue(QStringLiteral("Print/HeaderFontColor"), QStringLiteral("red"));
    backend.setValue(QStringLiteral("Print/PrintFooter"), QStringLiteral("yes"));
    backend.setValue(QStringLiteral("Print/FooterText"), QStringLiteral("Page &p"));
    const PrintSettings damaged = PrintSettings::read(store);
    QCOMPARE(damaged.topMargin, 20);
    QCOMPARE(damaged.bottomMargin, 500);
    QCOMPARE(damaged.leftMargin, 0);
    QCOMPARE(damaged.rightMargin, 7);
    QCOMPARE(damaged.headerFont.pointSize, 10);
    QCOMPARE(damaged.footerFont.pointSize, 10);
    QCOMPARE(damaged.headerFont.color, ColorValues::WindowText);
    QCOMPARE(damaged.printFooter, true);
    QCOMPARE(damaged.footerText, QStringLiteral("Page &p"));
}

void TestReportRules::printSettingsRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.ini"));
    PrintSettings changed;
    changed.topMargin = 5;
    changed.headerFont.name = QStringLiteral("Courier");
    changed.headerFont.bold = true;
    changed.footerFont.color = ColorValues::rgb(1, 2, 3);
    changed.headerAlignment = QStringLiteral("Left");
    changed.printHeader = false;
    // An empty text is a value of its own and has to come back empty.
    changed.footerText.clear();
    {
        // The inner block ends this backend and store before the file is opened again, so the
        // values compared below come from the file and not from the objects that wrote them.
        IniSettingsBackend backend(file);
        SettingsStore store(backend);
        QVERIFY(changed.write(store));
    }
    IniSettingsBackend backend(file);
    SettingsStore store(backend);
    // The comparison alone would not notice a key that was never written: a field left at its
    // default would read back as that default. Hence each key is also looked for by name.
    const QStringList names{"TopMargin", "BottomMargin", "LeftMargin", "RightMargin", "HeaderFontName",
                            "HeaderFontSize", "HeaderFontColor", "HeaderFontBold", "HeaderFontItalic",
                            "HeaderFontUnderline", "HeaderFontStrikeOut", "FooterFontName", "FooterFontSize",
                            "FooterFontColor", "FooterFontBold", "FooterFontItalic", "FooterFontUnderline",
                            "FooterFontStrikeOut", "HeaderAlignment", "HeaderText", "PrintHeader",
                            "FooterAlignment", "FooterText", "PrintFooter"};
    for (const QString &name : names)
        QVERIFY2(store.contains(QStringLiteral("Print/") + name), qPrintable(name));
    QCOMPARE(PrintSettings::read(store), changed);

    // Two values missing: those two take their defaults, the rest stays as written.
    store.remove(QStringLiteral("Print/TopMargin"));
    store.remove(QStringLiteral("Print/HeaderAlignment"));
    PrintSettings expected = changed;
    expected.topMargin = 20;
    expected.headerAlignment = QStringLiteral("Center");
    QCOMPARE(PrintSettings::read(store), expected);
}

void TestReportRules::headingsLoseItalicsInPlace()
{
    using namespace ReportStyles;
    QTextDocument document;
    QTextCursor cursor(&document);
    // Each style's name is written in that style, so a run of any of them can be found by
    // searching the plain text.
    for (int style : {NormalText, ReportTitle, Subheading, Title, Jump1, Normal})
        cursor.insertText(textStyleName(style) + QLatin1Char(' '), textStyle(style));
    document.setModified(false);
    auto italicOf = [&document](int style) {
        // charFormat() gives the format of the character before the cursor, so the position is one
        // past the start of the name. The space in the search keeps a name from matching the
        // beginning of a longer word.
        const int at = int(document.toPlainText().indexOf(textStyleName(style) + QLatin1Char(' '))) + 1;
        QTextCursor c(&document);
        c.setPosition(at);
        return std::pair(c.charFormat().fontItalic(), c.charFormat().fontWeight() == QFont::Bold);
    };
    QCOMPARE(italicOf(ReportTitle), std::pair(true, true));
    setBoldOnlyHeadings(&document, true);
    for (int style : {ReportTitle, Subheading, Title})
        QCOMPARE(italicOf(style), std::pair(false, true));
    QCOMPARE(italicOf(Normal), std::pair(false, false));
    // The modified mark was cleared after the text went in, so this shows that switching the
    // italics does not count as an edit.
    QVERIFY(!document.isModified());
    setBoldOnlyHeadings(&document, false);
    QCOMPARE(italicOf(Subheading), std::pair(true, true));
    // The style number is never stored: it is a property of our own beyond the stored ones.
    QCOMPARE(styleNumber(textStyle(Event)), int(Event));
    // The second argument gives the bold-only form of the style at once, for text still to be
    // inserted.
    QCOMPARE(textStyle(Title, true).fontItalic(), false);
}

QTEST_GUILESS_MAIN(TestReportRules)
#include "tst_reportrules.moc"
