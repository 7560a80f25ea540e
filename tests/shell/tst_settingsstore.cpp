/*
 * Exercises the settings store against real INI files in a temporary folder. A typical test puts a
 * file in place, opens an IniSettingsBackend on it, wraps that in a SettingsStore and lets
 * startUp, load or save work on an Options model. Results are then checked in the model and
 * returned values, and often in the file itself through a separate QSettings reader. Whatever
 * seeds the file has to be flushed before the backend under test opens it, hence the inner scopes
 * and the commit and sync calls.
 */
#include "shell/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Nothing here creates this program; the path is only handed to startUp, which stores it under
// File on a first run.
const QString kProgram = QStringLiteral("/opt/ambrell/bin/ambrell");

// Values that Qt writes with quotes, escapes and binary data.
QVariantMap trickyValues()
{
    // Commas and semicolons can act as list and comment marks in an INI file, and outer blanks are
    // lost unless quoted. The byte array needs its explicit length 5, because it starts with a
    // zero byte and would otherwise be taken as empty.
    return {
        {"Main/Quoted", "say \"hi\""}, {"Main/Spaces", "  padded  "}, {"Main/Commas", "a, b; c"},
        {"Main/Lines", "one\ntwo\tthree"}, {"Main/Unicode", QString::fromUtf8("Zürich ✓")},
        {"Main/Path", "C:\\Data\\x.abx"}, {"Main/List", QStringList{"x", "y"}},
        {"Main/Bytes", QByteArray("\0\x01\xff\"\n", 5)}, {"Preferences/Appointments/BeginDate", 1},
    };
}
} // namespace

// Qt Test runs the private slots in the order of declaration and calls init() before each test and
// before each data row. A slot ending in _data supplies the rows for the test of the same name.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files other than the INI file and the res folder stay
    // from one test to the next.
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Ambrell_Std.ini")); }
    // Passed to the store as the place to look for appointments.wav. init() leaves it empty, so a
    // test that wants the sound has to put the file there first.
    QString resourceDir() const { return m_dir.filePath(QStringLiteral("res")); }
    // The file as a plain INI reader sees it, to check what was really written.
    QVariant stored(const QString &path) const { return QSettings(iniPath(), QSettings::IniFormat).value(path); }
    // Bypasses the store, so a test can create states such as missing keys or values out of range.
    // The local QSettings writes its change when it is destroyed, so the value is on disk when
    // this returns.
    void writeRaw(const QString &path, const QVariant &value) const
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        s.setValue(path, value);
    }

private slots:
    void init()
    {
        // Either removal may find nothing, as before the first test, so the results are not
        // checked.
        QFile::remove(iniPath());
        QDir(resourceDir()).removeRecursively();
        QDir().mkpath(resourceDir());
    }

    void firstRunWritesEveryDefault()
    {
        // An empty file is enough, since only its presence is used. It must exist before startUp,
        // which then turns Tasks/Sound on and stores this path.
        QFile wav(resourceDir() + QStringLiteral("/appointments.wav"));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();

        // Declared outside the block because the model is compared after the store and backend are
        // gone.
        Options options;
        {
            IniSettingsBackend backend(iniPath());
            SettingsStore store(backend);
            // With no arguments, the missing Main/Splash is what makes this a first run.
            const StartupValues values = store.startUp(options, {}, kProgram, resourceDir());
            QVERIFY(values.firstRun);
            QVERIFY(values.settingsWritten);
            QCOMPARE(values.mainWindowBounds, MainWindowBounds{});
            QVERIFY(values.deleteEmptyFields);
            QVERIFY(values.hidePasswordTyping);
        }

        // The complete content of a fresh file. A key that a first run newly writes must be added
        // here, or the check for leftover keys fails.
        const QList<std::pair<QString, QVariant>> expected = {
            {"Program", "Ambrell"}, {"Version", "3.6"}, {"File", kProgram},
            {"Main/Splash", 1}, {"Main/Open", 1}, {"Main/OpenAtRun", 0}, {"Main/OpenToday", 0},
            {"Main/ShowClock", 1}, {"Main/DeleteConfirmation", 1}, {"Main/Hotkey", ""},
            {"Main/AutoBackup", 0}, {"Main/BackupFile", ""}, {"Main/BackupInterval", 10},
            {"Main/BackupConfirmation", 1},
            {"Main/Left", 0}, {"Main/Top", 0}, {"Main/Height", 0}, {"Main/Width", 0}, {"Main/Maximized", 0},
            {"Fonts/FontName", "MS Sans Serif"}, {"Fonts/FontSize", 8}, {"Fonts/FontColor", 0x80000008u},
            {"Fonts/FontBold", 0}, {"Fonts/FontItalic", 0}, {"Fonts/FontUnderline", 0}, {"Fonts/FontStrikeOut", 0},
            {"Tasks/Sound", 1}, {"Tasks/File", resourceDir() + "/appointments.wav"}, {"Tasks/Delete", 0},
            {"Tasks/Value", 1}, {"Tasks/Period", 0},
            {"Address/Sound", 0}, {"Address/File", ""}, {"Address/DeleteFields", 1},
            {"Passwords/HidePassword", 1},
            {"Notes/Random", 1}, {"Notes/Selected", 0}, {"Notes/Color", 0}, {"Notes/S_Color", 0},
            {"Preferences/Appointments/BeginDate", 1}, {"Preferences/Appointments/EndDate", 1},
            {"Preferences/Appointments/BeginType", 0}, {"Preferences/Appointments/EndType", 0},
            {"Preferences/Appointments/Priority", 1}, {"Preferences/Appointments/Completion", 1},
            {"Preferences/Appointments/DefaultReminder", 1}, {"Preferences/Appointments/ReminderValue", 15},
            {"Preferences/Appointments/ReminderPeriod", 0},
            {"Preferences/AddressBook/DefaultReminder", 1}, {"Preferences/AddressBook/ReminderValue", 0},
            {"Preferences/AddressBook/ReminderPeriod", 0},
            {"Preferences/Reminders/AppointmentsValue", 5}, {"Preferences/Reminders/AppointmentsPeriod", 0},
            {"Preferences/Reminders/AddressValue", 5}, {"Preferences/Reminders/AddressPeriod", 0},
        };
        QSettings file(iniPath(), QSettings::IniFormat);
        // Starts with every key in the file; each expected one is struck off, so whatever is left
        // was written without being listed.
        QStringList keys = file.allKeys();
        for (const auto &[path, value] : expected) {
            QVERIFY2(file.contains(path), qPrintable(path));
            // An INI file hands values back as text, so both sides are compared as text. The font
            // colour 0x80000008, for example, becomes 2147483656.
            QCOMPARE(file.value(path).toString(), value.toString());
            keys.removeOne(path);
        }
        QVERIFY2(keys.isEmpty(), qPrintable(keys.join(", ")));

        // Loaded back into a fresh model: the defaults, the sound found beside the program.
        Options expectedOptions;
        // These two fields are all that separates a model after a first run from a newly made
        // Options.
        expectedOptions.appointments.playSound = true;
        expectedOptions.appointments.soundFile = resourceDir() + "/appointments.wav";
        QCOMPARE(options, expectedOptions);

        // A later start finds Splash: no first run, and the same options.
        IniSettingsBackend backend(iniPath());
        SettingsStore store(backend);
        Options again;
        QVERIFY(!store.startUp(again, {}, kProgram, resourceDir()).firstRun);
        QCOMPARE(again, expectedOptions);
    }

    // The model loaded at the end starts from plain defaults, so a field set here to something
    // else and forgotten by save or load makes the comparison fail. A new option needs a value
    // here that differs from its default.
    void saveAndLoadRoundTrip()
    {
        Options options;
        options.general.splash = false;
        options.general.openAtStart = false;
        options.general.startPage = OptionIndex::NotesPage;
        options.general.hotkey = "Ctrl+Alt+K";
        // The comma could make an INI reader split the text into a list; the path has to come back
        // as one string.
        options.general.autoBackupFile = "/home/me/backup, old.cab";
        options.general.backupInterval = 60;
        options.general.backupConfirmation = false;
        // The braced values go in by position, so moving or inserting a member in one of these
        // structs changes what is set here.
        options.defaultFont = {"DejaVu Serif", 12, ColorValues::rgb(1, 2, 3), true, false, true, true};
        // The age 300 must stay within the bound for Days, because load corrects an age beyond its
        // bound and the comparison would then fail.
        options.appointments = {true, "/snd/a.wav", true, 300, OptionIndex::Days};
        options.address = {true, "/snd/b.wav"};
        options.stickers = {false, true, 10, ColorValues::rgb(0x12, 0x34, 0x56)};
        options.appointmentView = {false, true, 3, 2, false, true, false, 100, 3};
        options.addressBookView = {false, 7, 1};
        options.reminders = {1, 2, 100, 3};

        IniSettingsBackend backend(iniPath());
        SettingsStore store(backend);
        QVERIFY(store.save(options));
        // Red sits in the lowest byte: 0x12 + 0x34 * 256 + 0x56 * 65536 = 18 + 13312 + 5636096 =
        // 5649426.
        QCOMPARE(stored("Notes/S_Color").toString(), QStringLiteral("5649426")); // 0x00563412

        Options loaded;
        // Loading through a second backend and store keeps anything held in the first store object
        // from supplying the values.
        IniSettingsBackend reader(iniPath());
        SettingsStore(reader).load(loaded, resourceDir());
        QCOMPARE(loaded, options);
    }

    // The placement counts only as a whole. The partial row leaves out Main/Maximized alone, which
    // is enough to discard the other four.
    void installWithExistingSettings_data()
    {
        QTest::addColumn<bool>("placementComplete");
        QTest::newRow("placement complete") << true;
        QTest::newRow("placement partial") << false;
    }
    void installWithExistingSettings()
    {
        QFETCH(bool, placementComplete);
        Options mine;
        // All three differ from the defaults, which are 1, 1 and 5 in the file, so a first run
        // that reset existing options would be noticed.
        mine.general.splash = false;
        mine.general.openAtStart = false;
        mine.reminders.addressSnoozeValue = 42;
        {
            IniSettingsBackend backend(iniPath());
            SettingsStore store(backend);
            QVERIFY(store.save(mine));
            // Height comes before width here and in MainWindowBounds, so 300 is the height and 400
            // the width.
            store.writeInt("Main/Left", 10);
            store.writeInt("Main/Top", 20);
            store.writeInt("Main/Height", 300);
            store.writeInt("Main/Width", 400);
            if (placementComplete)
                store.writeBool("Main/Maximized", true);
            // The values written after save must also reach the file before the second backend
            // opens it.
            QVERIFY(store.commit());
        }

        IniSettingsBackend backend(iniPath());
        SettingsStore store(backend);
        Options options;
        const StartupValues values = store.startUp(options, {"/install"}, kProgram, resourceDir());
        QVERIFY(values.firstRun);
        QCOMPARE(options, mine); // no option changes
        if (placementComplete) {
            // The extra parentheses keep the commas of the braced list from being read as macro
            // arguments.
            QCOMPARE(values.mainWindowBounds, (MainWindowBounds{10, 20, 300, 400, true}));
            QCOMPARE(stored("Main/Left").toInt(), 10);
        } else {
            // A missing value resets all five.
            QCOMPARE(values.mainWindowBounds, MainWindowBounds{});
            // The reset reaches the file too: Left was stored as 10 and is now 0.
            QCOMPARE(stored("Main/Left").toInt(), 0);
            QCOMPARE(stored("Main/Width").toInt(), 0);
            QCOMPARE(stored("Main/Maximized").toInt(), 0);
        }
    }

    // The argument counts only in first place and in this exact spelling; the last two rows break
    // one of these conditions each.
    void firstRunArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("/install") << QStringList{"/install"} << true;
        QTest::newRow("other case") << QStringList{"/INSTALL"} << false;
        QTest::newRow("second argument") << QStringList{"x", "/install"} << false;
    }
    void firstRunArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, firstRun);
        // With Splash stored, the arguments alone decide whether this is a first run.
        writeRaw("Main/Splash", 1);
        writeRaw("Tasks/Sound", 0);
        IniSettingsBackend backend(iniPath());
        SettingsStore store(backend);
        Options options;
        QCOMPARE(store.startUp(options, arguments, kProgram, resourceDir()).firstRun, firstRun);
    }

    // Four of the five keys are present. As in the partial install row the placement reads as
    // none, but on an ordinary start the file is not filled up with zeros.
    void partlyStoredPlacementReadsAsNone()
    {
        writeRaw("Main/Splash", 1);
        writeRaw("Main/Left", 5);
        writeRaw("Main/Top", 6);
        writeRaw("Main/Height", 7);
        writeRaw("Main/Width", 8);
        IniSettingsBackend backend(iniPath());
        SettingsStore store(backend);
        Options options;
        const StartupValues values = store.startUp(options, {}, kProgram, resourceDir());
        QVERIFY(!values.firstRun);
        QCOMPARE(values.mainWindowBounds, MainWindowBounds{});
        // Not a first run: nothing is filled in.
        QVERIFY(!QSettings(iniPath(), QSettings::IniFormat).contains("Main/Maximized"));
    }

    void missingKeysFallBack()
    {
        // Main without the Fonts and Preferences keys, the start-up flags missing, S_Color missing.
        writeRaw("Main/Splash", 1);
        writeRaw("Main/Open", 0);
        writeRaw("Tasks/Delete", 1);
        writeRaw("Tasks/Value", 999);   // beyond the bound of its unit
        writeRaw("Tasks/Period", 1);
        writeRaw("Notes/Color", 99);
        writeRaw("Address/DeleteFields", 0);
        IniSettingsBackend backend(iniPath());
        SettingsStore store(backend);
        Options options;
        // Set before loading to tell two rules apart: a missing S_Color leaves the model's value
        // alone, while the missing appointment preferences replace the 77 with the default.
        options.stickers.customStickerColor = ColorValues::rgb(9, 9, 9);
        options.appointmentView.reminderValue = 77;
        const StartupValues values = store.startUp(options, {}, kProgram, resourceDir());

        QVERIFY(!options.general.openAtStart);
        QCOMPARE(options.defaultFont, FontSetting{});
        QCOMPARE(options.appointmentView, AppointmentPreferences{});
        QCOMPARE(options.stickers.customStickerColor, ColorValues::rgb(9, 9, 9));
        QVERIFY(options.appointments.deleteOld);
        // The stored 999 is cut to 12, the bound for period 1. It does not fall back to the
        // default, which is 1.
        QCOMPARE(options.appointments.deleteAge, 12);
        // Likewise 99 is brought down to 10, not back to the default index 0.
        QCOMPARE(options.stickers.colorIndex, 10);
        QVERIFY(!values.deleteEmptyFields);
        QVERIFY(values.hidePasswordTyping);
        // A missing HidePassword is written back with its default even though this is not a first
        // run. The missing font keys are not, as the last check shows.
        QCOMPARE(stored("Passwords/HidePassword").toInt(), 1);
        QVERIFY(!QSettings(iniPath(), QSettings::IniFormat).contains("Fonts/FontName"));
    }

    void colorsKeepTheirEncoding()
    {
        // A system colour stored in its signed form reads as the same value.
        writeRaw("Fonts/FontColor", -2147483640);
        // An empty stored name counts as no name, so load keeps the one already in the model.
        writeRaw("Fonts/FontName", "");
        IniSettingsBackend backend(iniPath());
        SettingsStore store(backend);
        // -2147483640 + 4294967296 = 2147483656, which is 0x80000008. The fallback 0 differs from
        // it, so a failed read cannot pass for a match.
        QCOMPARE(store.readColor("Fonts/FontColor", 0), ColorValues::WindowText);
        Options options;
        options.defaultFont.name = "Kept";
        store.load(options, resourceDir());
        QCOMPARE(options.defaultFont.name, QStringLiteral("Kept"));
        QCOMPARE(options.defaultFont.color, ColorValues::WindowText);
        QCOMPARE(toQColor(ColorValues::rgb(0x11, 0x22, 0x33)), QColor(0x11, 0x22, 0x33));
        // Red goes into the low byte and blue into the third, so 0x11, 0x22, 0x33 becomes
        // 0x00332211, the reverse of the usual RRGGBB notation.
        QCOMPARE(fromQColor(QColor(0x11, 0x22, 0x33)), ColorValue(0x00332211));
    }

    void defaultsLeaveHotkeyAndCustomColor()
    {
        Options options;
        options.general.hotkey = "F5";
        options.general.autoBackup = true;
        options.stickers.customStickerColor = 123;
        options.stickers.colorIndex = 4;
        options.defaultFont.name = "Custom";
        // Resets the model in place but spares three fields: the hotkey, the custom sticker colour
        // and the default font name.
        options.restoreDefaults(resourceDir());
        QCOMPARE(options.general.hotkey, QStringLiteral("F5"));
        QCOMPARE(options.stickers.customStickerColor, ColorValue(123));
        QCOMPARE(options.defaultFont.name, QStringLiteral("Custom"));
        // The flag was true and the index 4, so these two checks show that the reset really took
        // place.
        QVERIFY(!options.general.autoBackup);
        QCOMPARE(options.stickers.colorIndex, 0);
        QVERIFY(options.general.backupConfirmation);
    }

    void writeFailureIsReported()
    {
        // A settings file whose folder cannot exist (its parent is a file).
        const QString blocker = m_dir.filePath("blocker");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A plain file standing where the folder should be stops the write for any user, even
        // root, which permission bits would not. The failure is reported by startUp, not here.
        IniSettingsBackend backend(blocker + "/Ambrell_Std.ini");
        SettingsStore store(backend);
        Options options;
        const StartupValues values = store.startUp(options, {}, kProgram, resourceDir());
        QVERIFY(!values.settingsWritten);
        // The message has to name the path, so the user can tell which file could not be written.
        QVERIFY(store.errorText().contains(blocker));
        QVERIFY(!store.save(options));

        // Once the folder can be made, the next write succeeds, says so, and holds what failed before.
        QVERIFY(QFile::remove(blocker));
        // The name now belongs to a folder that stays in m_dir. The file listing in the
        // damaged-file test does not count it, since that asks for files only.
        QVERIFY(QDir().mkpath(blocker));
        store.writeString(QStringLiteral("Main/Language"), QStringLiteral("German"));
        QVERIFY(store.commit());
        IniSettingsBackend reader(blocker + "/Ambrell_Std.ini");
        QCOMPARE(reader.value(QStringLiteral("Main/Language")).toString(), QStringLiteral("German"));
        // Version was set by startUp while writing was impossible and is not set again directly.
        // Finding it shows that failed values stay pending until a later commit succeeds.
        QCOMPARE(reader.value(QStringLiteral("Version")).toString(), SettingsStore::programVersion());
    }

    void writtenValuesReadBack()
    {
        // Every kind of value, a long one and a bare key of the root, through the backend's own
        // writer; removing a key takes what lies below it.
        QVariantMap values = trickyValues();
        values.insert("Main/Long", QString(5000, QLatin1Char('w')));
        values.insert("Version", "3.6");
        {
            IniSettingsBackend backend(iniPath());
            for (auto it = values.begin(); it != values.end(); ++it)
                backend.setValue(it.key(), it.value());
            backend.setValue("Gone/Below/Deep", 1);
            // Doubled, leading and trailing slashes are dropped, so this is stored as Gone/Top.
            backend.setValue("//Gone//Top/", 2);
            // Gone has no value of its own; keyExists also answers for a path that merely has
            // entries below it.
            QVERIFY(backend.keyExists("Gone"));
            backend.remove("Gone");
            // Checked here on the backend that did the removal, and again below after reopening
            // the file.
            QVERIFY(!backend.keyExists("Gone") && !backend.contains("Gone/Top"));
            QVERIFY(backend.sync());
        }
        IniSettingsBackend backend(iniPath());
        for (auto it = values.begin(); it != values.end(); ++it)
            QCOMPARE(backend.value(it.key()).toString(), it.value().toString());
        // Text comparison says little about these two: a list of two strings converts to an empty
        // string, and the byte 0xff is not valid UTF-8. They are therefore compared in their own
        // types.
        QCOMPARE(backend.value("Main/List").toStringList(), (QStringList{"x", "y"}));
        QCOMPARE(backend.value("Main/Bytes").toByteArray(), QByteArray("\0\x01\xff\"\n", 5));
        QVERIFY(!backend.keyExists("Gone"));
        // The mask covers the group and other bits. A file with mode 0644 would leave 0x0044 here,
        // so only a file closed to everyone but its owner passes.
        QCOMPARE(QFileInfo(iniPath()).permissions() & 0x0ff, QFileDevice::Permissions());
    }

    void soundFileIsLeftAlone()
    {
        // Values that Qt writes with quotes, escapes and binary data still read as sound.
        const QVariantMap values = trickyValues();
        for (auto it = values.begin(); it != values.end(); ++it)
            writeRaw(it.key(), it.value());
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Taken before the backend opens the file, since the check for damage happens on opening.
        const QByteArray before = file.readAll();
        file.close();

        IniSettingsBackend backend(iniPath());
        QVERIFY(backend.damagedCopy().isEmpty());
        for (auto it = values.begin(); it != values.end(); ++it)
            QCOMPARE(backend.value(it.key()), it.value());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte the same, so neither opening nor reading a sound file rewrites it.
        QCOMPARE(file.readAll(), before);
        QVERIFY(!QFile::exists(iniPath() + QStringLiteral(".damaged")));
    }

    void damagedFileKeepsWhatCanBeRead_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QByteArray junk(4096, Qt::Uninitialized);
        // The fixed seed gives the same junk on each run, so a failure can be repeated.
        QRandomGenerator random(38);
        for (char &c : junk)
            c = char(random.bounded(256));
        junk[100] = '"'; // a stray quote somewhere in the junk, as there nearly always is
        // Both parts are empty here, which tells the test to damage the Main section itself.
        QTest::newRow("stray quote in Main") << QByteArray() << QByteArray();
        QTest::newRow("binary junk before") << junk << QByteArray();
        QTest::newRow("binary junk after") << QByteArray() << junk;
    }

    void damagedFileKeepsWhatCanBeRead()
    {
        QFile::remove(iniPath() + QStringLiteral(".damaged"));
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QByteArray main = "Splash=0\nAutoBackup=1\nBackupFile=/home/u/backups/a.cab\nLeft=120\n";
        // Left, Tasks and Preferences all come after the open quote. A reader that let the quote
        // run on would lose them, which is why they are checked at the end.
        if (before.isEmpty() && after.isEmpty())
            main.replace("Left=120", "Hotkey=\"Ctrl+Alt+A\nLeft=120"); // the quote runs on to the end of the file
        // The line break after the junk puts [General] on a line of its own.
        // Appointments\ReminderValue under [Preferences] is how Qt writes the path
        // Preferences/Appointments/ReminderValue.
        const QByteArray text = before + "\n[General]\nProgram=Ambrell\n\n[Main]\n" + main
                                + "\n[Tasks]\nMode=List\n\n[Preferences]\nAppointments\\ReminderValue=30\n" + after;
        {
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        const QString copy = iniPath() + QStringLiteral(".damaged");
        QFile::remove(copy);

        Options options;
        {
            IniSettingsBackend backend(iniPath());
            SettingsStore store(backend);
            QCOMPARE(backend.damagedCopy(), copy);
            QCOMPARE(store.damagedMessage(),
                     QStringLiteral("The settings file %1 was damaged. A copy was kept as %2; default settings are used.")
                         .arg(QDir::toNativeSeparators(iniPath()), QDir::toNativeSeparators(copy)));
            // Splash=0 can still be read, so this is not a first run and the values found are
            // kept.
            store.startUp(options, {}, kProgram, resourceDir());
            QVERIFY(store.save(options));
        }
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The copy holds the original bytes, junk included, even though the settings file has been
        // rewritten since.
        QCOMPARE(kept.readAll(), text);
        // Qt reports the rights of the current user apart from those of the owner, so both pairs
        // are masked out. Mode 0600 leaves nothing.
        QCOMPARE(kept.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());

        // Read and saved again: the values that were readable are still there.
        QVERIFY(!options.general.splash);
        QVERIFY(options.general.autoBackup);
        QCOMPARE(options.general.autoBackupFile, QStringLiteral("/home/u/backups/a.cab"));
        QCOMPARE(stored("Main/AutoBackup").toInt(), 1);
        QCOMPARE(stored("Main/BackupFile").toString(), QStringLiteral("/home/u/backups/a.cab"));
        QCOMPARE(stored("Main/Left").toInt(), 120);
        // Mode is not among the keys a first run writes, yet it survives the repair and the save.
        QCOMPARE(stored("Tasks/Mode").toString(), QStringLiteral("List"));
        QCOMPARE(stored("Preferences/Appointments/ReminderValue").toInt(), 30);
        QCOMPARE(QFile::permissions(iniPath()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        // Told once: the mended file reads cleanly at the next start.
        QVERIFY(QFile::remove(copy));
        IniSettingsBackend next(iniPath());
        QVERIFY(next.damagedCopy().isEmpty());
        QVERIFY(SettingsStore(next).damagedMessage().isEmpty());
        QVERIFY(!QFile::exists(copy));
        // Hidden files are listed as well, so a temporary file left over from the repair would
        // show up here.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Ambrell_Std.ini")});
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; QColor works without one.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
