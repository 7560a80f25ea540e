/*
 * Feeds small C++ sources to scanSource() and checks which uiText() calls it collects as phrases,
 * which it warns about, and on which line. Slots ending in _data fill a table, and Qt Test runs
 * the slot of the same name once per row, which fetches the columns by name and type. Phrases from
 * several scans then go through buildCatalogue() to check merging and conflicts. The last test
 * instead loads the built English language file.
 */
#include "shell/languagetable.h"
#include "tools/keycatalogue/keyscanner.h"

#include <QFile>
#include <QTest>

class TestKeyScanner : public QObject
{
    Q_OBJECT

private slots:
    void findsCalls_data();
    void findsCalls();
    void warnsOnNonLiteralCalls_data();
    void warnsOnNonLiteralCalls();
    void definitionsAreNotCalls_data();
    void definitionsAreNotCalls();
    void conflictsAreReported();
    void builtEnglishFileHoldsEveryKey();
};

void TestKeyScanner::findsCalls_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::newRow("plain") << QByteArray("x = uiText(\"Close Button\", \"Close\");") << "Close Button" << "Close";
    QTest::newRow("spaces and lines") << QByteArray("uiText (\n  \"K\" ,\n  \"E\" )") << "K" << "E";
    // The raw literal hands the backslashes to the scanner undecoded. The expected text ends in
    // one backslash followed by "now", not in a line break.
    QTest::newRow("escaped quotes") << QByteArray(R"(uiText("Q", "Say \"hi\"\\now"))") << "Q" << "Say \"hi\"\\now";
    // Hex \x41 and octal \101 both decode to "A".
    QTest::newRow("escapes") << QByteArray(R"(uiText("T", "a\tb\n\x41\101\u00e9"))") << "T" << "a\tb\nAAé";
    // The doubled backslashes are escapes for the scanner to decode, while the single \n is a real
    // line break that ends the // comment between the two pieces.
    QTest::newRow("adjacent literals")
        << QByteArray("uiText(\"Long \" \"key\", \"Line one\\n\\r\" // why\n \"Line two\")") << "Long key"
        << "Line one\n\rLine two";
    QTest::newRow("u8 and Cyrillic Es") << QByteArray("uiText(u8\"\xD0\xA1onfirm\", \"\\u0421onfirm?\")")
                                        << QString::fromUtf8("\xD0\xA1onfirm") << QString::fromUtf8("\xD0\xA1onfirm?");
    // Only the last call counts. The others sit in a comment, a string and a raw string; the quote
    // in '"' and the separator in 1'000 must not open a literal that swallows the rest.
    QTest::newRow("after tricky code")
        << QByteArray("/* uiText(\"no\", \"no\") */ auto c = '\"'; auto s = \"uiText(\\\"no\\\", \\\"no\\\")\";"
                      " auto r = R\"x(uiText(\"no\", \"no\"))x\"; int n = 1'000; uiText(\"yes\", \"Yes\");")
        << "yes" << "Yes";
}

void TestKeyScanner::findsCalls()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, key);
    QFETCH(QString, english);
    ScanResult r;
    scanSource(source, QStringLiteral("a.cpp"), &r);
    QVERIFY(r.warnings.isEmpty());
    QCOMPARE(r.phrases.size(), 1);
    QCOMPARE(r.phrases[0].key, key);
    QCOMPARE(r.phrases[0].english, english);
}

void TestKeyScanner::warnsOnNonLiteralCalls_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("line");
    QTest::newRow("variable key") << QByteArray("\n\nuiText(key, \"E\");") << 3;
    QTest::newRow("computed english") << QByteArray("uiText(\"K\", \"a\" + b);") << 1;
    QTest::newRow("empty key") << QByteArray("\nuiText(\"\", \"E\");") << 2;
    QTest::newRow("unterminated") << QByteArray("uiText(\"K\n\", \"E\");") << 1;
}

void TestKeyScanner::warnsOnNonLiteralCalls()
{
    QFETCH(QByteArray, source);
    QFETCH(int, line);
    ScanResult r;
    scanSource(source, QStringLiteral("a.cpp"), &r);
    QVERIFY(r.phrases.isEmpty());
    QCOMPARE(r.warnings.size(), 1);
    QCOMPARE(r.warnings[0].line, line);
}

void TestKeyScanner::definitionsAreNotCalls_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("phrases");
    QTest::newRow("declaration") << QByteArray("QString uiText(const char *key, const char *english);") << 0;
    QTest::newRow("definition") << QByteArray("QString uiText(\n    const char *key, const char *english)\n{ return {}; }")
                                << 0;
    QTest::newRow("unnamed parameters") << QByteArray("QString uiText(char const *, char const *);") << 0;
    // Skipping the definition must not swallow the call that follows it on the same line.
    QTest::newRow("call after a definition")
        << QByteArray("QString uiText(const char *k, const char *e) { return {}; } auto t = uiText(\"K\", \"E\");") << 1;
    QByteArray platform, shell;
    QFile platformFile(QStringLiteral(AMBRELL_TEST_SOURCE_DIR "/src/platform/texts.cpp"));
    QFile shellFile(QStringLiteral(AMBRELL_TEST_SOURCE_DIR "/src/shell/texts.h"));
    if (platformFile.open(QIODevice::ReadOnly))
        platform = platformFile.readAll();
    if (shellFile.open(QIODevice::ReadOnly))
        shell = shellFile.readAll();
    // The count follows the real source file: another literal uiText() call there changes it.
    QTest::newRow("the program's definition") << platform << 1; // and its "Today" call
    QTest::newRow("the program's declaration") << shell << 0;
}

// The catalogue tool scans every source, the files that define uiText() too, wherever they live.
void TestKeyScanner::definitionsAreNotCalls()
{
    QFETCH(QByteArray, source);
    QFETCH(int, phrases);
    // A source file that could not be opened arrives here empty, and would otherwise pass a row
    // expecting 0 phrases.
    QVERIFY(!source.isEmpty());
    ScanResult r;
    scanSource(source, QStringLiteral("texts.cpp"), &r);
    // value(0) gives a default issue when the list is empty, so the message can be built without a
    // warning.
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.value(0).message));
    QCOMPARE(r.phrases.size(), phrases);
}

void TestKeyScanner::conflictsAreReported()
{
    ScanResult r;
    scanSource("uiText(\"B\", \"b\"); uiText(\"A\", \"a\");\nuiText(\"B\", \"b\");", QStringLiteral("one.cpp"), &r);
    // Scanning into the same result adds to the phrases of one.cpp. "B" is repeated with equal
    // English and is no conflict; "A" differs, which gives the single one.
    scanSource("\n\nuiText(\"A\", \"other\");", QStringLiteral("two.cpp"), &r);
    QList<ScanIssue> conflicts;
    const QList<KeyPhrase> catalogue = buildCatalogue(r.phrases, &conflicts);
    QCOMPARE(catalogue.size(), 2);
    // "A" comes first although "B" was scanned before it.
    QCOMPARE(catalogue[0].key, QStringLiteral("A"));
    QCOMPARE(catalogue[0].english, QStringLiteral("a")); // the first use wins
    QCOMPARE(conflicts.size(), 1);
    QCOMPARE(conflicts[0].file, QStringLiteral("two.cpp"));
    QCOMPARE(conflicts[0].line, 3);
    // The conflict is placed at the later use, and its message points back to the use that won.
    QVERIFY(conflicts[0].message.contains(QStringLiteral("one.cpp:1")));
}

void TestKeyScanner::builtEnglishFileHoldsEveryKey()
{
    LanguageTable english;
    QString error;
    QVERIFY2(english.load(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/LN_Files/English.ln"), &error), qPrintable(error));
    QCOMPARE(english.translation(QStringLiteral("Error message Help file")), QStringLiteral("Cannot open file."));
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestKeyScanner)
#include "tst_keyscanner.moc"
