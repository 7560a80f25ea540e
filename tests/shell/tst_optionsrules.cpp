/*
 * Checks the rules behind the Options window without opening it: which page and help number a node
 * leads to, how typed numbers are read, how a backup file gets its extension, how wide the day
 * list columns are and where a file picker starts. These are table tests over plain functions. The
 * autostart tests instead install, detect and remove real files inside temporary folders, and
 * check the text written for the entry.
 */
#include "platform/autostart.h"
#include "shell/optionsrules.h"
#include "shell/pickerstart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestOptionsRules : public QObject
{
    Q_OBJECT

private slots:
    void nodeShowsPage_data();
    void nodeShowsPage();
    void parsesNumbers_data();
    void parsesNumbers();
    void cabinetExtension_data();
    void cabinetExtension();
    void dayListColumns_data();
    void dayListColumns();
    void pickerStart_data();
    void pickerStart();
    void autostartInstallRemove();
    void autostartSystemCopyOnlyDetected();
    void autostartQuotesProgram();
};

// Nodes 0 and 5 are groups and open the same page as the node after them, so 0 and 1 both give
// General, 5 and 6 both give Appointments. Valid nodes run from 0 to 8; the rows for 9 and -1 lie
// just outside both ends.
void TestOptionsRules::nodeShowsPage_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("page"); // -1: no page
    QTest::addColumn<int>("help");
    QTest::newRow("group Options") << 0 << int(OptionsPage::General) << 10;
    QTest::newRow("General") << 1 << int(OptionsPage::General) << 10;
    QTest::newRow("Sound") << 2 << int(OptionsPage::Sound) << 11;
    QTest::newRow("Additional") << 3 << int(OptionsPage::Additional) << 12;
    QTest::newRow("Backup") << 4 << int(OptionsPage::Backup) << 13;
    QTest::newRow("group Preferences") << 5 << int(OptionsPage::Appointments) << 48;
    QTest::newRow("Appointments") << 6 << int(OptionsPage::Appointments) << 48;
    QTest::newRow("Address Book") << 7 << int(OptionsPage::AddressBook) << 49;
    QTest::newRow("Reminders") << 8 << int(OptionsPage::Reminders) << 50;
    QTest::newRow("beyond") << 9 << -1 << 0;
    QTest::newRow("none") << -1 << -1 << 0;
}

void TestOptionsRules::nodeShowsPage()
{
    QFETCH(int, node);
    QFETCH(int, page);
    QFETCH(int, help);
    const auto shown = pageOfOptionsNode(node);
    if (page < 0) {
        QVERIFY(!shown);
        // Without a page there is nothing to look up a help number for, so that column is not
        // compared in these rows.
        return;
    }
    QVERIFY(shown);
    QCOMPARE(int(*shown), page);
    QCOMPARE(helpContextOfOptionsPage(*shown), help);
    // Compares pages, not nodes: General belongs to nodes 0 and 1, so the way back from the page
    // cannot return the starting node for both.
    QCOMPARE(pageOfOptionsNode(optionsNodeOfPage(*shown)), shown);
}

// Blanks are accepted before the number but not after it. The range is that of a 32-bit int:
// 2147483647 is read, while 2147483648 gives no value instead of a wrapped one.
void TestOptionsRules::parsesNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("leading blanks") << "  7" << true << 7;
    QTest::newRow("sign") << "-3" << true << -3;
    QTest::newRow("plus") << "+4" << true << 4;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // The LL suffix makes the literal 64 bits wide before it is negated; the negative result then
    // fits an int exactly.
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blank") << "  " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("trailing blank") << "5 " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("huge") << "99999999999999999999" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
}

void TestOptionsRules::parsesNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const auto parsed = parseOptionsNumber(text);
    QCOMPARE(parsed.has_value(), valid);
    // Reading *parsed without a value would be undefined, so the 0 in the invalid rows is not
    // compared.
    if (valid)
        QCOMPARE(*parsed, value);
}

// The last extension is replaced, or .cab is added if there is none: x.tar.gz becomes x.tar.cab,
// and capitals turn into small letters. A dot in a folder name does not count, so /b.d/x becomes
// /b.d/x.cab.
void TestOptionsRules::cabinetExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::newRow("no extension") << "/b/x" << "/b/x.cab";
    QTest::newRow("capitals") << "/b/x.CAB" << "/b/x.cab";
    QTest::newRow("other") << "/b/x.zip" << "/b/x.cab";
    QTest::newRow("already") << "/b/x.cab" << "/b/x.cab";
    QTest::newRow("dot in folder") << "/b.d/x" << "/b.d/x.cab";
    QTest::newRow("two dots") << "/b/x.tar.gz" << "/b/x.tar.cab";
}

void TestOptionsRules::cabinetExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QCOMPARE(withCabinetExtension(chosen), stored);
}

// Default widths are for 96 dpi and grow by dpi / 96 with the fraction cut off: 62 x 120 / 96 =
// 77.5 gives 77, and 30 x 120 / 96 = 37.5 gives 37. Priority stays at 20.
void TestOptionsRules::dayListColumns_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("storedBegin"); // -1: not stored
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("completion");
    QTest::newRow("96 dpi") << true << 96 << -1 << 62 << 62 << 20 << 30;
    QTest::newRow("120 dpi: priority unscaled, completion truncated") << true << 120 << -1 << 77 << 77 << 20 << 37;
    // A stored 90 stays 90 at 120 dpi, while the end column, with nothing stored, is still scaled
    // to 77.
    QTest::newRow("stored width is used unscaled") << true << 120 << 90 << 90 << 77 << 20 << 37;
    // Hiding a column wins over its stored width: 90 is stored and 0 expected.
    QTest::newRow("hidden") << false << 120 << 90 << 0 << 0 << 0 << 0;
}

void TestOptionsRules::dayListColumns()
{
    QFETCH(bool, shown);
    QFETCH(int, dpi);
    QFETCH(int, storedBegin);
    AppointmentPreferences view;
    view.showBegin = view.showEnd = view.showPriority = view.showCompletion = shown;
    // -1 from the table becomes an empty optional, which means that no width is stored. The end
    // column gets an empty one in every row.
    const auto widths = dayListColumnWidths(view, storedBegin < 0 ? std::nullopt : std::optional<int>(storedBegin),
                                            std::nullopt, dpi);
    // QTEST fetches the named column itself and compares it, so these four need no QFETCH.
    QTEST(widths.begin, "begin");
    QTEST(widths.end, "end");
    QTEST(widths.priority, "priority");
    QTEST(widths.completion, "completion");
}

// The folder of the current value is tried first, then the proposed folder, then home. Just the
// folder has to exist, so gone.wav in an existing folder is kept. On falling back the current file
// name is dropped, and the separate name, if not empty, is appended instead.
void TestOptionsRules::pickerStart_data()
{
    // Paths under "<dir>" are in a temporary folder holding "sounds" and "backups"; "<home>" is
    // the home folder.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("current value in an existing folder")
        << "<dir>/sounds/ring.wav" << "<dir>/backups/" << "" << "<dir>/sounds/ring.wav";
    QTest::newRow("current file need not exist")
        << "<dir>/sounds/gone.wav" << "<dir>/backups/" << "" << "<dir>/sounds/gone.wav";
    QTest::newRow("current folder gone: the proposed backup folder")
        << "<dir>/removed/ring.wav" << "<dir>/backups/" << "" << "<dir>/backups";
    QTest::newRow("no current value: the proposed backup folder")
        << "" << "<dir>/backups/" << "" << "<dir>/backups";
    QTest::newRow("with a name to preset") << "" << "<dir>/backups/" << "AutoBackup.cab" << "<dir>/backups/AutoBackup.cab";
    // A bare file name is passed over, not looked up in the working directory.
    QTest::newRow("a relative value is no folder") << "ring.wav" << "<dir>/backups/" << "" << "<dir>/backups";
    QTest::newRow("proposed folder missing: home") << "" << "<dir>/Export/" << "" << "<home>";
    QTest::newRow("both missing, name kept in home")
        << "<dir>/removed/a.cab" << "<dir>/Export/" << "a.cab" << "<home>/a.cab";
}

void TestOptionsRules::pickerStart()
{
    QFETCH(QString, current);
    QFETCH(QString, proposed);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sounds")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("backups")));
    // Takes the path by value because QString::replace() changes it in place. The temporary folder
    // differs for each row, so the table can hold only markers for it.
    const auto resolve = [&dir](QString path) {
        return path.replace(QStringLiteral("<dir>"), dir.path()).replace(QStringLiteral("<home>"), QDir::homePath());
    };
    QCOMPARE(pickerStartPath(resolve(current), resolve(proposed), name), resolve(expected));
}

void TestOptionsRules::autostartInstallRemove()
{
    QTemporaryDir dir;
    // Neither folder exists yet, so install() has to create the user's one, parent included.
    const AutostartEntry entry(dir.filePath(QStringLiteral("user/autostart")), {dir.filePath(QStringLiteral("etc"))});
    QVERIFY(!entry.isPresent());
    QVERIFY(entry.install(QStringLiteral("/opt/ambrell/bin/ambrell"), QStringLiteral("/opt/ambrell/bin/")));
    QVERIFY(entry.isPresent());
    QCOMPARE(QFileInfo(entry.userFile()).fileName(), QStringLiteral("Ambrell Std.desktop"));
    QFile file(entry.userFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    // The program path is put in quotes for Exec, while Path takes the folder as it stands.
    QVERIFY(text.contains("Exec=\"/opt/ambrell/bin/ambrell\"\n"));
    QVERIFY(text.contains("Path=/opt/ambrell/bin/\n"));
    file.close();
    QVERIFY(entry.removeForUser());
    QVERIFY(!entry.isPresent());
    // Removing an entry that is already gone counts as success.
    QVERIFY(entry.removeForUser());
}

void TestOptionsRules::autostartSystemCopyOnlyDetected()
{
    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("etc/autostart"));
    QVERIFY(QDir().mkpath(system));
    QFile copy(system + QStringLiteral("/Ambrell Std.desktop"));
    // An empty file will do, since presence goes by the file and not by its contents.
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.close();
    const AutostartEntry entry(dir.filePath(QStringLiteral("user")), {system});
    QVERIFY(entry.isPresent());
    QVERIFY(!entry.isPresentForUser());
    // The user has no entry of their own, so this succeeds with nothing to do. The system copy
    // makes isPresent() true but must be left in place.
    QVERIFY(entry.removeForUser());
    QVERIFY(QFile::exists(copy.fileName()));
}

// Escaping takes two stages. Exec quoting puts a backslash before a double quote, a dollar sign or
// a backslash; then the string rules of desktop files double each backslash. So the single
// backslash before r becomes two and then four, and the dollar sign ends up with two in front. The
// percent sign is doubled because a single one would start a field code.
void TestOptionsRules::autostartQuotesProgram()
{
    const QByteArray text = AutostartEntry::desktopFileText(QStringLiteral("/a b/$x \"q\" 100%/p\\r"), QStringLiteral("/a b/"));
    // Desktop-file escaping of the quoted argument: \\ for each backslash of the Exec quoting.
    QVERIFY2(text.contains("Exec=\"/a b/\\\\$x \\\\\"q\\\\\" 100%%/p\\\\\\\\r\"\n"), text.constData());
}

QTEST_MAIN(TestOptionsRules)
#include "tst_optionsrules.moc"
