/*
 * Runs a real MainWindow under Qt Test, with its workspace, shell commands and start-up steps
 * replaced by fakes that note the calls they get. A test puts the window into a state, sends keys,
 * clicks or signals, and then compares the notes, the window's own state and the stored settings
 * with what is expected. Message boxes do not open: an interceptor collects them in m_messages and
 * returns m_answer as the user's reply. Qt Test calls init before a test function or data row and
 * cleanup after it, so the window, its context and its settings folder are new for each run.
 */
#include "../support/fakeclock.h"
#include "../support/fakerecordwindow.h"
#include "../support/fakeshell.h"
#include "../support/testpaths.h"

#include "controls/imagebutton.h"
#include "controls/sectionbutton.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/toolpictures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QtTest>

namespace {

// Notes commands as a word and the page number, so that one comparison of calls checks which
// command ran, for which page, how often and in what order. The address book is page 2, so
// deleting there leaves "delete 2".
struct FakeWorkspace : WorkspaceCommands
{
    QStringList calls;
    // Keyed by page number. A page without an entry yields an empty id, which stands for no
    // selected record.
    QHash<int, QString> selected;
    // A page without an entry counts as having an empty clipboard.
    QHash<int, bool> clipboard;
    void newRecord(MainPage page) override { calls << QStringLiteral("new %1").arg(int(page)); }
    void editRecord(MainPage page) override { calls << QStringLiteral("edit %1").arg(int(page)); }
    void deleteRecord(MainPage page) override
    {
        calls << QStringLiteral("delete %1").arg(int(page));
        // As a modal question does: the focus is not back when the command returns.
        if (dropFocus && QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
    }
    // When set, deleteRecord takes the focus away before it returns. The flag stays set until a
    // test clears it or init replaces the fake.
    bool dropFocus = false;
    void printPage(MainPage page) override { calls << QStringLiteral("print %1").arg(int(page)); }
    QString selectedRecordId(MainPage page) const override { return selected.value(int(page)); }
    bool clipboardHolds(MainPage page) const override { return clipboard.value(int(page)); }
};

// Answers the window's questions to the shell from plain fields. As the fields are read at the
// time of the call, a test can change them while the window is already running.
struct FakeShellCommands : ShellCommands
{
    QList<int> helpContexts;
    // With false, showHelp reports failure, and the window is then expected to show an error
    // message.
    bool helpOpens = false;
    bool tray = true;
    bool hasSystemTray() const override { return tray; }
    bool showHelp(int context) override
    {
        helpContexts << context;
        return helpOpens;
    }
};

// Writes down the start-up steps in the order MainWindow::startUp takes them. An unset database
// path plays the case without a database, and exists decides whether a given path is found.
struct FakeSteps : StartupSteps
{
    QStringList order;
    QString database;
    bool exists = true;
    void loadLanguage() override { order << QStringLiteral("language"); }
    QString locateDatabase() override { order << QStringLiteral("locate"); return database; }
    // Leaves no entry in order, so the expected lists do not show when the file was looked for.
    // The answer comes from the field, so the paths used in the tests need not exist on disk.
    bool databaseFileExists(const QString &) override { return exists; }
    void runAutoBackupIfDue(const QString &) override { order << QStringLiteral("backup"); }
    bool openDatabase(const QString &) override { order << QStringLiteral("open"); return true; }
    void deleteOldAppointments() override { order << QStringLiteral("deleteOld"); }
    void refreshAllViews() override { order << QStringLiteral("refresh"); }
    void addTrayIcon() override { order << QStringLiteral("tray"); }
    void reopenStickers() override { order << QStringLiteral("stickers"); }
    void offerOldVersionImport() override { order << QStringLiteral("offer"); }
};

// A translation table that a test fills itself. A key that is not in the map gives a null string.
class MapSource : public TextSource
{
public:
    QHash<QString, QString> map;
    QString translation(const QString &key) const override { return map.value(key); }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutAndLook();
    void listMenuEnabling_data();
    void listMenuEnabling();
    void deleteIgnoredInQuickSearch();
    void pageKeys_data();
    void pageKeys();
    void helpKeyUsesPageContext();
    void translatedTexts();
    void startUpOrderAndMissingDatabase();
    void closeHidesAndStoresState();
    void closeReportsSettingsNotSaved();
    void closeMinimisesWithoutTray();
    void menusOpenWithAltAndTheirLetter_data();
    void menusOpenWithAltAndTheirLetter();
    void exitAsksDirtyEditors();
    void exitSurvivesAnEditorDeletedDuringAQuestion();
    void typedActionsAndTools();
    void journexItemFollowsSettings();

private:
    void activate();
    SectionButton *sectionButton(MainPage page) const;

    std::unique_ptr<TestPaths> m_paths;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AppContext> m_context;
    // Built on the objects above it, and it also holds pointers to the fakes declared below it.
    // Members are destroyed in reverse order, so the fakes would go before the window if cleanup
    // did not reset it first.
    std::unique_ptr<MainWindow> m_window;
    FakeClock m_clock;
    FakeShell m_shell;
    FakeWorkspace m_workspace;
    FakeShellCommands m_shellCommands;
    QList<ShownMessage> m_messages;
    // The reply the interceptor from init gives to a message. A test that expects a question sets
    // it before the question comes up.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

// The objects depend on one another in the order they are made: the backend needs the folder, the
// settings need the backend, the context needs the settings and the window needs the context. A
// new dependency has to be created before the window that uses it.
void TestMainWindow::init()
{
    installMenuStyle();
    m_paths = std::make_unique<TestPaths>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_backend = std::make_unique<IniSettingsBackend>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings = std::make_unique<SettingsStore>(*m_backend);
    m_context = std::make_unique<AppContext>(m_paths->paths, m_clock, m_shell, *m_settings);
    // Qt Test uses one fixture object for all its test functions, so calls and flags from the
    // previous one would still be here. Assigning a new value clears them and keeps the address
    // that the window is given below.
    m_workspace = FakeWorkspace();
    m_shellCommands = FakeShellCommands();
    m_messages.clear();
    // Set before the window is made, so messages raised while it is being built are collected as
    // well. The lambda captures this, and cleanup takes it out again.
    setMessageInterceptor([this](const ShownMessage &message) {
        m_messages << message;
        return m_answer;
    });
    m_window = std::make_unique<MainWindow>(*m_context, &m_workspace);
    m_window->setCommands(&m_shellCommands);
    // The file does not exist at this point. It lies in the test's own folder, so a Journex
    // installed on the machine cannot affect the View menu under test.
    m_window->setJournexSettingsFile(m_dir->filePath(QStringLiteral("Journex.ini")));
}

// The window goes first, while the context, the settings and the fakes it refers to are still
// there. The text source is cleared because translatedTexts installs a local object, and that
// pointer must not reach the next test.
void TestMainWindow::cleanup()
{
    m_window.reset();
    setMessageInterceptor({});
    setActiveTextSource(nullptr);
}

// Needed before keys are sent to QApplication::focusWidget(), which is null while no window of the
// program is active. A failing QVERIFY returns from this helper and not from its caller, so the
// test that called it carries on after the failure is recorded.
void TestMainWindow::activate()
{
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Finds the button by its object name, with the page number as the index. Pages count from 1, so
// slot 0 is a filler and is not meant to be looked up.
SectionButton *TestMainWindow::sectionButton(MainPage page) const
{
    static const char *const names[] = {"", "appointmentsButton", "addressBookButton", "passwordsButton", "notesButton"};
    return m_window->findChild<SectionButton *>(QLatin1String(names[int(page)]));
}

void TestMainWindow::layoutAndLook()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Ambrell"));
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(244, 244, 244));
    // The bar has to be part of the window itself. A native one would be drawn by the platform
    // outside the window.
    QVERIFY(!m_window->menuBar()->isNativeMenuBar());
    QStringList bar;
    for (QAction *menu : m_window->menuBar()->actions())
        bar << menu->text();
    QCOMPARE(bar, (QStringList{"&File", "&View", "&Tools", "&Help"}));
    // The section buttons carry the pages' names and a click shows the page and marks its button.
    const QStringList captions{"Appointments", "Address Book", "Passwords", "Notes"};
    // Pages count from 1 and the captions from 0, hence the minus one: Passwords is page 3 and its
    // caption is at index 2.
    for (MainPage page : {MainPage::Appointments, MainPage::AddressBook, MainPage::Passwords, MainPage::Notes}) {
        SectionButton *button = sectionButton(page);
        QCOMPARE(button->caption(), captions.at(int(page) - 1));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_window->currentPage(), page);
        QVERIFY(button->mode());
    }
    QCOMPARE(m_window->action(MainWindow::Action::Find)->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    QCOMPARE(m_window->action(MainWindow::Action::Today)->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QVERIFY(m_window->action(MainWindow::Action::TrayShow)->font().bold());

    // The workspace's calendar takes the stand-in's place.
    QWidget *area = m_window->findChild<QWidget *>(QStringLiteral("calendarArea"));
    // Made without a parent. setCalendar has to put it under the calendar area, and from then on
    // Qt deletes it together with the window.
    auto *calendar = new QWidget;
    m_window->setCalendar(calendar);
    QCOMPARE(calendar->parentWidget(), area);
    QCOMPARE(area->layout()->indexOf(calendar), 0);
    // One entry in the layout shows that the earlier widget was taken out and not merely pushed
    // behind the calendar.
    QCOMPARE(area->layout()->count(), 1);
}

// The first three columns are the state of the page and the last two the expected result. Cut and
// Copy follow the selected id, Paste follows the clipboard, and neither depends on the other.
void TestMainWindow::listMenuEnabling_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("selectedId");
    QTest::addColumn<bool>("clipboardFull");
    QTest::addColumn<bool>("cutCopy");
    QTest::addColumn<bool>("paste");
    QTest::newRow("appointments, nothing selected, empty clipboard") << 1 << "" << false << false << false;
    QTest::newRow("appointments, selected") << 1 << "12" << false << true << false;
    QTest::newRow("appointments, clipboard only") << 1 << "" << true << false << true;
    QTest::newRow("address book, both") << 2 << "3" << true << true << true;
    QTest::newRow("passwords, selected") << 3 << "7" << false << true << false;
    QTest::newRow("notes, empty list, clipboard") << 4 << "" << true << false << true;
}

void TestMainWindow::listMenuEnabling()
{
    QFETCH(int, page);
    QFETCH(QString, selectedId);
    QFETCH(bool, clipboardFull);
    QFETCH(bool, cutCopy);
    QFETCH(bool, paste);
    // The other pages' state must not leak in.
    for (int other = 1; other <= 4; ++other) {
        // The other pages get the opposite of an empty page: a selected record and a full
        // clipboard. In the first row page 1 has neither, so asking about page 2 by mistake would
        // enable Cut and Paste and fail the row.
        m_workspace.selected[other] = other == page ? selectedId : QStringLiteral("99");
        m_workspace.clipboard[other] = other == page ? clipboardFull : true;
    }
    m_window->selectPage(MainPage(page));
    // The items are enabled or disabled in answer to this signal. Emitting it by hand runs that
    // step without a popup on the screen.
    emit m_window->listMenu()->aboutToShow();
    QCOMPARE(m_window->action(MainWindow::Action::Cut)->isEnabled(), cutCopy);
    QCOMPARE(m_window->action(MainWindow::Action::Copy)->isEnabled(), cutCopy);
    QCOMPARE(m_window->action(MainWindow::Action::Paste)->isEnabled(), paste);
    for (auto always : {MainWindow::Action::New, MainWindow::Action::Edit, MainWindow::Action::Delete,
                        MainWindow::Action::Print})
        QVERIFY(m_window->action(always)->isEnabled());
}

// Delete has to stay with the text while the quick search has the focus, and has to delete the
// record when the focus is elsewhere. The test goes through the search field, the address list and
// then another page, and clears the noted calls between the stages.
void TestMainWindow::deleteIgnoredInQuickSearch()
{
    m_window->selectPage(MainPage::AddressBook);
    activate();
    auto *search = m_window->findChild<QLineEdit *>(QStringLiteral("quickSearch"));
    search->setFocus();
    // The focus may arrive only after events have been processed, so the check is repeated until
    // it holds or times out.
    QTRY_VERIFY(search->hasFocus());
    QTest::keyClick(search, Qt::Key_Delete);
    QVERIFY(m_workspace.calls.isEmpty());
    QVERIFY(m_window->quickSearchHasFocus());
    QSignalSpy edited(m_window.get(), &MainWindow::quickSearchEdited);
    QTest::keyClicks(search, QStringLiteral("Ab"));
    // Two typed letters give two signals, and the last one carries the whole text of the field,
    // not just the new letter.
    QCOMPARE(edited.count(), 2);
    QCOMPARE(edited.last().first().toString(), QStringLiteral("Ab"));
    QCOMPARE(m_window->quickSearchText(), QStringLiteral("Ab"));
    // Insert and Return are not held back in the search field as Delete is: they create and edit a
    // record on the address book page.
    QTest::keyClick(search, Qt::Key_Insert);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(m_workspace.calls, (QStringList{"new 2", "edit 2"}));

    m_workspace.calls.clear();
    QWidget *list = m_window->pageList(MainWindow::PageView::AddressBook);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(m_workspace.calls, (QStringList{"delete 2"}));

    // A command that moved the focus away runs once all the same.
    m_workspace.calls.clear();
    // The fake now clears the focus in the middle of the command. Had the window let the same key
    // through a second time once the search field no longer mattered, the list would hold "delete
    // 2" twice.
    m_workspace.dropFocus = true;
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Delete);
    m_workspace.dropFocus = false;
    QCOMPARE(m_workspace.calls, (QStringList{"delete 2"}));

    // On another page Delete acts wherever the focus is.
    m_window->selectPage(MainPage::Notes);
    m_workspace.calls.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(m_workspace.calls, (QStringList{"delete 4"}));
}

// The list mode decides the view on the appointments page alone: "Time" gives the time grid and
// "List" the day list. In the rows for the other three pages the mode has no bearing on the
// expected view.
void TestMainWindow::pageKeys_data()
{
    QTest::addColumn<QString>("listMode");
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("view");
    QTest::newRow("Ctrl+1 time grid") << "Time" << 1 << 1 << int(MainWindow::PageView::TimeGrid);
    QTest::newRow("Ctrl+1 day list") << "List" << 1 << 1 << int(MainWindow::PageView::DayList);
    QTest::newRow("Ctrl+2") << "Time" << 2 << 2 << int(MainWindow::PageView::AddressBook);
    QTest::newRow("Ctrl+3") << "Time" << 3 << 3 << int(MainWindow::PageView::Passwords);
    QTest::newRow("Ctrl+4") << "Time" << 4 << 4 << int(MainWindow::PageView::Notes);
}

void TestMainWindow::pageKeys()
{
    QFETCH(QString, listMode);
    QFETCH(int, digit);
    QFETCH(int, page);
    QFETCH(int, view);
    m_window->setListMode(listMode);
    // Starts on a page other than the target, so a shortcut that does nothing cannot pass. Ctrl+4
    // leads to Notes and therefore starts from Passwords; the other digits start from Notes.
    m_window->selectPage(digit == 4 ? MainPage::Passwords : MainPage::Notes);
    activate();
    // The digit keys have consecutive codes, so Key_0 plus 3 is Key_3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
    QCOMPARE(int(m_window->currentPage()), page);
    QCOMPARE(int(m_window->currentView()), view);
    // Exactly one section button may be marked, so the three others are checked for having lost or
    // never had the mark.
    for (MainPage other : {MainPage::Appointments, MainPage::AddressBook, MainPage::Passwords, MainPage::Notes})
        QCOMPARE(sectionButton(other)->mode(), int(other) == page);

    // Ctrl+P prints the current page wherever the focus is.
    m_workspace.calls.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_workspace.calls, QStringList{QStringLiteral("print %1").arg(page)});
}

void TestMainWindow::helpKeyUsesPageContext()
{
    m_window->selectPage(MainPage::Notes);
    activate();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // The context number depends on the page: 5 for Notes here and 3 for the address book below.
    // The fake refuses to open help at first, which leads to the message.
    QCOMPARE(m_shellCommands.helpContexts, QList<int>{5});
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Cannot open file."));
    QVERIFY(m_messages.first().messageBoxUp);

    m_shellCommands.helpOpens = true;
    m_window->selectPage(MainPage::AddressBook);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(m_shellCommands.helpContexts, (QList<int>{5, 3}));
    // Still the one message from the first key press: help that opens adds none.
    QCOMPARE(m_messages.size(), 1);
}

// Checks the captions without a language, then with a small table, and then with one entry
// changed. The table's values carry dots and colons of their own, to show which marks the window
// adds, which it removes and which it leaves alone.
void TestMainWindow::translatedTexts()
{
    // Without a language: the design captions.
    QCOMPARE(m_window->action(MainWindow::Action::Appointments)->text(), QStringLiteral("Tasks List"));
    QCOMPARE(m_window->action(MainWindow::Action::TrayOptions)->text(), QStringLiteral("Options"));
    QCOMPARE(m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::Find)->toolTip(),
             QStringLiteral("Find"));
    QCOMPARE(m_window->action(MainWindow::Action::VCardFile)->text(), QStringLiteral("vCard file..."));

    MapSource source;
    source.map = {{"Menu item Find", "Suchen..."},      {"Today", "Heute:"},
                  {"Begin", "Anfang::"},                {"Phone Dialer", "Wählen..."},
                  {"Appointments", "Termine"},          {"Menu item Options", "Optionen..."}};
    setActiveTextSource(&source);
    // The new texts appear when the window is told to read them again. For the same reason the
    // call is repeated after the table is changed further down.
    m_window->translateTexts();
    QCOMPARE(m_window->action(MainWindow::Action::Find)->text(), QStringLiteral("Suchen..."));
    // The menu item keeps "Suchen..." while the hints of the Find tools lose the three dots, on
    // all five views.
    for (auto view : {MainWindow::PageView::DayList, MainWindow::PageView::TimeGrid, MainWindow::PageView::AddressBook,
                      MainWindow::PageView::Passwords, MainWindow::PageView::Notes})
        QCOMPARE(m_window->toolAction(view, MainWindow::Tool::Find)->toolTip(), QStringLiteral("Suchen"));
    // The translation already ends in a colon and the label adds its own, so "Heute:" becomes
    // "Heute::" followed by a space.
    QVERIFY(m_window->findChild<QLabel *>(QStringLiteral("todayLabel"))->text().startsWith(QStringLiteral("Heute:: ")));
    // The menu item adds three dots to the translation whatever it ends in, which makes six here.
    // The hint of the tool below shows three.
    QCOMPARE(m_window->action(MainWindow::Action::PhoneDialer)->text(), QStringLiteral("Wählen......"));
    QCOMPARE(m_window->toolAction(MainWindow::PageView::AddressBook, MainWindow::Tool::Dialer)->toolTip(),
             QStringLiteral("Wählen..."));
    QCOMPARE(m_window->action(MainWindow::Action::Appointments)->text(), QStringLiteral("Termine"));
    QCOMPARE(m_window->action(MainWindow::Action::TrayOptions)->text(), QStringLiteral("Optionen..."));
    // Shortcut texts stay the same in every language.
    QCOMPARE(m_window->action(MainWindow::Action::Appointments)->shortcut().toString(), QStringLiteral("Ctrl+1"));

    // A single ellipsis character is not "..." and stays in the hint.
    source.map[QStringLiteral("Menu item Find")] = QStringLiteral("Suchen…");
    m_window->translateTexts();
    QCOMPARE(m_window->toolAction(MainWindow::PageView::Notes, MainWindow::Tool::Find)->toolTip(),
             QStringLiteral("Suchen…"));
}

// Runs startUp three times on the same window, each time with its own recorder: without a
// database, with one that is found, and with one whose file is missing.
void TestMainWindow::startUpOrderAndMissingDatabase()
{
    FakeSteps steps;
    QVERIFY(m_window->startUp(steps));
    // Without a database subsystem no database steps run.
    QCOMPARE(steps.order, (QStringList{"locate", "language", "refresh", "tray", "stickers", "offer"}));
    QCOMPARE(m_window->currentPage(), MainPage::Appointments);
    // A new user's appointments show as the time grid.
    QCOMPARE(m_window->listMode(), QStringLiteral("Time"));
    QCOMPARE(m_window->currentView(), MainWindow::PageView::TimeGrid);

    FakeSteps withDatabase;
    withDatabase.database = QStringLiteral("/somewhere/ambrell.abx");
    QVERIFY(m_window->startUp(withDatabase));
    QCOMPARE(withDatabase.order, (QStringList{"locate", "language", "backup", "open", "deleteOld", "refresh", "tray",
                                             "stickers", "offer"}));

    FakeSteps missing;
    missing.database = QStringLiteral("/nowhere/ambrell.abx");
    missing.exists = false;
    // A missing file ends the start-up with false. The backup step has run by then, but the
    // database is not opened, and the views, the tray icon and the stickers are not reached.
    QVERIFY(!m_window->startUp(missing));
    QCOMPARE(missing.order, (QStringList{"locate", "language", "backup"}));
    // The two earlier runs raised no message, so this one belongs to the missing file.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Database was not found.\n/nowhere/ambrell.abx"));
    QVERIFY(m_messages.first().messageBoxUp);
}

// Closing the window with a tray present hides it and keeps the program running. Size and page
// have to be in the settings at that moment, without waiting for the program to end.
void TestMainWindow::closeHidesAndStoresState()
{
    FakeSteps steps;
    QVERIFY(m_window->startUp(steps));
    activate();
    // First run: 653 x 447.
    QCOMPARE(m_window->size(), QSize(653, 447));
    m_window->selectPage(MainPage::Passwords);
    m_window->resize(700, 500);
    m_window->close();
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->isExiting());
    const MainWindowBounds stored = m_settings->readMainWindowBounds();
    QCOMPARE(stored.width, 700);
    QCOMPARE(stored.height, 500);
    // The default of 0 is no page number, so a value that was never written cannot pass as
    // Passwords, which is page 3.
    QCOMPARE(m_settings->readInt(QStringLiteral("Main/Page"), 0), 3);

    // Shown again from the tray: at the bounds it had.
    m_window->showMainWindow();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->size(), QSize(700, 500));
}

void TestMainWindow::closeMinimisesWithoutTray()
{
    m_shellCommands.tray = false;
    FakeSteps steps;
    QVERIFY(m_window->startUp(steps));
    activate();
    QSignalSpy hidden(m_window.get(), &MainWindow::hiddenToTray);
    // Gives the window a width that differs from the 653 of a first run, so 700 in the settings
    // can be traced to this window.
    m_window->resize(700, 500);
    // Esc does nothing: with no tray it would put the window where a keyboard user cannot find it.
    m_window->showMainWindow();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());
    // The close box and File > Hide: each minimises and stores the state as hiding would.
    const std::function<void()> closings[] = {
        [this] { m_window->close(); },
        [this] { m_window->action(MainWindow::Action::Hide)->trigger(); },
    };
    for (const auto &closeWindow : closings) {
        // Wipes the stored bounds before each round. Without this, the 700 written by the first
        // way of closing would still be there and would hide that the second one stored nothing.
        m_settings->saveMainWindowBounds({});
        // Also brings the window back from the minimised state in which the previous round left
        // it.
        m_window->showMainWindow();
        QVERIFY(!m_window->isMinimized());
        closeWindow();
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isMinimized());
        // The width stored is that of the normal window, although the window is minimised when it
        // is read.
        QCOMPARE(m_settings->readMainWindowBounds().width, 700);
    }
    QCOMPARE(hidden.count(), 0);
    // With a tray the close box hides again.
    m_shellCommands.tray = true;
    m_window->showMainWindow();
    m_window->close();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(hidden.count(), 1);
}

// The last column is the position in the menu bar: File 0, View 1, Tools 2 and Help 3. F10 stands
// for the first menu and needs no modifier.
void TestMainWindow::menusOpenWithAltAndTheirLetter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("menu");
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << 0;
    QTest::newRow("Alt+V") << int(Qt::Key_V) << int(Qt::AltModifier) << 1;
    QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << 2;
    QTest::newRow("Alt+H") << int(Qt::Key_H) << int(Qt::AltModifier) << 3;
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << 0;
}

// Opens a menu from the keyboard, checks the letters of its items, and then leaves it again: in
// the View row by choosing an item, in the others with Escape.
void TestMainWindow::menusOpenWithAltAndTheirLetter()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, menu);
    FakeSteps steps;
    QVERIFY(m_window->startUp(steps));
    // Fills the language submenu under File, so that the loop below has language names to check.
    m_window->setLanguageItems({QStringLiteral("Deutsch"), QStringLiteral("English")}, QStringLiteral("English"));
    activate();
    QMenu *opened = m_window->menuBar()->actions().at(menu)->menu();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(opened->isVisible());
    // Every item has a letter of its own; the language names under File have none.
    QSet<QChar> letters;
    for (QAction *item : opened->actions()) {
        // Hidden items cannot be reached by a letter, so they need none and cannot clash with a
        // visible one.
        if (item->isSeparator() || !item->isVisible())
            continue;
        const QString text = item->text();
        const qsizetype mark = text.indexOf(QLatin1Char('&'));
        // Asks for exactly one ampersand with a character after it. In "&File" the mark is at 0
        // and the letter is F; a mark at the end of the text or a second mark fails, and the text
        // is printed.
        QVERIFY2(mark >= 0 && mark + 1 < text.size() && text.indexOf(QLatin1Char('&'), mark + 1) < 0, qPrintable(text));
        // Folded to one case, because the letters work without regard to case: "&New" and
        // "Ca&ncel" would clash.
        const QChar letter = text.at(mark + 1).toCaseFolded();
        QVERIFY2(!letters.contains(letter), qPrintable(text));
        letters.insert(letter);
        if (QMenu *languages = item->objectName() == QLatin1String("language") ? item->menu() : nullptr) {
            // A doubled ampersand shows as a plain character and sets no letter, so the pairs are
            // taken out before looking for one that would.
            for (QAction *name : languages->actions())
                QVERIFY(!name->text().remove(QStringLiteral("&&")).contains(QLatin1Char('&')));
        }
    }
    QVERIFY(!letters.isEmpty());
    if (menu == 1) {
        // The letter reaches its item: View, then Notes' letter.
        m_window->selectPage(MainPage::Appointments);
        const QString notes = m_window->action(MainWindow::Action::Notes)->text();
        const QChar letter = notes.at(notes.indexOf(QLatin1Char('&')) + 1);
        // Turns the marked letter into its key code by its distance from A, which works for A to
        // Z. An N is 13 places after A, and Key_A plus 13 is Key_N.
        QTest::keyClick(opened, Qt::Key(Qt::Key_A + (letter.toUpper().unicode() - 'A')));
        QTRY_VERIFY(!opened->isVisible());
        QCOMPARE(m_window->currentPage(), MainPage::Notes);
        return;
    }
    QTest::keyClick(opened, Qt::Key_Escape);
    QTRY_VERIFY(!opened->isVisible());
    // The Escape belongs to the open menu. It must not go on to the window behind it, which has to
    // stay visible.
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::closeReportsSettingsNotSaved()
{
    FakeSteps steps;
    QVERIFY(m_window->startUp(steps));
    activate();
    // Leaves just the messages of the close to be counted.
    m_messages.clear();
    // A folder where the settings file should be: the window state cannot be written.
    const QString file = m_dir->filePath(QStringLiteral("settings.ini"));
    // A file of that name would keep the folder from being created, so it is removed first.
    // Whether it existed does not matter here.
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    m_window->close();
    // The failure is reported but does not keep the window open. The message has to name the file,
    // so the user can tell what could not be written.
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().text.contains(file));
}

// Tries to leave the program twice with a modified editor open. Cancel has to leave everything as
// it was, including the editor in the list; No has to give up the changes, close the editor and
// let the exit go on.
void TestMainWindow::exitAsksDirtyEditors()
{
    auto *editor = new FakeEditor;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    m_context->windows().add(editor);
    // Becomes null when the editor is deleted, so the test can ask about it without touching a
    // dead object.
    QPointer<QWidget> guard(editor);

    m_answer = QMessageBox::Cancel;
    QVERIFY(!m_window->exitProgram());
    QVERIFY(!m_window->isExiting());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Record was modified. Save changes?"));
    QVERIFY(guard && guard->isVisible());
    QCOMPARE(m_context->windows().openAppointmentEditors().size(), 1);

    m_answer = QMessageBox::No;
    QSignalSpy exiting(m_window.get(), &MainWindow::exiting);
    QVERIFY(m_window->exitProgram());
    QVERIFY(m_window->isExiting());
    QCOMPARE(exiting.count(), 1);
    // Delete-on-close takes effect through the event loop, after exitProgram has returned, so the
    // test has to wait for it.
    QTRY_VERIFY(!guard);
    QVERIFY(m_context->windows().openAppointmentEditors().isEmpty());
}

// The question put by one editor gives other code a chance to run, and that code may delete an
// editor still waiting for its turn. exitProgram must then skip it instead of using a pointer to
// it.
void TestMainWindow::exitSurvivesAnEditorDeletedDuringAQuestion()
{
    auto *first = new FakeEditor(RecordKind::Appointment, 1);
    auto *second = new FakeEditor(RecordKind::Note, 2);
    for (FakeEditor *editor : {first, second}) {
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->show();
        m_context->windows().add(editor);
    }
    QPointer<QWidget> firstGuard(first);
    QPointer<QWidget> secondGuard(second);
    // While the first editor asks, something deletes the second one (its record went, say).
    setMessageInterceptor([&](const ShownMessage &message) {
        m_messages << message;
        // Deleted at once and not through the event loop, so the object is already gone when the
        // interceptor returns. Should the interceptor run again, the guard is null and the delete
        // does nothing.
        delete secondGuard.data();
        return QMessageBox::No;
    });

    QVERIFY(m_window->exitProgram());
    QVERIFY(m_window->isExiting());
    QCOMPARE(m_messages.size(), 1); // the deleted editor was not asked
    QVERIFY(!secondGuard);
    QTRY_VERIFY(!firstGuard);
    QVERIFY(m_context->windows().openEditors().isEmpty());
}

void TestMainWindow::typedActionsAndTools()
{
    using A = MainWindow::Action;
    QSet<QAction *> distinct;
    // Count is used as the number of actions. Every value below it must have an action, and the
    // set shows that no two values share one.
    for (int item = 0; item < int(A::Count); ++item) {
        QAction *action = m_window->action(A(item));
        QVERIFY2(action, qPrintable(QString::number(item)));
        distinct.insert(action);
    }
    QCOMPARE(distinct.size(), int(A::Count));

    // Each item sits in its menu, in the menus' order.
    const auto itemsOf = [](const QMenu *menu) {
        // Leaves out entries that open a submenu. Separators remain and take up a position in the
        // result.
        QList<QAction *> items;
        for (QAction *action : menu->actions())
            if (!action->menu())
                items << action;
        return items;
    };
    const QList<QAction *> bar = m_window->menuBar()->actions();
    const QList<QAction *> view = itemsOf(bar.at(1)->menu());
    // The fifth entry is taken from the list itself, so whatever stands there is accepted. The
    // number of entries and the places of the seven others are still compared.
    QCOMPARE(view, (QList<QAction *>{m_window->action(A::Appointments), m_window->action(A::AddressBook),
                                     m_window->action(A::Passwords), m_window->action(A::Notes), view.at(4),
                                     m_window->action(A::Today), m_window->action(A::JournexSeparator),
                                     m_window->action(A::Journex)}));
    QCOMPARE(itemsOf(m_window->trayMenu()).first(), m_window->action(A::TrayShow));
    QCOMPARE(itemsOf(m_window->trayMenu()).last(), m_window->action(A::TrayExit));
    QCOMPARE(itemsOf(m_window->monthGridMenu()), QList<QAction *>{m_window->action(A::GoToToday)});
    QVERIFY(m_window->listMenu()->actions().contains(m_window->action(A::Print)));

    // The tools reach the workspace for their page; a page without a tool has none.
    using T = MainWindow::Tool;
    using V = MainWindow::PageView;
    // The day list and the time grid are two views of the same page, so both are expected to
    // report page 1 to the workspace.
    const struct
    {
        V view;
        int page;
    } pages[] = {{V::DayList, 1}, {V::TimeGrid, 1}, {V::AddressBook, 2}, {V::Passwords, 3}, {V::Notes, 4}};
    for (const auto &[pageView, page] : pages) {
        m_workspace.calls.clear();
        // No page is selected in this loop. The page number therefore has to come from the view
        // the tool belongs to, not from the page on display.
        for (T tool : {T::New, T::Edit, T::Delete, T::Print})
            m_window->toolAction(pageView, tool)->trigger();
        QCOMPARE(m_workspace.calls, (QStringList{QStringLiteral("new %1").arg(page), QStringLiteral("edit %1").arg(page),
                                                 QStringLiteral("delete %1").arg(page),
                                                 QStringLiteral("print %1").arg(page)}));
        QVERIFY(m_window->toolAction(pageView, T::Find));
        // A tool that a view does not have comes back as null: Passwords has no sticker tool, and
        // the dialer and Find Next exist in the address book alone.
        QCOMPARE(m_window->toolAction(pageView, T::Sticker) != nullptr, pageView != V::Passwords);
        QCOMPARE(m_window->toolAction(pageView, T::Dialer) != nullptr, pageView == V::AddressBook);
        QCOMPARE(m_window->toolAction(pageView, T::FindNext) != nullptr, pageView == V::AddressBook);
    }
    // A tool is a picture button that follows its action and runs it on a release of any
    // mouse button; Mark as completed and Show as sticker start disabled.
    // The page, and with it its toolbar, is made when asked for.
    const auto toolbarOf = [this](V view) {
        // The list's parent holds the toolbar as well, so the search by name stays within that
        // page and cannot return the toolbar of another one.
        return m_window->pageList(view)->parentWidget()->findChild<QWidget *>(QStringLiteral("toolbar"));
    };
    QAction *print = m_window->toolAction(V::Notes, T::Print);
    QWidget *toolbar = toolbarOf(V::Notes);
    QVERIFY(toolbar);
    const QList<ImageButton *> notesTools = toolbar->findChildren<ImageButton *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(notesTools.size(), 6);
    // The buttons are picked by position. The comparison of the hint below confirms that the sixth
    // one is Print.
    ImageButton *printButton = notesTools.at(5);
    QCOMPARE(printButton->hint(), print->toolTip());
    m_workspace.calls.clear();
    QTest::mouseClick(printButton, Qt::RightButton);
    QCOMPARE(m_workspace.calls, QStringList{QStringLiteral("print 4")});
    // The button is tied to the action in both directions of the change: disabling the action
    // disables it, and the action is enabled again afterwards.
    print->setEnabled(false);
    QVERIFY(!printButton->isEnabled());
    print->setEnabled(true);
    QVERIFY(!m_window->toolAction(V::DayList, T::Completed)->isEnabled());
    QVERIFY(!m_window->toolAction(V::Notes, T::Sticker)->isEnabled());
    QVERIFY(m_window->toolAction(V::DayList, T::TimeGrid)->isEnabled());

    // The pictures of the image list: the dialer's pair is reversed (50 at rest, 49 held), the
    // sticker shows 37 while disabled.
    const auto shows = [](ImageButton *b, int index) {
        // Draws the button without its window background onto a transparent image, so that nothing
        // but the picture is left to compare. Both sides are brought to the same format, because
        // images in different formats do not count as equal; the size has to match too.
        QImage shown(b->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        b->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        return shown == ToolPicture::picture(index).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QList<ImageButton *> addressTools = toolbarOf(V::AddressBook)->findChildren<ImageButton *>(Qt::FindDirectChildrenOnly);
    ImageButton *dialer = addressTools.at(6);
    QCOMPARE(dialer->hint(), m_window->toolAction(V::AddressBook, T::Dialer)->toolTip());
    QVERIFY(shows(dialer, ToolPicture::Dialer));
    // The opposite check shows that the comparison can tell the two pictures apart, and so gives
    // the check above its meaning.
    QVERIFY(!shows(dialer, ToolPicture::DialerPressed));
    QTest::mousePress(dialer, Qt::LeftButton);
    QVERIFY(shows(dialer, ToolPicture::DialerPressed));
    // Released outside the button, which must still return it from the held picture to the one at
    // rest.
    QTest::mouseRelease(dialer, Qt::LeftButton, {}, QPoint(-5, -5));
    QVERIFY(shows(dialer, ToolPicture::Dialer));
    QVERIFY(shows(addressTools.at(3), ToolPicture::StickerDisabled));
}

// Goes through three states: no settings file, a file naming a program that does not exist, and
// the same file once the program is there. The item's visibility is worked out anew when the View
// menu is about to show, hence the repeated signal.
void TestMainWindow::journexItemFollowsSettings()
{
    QAction *journex = m_window->action(MainWindow::Action::Journex);
    emit m_window->viewMenu()->aboutToShow();
    QVERIFY(!journex->isVisible());
    QVERIFY(!m_window->action(MainWindow::Action::JournexSeparator)->isVisible());

    const QString program = m_dir->filePath(QStringLiteral("journex"));
    {
        // The inner block ends the life of this object, and its destructor writes the value to
        // disk. The window reads the file after that.
        QSettings journexSettings(m_dir->filePath(QStringLiteral("Journex.ini")), QSettings::IniFormat);
        journexSettings.setValue(QStringLiteral("File"), program);
    }
    emit m_window->viewMenu()->aboutToShow();
    QVERIFY(!journex->isVisible()); // names no existing file
    // A hidden action can still be triggered from code, which reaches the case where the program
    // is missing when the item is chosen.
    journex->trigger();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Cannot open file."));
    QVERIFY(!m_messages.first().messageBoxUp);

    QFile file(program);
    // Opening for writing creates the file, and being there is enough for the item to show.
    // Nothing is run, as the fake shell just notes the program and its arguments.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    emit m_window->viewMenu()->aboutToShow();
    QVERIFY(journex->isVisible());
    journex->trigger();
    QCOMPARE(m_shell.programs, QStringList{program});
    QVERIFY(m_shell.programArguments.first().isEmpty());
}

// Supplies main with a QApplication and runs the private slots as tests. The class has Q_OBJECT in
// a source file, so the moc output has to be included below it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
