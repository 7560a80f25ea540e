/*
 * Drives the options window through its own controls and checks what reaches the live Options
 * object, the settings file, the autostart folder and the recorded calls. A Fixture keeps the
 * store, the context, the fakes and the window together over one temporary folder, and a test
 * usually shows the window, works controls found by object name, then presses Save or Cancel.
 * Edits go into the live options at once, except the font, which waits for Save; Cancel brings the
 * stored values back. Messages are caught by an interceptor and collected in m_shown, so tests can
 * count them and compare their texts. Controls are filled when the window is shown, so values put
 * into the options before show() are the ones displayed.
 */
#include "data/datapacket.h"
#include "shell/appcontext.h"
#include "shell/helpservice.h"
#include "shell/languagetable.h"
#include "shell/messageboxflag.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/customtitles.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/optionswidgets.h"
#include "shell/ui/optionswindow.h"
#include "controls/dialogbutton.h"

#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Answers the window's dialogs as the test sets them; nullopt/empty = Cancel.
struct FakeDialogs final : OptionsDialogs
{
    // The starting path is recorded before the answer is given, so pickersStartAtCurrentValue can
    // check where each dialog would have opened, cancelled ones included.
    QString openSoundFile(QWidget *, const QString &start) override
    {
        soundStarts.append(start);
        return soundFile;
    }
    QString saveBackupFile(QWidget *, const QString &preset) override
    {
        backupPresets.append(preset);
        return backupFile;
    }
    std::optional<FontSetting> chooseFont(QWidget *, const FontSetting &) override { return font; }
    std::optional<QColor> chooseColor(QWidget *, const QColor &) override
    {
        // Counting the calls lets customColour show that putting the old list entry back after a
        // cancelled choice does not open a second dialog.
        ++colorDialogs;
        return color;
    }
    QString soundFile;
    QStringList soundStarts;
    QString backupFile;
    QStringList backupPresets;
    std::optional<FontSetting> font;
    std::optional<QColor> color;
    int colorDialogs = 0;
};

// Records what the window asks of the rest of the program. Nothing is reset between showings, so a
// test that saves and then cancels reads running totals.
struct FakeHooks final : OptionsWindowHooks
{
    void applyDayListColumns(const DayListColumnWidths &widths) override { columns.append(widths); }
    void refreshAddressList() override { ++addressRefreshes; }
    QList<DayListColumnWidths> columns;
    int addressRefreshes = 0;
};

// Keeps the title choice in memory, where it outlives hiding and showing the window as a stored
// setting would. The count of stores tells a Save, which writes the choice, from a Cancel, which
// must not.
struct FakeTitles final : CustomTitles
{
    bool isCustomTitleChosen() const override { return chosen; }
    bool storeCustomTitleChosen(bool custom) override
    {
        chosen = custom;
        ++stores;
        return true;
    }
    QString titleFields() const override { return fields; }
    // A false answer is a cancelled build and leaves the fields as they were; a true one fills
    // them, so titleFields() is no longer empty from then on.
    bool runBuildWindow(QWidget *) override
    {
        ++buildWindows;
        if (buildAnswer)
            fields = QStringLiteral("FirstName");
        return buildAnswer;
    }
    bool chosen = false;
    QString fields;
    bool buildAnswer = false;
    int stores = 0;
    int buildWindows = 0;
};


// Takes the language out of use when the test ends, also when a failed check returns early. The
// destructor body runs before the table member is destroyed, so the active text source does not
// point at a dead table.
struct ActiveLanguage
{
    LanguageTable table;
    ~ActiveLanguage() { setActiveTextSource(nullptr); }
};

} // namespace

// One run of the program's settings in temporary folders, with the window over them.
struct Fixture
{
    // The order of the members matters. The folder comes first because the paths below are built
    // from it, and the window comes last so that it is destroyed first, while the store, options
    // and fakes it works with still exist.
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("Ambrell_Std.ini"));
    IniSettingsBackend backend{ini};
    SettingsStore store{backend};
    Options options;
    FakeClock clock;
    FakeShell shell;
    AppContext context{AppPaths(dir.filePath(QStringLiteral("res")), dir.filePath(QStringLiteral("user"))), clock,
                       shell, store};
    HelpService help{QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"), shell};
    FakeSoundPlayer sound;
    FakeDialogs dialogs;
    FakeHooks hooks;
    FakeTitles titles;
    QStringList hotKeysApplied;
    std::unique_ptr<OptionsWindow> window;

    // Loads the settings into options and hands them to the context before the window is built
    // over that context. The window is left hidden, so a test can still change options, or the
    // files on disk, and have the first show() pick them up.
    Fixture()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("res")));
        store.startUp(options, {}, QStringLiteral("/opt/ambrell/bin/ambrell"), dir.filePath(QStringLiteral("res")));
        context.setOptions(&options);
        window = std::make_unique<OptionsWindow>(context, help, sound);
        // The window is given plain pointers to members of this fixture; it does not own them, and
        // the member order keeps them alive longer than the window.
        window->setDialogs(&dialogs);
        window->setHooks(&hooks);
        window->setCustomTitles(&titles);
        window->setHotKeyApplier([this](const QString &text) { hotKeysApplied.append(text); });
        // Both autostart folders lie inside the temporary folder and neither exists yet, so the
        // start-up box begins unticked and the tests do not touch the user's own desktop session.
        window->setAutostart(AutostartEntry(userAutostart(), {systemAutostart()}));
        window->setProgramFile(QStringLiteral("/opt/ambrell/bin/ambrell"));
    }

    QString userAutostart() const { return dir.filePath(QStringLiteral("config/autostart")); }
    QString systemAutostart() const { return dir.filePath(QStringLiteral("xdg/autostart")); }
    // Gives the raw bytes of the settings file, so comparing two calls shows a change to any key,
    // not just the ones a test thought of. A file that cannot be opened gives an empty array.
    QByteArray settingsText() const
    {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Makes a small file in the temporary folder and returns its full path. The content is no
    // playable sound; the tests need only a file that exists, since the fake player just records
    // paths. The file is closed as the function returns, so the caller finds it complete.
    QString writeFile(const QString &name) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("RIFF");
        return f.fileName();
    }

    // Searches all descendants for both the object name and the type. A control that was renamed
    // or changed its type ends the whole run with its name in the message, so callers can use the
    // result without a null check.
    template <typename T>
    T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Reaches the line edit inside the numeric control. Setting its text runs the same checking as
    // typing, which is what the numeric tests rely on.
    QLineEdit *numberEdit(const char *name) const { return find<NumericEdit>(name)->edit(); }
    // Waits until the window is on screen before the test sends events. A failed check in here
    // marks the test as failed but returns from this helper only, not from the calling test.
    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void click(const char *name) { find<QAbstractButton>(name)->click(); }
    // Sends a mouse click instead of calling a click method, so a disabled picture ignores it just
    // as it would for a user; soundTest depends on that. The picture's page need not be the one in
    // front.
    void clickPicture(const char *name)
    {
        auto *picture = find<GlyphButton>(name);
        QTest::mouseClick(picture, Qt::LeftButton);
    }
    // For the painted buttons such as Save, Cancel and Default. The check needs a function
    // returning void, which is why the button is looked up here rather than returned to the
    // caller.
    void pressButton(const char *name)
    {
        auto *button = window->findChild<PaintedButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        button->performClick();
    }
};

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and each data row. Every test builds its own Fixture, so no settings, files or window state pass
// from one to the next.
class TestOptionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The window's design sizes are those at the design's 8 pt font.
        QFont font = QApplication::font();
        // This runs once, before the first window is built. With another font size the exact pixel
        // sizes compared in layoutAndTree would no longer hold.
        font.setPointSize(8);
        QApplication::setFont(font);
    }
    // Starts each test with an empty message list, so the counts and indexes into m_shown begin at
    // zero. The interceptor answers Ok by itself, so a test goes straight on after a message
    // instead of waiting for a click.
    void init()
    {
        m_shown.clear();
        setMessageInterceptor([this](const ShownMessage &m) {
            m_shown << m;
            return QMessageBox::Ok;
        });
    }
    // Runs after a failed test as well, so the interceptor, which holds a pointer to this object,
    // is removed in any case.
    void cleanup() { setMessageInterceptor({}); }

    void layoutAndTree();
    void nodeShowsPage_data();
    void nodeShowsPage();
    void saveRefusesMissingSoundFile();
    void saveRefusesAutoBackupWithoutFile();
    void keyboardAloneSetsFilesAndFont();
    void cancelRestoresStoredValues();
    void saveStoresAndAppliesHotKey();
    void saveCreatesAndRemovesAutostartFile();
    void systemAutostartCopyIsKept();
    void anAutostartEntryThatCannotBeWrittenIsTold();
    void numericBoundsByUnit_data();
    void numericBoundsByUnit();
    void numericFieldsClampAndRefocus();
    void emptiedNumberCheckedOnLeavingOrSave();
    void pickersStartAtCurrentValue();
    void backupFileTakesCabinetExtension();
    void soundTest();
    void customColour();
    void customTitleCancelledFallsBack();
    void appointmentChangesReapplyColumns();
    void enablingRules();
    void f1OpensPageHelp();
    void hotKeyFieldPassesNavigationKeys();
    void designTextsWithoutLanguage();
    void translation();
    void messageBoxUpWhileShown();

private:
    // Messages in the order they were shown, each with its kind and text. Tests check the size as
    // well as the text, so an extra message also fails them.
    QList<ShownMessage> m_shown;
};

// Fixes the shape that other tests rely on when they pass node numbers. The two groups and their 4
// + 3 children give nodes 0 to 8, counted from top to bottom: 0 and 5 are the groups, 1 to 4 the
// children of the first and 6 to 8 those of the second. The stack holds 7 pages because the groups
// have none of their own.
void TestOptionsWindow::layoutAndTree()
{
    Fixture f;
    QCOMPARE(f.window->size(), QSize(453, 298));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Options"));
    auto *tree = f.find<QTreeWidget>("pageTree");
    QCOMPARE(tree->size(), QSize(146, 249));
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 4);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 3);
    QCOMPARE(f.find<QStackedWidget>("pages")->count(), 7);
    // General is chosen when the window is created.
    QCOMPARE(f.window->currentPage(), OptionsPage::General);
    QCOMPARE(tree->currentItem(), f.window->node(1));
}

// A group node has to show the page of its first child: node 0 gives General, the page of node 1,
// and node 5 gives Appointments, the page of node 6.
void TestOptionsWindow::nodeShowsPage_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("page");
    QTest::newRow("Options group") << 0 << int(OptionsPage::General);
    QTest::newRow("Sound") << 2 << int(OptionsPage::Sound);
    QTest::newRow("Backup") << 4 << int(OptionsPage::Backup);
    QTest::newRow("Preferences group") << 5 << int(OptionsPage::Appointments);
    QTest::newRow("Address Book") << 7 << int(OptionsPage::AddressBook);
    QTest::newRow("Reminders") << 8 << int(OptionsPage::Reminders);
}

void TestOptionsWindow::nodeShowsPage()
{
    QFETCH(int, node);
    QFETCH(int, page);
    Fixture f;
    f.show();
    // Moves away from General first. That page is already chosen at creation, so without this step
    // the row for node 0 would pass even if selecting the node did nothing.
    f.window->selectNode(3);
    f.window->selectNode(node);
    QCOMPARE(int(f.window->currentPage()), page);
    // The page's enum value doubles as its index in the stack, so reordering one without the other
    // fails here.
    QCOMPARE(f.find<QStackedWidget>("pages")->currentIndex(), page);
}

// Save checks everything before it writes anything, the sound file ahead of the backup file, and
// stops at the first failure. That is why two faulty settings give one message, and why the
// settings file and the hot key stay untouched.
void TestOptionsWindow::saveRefusesMissingSoundFile()
{
    Fixture f;
    f.show();
    const QByteArray before = f.settingsText();
    f.find<QCheckBox>("appointmentSoundCheck")->setChecked(true);
    f.find<QCheckBox>("autoBackupCheck")->setChecked(true); // also failing: only the sound message shows
    f.find<QCheckBox>("splashCheck")->setChecked(false);
    QVERIFY(f.options.appointments.soundFile.isEmpty());
    f.pressButton("saveButton");
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Cannot find sound file to play. Please check the Sound Options."));
    QCOMPARE(m_shown[0].kind, MessageKind::Warning);
    // The window was on General; a refused Save turns to the page where the user can put the
    // setting right.
    QCOMPARE(f.window->currentPage(), OptionsPage::Sound);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.settingsText(), before);
    QVERIFY(f.hotKeysApplied.isEmpty());
    QVERIFY(!QFile::exists(f.userAutostart() + QStringLiteral("/Ambrell Std.desktop")));

    // A sound file that was deleted counts as missing too.
    f.options.appointments.soundFile = f.dir.filePath(QStringLiteral("gone.wav"));
    // The path is no longer empty, but no file stands there, so checking the text alone would let
    // this Save through.
    f.pressButton("saveButton");
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(f.settingsText(), before);
}

// Follows a refused Save through to a successful one in the same showing: the tick made before the
// refusal is kept, and choosing a file is all that is missing.
void TestOptionsWindow::saveRefusesAutoBackupWithoutFile()
{
    Fixture f;
    f.show();
    const QByteArray before = f.settingsText();
    f.find<QCheckBox>("autoBackupCheck")->setChecked(true);
    f.pressButton("saveButton");
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Please select file for AutoBackup."));
    QCOMPARE(f.window->currentPage(), OptionsPage::Backup);
    QCOMPARE(f.settingsText(), before);

    f.dialogs.backupFile = f.dir.filePath(QStringLiteral("auto"));
    f.clickPicture("backupFileBrowse");
    // No auto.cab exists on disk, and Save accepts it all the same. Unlike a sound file, which
    // must be there to be played, a backup file only needs a name.
    f.pressButton("saveButton");
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.store.readString(QStringLiteral("Main/BackupFile")), f.dir.filePath(QStringLiteral("auto.cab")));
    QCOMPARE(f.store.readBool(QStringLiteral("Main/AutoBackup"), false), true);
}

// Tab to a control, checking each stop on the way is in the window.
static QWidget *tabTo(QWidget *window, const QString &name)
{
    // Focus is looked at before the first key, so a control that already has it needs no Tab. The
    // limit of 40 turns a control that Tab never reaches into a nullptr for the caller to check,
    // instead of an endless loop.
    for (int i = 0; i < 40; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->objectName() == name)
            return focus;
        // With no focused control yet, the key goes to the window itself, which starts the focus
        // chain.
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    return nullptr;
}

// Sets a backup file, a sound and a font and then saves, with key presses for every choice and no
// mouse. The focus is put back on the tree by code between pages, since the test is about reaching
// the controls inside each page.
void TestOptionsWindow::keyboardAloneSetsFilesAndFont()
{
    Fixture f;
    f.show();
    // The application reports a focused control only while one of its windows is active, and
    // tabTo() depends on that report.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    auto *tree = f.find<QTreeWidget>("pageTree");
    tree->setFocus();
    // Backup: the node three below General; the check box, then the picture button.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(f.window->currentPage(), OptionsPage::Backup);
    QWidget *check = tabTo(f.window.get(), QStringLiteral("autoBackupCheck"));
    QVERIFY(check);
    // The tick has to come first: it enables the browse picture, and Tab skips disabled controls.
    QTest::keyClick(check, Qt::Key_Space);
    f.dialogs.backupFile = f.dir.filePath(QStringLiteral("auto"));
    QWidget *browse = tabTo(f.window.get(), QStringLiteral("backupFileBrowse"));
    QVERIFY(browse);
    QTest::keyClick(browse, Qt::Key_Space);
    QCOMPARE(f.options.general.autoBackupFile, f.dir.filePath(QStringLiteral("auto.cab")));

    // Sound: the picture button beside the file takes Enter.
    tree->setFocus();
    // The tree still stands on Backup, node 4, so two steps up lead to Sound, node 2. The single
    // step down further on then reaches Additional, node 3.
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(f.window->currentPage(), OptionsPage::Sound);
    const QString bell = f.writeFile(QStringLiteral("bell.wav"));
    f.dialogs.soundFile = bell;
    QTest::keyClick(tabTo(f.window.get(), QStringLiteral("appointmentSoundCheck")), Qt::Key_Space);
    QWidget *soundBrowse = tabTo(f.window.get(), QStringLiteral("appointmentSoundBrowse"));
    QVERIFY(soundBrowse);
    QTest::keyClick(soundBrowse, Qt::Key_Return);
    QCOMPARE(f.options.appointments.soundFile, bell);

    // Additional: the font picture.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(f.window->currentPage(), OptionsPage::Additional);
    FontSetting chosen = f.options.defaultFont;
    chosen.pointSize = 13;
    f.dialogs.font = chosen;
    QWidget *fontButton = tabTo(f.window.get(), QStringLiteral("fontButton"));
    QVERIFY(fontButton);
    QTest::keyClick(fontButton, Qt::Key_Space);
    // The chosen font is held apart as the pending font until Save, so it is read from the window
    // here and not from the options.
    QCOMPARE(f.window->pendingFont().pointSize, 13);

    // Enter saves from any control that does not take it (a focused button presses itself).
    tree->setFocus();
    // The tree has no use for Enter, so the key reaches the window and saves. Both checks of Save
    // pass at this point, because bell.wav was written to disk and a backup file was chosen.
    QTest::keyClick(tree, Qt::Key_Return);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.store.readBool(QStringLiteral("Main/AutoBackup"), false), true);
    QCOMPARE(f.store.readString(QStringLiteral("Tasks/File")), bell);
}

// Changes several kinds of setting, a captured key, a font, a colour and a tick, then leaves by
// Cancel, Escape and the close box in turn. Each way out must leave the file as it was and put the
// live options back.
void TestOptionsWindow::cancelRestoresStoredValues()
{
    Fixture f;
    f.options.general.hotkey = QStringLiteral("F7");
    f.options.stickers.customStickerColor = ColorValues::rgb(1, 2, 3);
    f.options.stickers.selectedColor = true;
    f.options.stickers.randomColor = false;
    f.options.stickers.colorIndex = 2;
    // Cancel takes its values from the store. Without this save it would bring back the ones from
    // start-up, not the F7 and the colours set above.
    QVERIFY(f.store.save(f.options));
    const Options stored = f.options;
    const QByteArray before = f.settingsText();

    f.show();
    QCOMPARE(f.find<QLineEdit>("hotKeyEdit")->text(), QStringLiteral("F7"));
    // A plain letter is completed to a full combination, so K is taken as Ctrl+Alt+K.
    QTest::keyClick(f.find<QLineEdit>("hotKeyEdit"), Qt::Key_K);
    QCOMPARE(f.find<QLineEdit>("hotKeyEdit")->text(), QStringLiteral("Ctrl+Alt+K"));
    QCOMPARE(f.options.general.hotkey, QStringLiteral("Ctrl+Alt+K")); // the live model sees it
    FontSetting bigger;
    bigger.name = QStringLiteral("Serif");
    bigger.pointSize = 14;
    bigger.bold = true;
    f.dialogs.font = bigger;
    f.clickPicture("fontButton");
    QCOMPARE(f.find<QLabel>("fontNameLabel")->text(), QStringLiteral("Serif"));
    QVERIFY(f.find<QLabel>("fontNameLabel")->font().bold());
    f.dialogs.color = QColor(10, 20, 30);
    // Entry 10 is the custom one. Choosing it asks for a colour at once and puts the answer into
    // the live options, which is what Cancel has to undo.
    f.find<QComboBox>("colorCombo")->setCurrentIndex(10);
    QCOMPARE(f.options.stickers.customStickerColor, ColorValues::rgb(10, 20, 30));
    f.find<QCheckBox>("showClockCheck")->setChecked(false);
    QVERIFY(!f.options.general.showClock);

    f.pressButton("cancelButton");
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.settingsText(), before);
    QVERIFY(f.options == stored);
    // The pending font is not part of the options, so comparing those does not cover it; it has to
    // go back to the stored font as well.
    QCOMPARE(f.window->pendingFont(), stored.defaultFont);
    QVERIFY(f.hotKeysApplied.isEmpty());

    // The next showing shows the stored values again.
    f.show();
    QCOMPARE(f.find<QLineEdit>("hotKeyEdit")->text(), QStringLiteral("F7"));
    QCOMPARE(f.find<QLabel>("fontNameLabel")->text(), stored.defaultFont.name);
    QVERIFY(!f.find<QLabel>("fontNameLabel")->font().bold());
    QCOMPARE(f.find<QComboBox>("colorCombo")->currentIndex(), 2);
    QVERIFY(f.find<QCheckBox>("showClockCheck")->isChecked());

    // Esc and the close box are closings without Save as well.
    f.find<QCheckBox>("showClockCheck")->setChecked(false);
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.options.general.showClock);
    f.show();
    f.find<QCheckBox>("showClockCheck")->setChecked(false);
    f.window->close();
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.options.general.showClock);
    QCOMPARE(f.settingsText(), before);
}

// The counterpart of the cancel test: the hot key and the font must arrive both in the live
// options and in the store.
void TestOptionsWindow::saveStoresAndAppliesHotKey()
{
    Fixture f;
    f.show();
    QTest::keyClick(f.find<QLineEdit>("hotKeyEdit"), Qt::Key_K);
    FontSetting chosen;
    chosen.name = QStringLiteral("Serif");
    chosen.italic = true;
    f.dialogs.font = chosen;
    f.clickPicture("fontButton");
    QCOMPARE(f.options.defaultFont, FontSetting{}); // only Save changes the default font
    f.pressButton("saveButton");
    QVERIFY(!f.window->isVisible());
    // The list holds exactly one entry, so the key is handed over once, at Save, and not on every
    // change to the field.
    QCOMPARE(f.hotKeysApplied, QStringList{QStringLiteral("Ctrl+Alt+K")});
    QCOMPARE(f.store.readString(QStringLiteral("Main/Hotkey")), QStringLiteral("Ctrl+Alt+K"));
    QCOMPARE(f.options.defaultFont, chosen);
    QCOMPARE(f.store.readString(QStringLiteral("Fonts/FontName")), QStringLiteral("Serif"));
}

// The start-up box stands for a file on disk. Save creates the entry when the box is ticked and
// removes it when it is not, and each showing sets the box from what is there.
void TestOptionsWindow::saveCreatesAndRemovesAutostartFile()
{
    Fixture f;
    const QString entry = f.userAutostart() + QStringLiteral("/Ambrell Std.desktop");
    f.show();
    QVERIFY(!f.find<QCheckBox>("runAtStartupCheck")->isChecked());
    f.find<QCheckBox>("runAtStartupCheck")->setChecked(true);
    f.pressButton("saveButton");
    QVERIFY(QFile::exists(entry));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The program path is the one given to setProgramFile(), written in quotes so that a path with
    // spaces would still be read as one word.
    QVERIFY(file.readAll().contains("Exec=\"/opt/ambrell/bin/ambrell\""));

    f.show();
    QVERIFY(f.find<QCheckBox>("runAtStartupCheck")->isChecked());
    f.find<QCheckBox>("runAtStartupCheck")->setChecked(false);
    f.pressButton("saveButton");
    QVERIFY(!QFile::exists(entry));
    f.show();
    QVERIFY(!f.find<QCheckBox>("runAtStartupCheck")->isChecked());
}

// A file standing where the autostart folder should be (the super-user writes anywhere else):
// the user is told which file and why, the rest is saved, and the box shows what is there.
void TestOptionsWindow::anAutostartEntryThatCannotBeWrittenIsTold()
{
    Fixture f;
    // The file takes the place of the config folder, the parent of autostart. No folder can be
    // made below a plain file, whatever rights the user has.
    QFile blocker(QFileInfo(f.userAutostart()).absolutePath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.show();
    f.find<QCheckBox>("runAtStartupCheck")->setChecked(true);
    f.find<QCheckBox>("showClockCheck")->setChecked(!f.options.general.showClock);
    // Read after the box was flipped, so this is the value Save must store in spite of the failed
    // entry.
    const bool clock = f.find<QCheckBox>("showClockCheck")->isChecked();
    f.pressButton("saveButton");
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().kind, MessageKind::Error);
    // The message names the file in the way, not a right the user lacks.
    QCOMPARE(m_shown.first().text, QStringLiteral("The start-up entry %1 could not be written.\n%2 is a file, not a folder.")
                                        .arg(f.userAutostart() + QStringLiteral("/Ambrell Std.desktop"),
                                             QFileInfo(f.userAutostart()).absolutePath()));
    // A failed entry is only reported and the window closes, unlike a missing sound or backup
    // file, which keeps it open.
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.options.general.showClock, clock);
    f.show();
    QVERIFY(!f.find<QCheckBox>("runAtStartupCheck")->isChecked());
}

// An entry in the system folder is enough to tick the box. Saving with the tick writes the user's
// own copy and leaves the system one in place.
void TestOptionsWindow::systemAutostartCopyIsKept()
{
    Fixture f;
    QVERIFY(QDir().mkpath(f.systemAutostart()));
    const QString systemCopy = f.systemAutostart() + QStringLiteral("/Ambrell Std.desktop");
    QFile copy(systemCopy);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    // The file is left empty on purpose: its being there ticks the box, without a line of content
    // to read.
    copy.close();
    f.show();
    QVERIFY(f.find<QCheckBox>("runAtStartupCheck")->isChecked());
    f.pressButton("saveButton");
    QVERIFY(QFile::exists(systemCopy));
    QVERIFY(QFile::exists(f.userAutostart() + QStringLiteral("/Ambrell Std.desktop")));
    f.show();
    QVERIFY(f.find<QCheckBox>("runAtStartupCheck")->isChecked());
}

// The unit is the index in the age list. It moves only the upper bound, 5 for years, 12 for months
// and 365 for days, while the lower one stays at 1.
void TestOptionsWindow::numericBoundsByUnit_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("bound");
    QTest::newRow("years") << 0 << "Invalid input value. Please enter a value between 1 and 5." << 5;
    QTest::newRow("months") << 1 << "Invalid input value. Please enter a value between 1 and 12." << 12;
    QTest::newRow("days") << 2 << "Invalid input value. Please enter a value between 1 and 365." << 365;
}

void TestOptionsWindow::numericBoundsByUnit()
{
    QFETCH(int, unit);
    QFETCH(QString, message);
    QFETCH(int, bound);
    Fixture f;
    f.show();
    f.window->selectNode(3);
    f.find<QCheckBox>("deleteOldCheck")->setChecked(true);
    auto *units = f.find<QComboBox>("deleteAgeUnitCombo");
    // Goes through another entry first, because setting a combo box to the index it already has
    // sends no signal. For unit 0 the list goes to 1 and back to 0; for unit 2 it goes to 0 and
    // then to 2.
    units->setCurrentIndex(unit == 0 ? 1 : 0);
    units->setCurrentIndex(unit);
    QLineEdit *age = f.numberEdit("deleteAgeEdit");
    // 3 lies within the bounds of all three units, so it is taken unchanged and becomes the value
    // to fall back on.
    age->setText(QStringLiteral("3"));
    QCOMPARE(f.options.appointments.deleteAge, 3);

    // Text that is no number brings the message, puts the last good value back and returns the
    // focus to the field.
    age->setText(QStringLiteral("abc"));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, message);
    QCOMPARE(age->text(), QStringLiteral("3")); // the position shows again
    QCOMPARE(f.options.appointments.deleteAge, 3);
    QVERIFY(age->hasFocus());

    // A number beyond the bound is corrected without a message: 500 becomes 5, 12 or 365 depending
    // on the unit, and the message count stays at 1.
    age->setText(QStringLiteral("500"));
    QCOMPARE(age->text(), QString::number(bound));
    QCOMPARE(f.options.appointments.deleteAge, bound);
    QCOMPARE(m_shown.size(), 1);
}

void TestOptionsWindow::numericFieldsClampAndRefocus()
{
    Fixture f;
    f.show();
    f.window->selectNode(4);
    f.find<QCheckBox>("autoBackupCheck")->setChecked(true);
    QLineEdit *interval = f.numberEdit("backupIntervalEdit");
    // Clamping works at the lower end too: 0 is raised to 1, in the field and in the options.
    interval->setText(QStringLiteral("0"));
    QCOMPARE(interval->text(), QStringLiteral("1"));
    QCOMPARE(f.options.general.backupInterval, 1);
    interval->setText(QStringLiteral("1a")); // anything but an emptied field is checked at once
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Invalid input value. Please enter a value between 1 and 60."));
    QCOMPARE(interval->text(), QStringLiteral("1"));

    // The appointment lead time does not take the focus after the message.
    f.window->selectNode(6);
    f.find<QTreeWidget>("pageTree")->setFocus();
    QLineEdit *lead = f.numberEdit("reminderEdit");
    lead->setText(QStringLiteral("x"));
    QCOMPARE(m_shown.size(), 2);
    // The range here begins at 0, not 1, so a lead time of 0 is a valid entry.
    QCOMPARE(m_shown[1].text, QStringLiteral("Invalid input value. Please enter a value between 0 and 100."));
    QVERIFY(!lead->hasFocus());
    QCOMPARE(lead->text(), QString::number(f.options.appointmentView.reminderValue));

    // The arrows step the position within the bounds.
    QLineEdit *snooze = f.numberEdit("appointmentSnoozeEdit");
    snooze->setText(QStringLiteral("100"));
    // 100 is already the top, so Up changes nothing; the Down that follows gives 99.
    QTest::keyClick(snooze, Qt::Key_Up);
    QCOMPARE(snooze->text(), QStringLiteral("100"));
    QTest::keyClick(snooze, Qt::Key_Down);
    QCOMPARE(f.options.reminders.appointmentSnoozeValue, 99);
}

// An empty field is let pass while the user is still typing, since clearing it is the usual way to
// a new number. The check is put off until the focus leaves or Save runs, and both cases are tried
// here.
void TestOptionsWindow::emptiedNumberCheckedOnLeavingOrSave()
{
    Fixture f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.window->selectNode(8);
    QLineEdit *snooze = f.numberEdit("appointmentSnoozeEdit");
    snooze->setFocus();
    snooze->setText(QStringLiteral("5"));
    // Puts the cursor behind the 5 so that Backspace deletes it; at the start of the text the key
    // would do nothing.
    snooze->end(false);
    // The first Backspace empties the field: the new number can be typed without a message.
    QTest::keyClick(snooze, Qt::Key_Backspace);
    QCOMPARE(snooze->text(), QString());
    QTest::keyClicks(snooze, QStringLiteral("7"));
    QCOMPARE(f.options.reminders.appointmentSnoozeValue, 7);
    QVERIFY(m_shown.isEmpty());

    // Left empty: the message comes when the focus moves on, and the value is written back.
    QTest::keyClick(snooze, Qt::Key_Backspace);
    // The focus ends up back in the field, which shows 7 again, the last value accepted, and not
    // the 5 from the start.
    f.find<QTreeWidget>("pageTree")->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Invalid input value. Please enter a value between 1 and 100."));
    QCOMPARE(snooze->text(), QStringLiteral("7"));
    QVERIFY(snooze->hasFocus());

    // Or at Save (Enter in the field), which then stays open.
    QTest::keyClick(snooze, Qt::Key_Backspace);
    // Calls save() directly to see its result. False means refused: the emptied field gets its
    // message and its old value, and the window stays on the page.
    QVERIFY(!f.window->save());
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(snooze->text(), QStringLiteral("7"));
    QCOMPARE(f.window->currentPage(), OptionsPage::Reminders);
    QVERIFY(f.window->isVisible());
    // The refused Save wrote the 7 back, so the same call now passes without further typing.
    QVERIFY(f.window->save());
    QCOMPARE(f.store.readInt(QStringLiteral("Preferences/Reminders/AppointmentsValue"), 0), 7);
}

// The dialog starts at the current file if there is one, else in the proposed backup folder if
// that exists, else in the home folder. The clicks go through these cases from the last to the
// first.
void TestOptionsWindow::pickersStartAtCurrentValue()
{
    Fixture f;
    f.show();
    f.find<QCheckBox>("appointmentSoundCheck")->setChecked(true);
    // No sound chosen and no backup folder yet: the home folder.
    f.options.appointments.soundFile.clear();
    f.clickPicture("appointmentSoundBrowse");
    // The folder the Backup window proposes, once it exists.
    const QString proposed = f.dir.filePath(QStringLiteral("user/Export"));
    QVERIFY(QDir().mkpath(proposed));
    f.clickPicture("appointmentSoundBrowse");
    // The current file, in its folder.
    f.dialogs.soundFile = f.writeFile(QStringLiteral("ring.wav"));
    f.clickPicture("appointmentSoundBrowse");
    f.clickPicture("appointmentSoundBrowse");
    // Four clicks, four starts. The first finds no folder, the second finds the new one but is
    // cancelled, and the third still starts there because ring.wav is only its answer. The fourth
    // starts at ring.wav.
    QCOMPARE(f.dialogs.soundStarts, (QStringList{QDir::homePath(), proposed, proposed, f.dialogs.soundFile}));

    f.find<QCheckBox>("autoBackupCheck")->setChecked(true);
    f.clickPicture("backupFileBrowse");
    // The backup dialog uses the same folder and adds a suggested file name, since it asks for a
    // file to be written.
    QCOMPARE(f.dialogs.backupPresets, QStringList{QDir(proposed).filePath(QStringLiteral("AutoBackup.cab"))});
}

// The chosen name is brought to a lower-case .cab ending: x.CAB becomes x.cab, and a name without
// an ending, such as the auto used in other tests, becomes auto.cab.
void TestOptionsWindow::backupFileTakesCabinetExtension()
{
    Fixture f;
    f.show();
    f.find<QCheckBox>("autoBackupCheck")->setChecked(true);
    const QString chosen = f.dir.filePath(QStringLiteral("x.cab"));
    f.dialogs.backupFile = f.dir.filePath(QStringLiteral("x.CAB"));
    f.clickPicture("backupFileBrowse");
    // No file yet: the proposed backup folder ("Export" in the user folder) does not exist: home.
    QCOMPARE(f.dialogs.backupPresets, QStringList{QDir(QDir::homePath()).filePath(QStringLiteral("AutoBackup.cab"))});
    QCOMPARE(f.options.general.autoBackupFile, chosen);
    QVERIFY(f.find<QLabel>("backupFileLabel")->text().endsWith(QStringLiteral("x.cab")));
    f.dialogs.backupFile.clear(); // cancelled
    f.clickPicture("backupFileBrowse");
    // Once a file is set, the dialog is offered that file in place of the suggested name, and
    // cancelling leaves it set.
    QCOMPARE(f.dialogs.backupPresets.last(), chosen);
    QCOMPARE(f.options.general.autoBackupFile, chosen);
}

// Takes the test picture through three states: disabled, enabled without a file, and enabled with
// a file that exists. Only the last one reaches the player.
void TestOptionsWindow::soundTest()
{
    Fixture f;
    f.show();
    f.window->selectNode(2);
    // Unticked: the picture buttons are disabled and take no clicks.
    QVERIFY(!f.find<GlyphButton>("appointmentSoundTest")->isEnabled());
    f.clickPicture("appointmentSoundTest");
    QVERIFY(m_shown.isEmpty());

    f.find<QCheckBox>("appointmentSoundCheck")->setChecked(true);
    // Trying out a sound has a shorter message than Save, without the pointer to the Sound
    // options, as the user is already there.
    f.clickPicture("appointmentSoundTest");
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Cannot find sound file to play."));
    QVERIFY(f.sound.played.isEmpty());

    const QString bell = f.writeFile(QStringLiteral("bell.wav"));
    f.dialogs.soundFile = bell;
    f.clickPicture("appointmentSoundBrowse");
    QCOMPARE(f.options.appointments.soundFile, bell);
    f.clickPicture("appointmentSoundTest");
    QCOMPARE(f.sound.played, QStringList{bell});
    QCOMPARE(m_shown.size(), 1);
    f.pressButton("saveButton");
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.store.readString(QStringLiteral("Tasks/File")), bell);
}

// Covers both answers to the colour dialog, then checks that the index 10 for the custom entry is
// stored like that of an ordinary colour.
void TestOptionsWindow::customColour()
{
    Fixture f;
    f.show();
    f.window->selectNode(3);
    f.find<QRadioButton>("selectedColorRadio")->setChecked(true);
    auto *colors = f.find<QComboBox>("colorCombo");
    QVERIFY(colors->isEnabled());
    colors->setCurrentIndex(4);
    QCOMPARE(f.options.stickers.colorIndex, 4);

    // No colour is set in the fake yet, so this choice counts as cancelled. The list has to go
    // back to 4, the entry chosen before it.
    colors->setCurrentIndex(10); // cancelled
    QCOMPARE(f.dialogs.colorDialogs, 1);
    QCOMPARE(colors->currentIndex(), 4);
    QCOMPARE(f.options.stickers.colorIndex, 4);

    f.dialogs.color = QColor(200, 100, 50);
    colors->setCurrentIndex(10);
    QCOMPARE(colors->currentIndex(), 10);
    QCOMPARE(f.options.stickers.colorIndex, 10);
    QCOMPARE(f.options.stickers.customStickerColor, ColorValues::rgb(200, 100, 50));
    f.pressButton("saveButton");
    QCOMPARE(f.store.readInt(QStringLiteral("Notes/Color"), -1), 10);

    f.show();
    f.find<QRadioButton>("randomColorRadio")->setChecked(true);
    // It is the frame around the list that is disabled, hence the look at the parent. The pointer
    // from before Save is still good, because saving only hides the window.
    QVERIFY(!colors->parentWidget()->isEnabled());
}

// Custom titles make sense only once fields have been built, so the radio button is tied to the
// outcome of the build window. The test goes through a cancelled build, a finished one with Save,
// and a rebuild followed by Cancel.
void TestOptionsWindow::customTitleCancelledFallsBack()
{
    Fixture f;
    f.show();
    f.window->selectNode(7);
    auto *custom = f.find<QRadioButton>("customTitleRadio");
    // The cancelled build leaves no fields, so the choice falls back to the default title and the
    // button for selecting fields stays disabled.
    custom->setChecked(true);
    QCOMPARE(f.titles.buildWindows, 1); // no fields yet: the build window opens at once
    QVERIFY(f.find<QRadioButton>("defaultTitleRadio")->isChecked());
    QVERIFY(!f.find<QToolButton>("selectFieldsButton")->parentWidget()->isEnabled());

    // Built and saved: the choice is stored and the address list refreshed.
    f.titles.buildAnswer = true;
    custom->setChecked(true);
    QCOMPARE(f.titles.buildWindows, 2);
    QVERIFY(custom->isChecked());
    // Remembers that the fields were rebuilt in this showing; the address list has to be refreshed
    // for that however the window is closed.
    QVERIFY(f.window->customTitleFieldsChanged());
    f.pressButton("saveButton");
    QVERIFY(f.titles.chosen);
    QCOMPARE(f.hooks.addressRefreshes, 1);

    // Cancel after building again: the stored choice shows, the list is refreshed for the rebuild.
    f.show();
    QVERIFY(custom->isChecked());
    f.find<QToolButton>("selectFieldsButton")->click();
    f.find<QRadioButton>("defaultTitleRadio")->setChecked(true);
    f.pressButton("cancelButton");
    // The build window has already changed the fields by itself and Cancel does not take that
    // back, so the list needs a second refresh. The choice between default and custom is not
    // stored, which is why stores is still 1.
    QCOMPARE(f.hooks.addressRefreshes, 2);
    QCOMPARE(f.titles.stores, 1);
    f.show();
    QVERIFY(custom->isChecked());
}

// The day list gets its columns anew only if an appointment setting was changed by the user in
// this showing. A Save without such a change must leave the columns alone.
void TestOptionsWindow::appointmentChangesReapplyColumns()
{
    Fixture f;
    // Loading while hidden sets no flag.
    f.options.appointmentView.showPriority = false;
    f.show();
    // Filling the boxes from the options changes their ticks too, but that must not count as a
    // change by the user.
    QVERIFY(!f.window->appointmentViewChanged());
    f.pressButton("saveButton");
    QVERIFY(f.hooks.columns.isEmpty());

    f.show();
    f.find<QCheckBox>("priorityCheck")->setChecked(true);
    QVERIFY(f.window->appointmentViewChanged());
    // Written after the window was shown and the box ticked, so the 88 can reach the hook only if
    // Save reads the stored widths at that moment.
    f.store.writeInt(QStringLiteral("Tasks/AppColWidth"), 88);
    f.pressButton("saveButton");
    QCOMPARE(f.hooks.columns.size(), 1);
    const DayListColumnWidths widths = f.hooks.columns[0];
    QCOMPARE(widths.priority, 20);
    QCOMPARE(widths.begin, 88);
    // No width is stored for this column, so it gets the standard 62 scaled to the screen: 62 at
    // 96 dpi, and 62 * 120 / 96 = 77 at 120 dpi, rounded down. The stored 88 above is used as it
    // is.
    QCOMPARE(widths.end, 62 * f.window->logicalDpiX() / 96);
}

// Each tick box governs the controls that make sense only with it. The rules are checked by
// changing the ticks, then once more after Default has set them all in one go.
void TestOptionsWindow::enablingRules()
{
    Fixture f;
    f.show();
    // A control also counts as disabled when a frame around it is, so this works for names of
    // frames and for the controls inside them.
    const auto enabled = [&f](const char *name) { return f.find<QWidget>(name)->isEnabled(); };
    f.find<QCheckBox>("deleteOldCheck")->setChecked(false);
    QVERIFY(!f.find<QWidget>("deleteAgeEditFrame")->isEnabled());
    f.find<QCheckBox>("deleteOldCheck")->setChecked(true);
    QVERIFY(enabled("deleteAgeEditFrame") && enabled("deleteAgeUnitComboFrame"));
    f.find<QCheckBox>("autoBackupCheck")->setChecked(false);
    QVERIFY(!enabled("backupConfirmationCheck") && !enabled("backupFileBrowse") && !enabled("backupIntervalEditFrame"));
    f.find<QCheckBox>("autoBackupCheck")->setChecked(true);
    QVERIFY(enabled("backupConfirmationCheck") && enabled("backupFileBrowse") && enabled("backupFileLabelFrame"));
    f.find<QCheckBox>("beginCheck")->setChecked(false);
    QVERIFY(!enabled("beginFormatComboFrame"));
    f.find<QCheckBox>("reminderCheck")->setChecked(false);
    QVERIFY(!enabled("reminderEditFrame") && !enabled("reminderUnitComboFrame"));
    f.find<QCheckBox>("birthdayReminderCheck")->setChecked(false);
    QVERIFY(!enabled("birthdayReminderEditFrame"));

    // Default: every option takes its default; the hot key stays.
    f.options.general.hotkey = QStringLiteral("F3");
    f.pressButton("defaultButton");
    QVERIFY(f.find<QCheckBox>("reminderCheck")->isChecked());
    QVERIFY(enabled("reminderEditFrame"));
    QVERIFY(!f.find<QCheckBox>("autoBackupCheck")->isChecked());
    // Default only ticks the box. The autostart file is written by Save, which this test does not
    // press.
    QVERIFY(f.find<QCheckBox>("runAtStartupCheck")->isChecked());
    QCOMPARE(f.options.general.hotkey, QStringLiteral("F3"));
    QCOMPARE(f.numberEdit("backupIntervalEdit")->text(), QStringLiteral("10"));
}

// Help follows the page on show, not the control with the focus. The fake shell collects the
// addresses it was asked to open, so the running count shows that no key press was lost or handled
// twice.
void TestOptionsWindow::f1OpensPageHelp()
{
    Fixture f;
    f.show();
    f.window->selectNode(8);
    QTest::keyClick(f.find<QTreeWidget>("pageTree"), Qt::Key_F1);
    QCOMPARE(f.shell.urls.size(), 1);
    QVERIFY(f.shell.urls[0].toLocalFile().endsWith(QStringLiteral("options-reminders.html")));

    // F1 in the hot-key field opens the General page's help and is captured as "F1" as well.
    f.window->selectNode(1);
    auto *hotKey = f.find<QLineEdit>("hotKeyEdit");
    hotKey->setFocus();
    QTest::keyClick(hotKey, Qt::Key_F1);
    QCOMPARE(f.shell.urls.size(), 2);
    QVERIFY(f.shell.urls[1].toLocalFile().endsWith(QStringLiteral("options-general.html")));
    QCOMPARE(hotKey->text(), QStringLiteral("F1"));

    // Every F1 opens help, also the same key again on the same control.
    QTest::keyClick(hotKey, Qt::Key_F1);
    auto *tree = f.find<QTreeWidget>("pageTree");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F1);
    QTest::keyClick(tree, Qt::Key_F1);
    // Two so far, one more from the hot-key field and two from the tree make 5.
    QCOMPARE(f.shell.urls.size(), 5);

    // Help that cannot open reports it.
    f.shell.succeed = false;
    // The shell now reports failure, and the window has to pass that on as a message.
    QTest::keyClick(tree, Qt::Key_F1);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Cannot open file."));
}

// The hot-key field captures nearly every key, so those that move the focus or close the window
// need exceptions. Each of them has to work without replacing the Ctrl+Alt+K that is set.
void TestOptionsWindow::hotKeyFieldPassesNavigationKeys()
{
    Fixture f;
    f.options.general.hotkey = QStringLiteral("Ctrl+Alt+K");
    QVERIFY(f.store.save(f.options));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    auto *hotKey = f.find<QLineEdit>("hotKeyEdit");
    // Tab and Shift+Tab move on and leave the key as it was.
    hotKey->setFocus();
    QTest::keyClick(hotKey, Qt::Key_Tab);
    QCOMPARE(hotKey->text(), QStringLiteral("Ctrl+Alt+K"));
    QVERIFY(!hotKey->hasFocus());
    hotKey->setFocus();
    // Qt delivers Shift+Tab as a key of its own, Backtab, so it needs its own check besides Tab.
    QTest::keyClick(hotKey, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(hotKey->text(), QStringLiteral("Ctrl+Alt+K"));
    QVERIFY(!hotKey->hasFocus());
    // A modifier held while the focus goes elsewhere gives the key back too.
    hotKey->setFocus();
    // Pressed but not released, so the field shows an unfinished combination that must not be kept
    // as the hot key.
    QTest::keyPress(hotKey, Qt::Key_Alt);
    QCOMPARE(hotKey->text(), QStringLiteral("Ctrl+Alt+"));
    // Losing the focus ends the capture. With no complete key pressed, the field returns to the
    // one it had.
    f.find<QTreeWidget>("pageTree")->setFocus(Qt::ActiveWindowFocusReason);
    QCOMPARE(hotKey->text(), QStringLiteral("Ctrl+Alt+K"));
    // Escape is the dialog's; Enter saves the key the field shows.
    hotKey->setFocus();
    // Escape closes the window as Cancel does, which is why it is shown again before Enter is
    // tried.
    QTest::keyClick(hotKey, Qt::Key_Escape);
    QCOMPARE(f.options.general.hotkey, QStringLiteral("Ctrl+Alt+K"));
    f.show();
    hotKey->setFocus();
    QTest::keyClick(hotKey, Qt::Key_Return);
    QVERIFY(!f.window->isVisible());
    // Save hands the key over even though it was not changed, and the closing by Escape before it
    // handed over nothing.
    QCOMPARE(f.hotKeysApplied, QStringList{QStringLiteral("Ctrl+Alt+K")});
    QCOMPARE(f.store.readString(QStringLiteral("Main/Hotkey")), QStringLiteral("Ctrl+Alt+K"));
}

// With no text source active the window shows its built-in English texts, with the colons they
// were designed with.
void TestOptionsWindow::designTextsWithoutLanguage()
{
    Fixture f;
    f.show();
    QCOMPARE(f.find<QCheckBox>("runAtStartupCheck")->text(), QStringLiteral("Start with the desktop session"));
    QCOMPARE(f.find<QLabel>("initialColorLabel")->text(), QStringLiteral("Initial color:"));
    QCOMPARE(f.find<QCheckBox>("backupConfirmationCheck")->text(), QStringLiteral("Confirm before running AutoBackup"));
    QCOMPARE(f.find<PageHeading>("remindersPageHeading")->text(), QStringLiteral("Reminders"));
    QCOMPARE(f.find<QComboBox>("colorCombo")->itemText(10), QStringLiteral("Custom..."));
}

// The window is built before the language becomes active, so the texts have to reach controls that
// already exist. Several controls share one key, and each place is checked so that none is left in
// English.
void TestOptionsWindow::translation()
{
    Fixture f;
    // These units are not the first entries of their lists, so a refill that reset the selection
    // to 0 would be noticed.
    f.options.appointmentView.reminderUnit = OptionIndex::Hours;
    f.options.reminders.appointmentSnoozeUnit = OptionIndex::Weeks;
    const QString file = f.dir.filePath(QStringLiteral("Deutsch.ln"));
    DataTable rows({{QStringLiteral("Name"), FieldType::WideString}, {QStringLiteral("Translated"), FieldType::WideString}});
    // The keys have to match the ones the window looks up exactly. In the one for the AutoBackup
    // confirmation, the second word starts with a Cyrillic letter that looks like a Latin C; typed
    // anew with the Latin one, it would no longer be found.
    const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("Priority"), QStringLiteral("Priorität::")},
        {QStringLiteral("Completion"), QStringLiteral("Erledigt:")},
        {QStringLiteral("Appointments"), QStringLiteral("Termine")},
        {QStringLiteral("Reminders option"), QStringLiteral("Erinnerungen")},
        {QStringLiteral("Hours"), QStringLiteral("Stunden")},
        {QStringLiteral("Default reminder option"), QStringLiteral("Standarderinnerung")},
        {QStringLiteral("Options window"), QStringLiteral("Optionen")},
        {QStringLiteral("Options Сonfirmation before AutoBackup"), QStringLiteral("Vorher fragen")},
        {QStringLiteral("Save"), QStringLiteral("Speichern")},
        {QStringLiteral("Invalid input value error"), QStringLiteral("Zwischen <%v1> und <%v2>!")},
    };
    for (const auto &[key, text] : texts)
        rows.appendRow({key, text});
    // The table goes through a file instead of being filled directly, so the reading of language
    // files is tested along with the window.
    QVERIFY(writeDataPacketFile(file, rows));
    // Declared after the fixture and so destroyed before it: the text source is cleared while the
    // window still exists.
    ActiveLanguage language;
    QVERIFY(language.table.load(file));
    setActiveTextSource(&language.table);

    f.show();
    // One colon is cut from the end where the control has no use for it. The doubled colon shows
    // that it is just one: the text keeps a colon here, while the single one in the next check is
    // gone.
    QCOMPARE(f.find<QCheckBox>("priorityCheck")->text(), QStringLiteral("Priorität:"));
    QCOMPARE(f.find<QCheckBox>("completionCheck")->text(), QStringLiteral("Erledigt"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Optionen"));
    QCOMPARE(f.window->node(0)->text(0), QStringLiteral("Optionen"));
    QCOMPARE(f.window->node(6)->text(0), QStringLiteral("Termine"));
    QCOMPARE(f.find<PageHeading>("appointmentsPageHeading")->text(), QStringLiteral("Termine"));
    QCOMPARE(f.find<QLabel>("appointmentSnoozeLabel")->text(), QStringLiteral("Termine"));
    QCOMPARE(f.find<QLabel>("appointmentSoundHeading")->text(), QStringLiteral("Termine"));
    QCOMPARE(f.find<QComboBox>("startPageCombo")->itemText(1), QStringLiteral("Termine"));
    QCOMPARE(f.find<PageHeading>("remindersPageHeading")->text(), QStringLiteral("Erinnerungen"));
    QCOMPARE(f.find<QCheckBox>("birthdayReminderCheck")->text(), QStringLiteral("Standarderinnerung"));
    QCOMPARE(f.find<QCheckBox>("backupConfirmationCheck")->text(), QStringLiteral("Vorher fragen"));
    // The table has no row for this text, so it stays English, but it loses the colon that it has
    // without a language.
    QCOMPARE(f.find<QLabel>("initialColorLabel")->text(), QStringLiteral("Initial color"));
    QCOMPARE(f.window->findChild<DialogButton *>(QStringLiteral("saveButton"))->caption(), QStringLiteral("Speichern"));
    // The lists keep their selections under the translated entries; the copies keep their own.
    auto *units = f.find<QComboBox>("reminderUnitCombo");
    // Translating the entries must not move the selection: index 1 is still chosen and now reads
    // Stunden.
    QCOMPARE(units->currentIndex(), 1);
    QCOMPARE(units->currentText(), QStringLiteral("Stunden"));
    QCOMPARE(f.find<QComboBox>("appointmentSnoozeUnitCombo")->currentIndex(), 3);
    QCOMPARE(f.find<QComboBox>("addressSnoozeUnitCombo")->itemText(1), QStringLiteral("Stunden"));
    // Refilling the lists for the new language must not look like a change by the user, or Save
    // would set the columns again for nothing.
    QVERIFY(!f.window->appointmentViewChanged());
    // Messages are looked up when shown.
    f.find<QCheckBox>("deleteOldCheck")->setChecked(true);
    f.numberEdit("deleteAgeEdit")->setText(QStringLiteral("?"));
    QCOMPARE(m_shown.size(), 1);
    // Each placeholder is replaced together with its angle brackets, so <%v1> and <%v2> turn into
    // a plain 1 and 5, the bounds for years.
    QCOMPARE(m_shown[0].text, QStringLiteral("Zwischen 1 und 5!"));
}

// An open options window counts as a message box for the rest of the program. The state has to
// follow both showing and closing; left set after Cancel, it would report a box that is no longer
// there.
void TestOptionsWindow::messageBoxUpWhileShown()
{
    Fixture f;
    QVERIFY(!isMessageBoxUp());
    f.show();
    QVERIFY(isMessageBoxUp());
    f.pressButton("cancelButton");
    QVERIFY(!isMessageBoxUp());
}

QTEST_MAIN(TestOptionsWindow)
#include "tst_optionswindow.moc"
