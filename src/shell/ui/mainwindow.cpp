#include "shell/ui/mainwindow.h"

#include "controls/sectionbutton.h"
#include "platform/clock.h"
#include "platform/memorytrim.h"
#include "platform/shell.h"
#include "shell/appcontext.h"
#include "shell/databasemessages.h"
#include "shell/journex.h"
#include "shell/makeraddresses.h"
#include "shell/optionsrules.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/menupictures.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>


namespace {
const QColor Background(244, 244, 244);
constexpr int HeadingWidth = 418;

// The help contexts of the pages.
int helpContext(MainPage page)
{
    switch (page) {
    case MainPage::Appointments: return 1;
    case MainPage::AddressBook: return 3;
    case MainPage::Passwords: return 4;
    case MainPage::Notes: return 5;
    case MainPage::None: break;
    }
    return 0;
}

// The heading of a page: the page's name right-aligned on a shaded strip.
class PageHeading : public QLabel
{
public:
    explicit PageHeading(QWidget *parent) : QLabel(parent)
    {
        setFixedHeight(25);
        setMinimumWidth(120);
        setMaximumWidth(HeadingWidth);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setContentsMargins(0, 0, 10, 0);
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.15);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, QColor(244, 244, 244));
        gradient.setColorAt(1, QColor(182, 206, 251));
        painter.fillRect(rect(), gradient);
        painter.setPen(QColor(55, 155, 205));
        painter.drawLine(0, height() - 1, width(), height() - 1);
        painter.end();
        QLabel::paintEvent(event);
    }
};

// Stand-in for the month calendar until the workspace fills the area.
class CalendarPlaceholder : public QWidget
{
public:
    explicit CalendarPlaceholder(QWidget *parent) : QWidget(parent) { setFixedSize(211, 170); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QLinearGradient strip(0, 0, 0, 25);
        strip.setColorAt(0, QColor(120, 170, 230));
        strip.setColorAt(1, QColor(55, 110, 190));
        painter.fillRect(QRect(0, 0, width(), 25), strip);
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QTableWidget *placeholderList(QWidget *parent, int columns)
{
    auto *list = new QTableWidget(0, columns, parent);
    // Headings the translation does not set stay empty until the workspace fills the list.
    list->setHorizontalHeaderLabels(QStringList(columns, QString()));
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

// The leading blanks of a list's title column: as many as make the text start past 19 pixels.
QString titleIndent(const QWidget *list)
{
    const QFontMetrics metrics(list->font());
    QString blanks;
    while (metrics.horizontalAdvance(blanks) <= 19)
        blanks += QLatin1Char(' ');
    return blanks;
}
} // namespace

bool StartupSteps::databaseFileExists(const QString &path) { return QFileInfo::exists(path); }

MainWindow::MainWindow(AppContext &context, WorkspaceCommands *workspace, FrameCommands *frame, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_workspace(workspace ? workspace : &m_noWorkspace),
      m_frame(frame ? frame : &m_noFrame), m_journexSettingsFile(journexSettingsFile())
{
    setWindowTitle(QStringLiteral("Ambrell"));
    setObjectName(QStringLiteral("mainWindow"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Background);
    setPalette(pal);
    setAutoFillBackground(true);

    buildCentral();
    buildMenus();
    m_bounds = m_context.startupValues().mainWindowBounds;
    translateTexts();
    refreshTodayLabel();
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // The state is written again as the program ends, whether or not the window shows.
    if (m_created) {
        if (isVisible())
            captureWindowState();
        // No box while the program is being torn down; Exit has reported a failure already.
        writeWindowState(false);
    }
}

void MainWindow::setWorkspace(WorkspaceCommands *workspace) { m_workspace = workspace ? workspace : &m_noWorkspace; }
void MainWindow::setFrameCommands(FrameCommands *frame) { m_frame = frame ? frame : &m_noFrame; }

// ---------------------------------------------------------------------------------------------
// Layout

void MainWindow::buildCentral()
{
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(buildLeftPanel());

    m_pages = new QStackedWidget(central);
    const QStringList appointmentTools{QStringLiteral("new"), QStringLiteral("edit"), QStringLiteral("delete"),
                                       QStringLiteral("completed"), QStringLiteral("sticker"), QStringLiteral("find"),
                                       QStringLiteral("print"), QStringLiteral("timeGrid")};
    buildPage(PageView::DayList, appointmentTools);
    buildPage(PageView::TimeGrid, appointmentTools);
    buildPage(PageView::AddressBook, {QStringLiteral("new"), QStringLiteral("edit"), QStringLiteral("delete"),
                                      QStringLiteral("sticker"), QStringLiteral("find"), QStringLiteral("print"),
                                      QStringLiteral("dialer")});
    buildPage(PageView::Passwords, {QStringLiteral("new"), QStringLiteral("edit"), QStringLiteral("delete"),
                                    QStringLiteral("find"), QStringLiteral("print")});
    buildPage(PageView::Notes, {QStringLiteral("new"), QStringLiteral("edit"), QStringLiteral("delete"),
                                QStringLiteral("sticker"), QStringLiteral("find"), QStringLiteral("print")});
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);
}

QWidget *MainWindow::buildLeftPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("leftPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_calendarArea = new QWidget(panel);
    m_calendarArea->setObjectName(QStringLiteral("calendarArea"));
    auto *calendarLayout = new QVBoxLayout(m_calendarArea);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    calendarLayout->addWidget(new CalendarPlaceholder(m_calendarArea));
    layout->addWidget(m_calendarArea);

    auto *labels = new QHBoxLayout;
    m_todayLabel = new QLabel(panel);
    m_todayLabel->setObjectName(QStringLiteral("todayLabel"));
    m_todayLabel->setCursor(Qt::PointingHandCursor);
    m_todayLabel->installEventFilter(this);
    m_clockLabel = new QLabel(panel);
    m_clockLabel->setObjectName(QStringLiteral("clockLabel"));
    m_clockLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(m_todayLabel);
    labels->addStretch();
    labels->addWidget(m_clockLabel);
    layout->addLayout(labels);
    layout->addStretch();

    const MainPage pages[4] = {MainPage::Appointments, MainPage::AddressBook, MainPage::Passwords, MainPage::Notes};
    const int pictures[4] = {MenuPicture::Calendar, MenuPicture::Contact, MenuPicture::Keys, MenuPicture::Note};
    const char *const sectionNames[4] = {"appointmentsButton", "addressBookButton", "passwordsButton", "notesButton"};
    // The section buttons stand 24 pixels apart at the panel's foot.
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    layout->addLayout(buttons);
    for (int i = 0; i < 4; ++i) {
        auto *button = new SectionButton(QString(), panel);
        button->setObjectName(QLatin1String(sectionNames[i]));
        button->setFixedHeight(22);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        button->setFontColor(QColor(150, 150, 150));
        button->setColor(QColor(244, 244, 244));
        button->setActiveColor(QColor(250, 250, 250));
        button->setActiveRectColor(QColor(207, 207, 207));
        button->setActiveFontColor(QColor(255, 121, 75));
        button->setModeFontColor(QColor(3, 126, 226));
        button->setGlyphSpacing(6);
        button->setTextSpacing(30);
        button->setGlyph(menuPicture(pictures[i]).pixmap(QSize(16, 16)).toImage());
        const MainPage page = pages[i];
        connect(button, &SectionButton::clicked, this, [this, page] { selectPage(page); });
        m_sectionButtons[i] = button;
        buttons->addWidget(button);
    }
    panel->setFixedWidth(211);
    return panel;
}

QWidget *MainWindow::buildPage(PageView view, const QStringList &tools)
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *heading = new PageHeading(page);
    m_headings[int(view)] = heading;
    layout->addWidget(heading, 0, Qt::AlignRight);

    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("toolbar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    const MainPage pageOfView = view == PageView::AddressBook ? MainPage::AddressBook
                                : view == PageView::Passwords ? MainPage::Passwords
                                : view == PageView::Notes     ? MainPage::Notes
                                                              : MainPage::Appointments;
    for (const QString &role : tools) {
        static const QHash<QString, int> pictures{
            {QStringLiteral("new"), MenuPicture::New},         {QStringLiteral("edit"), MenuPicture::Edit},
            {QStringLiteral("delete"), MenuPicture::Delete},   {QStringLiteral("completed"), MenuPicture::Completed},
            {QStringLiteral("sticker"), MenuPicture::Sticker}, {QStringLiteral("find"), MenuPicture::Find},
            {QStringLiteral("print"), MenuPicture::Print},     {QStringLiteral("timeGrid"), MenuPicture::TimeGrid},
            {QStringLiteral("dialer"), MenuPicture::Dialer}};
        QToolButton *tool = addTool(bar, view, role, pictures.value(role));
        if (role == QLatin1String("new"))
            connect(tool, &QToolButton::clicked, this, [this, pageOfView] { m_workspace->newRecord(pageOfView); });
        else if (role == QLatin1String("edit"))
            connect(tool, &QToolButton::clicked, this, [this, pageOfView] { m_workspace->editRecord(pageOfView); });
        else if (role == QLatin1String("delete"))
            connect(tool, &QToolButton::clicked, this, [this, pageOfView] { m_workspace->deleteRecord(pageOfView); });
        else if (role == QLatin1String("print"))
            connect(tool, &QToolButton::clicked, this, [this, pageOfView] { m_workspace->printPage(pageOfView); });
        else if (role == QLatin1String("find"))
            connect(tool, &QToolButton::clicked, this, &MainWindow::openFind);
        else if (role == QLatin1String("dialer"))
            connect(tool, &QToolButton::clicked, this, [this] { m_workspace->openPhoneDialer(); });
    }
    barLayout->addStretch();
    if (view == PageView::AddressBook) {
        m_searchLabel = new QLabel(bar);
        m_quickSearch = new QLineEdit(bar);
        m_quickSearch->setObjectName(QStringLiteral("quickSearch"));
        m_quickSearch->setMinimumWidth(70);
        m_quickSearch->setMaximumWidth(160);
        barLayout->addWidget(m_searchLabel);
        barLayout->addWidget(m_quickSearch);
        addTool(bar, view, QStringLiteral("findNext"), MenuPicture::FindNext);
    }
    layout->addWidget(bar);

    static const int columns[int(PageView::Count)] = {7, 0, 4, 3, 4};
    QWidget *list = nullptr;
    if (view == PageView::TimeGrid) {
        // Stand-in for the time grid.
        auto *grid = new QLabel(page);
        grid->setAutoFillBackground(true);
        grid->setFrameShape(QFrame::StyledPanel);
        grid->setFocusPolicy(Qt::StrongFocus);
        QPalette pal = grid->palette();
        pal.setColor(QPalette::Window, Qt::white);
        grid->setPalette(pal);
        list = grid;
    } else {
        list = placeholderList(page, columns[int(view)]);
    }
    list->setObjectName(QStringLiteral("pageList"));
    m_lists[int(view)] = list;
    layout->addWidget(list, 1);
    setPageList(view, list);

    m_pageWidgets[int(view)] = page;
    m_pages->addWidget(page);
    return page;
}

QToolButton *MainWindow::addTool(QWidget *bar, PageView view, const QString &role, int picture)
{
    auto *tool = new QToolButton(bar);
    tool->setObjectName(role);
    tool->setIcon(menuPicture(picture));
    tool->setIconSize(QSize(20, 20));
    tool->setAutoRaise(true);
    tool->setFocusPolicy(Qt::NoFocus);
    tool->setCursor(Qt::PointingHandCursor);
    bar->layout()->addWidget(tool);
    return tool;
}

QWidget *MainWindow::pageWidget(PageView view) const { return m_pageWidgets[int(view)]; }

void MainWindow::setPageList(PageView view, QWidget *list)
{
    QWidget *old = m_lists[int(view)];
    if (old != list && old) {
        m_pageWidgets[int(view)]->layout()->replaceWidget(old, list);
        old->deleteLater();
        m_lists[int(view)] = list;
    }
    // The list menu opens on every list and its shortcuts act while a list has the focus.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &pos) {
        updateListMenu();
        m_listMenu->popup(list->mapToGlobal(pos));
    });
    if (m_listMenu)
        list->addActions(m_listShortcuts);
}

SectionButton *MainWindow::sectionButton(MainPage page) const
{
    const int index = int(page) - 1;
    return index >= 0 && index < 4 ? m_sectionButtons[index] : nullptr;
}

QToolButton *MainWindow::toolButton(PageView view, const QString &role) const
{
    return m_pageWidgets[int(view)]->findChild<QToolButton *>(role);
}

// ---------------------------------------------------------------------------------------------
// Menus

QAction *MainWindow::addAction(QMenu *menu, const QString &name, int picture, const QString &shortcut)
{
    auto *action = new QAction(this);
    action->setObjectName(name);
    if (picture >= 0)
        action->setIcon(menuPicture(picture));
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    menu->addAction(action);
    return action;
}

QAction *MainWindow::action(const QString &name) const { return findChild<QAction *>(name); }

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setNativeMenuBar(false);

    m_fileMenu = bar->addMenu(QString());
    m_fileMenu->menuAction()->setObjectName(QStringLiteral("fileMenu"));
    connect(addAction(m_fileMenu, QStringLiteral("hide"), MenuPicture::Hide), &QAction::triggered, this,
            &QWidget::close);
    m_fileMenu->addSeparator();
    connect(addAction(m_fileMenu, QStringLiteral("find"), MenuPicture::Find, QStringLiteral("Ctrl+F")),
            &QAction::triggered, this, &MainWindow::openFind);
    m_fileMenu->addSeparator();
    connect(addAction(m_fileMenu, QStringLiteral("pack"), -1), &QAction::triggered, this,
            [this] { m_frame->packDatabase(); });
    connect(addAction(m_fileMenu, QStringLiteral("backup"), MenuPicture::Backup), &QAction::triggered, this,
            [this] { m_frame->backupDatabase(); });
    connect(addAction(m_fileMenu, QStringLiteral("restore"), MenuPicture::Restore), &QAction::triggered, this,
            [this] { m_frame->restoreDatabase(); });
    m_fileMenu->addSeparator();
    connect(addAction(m_fileMenu, QStringLiteral("import"), MenuPicture::Import), &QAction::triggered, this,
            [this] { m_frame->openImport(); });
    connect(addAction(m_fileMenu, QStringLiteral("export"), MenuPicture::Export), &QAction::triggered, this,
            [this] { m_frame->openExport(currentPage()); });
    m_addFromMenu = m_fileMenu->addMenu(QString());
    m_addFromMenu->menuAction()->setObjectName(QStringLiteral("addFrom"));
    connect(addAction(m_addFromMenu, QStringLiteral("vCardFile"), MenuPicture::Contact), &QAction::triggered, this,
            [this] { m_frame->addFromVCard(); });
    connect(addAction(m_addFromMenu, QStringLiteral("vCalendarFile"), MenuPicture::Calendar), &QAction::triggered,
            this, [this] { m_frame->addFromVCalendar(); });
    m_fileMenu->addSeparator();
    m_languageMenu = m_fileMenu->addMenu(menuPicture(MenuPicture::Languages), QString());
    m_languageMenu->menuAction()->setObjectName(QStringLiteral("language"));
    m_fileMenu->addSeparator();
    connect(addAction(m_fileMenu, QStringLiteral("exit"), MenuPicture::Exit), &QAction::triggered, this,
            &MainWindow::exitProgram);

    m_viewMenu = bar->addMenu(QString());
    const MainPage pages[4] = {MainPage::Appointments, MainPage::AddressBook, MainPage::Passwords, MainPage::Notes};
    const char *const names[4] = {"appointments", "addressBook", "passwords", "notes"};
    const int pictures[4] = {MenuPicture::Calendar, MenuPicture::Contact, MenuPicture::Keys, MenuPicture::Note};
    for (int i = 0; i < 4; ++i) {
        const MainPage page = pages[i];
        connect(addAction(m_viewMenu, QLatin1String(names[i]), pictures[i], QStringLiteral("Ctrl+%1").arg(i + 1)),
                &QAction::triggered, this, [this, page] { selectPage(page); });
    }
    m_viewMenu->addSeparator();
    connect(addAction(m_viewMenu, QStringLiteral("today"), MenuPicture::Today, QStringLiteral("Ctrl+T")),
            &QAction::triggered, this, [this] {
                if (m_context.messageBoxUp()) {
                    activateWindow();
                    return;
                }
                m_frame->openToday();
            });
    QAction *journexSeparator = m_viewMenu->addSeparator();
    journexSeparator->setObjectName(QStringLiteral("journexSeparator"));
    connect(addAction(m_viewMenu, QStringLiteral("journex"), MenuPicture::Journex, QStringLiteral("Ctrl+5")),
            &QAction::triggered, this, &MainWindow::startJournex);
    connect(m_viewMenu, &QMenu::aboutToShow, this, &MainWindow::updateJournexItem);

    m_toolsMenu = bar->addMenu(QString());
    connect(addAction(m_toolsMenu, QStringLiteral("options"), MenuPicture::Tools), &QAction::triggered, this,
            [this] { m_frame->openOptions(); });
    m_toolsMenu->addSeparator();
    connect(addAction(m_toolsMenu, QStringLiteral("phoneDialer"), MenuPicture::Dialer), &QAction::triggered, this,
            [this] { m_workspace->openPhoneDialer(); });

    m_helpMenu = bar->addMenu(QString());
    connect(addAction(m_helpMenu, QStringLiteral("contents"), MenuPicture::Help), &QAction::triggered, this,
            [this] { openHelp(true); });
    connect(addAction(m_helpMenu, QStringLiteral("tipOfTheDay"), MenuPicture::Tip), &QAction::triggered, this,
            [this] { m_frame->openTipOfTheDay(); });
    m_helpMenu->addSeparator();
    connect(addAction(m_helpMenu, QStringLiteral("updates"), -1), &QAction::triggered, this,
            [this] { m_frame->openNewsletter(); });
    connect(addAction(m_helpMenu, QStringLiteral("homepage"), MenuPicture::Home), &QAction::triggered, this,
            [this] { m_context.shell().openUrl(QUrl(MakerAddresses::fromSettings(m_context.settings()).webSite)); });
    m_helpMenu->addSeparator();
    connect(addAction(m_helpMenu, QStringLiteral("about"), MenuPicture::About), &QAction::triggered, this,
            [this] { m_frame->openAbout(); });

    // The list menu of the four lists and the time grid.
    m_listMenu = new QMenu(this);
    QAction *cut = addAction(m_listMenu, QStringLiteral("cut"), MenuPicture::Cut, QStringLiteral("Ctrl+X"));
    QAction *copy = addAction(m_listMenu, QStringLiteral("copy"), MenuPicture::Copy, QStringLiteral("Ctrl+C"));
    QAction *paste = addAction(m_listMenu, QStringLiteral("paste"), MenuPicture::Paste, QStringLiteral("Ctrl+V"));
    for (QAction *a : {cut, copy, paste})
        MenuStyle::setDisabledLook(a);
    connect(cut, &QAction::triggered, this, [this] { m_workspace->cutRecord(currentPage()); });
    connect(copy, &QAction::triggered, this, [this] { m_workspace->copyRecord(currentPage()); });
    connect(paste, &QAction::triggered, this, [this] { m_workspace->pasteRecord(currentPage()); });
    m_listMenu->addSeparator();
    QAction *add = addAction(m_listMenu, QStringLiteral("new"), MenuPicture::New, QStringLiteral("Ctrl+N"));
    QAction *edit = addAction(m_listMenu, QStringLiteral("edit"), MenuPicture::Edit, QStringLiteral("Ctrl+E"));
    QAction *remove = addAction(m_listMenu, QStringLiteral("delete"), MenuPicture::Delete, QStringLiteral("Ctrl+D"));
    connect(add, &QAction::triggered, this, [this] { m_workspace->newRecord(currentPage()); });
    connect(edit, &QAction::triggered, this, [this] { m_workspace->editRecord(currentPage()); });
    connect(remove, &QAction::triggered, this, [this] { m_workspace->deleteRecord(currentPage()); });
    m_listMenu->addSeparator();
    QAction *print = addAction(m_listMenu, QStringLiteral("print"), MenuPicture::Print, QStringLiteral("Ctrl+P"));
    connect(print, &QAction::triggered, this, [this] { m_workspace->printPage(currentPage()); });
    m_listShortcuts = {cut, copy, paste, add, edit, remove, print};
    for (QAction *a : std::as_const(m_listShortcuts))
        a->setShortcutContext(Qt::WidgetShortcut);
    // Cut, Copy and Paste follow the selection also when reached by their keys.
    connect(m_listMenu, &QMenu::aboutToShow, this, &MainWindow::updateListMenu);
    for (QWidget *list : m_lists) {
        if (list)
            list->addActions(m_listShortcuts);
    }

    // The tray menu: every item is always enabled.
    m_trayMenu = new QMenu(this);
    QAction *show = addAction(m_trayMenu, QStringLiteral("trayShow"), MenuPicture::Emblem);
    QFont bold = show->font();
    bold.setBold(true);
    show->setFont(bold);
    connect(show, &QAction::triggered, this, &MainWindow::showMainWindow);
    m_trayMenu->addSeparator();
    connect(addAction(m_trayMenu, QStringLiteral("trayToday"), MenuPicture::Today), &QAction::triggered, this,
            [this] { action(QStringLiteral("today"))->trigger(); });
    connect(addAction(m_trayMenu, QStringLiteral("trayOptions"), MenuPicture::Tools), &QAction::triggered, this,
            [this] {
                if (m_context.messageBoxUp() || m_frame->isOptionsVisible()) {
                    QApplication::setActiveWindow(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                                     : this);
                    return;
                }
                m_frame->openOptions();
            });
    m_trayMenu->addSeparator();
    connect(addAction(m_trayMenu, QStringLiteral("trayExit"), MenuPicture::Exit), &QAction::triggered, this,
            &MainWindow::exitProgram);

    // The month calendar's menu: no pictures.
    m_monthGridMenu = new QMenu(this);
    MenuStyle::setIconless(m_monthGridMenu);
    connect(addAction(m_monthGridMenu, QStringLiteral("goToToday"), -1), &QAction::triggered, this,
            [this] { m_workspace->goToToday(); });

    updateJournexItem();
}

void MainWindow::setLanguageItems(const QStringList &names, const QString &current)
{
    m_languageMenu->clear();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    auto *group = new QActionGroup(m_languageMenu);
    for (const QString &name : std::as_const(sorted)) {
        // Language names are shown exactly as their files are named: no accelerator marks.
        QAction *item = m_languageMenu->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(name);
        item->setCheckable(true);
        item->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item, name] {
            // The check follows the language that actually loads; the chooser sets it.
            item->setChecked(false);
            setCurrentLanguage(m_currentLanguageName);
            m_frame->chooseLanguage(name);
        });
    }
    m_currentLanguageName = current;
}

void MainWindow::setCurrentLanguage(const QString &name)
{
    m_currentLanguageName = name;
    for (QAction *item : m_languageMenu->actions())
        item->setChecked(!name.isEmpty() && item->data().toString().compare(name, Qt::CaseInsensitive) == 0);
}

void MainWindow::updateListMenu()
{
    const MainPage page = currentPage();
    const bool selected = page != MainPage::None && !m_workspace->selectedRecordId(page).isEmpty();
    action(QStringLiteral("cut"))->setEnabled(selected);
    action(QStringLiteral("copy"))->setEnabled(selected);
    action(QStringLiteral("paste"))->setEnabled(page != MainPage::None && m_workspace->clipboardHolds(page));
}

void MainWindow::updateJournexItem()
{
    const bool installed = journexInstalled(journexProgramPath(m_journexSettingsFile));
    action(QStringLiteral("journexSeparator"))->setVisible(installed);
    action(QStringLiteral("journex"))->setVisible(installed);
}

void MainWindow::startJournex()
{
    const QString path = journexProgramPath(m_journexSettingsFile);
    if (path.isEmpty())
        return;
    if (!journexInstalled(path)) {
        showMessage(this, MessageKind::Warning, uiText("Error message Help file", "Cannot open file."), false);
        return;
    }
    m_context.shell().startProgram(path);
}

void MainWindow::openHelp(bool contents)
{
    const bool opened = contents ? m_frame->showHelpContents() : m_frame->showHelp(helpContext(currentPage()));
    if (!opened)
        showMessage(this, MessageKind::Warning, uiText("Error message Help file", "Cannot open file."));
}

void MainWindow::openFind()
{
    static const int kinds[] = {-1, 0, 1, 2, 3};
    m_frame->openFind(kinds[int(currentPage())]);
}

// ---------------------------------------------------------------------------------------------
// Pages

MainWindow::PageView MainWindow::currentView() const { return PageView(m_pages->currentIndex()); }

MainPage MainWindow::currentPage() const
{
    switch (currentView()) {
    case PageView::DayList:
    case PageView::TimeGrid: return MainPage::Appointments;
    case PageView::AddressBook: return MainPage::AddressBook;
    case PageView::Passwords: return MainPage::Passwords;
    case PageView::Notes: return MainPage::Notes;
    case PageView::Count: break;
    }
    return MainPage::None;
}

void MainWindow::selectPage(MainPage page)
{
    PageView view;
    switch (page) {
    case MainPage::Appointments:
        view = m_listMode == QLatin1String("Time") ? PageView::TimeGrid : PageView::DayList;
        break;
    case MainPage::AddressBook: view = PageView::AddressBook; break;
    case MainPage::Passwords: view = PageView::Passwords; break;
    case MainPage::Notes: view = PageView::Notes; break;
    default: return;
    }
    for (int i = 0; i < 4; ++i)
        m_sectionButtons[i]->setMode(i == int(page) - 1);
    m_pages->setCurrentIndex(int(view));
    m_workspace->pageSelected(page);
    if (isVisible())
        m_lists[int(view)]->setFocus();
}

void MainWindow::applyDayListColumns(const DayListColumnWidths &widths)
{
    if (auto *list = qobject_cast<QTableView *>(m_lists[int(PageView::DayList)])) {
        QHeaderView *header = list->horizontalHeader();
        const int columns[4][2] = {{2, widths.begin}, {3, widths.end}, {4, widths.priority}, {5, widths.completion}};
        for (const auto &[column, width] : columns) {
            if (column >= header->count())
                continue;
            list->setColumnHidden(column, width <= 0);
            if (width > 0)
                header->resizeSection(column, width);
        }
    }
    if (currentView() == PageView::DayList)
        m_workspace->refreshSelectedDay();
}

void MainWindow::refreshAddressList() { m_workspace->refreshAddressList(); }

// ---------------------------------------------------------------------------------------------
// Texts

void MainWindow::translateTexts()
{
    // While no language is loaded a few items keep their own captions.
    const bool languageLoaded = activeTextSource() != nullptr;

    m_fileMenu->setTitle(uiText("Menu item File", "File"));
    action(QStringLiteral("hide"))->setText(uiText("Menu item Hide", "Hide"));
    const QString find = uiText("Menu item Find", "Find...");
    action(QStringLiteral("find"))->setText(find);
    const QString findHint = find.endsWith(QLatin1String("...")) ? find.chopped(3) : find;
    for (PageView view : {PageView::DayList, PageView::AddressBook, PageView::Passwords, PageView::Notes,
                          PageView::TimeGrid})
        setHint(view, QStringLiteral("find"), findHint);
    action(QStringLiteral("pack"))->setText(uiText("Pack Button", "Pack"));
    action(QStringLiteral("backup"))->setText(uiText("Menu item Backup", "Backup..."));
    action(QStringLiteral("restore"))->setText(uiText("Menu item Restore", "Restore..."));
    action(QStringLiteral("import"))->setText(uiText("Menu item Import", "Import..."));
    action(QStringLiteral("export"))->setText(uiText("Menu item Export", "Export..."));
    m_addFromMenu->setTitle(uiText("Menu item Add from", "Add from"));
    action(QStringLiteral("vCardFile"))->setText(uiText("vCard file", "vCard file") + QStringLiteral("..."));
    action(QStringLiteral("vCalendarFile"))->setText(uiText("vCalendar file", "vCalendar file") + QStringLiteral("..."));
    m_languageMenu->setTitle(uiText("Menu item Language", "Language"));
    const QString exitText = uiText("Menu item Exit", "Exit");
    action(QStringLiteral("exit"))->setText(exitText);
    action(QStringLiteral("trayExit"))->setText(exitText);

    m_viewMenu->setTitle(uiText("Menu item View", "View"));
    const QString appointments = uiText("Appointments", "Appointments");
    action(QStringLiteral("appointments"))->setText(languageLoaded ? appointments : QStringLiteral("Tasks List"));
    m_sectionButtons[0]->setCaption(appointments);
    m_headings[int(PageView::DayList)]->setText(appointments);
    m_headings[int(PageView::TimeGrid)]->setText(appointments);
    const QString addressBook = uiText("Address Book", "Address Book");
    action(QStringLiteral("addressBook"))->setText(addressBook);
    m_sectionButtons[1]->setCaption(addressBook);
    m_headings[int(PageView::AddressBook)]->setText(addressBook);
    const QString passwords = uiText("Passwords", "Passwords");
    action(QStringLiteral("passwords"))->setText(passwords);
    m_sectionButtons[2]->setCaption(passwords);
    m_headings[int(PageView::Passwords)]->setText(passwords);
    const QString notes = uiText("Notes", "Notes");
    action(QStringLiteral("notes"))->setText(notes);
    m_sectionButtons[3]->setCaption(notes);
    m_headings[int(PageView::Notes)]->setText(notes);
    const QString today = uiText("Today", "Today");
    action(QStringLiteral("today"))->setText(today);
    action(QStringLiteral("trayToday"))->setText(today);
    m_context.setTodayPrefix(today + QStringLiteral(": "));
    refreshTodayLabel();
    // Not translated: the product's and the sibling program's names.
    action(QStringLiteral("journex"))->setText(QStringLiteral("Journex"));
    action(QStringLiteral("trayShow"))->setText(QStringLiteral("Ambrell"));

    m_toolsMenu->setTitle(uiText("Menu item Tools", "Tools"));
    const QString options = uiText("Menu item Options", "Options...");
    action(QStringLiteral("options"))->setText(options);
    action(QStringLiteral("trayOptions"))->setText(languageLoaded ? options : QStringLiteral("Options"));
    const QString dialer = uiText("Phone Dialer", "Phone Dialer");
    setHint(PageView::AddressBook, QStringLiteral("dialer"), dialer);
    action(QStringLiteral("phoneDialer"))->setText(dialer + QStringLiteral("..."));
    m_helpMenu->setTitle(uiText("Menu item Help", "Help"));
    action(QStringLiteral("contents"))->setText(uiText("Menu item Contents and index", "Contents and index"));
    action(QStringLiteral("homepage"))->setText(uiText("Menu item Visit Ambrell homepage", "Visit Ambrell homepage"));
    action(QStringLiteral("about"))->setText(uiText("Menu item About Ambrell", "About Ambrell"));
    action(QStringLiteral("updates"))
        ->setText(uiText("Menu item Information about updates", "Information about updates..."));
    action(QStringLiteral("tipOfTheDay"))->setText(uiText("Tip of the day", "Tip of the day"));

    const QString timeGrid = uiText("Time Grid", "Time Grid");
    setHint(PageView::TimeGrid, QStringLiteral("timeGrid"), timeGrid);
    setHint(PageView::DayList, QStringLiteral("timeGrid"), timeGrid);
    const struct
    {
        QString role;
        QString text;
        const char *menuItem;
    } hints[] = {{QStringLiteral("new"), uiText("New", "New"), "new"},
                 {QStringLiteral("edit"), uiText("Edit", "Edit"), "edit"},
                 {QStringLiteral("delete"), uiText("Delete", "Delete"), "delete"},
                 {QStringLiteral("print"), uiText("Print", "Print"), "print"},
                 {QStringLiteral("completed"), uiText("Mark as completed", "Mark as completed"), nullptr},
                 {QStringLiteral("sticker"), uiText("Show as sticker", "Show as sticker"), nullptr}};
    for (const auto &hint : hints) {
        for (int view = 0; view < int(PageView::Count); ++view)
            setHint(PageView(view), hint.role, hint.text);
        if (hint.menuItem)
            action(QLatin1String(hint.menuItem))->setText(hint.text);
    }
    const QString search = uiText("Search by title", "Search by title");
    m_searchLabel->setText(languageLoaded ? search : QStringLiteral("Search by title:"));
    setHint(PageView::AddressBook, QStringLiteral("findNext"), uiText("Find next", "Find next"));
    action(QStringLiteral("goToToday"))->setText(uiText("Go to today", "Go to today"));

    // List headings.
    const QString title = uiText("Title", "Title");
    for (PageView view : {PageView::DayList, PageView::AddressBook, PageView::Passwords, PageView::Notes}) {
        if (auto *list = qobject_cast<QTableWidget *>(m_lists[int(view)]))
            list->setHorizontalHeaderItem(0, new QTableWidgetItem(titleIndent(list) + title));
    }
    if (auto *dayList = qobject_cast<QTableWidget *>(m_lists[int(PageView::DayList)])) {
        dayList->setHorizontalHeaderItem(3, new QTableWidgetItem(uiText("Tasks List Due", "Due date")));
        QString begin = uiText("Begin", "Begin");
        if (begin.endsWith(QLatin1Char(':')))
            begin.chop(1);
        dayList->setHorizontalHeaderItem(2, new QTableWidgetItem(begin));
    }
    if (auto *notesList = qobject_cast<QTableWidget *>(m_lists[int(PageView::Notes)]))
        notesList->setHorizontalHeaderItem(1, new QTableWidgetItem(uiText("Modified", "Modified")));
    action(QStringLiteral("cut"))->setText(uiText("Cut", "Cut"));
    action(QStringLiteral("copy"))->setText(uiText("Copy", "Copy"));
    action(QStringLiteral("paste"))->setText(uiText("Paste", "Paste"));
}

void MainWindow::setHint(PageView view, const QString &role, const QString &hint)
{
    if (m_pageWidgets[int(view)]) {
        if (QToolButton *tool = toolButton(view, role))
            tool->setToolTip(hint);
    }
}

void MainWindow::refreshTodayLabel()
{
    const QDate today = m_context.clock().today().date();
    m_todayLabel->setText(m_context.todayPrefix() + QLocale().toString(today, QLocale::ShortFormat));
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool MainWindow::startUp(StartupSteps &steps)
{
    SettingsStore &settings = m_context.settings();
    const int openAtRun = m_context.options() ? m_context.options()->general.startPage : 0;
    const MainPage page = startPage(settings, openAtRun);
    m_bounds = m_context.startupValues().mainWindowBounds;
    m_listMode = settings.readString(QStringLiteral("Tasks/Mode"), QStringLiteral("Time"));
    const QString databasePath = steps.locateDatabase();

    steps.loadLanguage();
    translateTexts();
    m_context.setLastSeenDate(m_context.clock().today());
    m_context.setLocaleValues(LocaleValues::fromLocale(QLocale()));

    if (!databasePath.isNull()) {
        steps.runAutoBackupIfDue(databasePath);
        if (!steps.databaseFileExists(databasePath)) {
            showMessage(nullptr, MessageKind::Error, databaseNotFoundMessage(databasePath));
            return false;
        }
        if (!steps.openDatabase(databasePath))
            return false;
        m_context.setDatabasePath(databasePath);
        steps.deleteOldAppointments();
    }

    steps.refreshAllViews();
    m_context.setMarksDirty(true);
    selectPage(page);
    refreshTodayLabel();
    m_created = true;
    steps.addTrayIcon();
    steps.reopenStickers();
    steps.offerOldVersionImport();
    return true;
}

void MainWindow::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        const MainWindowPlacement placement = placeMainWindow(m_bounds, availableScreenAreas());
        restoreWindowRect(this, placement.geometry.topLeft(), placement.geometry.size());
        if (placement.maximized)
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        else
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        refreshTodayLabel();
        if (!m_frame->isOptionsVisible()) {
            if (QWidget *list = m_lists[int(currentView())])
                list->setFocus();
        }
    }
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_exiting) {
        m_workspace->closePreview();
        captureWindowState();
        writeWindowState();
        if (!m_frame->hasSystemTray()) {
            // Hidden with no tray to come back from, the window would leave an invisible program.
            event->ignore();
            setWindowState(windowState() | Qt::WindowMinimized);
            trimWorkingSet();
            return;
        }
        emit hiddenToTray();
        trimWorkingSet();
    }
    event->accept();
}

void MainWindow::showMainWindow()
{
    if (m_context.messageBoxUp()) {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->raise(), modal->activateWindow();
        return;
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::captureWindowState()
{
    if (isMaximized()) {
        m_bounds.maximized = true;
    } else {
        const QRect r = geometry();
        m_bounds = {r.left(), r.top(), r.height(), r.width(), false};
    }
    const MainPage page = currentPage();
    if (page != MainPage::None)
        m_page = page;
}

void MainWindow::writeWindowState(bool reportFailure)
{
    SettingsStore &settings = m_context.settings();
    settings.saveMainWindowBounds(m_bounds);
    if (m_page != MainPage::None)
        settings.writeInt(QStringLiteral("Main/Page"), int(m_page));
    settings.writeString(QStringLiteral("Tasks/Mode"), m_listMode);
    m_workspace->writeListSettings();
    if (!settings.commit() && reportFailure)
        showMessage(isVisible() ? this : nullptr, MessageKind::Error, settings.errorText());
}

bool MainWindow::exitProgram()
{
    if (m_exiting)
        return true;
    // Editors with unsaved changes ask through their own close path; Cancel keeps everything running.
    const QList<QObject *> editors = m_context.windows().openEditors();
    for (QObject *object : editors) {
        QPointer<QWidget> editor = qobject_cast<QWidget *>(object);
        if (editor && !editor->close())
            return false;
    }
    if (isVisible())
        captureWindowState();
    writeWindowState();
    m_exiting = true;
    emit exiting();
    QCoreApplication::quit();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Keyboard

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_todayLabel && event->type() == QEvent::MouseButtonRelease) {
        m_workspace->goToToday();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    // A key travels from the focus widget up to the window; act on it once, where it starts.
    QWidget *focus = QApplication::focusWidget();
    const bool start = focus && focus->window() == this ? widget == focus : widget == this;
    if (!start)
        return false;
    return handleKey(static_cast<QKeyEvent *>(event));
}

bool MainWindow::handleKey(QKeyEvent *event)
{
    // Menu shortcuts were tried before this point; keys are left to the focused control afterwards.
    m_workspace->closePreview();
    const MainPage page = currentPage();
    const int key = event->key();
    if (key == Qt::Key_Escape)
        close();
    if (page == MainPage::None)
        return false;
    if (key == Qt::Key_P && (event->modifiers() & Qt::ControlModifier))
        m_workspace->printPage(page);
    if (key == Qt::Key_Insert)
        m_workspace->newRecord(page);
    if (key == Qt::Key_Delete) {
        const bool inSearch = page == MainPage::AddressBook && m_quickSearch->hasFocus();
        if (!inSearch)
            m_workspace->deleteRecord(page);
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        m_workspace->editRecord(page);
    if (key == Qt::Key_F1)
        openHelp(false);
    return false;
}
