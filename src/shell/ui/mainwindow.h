#pragma once

#include "shell/mainwindowstate.h"
#include "shell/optionsrules.h"
#include "shell/translatable.h"
#include "shell/ui/mainwindowhooks.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class AppContext;
class QAction;
class QLabel;
class QLineEdit;
class SectionButton;
class QMenu;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

// The main window: the frame (menus, keys, life cycle, texts) around the workspace's calendar and
// lists. Closing it only hides it and keeps the program in the tray (minimises it where the
// desktop has no tray); Exit ends the program.
class MainWindow : public QMainWindow, public Translatable
{
    Q_OBJECT
public:
    // The five pages of the right-hand side. The day list and the time grid both count as the
    // appointments page.
    enum class PageView { DayList, TimeGrid, AddressBook, Passwords, Notes, Count };

    // Null hooks use the do-nothing defaults. The hooks are not owned and must outlive the window.
    explicit MainWindow(AppContext &context, WorkspaceCommands *workspace = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    void setWorkspace(WorkspaceCommands *workspace);
    // Each subsystem registers the commands of its menu items here.
    void setCommands(ShellCommands *commands);
    void setCommands(MaintenanceCommands *commands);
    void setCommands(ExchangeCommands *commands);
    void setCommands(FindTodayCommands *commands);

    // The creation's start-up work in its order; false when the program must end (no database).
    bool startUp(StartupSteps &steps);

    // Sets every text of the window from the language (at start and at each language switch).
    void translateTexts() override;

    // The page that page-dependent commands act on; None when no page is active.
    MainPage currentPage() const;
    // Count until a page is chosen or the window shows.
    PageView currentView() const;
    // Selects a page like its section button: the appointments page shows the time grid when
    // `ListMode` is "Time", else the day list.
    void selectPage(MainPage page);
    QString listMode() const { return m_listMode; }
    void setListMode(const QString &mode) { m_listMode = mode; }

    // Shows, restores and raises the window (tray, hot key, second start); while a message box is
    // up only raises the application.
    void showMainWindow();
    // File > Exit and the tray's Exit. Each open editor is closed through its own close path
    // first (it asks about unsaved changes); when one refuses, nothing ends. True when the
    // program is ending.
    bool exitProgram();
    bool isExiting() const { return m_exiting; }

    // The items of the menus: the menu bar, the list menu, the tray menu and the month grid's menu.
    enum class Action {
        Hide, Find, Pack, Backup, Restore, Import, Export, VCardFile, VCalendarFile, Exit,
        Appointments, AddressBook, Passwords, Notes, Today, JournexSeparator, Journex,
        Options, PhoneDialer,
        Contents, TipOfTheDay, Updates, Homepage, About,
        Cut, Copy, Paste, New, Edit, Delete, Print,
        TrayShow, TrayToday, TrayOptions, TrayExit,
        GoToToday,
        Count
    };
    QAction *action(Action item) const { return m_actions[int(item)]; }

    // The pictures of the pages' toolbars. New, Edit, Delete, Print, Find and the dialer act
    // already; the workspace connects the others.
    enum class Tool { New, Edit, Delete, Completed, Sticker, Find, Print, TimeGrid, Dialer, FindNext, Count };
    // Null when the page has no such tool.
    QAction *toolAction(PageView view, Tool tool) const { return m_tools[int(view)][int(tool)]; }

    // The slots the workspace fills. The month calendar takes the stand-in's place.
    void setCalendar(QWidget *calendar);
    // The today and clock labels; the month calendar takes them into its frame.
    QWidget *todayRow() const { return m_todayRow; }
    // A page (heading, toolbar, list) is made when it is first shown or its list is asked for,
    // so that the start builds only the page it shows; the tool actions exist from the start.
    // The maker hands over each page's list (or the time grid) as its page is made; without one
    // a page holds a placeholder list.
    using PageListMaker = std::function<QWidget *(PageView view)>;
    void setPageListMaker(PageListMaker maker);
    // The page's list, its page made first when it was not yet.
    QWidget *pageList(PageView view);
    bool isPageMade(PageView view) const { return m_pageWidgets[int(view)] != nullptr; }

    // The address book's search-by-title field: its text, whether it has the focus (Delete and
    // the clipboard commands leave the list alone then) and a signal at every change.
    QString quickSearchText() const;
    bool quickSearchHasFocus() const;

    // The clock label, by the option "Show a clock in the main window".
    void showClock(const QString &text);
    void hideClock();

    QMenu *listMenu() const { return m_listMenu; }
    QMenu *trayMenu() const { return m_trayMenu; }
    QMenu *toolsMenu() const { return m_toolsMenu; }
    QMenu *monthGridMenu() const { return m_monthGridMenu; }
    QMenu *languageMenu() const { return m_languageMenu; }
    QMenu *viewMenu() const { return m_viewMenu; }
    // The language items, sorted case-insensitively; `current` is checked.
    void setLanguageItems(const QStringList &names, const QString &current);
    void setCurrentLanguage(const QString &name);

    // The Options window's Appointments page, after Save: the day list's optional columns take
    // these widths (0 hides a column), the list fits its columns to its width and, while the day
    // list is the page shown, the day is listed again.
    void applyDayListColumns(const DayListColumnWidths &widths);
    void refreshAddressList();

    // Sets Cut, Copy and Paste of the list menu by the selection and the record clipboard.
    void updateListMenu();
    // Today label: `TodayPrefix` and today's date in the short date form.
    void refreshTodayLabel();
    // Where the settings of Journex are read (tests point it elsewhere).
    void setJournexSettingsFile(const QString &file) { m_journexSettingsFile = file; }

signals:
    void quickSearchEdited(const QString &text);
    // translateTexts() ran: the workspace's lists take their header texts.
    void textsTranslated();
    // The program is ending (Exit): the tray icon goes, the hot key is released.
    void exiting();
    void hiddenToTray();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildCentral();
    QWidget *buildLeftPanel();
    void createTools(PageView view, const QList<Tool> &tools);
    QWidget *page(PageView view);
    QWidget *buildPage(PageView view);
    void addToolButton(QWidget *bar, PageView view, Tool tool);
    void placeList(PageView view, QWidget *list);
    void translatePage(PageView view);
    void applyDayListColumns();
    void orderTabs();
    QAction *addAction(QMenu *menu, Action item, int picture, const QString &shortcut = {});
    void captureWindowState();
    void writeWindowState(bool reportFailure = true);
    void updateJournexItem();
    void startJournex();
    void openHelp(bool contents);
    void openFind();
    bool handleKey(QKeyEvent *event);
    void setHint(PageView view, Tool tool, const QString &hint);

    AppContext &m_context;
    WorkspaceCommands m_noWorkspace;
    ShellCommands m_noShell;
    MaintenanceCommands m_noMaintenance;
    ExchangeCommands m_noExchange;
    FindTodayCommands m_noFindToday;
    WorkspaceCommands *m_workspace;
    ShellCommands *m_shell = &m_noShell;
    MaintenanceCommands *m_maintenance = &m_noMaintenance;
    ExchangeCommands *m_exchange = &m_noExchange;
    FindTodayCommands *m_findToday = &m_noFindToday;

    QWidget *m_calendarArea = nullptr;
    QWidget *m_calendar = nullptr;
    QWidget *m_todayRow = nullptr;
    QLabel *m_todayLabel = nullptr;
    QLabel *m_clockLabel = nullptr;
    SectionButton *m_sectionButtons[4] = {};
    QStackedWidget *m_pages = nullptr;
    QWidget *m_pageWidgets[int(PageView::Count)] = {};
    QLabel *m_headings[int(PageView::Count)] = {};
    QWidget *m_lists[int(PageView::Count)] = {};
    QLineEdit *m_quickSearch = nullptr;
    QLabel *m_searchLabel = nullptr;

    QMenu *m_fileMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_addFromMenu = nullptr;
    QMenu *m_languageMenu = nullptr;
    QMenu *m_listMenu = nullptr;
    QMenu *m_trayMenu = nullptr;
    QMenu *m_monthGridMenu = nullptr;
    QList<QAction *> m_listShortcuts;
    QAction *m_actions[int(Action::Count)] = {};
    QAction *m_tools[int(PageView::Count)][int(Tool::Count)] = {};
    QList<Tool> m_pageTools[int(PageView::Count)];
    QWidget *m_toolbars[int(PageView::Count)] = {};
    PageListMaker m_listMaker;
    // Count until a page is chosen.
    PageView m_view = PageView::Count;
    std::optional<DayListColumnWidths> m_dayListWidths;

    MainWindowBounds m_bounds;
    MainPage m_page = MainPage::None;
    QString m_listMode = QStringLiteral("Day");
    QString m_journexSettingsFile;
    QString m_currentLanguageName;
    // `TodayPrefix`: the words put before a date to name today ("Today: " until a language loads).
    QString m_todayPrefix = QStringLiteral("Today: ");
    bool m_exiting = false;
    bool m_created = false;
};
