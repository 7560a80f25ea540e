#pragma once

#include "shell/mainwindowstate.h"
#include "shell/translatable.h"
#include "shell/ui/mainwindowhooks.h"

#include <QMainWindow>
#include <QPointer>

class AppContext;
struct DayListColumnWidths;
class QAction;
class QLabel;
class QLineEdit;
class SectionButton;
class QMenu;
class QStackedWidget;
class QTableWidget;
class QToolButton;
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
    MainWindow(AppContext &context, WorkspaceCommands *workspace = nullptr, FrameCommands *frame = nullptr,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    void setWorkspace(WorkspaceCommands *workspace);
    void setFrameCommands(FrameCommands *frame);

    // The creation's start-up work in its order; false when the program must end (no database).
    bool startUp(StartupSteps &steps);

    // Sets every text of the window from the language (at start and at each language switch).
    void translateTexts() override;

    // The page that page-dependent commands act on; None when no page is active.
    MainPage currentPage() const;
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

    // The workspace puts its views into the pages; each replaces the page's placeholder list.
    QWidget *pageWidget(PageView view) const;
    QWidget *pageList(PageView view) const { return m_lists[int(view)]; }
    void setPageList(PageView view, QWidget *list);
    QWidget *calendarArea() const { return m_calendarArea; }
    QLineEdit *quickSearchField() const { return m_quickSearch; }
    QLabel *todayLabel() const { return m_todayLabel; }
    QLabel *clockLabel() const { return m_clockLabel; }
    SectionButton *sectionButton(MainPage page) const;
    QToolButton *toolButton(PageView view, const QString &role) const;

    QMenu *listMenu() const { return m_listMenu; }
    QMenu *trayMenu() const { return m_trayMenu; }
    QMenu *monthGridMenu() const { return m_monthGridMenu; }
    QMenu *languageMenu() const { return m_languageMenu; }
    QMenu *viewMenu() const { return m_viewMenu; }
    // The language items, sorted case-insensitively; `current` is checked.
    void setLanguageItems(const QStringList &names, const QString &current);
    void setCurrentLanguage(const QString &name);
    QAction *action(const QString &name) const;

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
    QWidget *buildPage(PageView view, const QStringList &tools);
    QToolButton *addTool(QWidget *bar, PageView view, const QString &role, int picture);
    QAction *addAction(QMenu *menu, const QString &name, int picture, const QString &shortcut = {});
    void captureWindowState();
    void writeWindowState(bool reportFailure = true);
    void updateJournexItem();
    void startJournex();
    void openHelp(bool contents);
    void openFind();
    bool handleKey(QKeyEvent *event);
    void setHint(PageView view, const QString &role, const QString &hint);

    AppContext &m_context;
    WorkspaceCommands m_noWorkspace;
    FrameCommands m_noFrame;
    WorkspaceCommands *m_workspace;
    FrameCommands *m_frame;

    QWidget *m_calendarArea = nullptr;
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

    MainWindowBounds m_bounds;
    MainPage m_page = MainPage::None;
    QString m_listMode = QStringLiteral("Time");
    QString m_journexSettingsFile;
    QString m_currentLanguageName;
    bool m_exiting = false;
    bool m_created = false;
};
