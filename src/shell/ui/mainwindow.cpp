/*
 * Builds the main window and turns menu items, toolbar buttons and keys into calls on five command
 * interfaces. The constructor makes the left panel, the tool actions, the menus and an empty page
 * stack; a page's widgets are built when page() is first asked for them. After construction
 * startUp reads the settings, loads the language, opens the database and selects the first page.
 * The shown view in m_view decides which page a command acts on. Closing the window saves its
 * state and hides or minimises it, while exitProgram asks the open editors first and then ends the
 * program.
 */
#include "shell/ui/mainwindow.h"

#include "controls/accessletters.h"
#include "controls/core/plaintooltip.h"
#include "controls/imagebutton.h"
#include "controls/leaveontab.h"
#include "controls/plainlabel.h"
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
#include "shell/ui/desktopopen.h"
#include "shell/ui/menupictures.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/toolpictures.h"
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
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>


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
        plainLabel(this);
        setFixedHeight(25);
        setMinimumWidth(120);
        setMaximumWidth(HeadingWidth);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setContentsMargins(0, 0, 10, 0);
        QFont f = font();
        f.setBold(true);
        // The size is relative to the inherited font, so the heading grows with it: 10 points
        // become 11.5.
        f.setPointSizeF(f.pointSizeF() * 1.15);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        // The strip starts in the window's own background colour, so it fades in from the left
        // without a visible edge.
        gradient.setColorAt(0, QColor(244, 244, 244));
        gradient.setColorAt(1, QColor(182, 206, 251));
        painter.fillRect(rect(), gradient);
        painter.setPen(QColor(55, 155, 205));
        painter.drawLine(0, height() - 1, width(), height() - 1);
        // QLabel::paintEvent opens its own painter on this widget, and a widget takes only one
        // active painter at a time, so this one has to end first. The order also puts the text on
        // top of the shading.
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
        // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height.
        // Taking one off both keeps the right and bottom edges inside the widget: columns 0 to 210
        // of 211.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QTableWidget *placeholderList(QWidget *parent, int columns)
{
    auto *list = new QTableWidget(0, columns, parent);
    leaveOnTab(list);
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
    // Blanks are added until their width passes 19 pixels. With a 4-pixel blank, four of them make
    // 16 and a fifth makes 20, which ends the loop with five.
    while (metrics.horizontalAdvance(blanks) <= 19)
        blanks += QLatin1Char(' ');
    return blanks;
}
} // namespace

bool StartupSteps::databaseFileExists(const QString &path) { return QFileInfo::exists(path); }

MainWindow::MainWindow(AppContext &context, WorkspaceCommands *workspace, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_workspace(workspace ? workspace : &m_noWorkspace),
      m_journexSettingsFile(journexSettingsFile())
{
    setWindowTitle(QStringLiteral("Ambrell"));
    setObjectName(QStringLiteral("mainWindow"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Background);
    setPalette(pal);
    setAutoFillBackground(true);

    // The order counts. translateTexts sets texts on the section buttons, tool actions and menu
    // items, so both builders must have run. No page is built here either, because placeList hands
    // the lists m_listShortcuts, which buildMenus fills.
    buildCentral();
    buildMenus();
    m_bounds = m_context.startupValues().mainWindowBounds;
    translateTexts();
    refreshTodayLabel();
    // A filter on the application sees the events of every widget in this thread, including those
    // of other windows. eventFilter therefore has to check for itself that a key belongs to this
    // window.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // Taken out first, so that events sent while the window is torn down no longer reach
    // eventFilter.
    qApp->removeEventFilter(this);
    // The state is written again as the program ends, whether or not the window shows.
    if (m_created) {
        if (isVisible())
            captureWindowState();
        // No box while the program is being torn down; Exit has reported a failure already.
        writeWindowState(false);
    }
}

// Null selects the member that stands in, so m_workspace can be called without a null check; the
// setters below follow the same rule. The window does not delete the object it is given. The
// destructor still calls writeListSettings on a workspace after startUp succeeded, so the
// workspace must outlive the window or be replaced with null before it goes.
void MainWindow::setWorkspace(WorkspaceCommands *workspace) { m_workspace = workspace ? workspace : &m_noWorkspace; }
void MainWindow::setCommands(ShellCommands *commands) { m_shell = commands ? commands : &m_noShell; }
void MainWindow::setCommands(MaintenanceCommands *commands)
{
    m_maintenance = commands ? commands : &m_noMaintenance;
}
void MainWindow::setCommands(ExchangeCommands *commands) { m_exchange = commands ? commands : &m_noExchange; }
void MainWindow::setCommands(FindTodayCommands *commands) { m_findToday = commands ? commands : &m_noFindToday; }

// ---------------------------------------------------------------------------------------------
// Layout

void MainWindow::buildCentral()
{
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(buildLeftPanel());

    // The stack starts empty. Only the actions of each view are made now, so that their texts and
    // enabled states can be set before the page with its buttons exists; buildPage later makes
    // buttons for them.
    m_pages = new QStackedWidget(central);
    const QList<Tool> appointmentTools{Tool::New,     Tool::Edit, Tool::Delete, Tool::Completed,
                                      Tool::Sticker, Tool::Find, Tool::Print,  Tool::TimeGrid};
    createTools(PageView::DayList, appointmentTools);
    createTools(PageView::TimeGrid, appointmentTools);
    createTools(PageView::AddressBook, {Tool::New, Tool::Edit, Tool::Delete, Tool::Sticker, Tool::Find, Tool::Print,
                                        Tool::Dialer, Tool::FindNext});
    createTools(PageView::Passwords, {Tool::New, Tool::Edit, Tool::Delete, Tool::Find, Tool::Print});
    createTools(PageView::Notes, {Tool::New, Tool::Edit, Tool::Delete, Tool::Sticker, Tool::Find, Tool::Print});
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

    // The calendar has a container with a layout of its own, which lets setCalendar swap the
    // widget without touching the rest of the panel.
    m_calendarArea = new QWidget(panel);
    m_calendarArea->setObjectName(QStringLiteral("calendarArea"));
    auto *calendarLayout = new QVBoxLayout(m_calendarArea);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new CalendarPlaceholder(m_calendarArea);
    calendarLayout->addWidget(m_calendar);
    layout->addWidget(m_calendarArea);

    m_todayRow = new QWidget(panel);
    m_todayRow->setObjectName(QStringLiteral("todayRow"));
    auto *labels = new QHBoxLayout(m_todayRow);
    labels->setContentsMargins(0, 0, 0, 0);
    m_todayLabel = plainLabel(new QLabel(m_todayRow));
    m_todayLabel->setObjectName(QStringLiteral("todayLabel"));
    m_todayLabel->setCursor(Qt::PointingHandCursor);
    m_todayLabel->installEventFilter(this);
    QFont bold = m_todayLabel->font();
    bold.setBold(true);
    m_todayLabel->setFont(bold);
    QPalette grey = m_todayLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_todayLabel->setPalette(grey);
    m_clockLabel = plainLabel(new QLabel(m_todayRow));
    m_clockLabel->setObjectName(QStringLiteral("clockLabel"));
    m_clockLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(m_todayLabel);
    labels->addStretch();
    labels->addWidget(m_clockLabel);
    layout->addWidget(m_todayRow);
    layout->addStretch();

    // The index ties these arrays together and also numbers m_sectionButtons. selectPage and
    // translateTexts rely on the same order, so a reordering has to be made in all of them.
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
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        // 22 pixels at the default font; a larger font makes room for its caption.
        button->setFixedHeight(std::max(22, button->fontMetrics().height() + 6));
        button->setFontColor(QColor(150, 150, 150));
        button->setColor(QColor(244, 244, 244));
        button->setActiveColor(QColor(250, 250, 250));
        button->setActiveRectColor(QColor(207, 207, 207));
        button->setActiveFontColor(QColor(255, 121, 75));
        button->setModeFontColor(QColor(3, 126, 226));
        button->setGlyphSpacing(6);
        button->setTextSpacing(30);
        button->setGlyph(menuPicture(pictures[i]).pixmap(QSize(16, 16)).toImage());
        // The lambda captures this constant by value, so each button keeps the page of its own
        // loop pass.
        const MainPage page = pages[i];
        connect(button, &SectionButton::clicked, this, [this, page] { selectPage(page); });
        m_sectionButtons[i] = button;
        buttons->addWidget(button);
    }
    // As wide as the calendar's 211 pixels, or as its captions and labels need in a larger font.
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return panel;
}

// Makes one action for each tool of a view and files it under view and tool. The list is
// remembered too, because buildPage takes the order of the toolbar buttons from it.
void MainWindow::createTools(PageView view, const QList<Tool> &tools)
{
    m_pageTools[int(view)] = tools;
    // The day list and the time grid are two views of one page, so both fall through to
    // Appointments.
    const MainPage pageOfView = view == PageView::AddressBook ? MainPage::AddressBook
                                : view == PageView::Passwords ? MainPage::Passwords
                                : view == PageView::Notes     ? MainPage::Notes
                                                              : MainPage::Appointments;
    // Indexed by the value of Tool, so the pictures must stand in the order of that enumeration.
    static const int menuPictures[int(Tool::Count)] = {
        MenuPicture::New,  MenuPicture::Edit,  MenuPicture::Delete,   MenuPicture::Completed, MenuPicture::Sticker,
        MenuPicture::Find, MenuPicture::Print, MenuPicture::TimeGrid, MenuPicture::Dialer,    MenuPicture::FindNext};
    for (Tool tool : tools) {
        auto *action = new QAction(menuPicture(menuPictures[int(tool)]), QString(), this);
        m_tools[int(view)][int(tool)] = action;
        switch (tool) {
        case Tool::New:
            // The lambda reads m_workspace when the action fires, not when it is connected. A
            // workspace set later is therefore used without connecting anything again.
            connect(action, &QAction::triggered, this, [this, pageOfView] { m_workspace->newRecord(pageOfView); });
            break;
        case Tool::Edit:
            connect(action, &QAction::triggered, this, [this, pageOfView] { m_workspace->editRecord(pageOfView); });
            break;
        case Tool::Delete:
            connect(action, &QAction::triggered, this, [this, pageOfView] { m_workspace->deleteRecord(pageOfView); });
            break;
        case Tool::Print:
            connect(action, &QAction::triggered, this, [this, pageOfView] { m_workspace->printPage(pageOfView); });
            break;
        case Tool::Find: connect(action, &QAction::triggered, this, &MainWindow::openFind); break;
        case Tool::Dialer:
            connect(action, &QAction::triggered, this, [this] { m_workspace->openPhoneDialer(); });
            break;
        // Off until the selection gives them a record to act on.
        case Tool::Completed:
        case Tool::Sticker: action->setEnabled(false); break;
        default: break;
        }
    }
}

// The entry in m_pageWidgets doubles as the sign that a page has been made. The first request
// builds the page and later ones return the same widget.
QWidget *MainWindow::page(PageView view)
{
    if (QWidget *made = m_pageWidgets[int(view)])
        return made;
    return buildPage(view);
}

QWidget *MainWindow::pageList(PageView view)
{
    // Count means no view and would index past the arrays, so it is answered with null before
    // anything is built.
    if (view == PageView::Count)
        return nullptr;
    // Called for its side effect: it builds the page if needed, and that fills the entry of
    // m_lists read next.
    page(view);
    return m_lists[int(view)];
}

// Makes heading, toolbar and list of one view and files each in its array as it goes. The arrays
// have to be filled before translatePage, placeList and orderTabs are called at the end, because
// translatePage and orderTabs find the new widgets only there.
QWidget *MainWindow::buildPage(PageView view)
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
    m_toolbars[int(view)] = bar;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->setSpacing(6); // the picture buttons have no frame of their own
    for (Tool tool : std::as_const(m_pageTools[int(view)])) {
        // Find next is left out of the row of tools and added below, behind the search field it
        // stands next to.
        if (tool == Tool::FindNext)
            continue;
        addToolButton(bar, view, tool);
    }
    barLayout->addStretch();
    if (view == PageView::AddressBook) {
        m_searchLabel = plainLabel(new QLabel(bar));
        m_quickSearch = new QLineEdit(bar);
        m_quickSearch->setObjectName(QStringLiteral("quickSearch"));
        m_quickSearch->setMinimumWidth(70);
        m_quickSearch->setMaximumWidth(160);
        connect(m_quickSearch, &QLineEdit::textChanged, this, &MainWindow::quickSearchEdited);
        barLayout->addWidget(m_searchLabel);
        barLayout->addWidget(m_quickSearch);
        addToolButton(bar, view, Tool::FindNext);
    }
    layout->addWidget(bar);
    // Set before translatePage runs, which returns at once for a view without a page widget and
    // would leave the heading empty.
    m_pageWidgets[int(view)] = page;

    // The list maker comes first. With no maker, or when it returns null for this view, a
    // placeholder is made instead.
    QWidget *list = m_listMaker ? m_listMaker(view) : nullptr;
    if (!list) {
        // Column counts in the order of PageView. The time grid has 0 because its placeholder is a
        // label and never reads the entry.
        static const int columns[int(PageView::Count)] = {7, 0, 4, 3, 4};
        if (view == PageView::TimeGrid) {
            // Stand-in for the time grid.
            auto *grid = plainLabel(new QLabel(page));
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
    }
    m_lists[int(view)] = list;
    layout->addWidget(list, 1);
    placeList(view, list);

    translatePage(view);
    m_pages->addWidget(page);
    // The first page in the stack becomes its current one; the shown view stays in front.
    if (view != m_view && m_view != PageView::Count && m_pageWidgets[int(m_view)])
        m_pages->setCurrentWidget(m_pageWidgets[int(m_view)]);
    // Widths may have arrived before the day list existed; they were kept and take effect now.
    if (view == PageView::DayList)
        applyDayListColumns();
    // The new toolbar and list stand at the end of the focus chain until the whole order is set
    // again.
    orderTabs();
    return page;
}

void MainWindow::addToolButton(QWidget *bar, PageView view, Tool tool)
{
    using namespace ToolPicture;
    // Normal, pressed and disabled pictures of the toolbar image list (-1: none).
    static const int pictures[int(Tool::Count)][3] = {
        {New, NewPressed, -1},          {Edit, EditPressed, -1},
        {Delete, DeletePressed, -1},    {Completed, CompletedPressed, CompletedDisabled},
        {Sticker, StickerPressed, StickerDisabled}, {Find, FindPressed, -1},
        {Print, PrintPressed, -1},      {ToolPicture::TimeGrid, TimeGridPressed, -1},
        {Dialer, DialerPressed, -1},    {-1, -1, -1}};
    // createTools must have made the action for this view and tool already; buildPage makes sure
    // of it by walking the list that createTools stored.
    QAction *action = m_tools[int(view)][int(tool)];
    auto *button = new ImageButton(bar);
    button->setClickBy(ImageButton::ClickBy::AnyButton);
    const int *indexes = pictures[int(tool)];
    if (tool == Tool::FindNext) {
        button->setPictures(fromMenuPicture(MenuPicture::FindNext, Look::Normal),
                            fromMenuPicture(MenuPicture::FindNext, Look::Pressed));
    } else if (tool == Tool::TimeGrid && view == PageView::TimeGrid) {
        // Hand only: it shows that the grid is on and does not change while pressed.
        button->setPictures(picture(indexes[1]), picture(indexes[1]));
    } else {
        button->setPictures(picture(indexes[0]), picture(indexes[1]));
    }
    // Only Completed and Sticker have a third picture; -1 leaves the button without a separate
    // disabled one.
    if (indexes[2] >= 0)
        button->setDisabledPicture(picture(indexes[2]));
    // The action is the tool's face to the rest of the program; the button follows it.
    const auto follow = [button, action] {
        button->setEnabled(action->isEnabled());
        button->setHint(action->toolTip());
    };
    // Called once by hand, since changed() reports only later changes and the action may already
    // be disabled or have a hint.
    follow();
    // The button is the connection's context, so the connection ends with the button. setHint and
    // a change of the enabled state both make the action emit changed(), and that is how they
    // reach the button.
    connect(action, &QAction::changed, button, follow);
    connect(button, &ImageButton::clicked, action, &QAction::trigger);
    bar->layout()->addWidget(button);
}

void MainWindow::setCalendar(QWidget *calendar)
{
    // Null and the calendar already in place change nothing. Without the second test the current
    // calendar would be scheduled for deletion just below.
    if (!calendar || calendar == m_calendar)
        return;
    // The layout hands back the old item, which is ours to delete.
    delete m_calendarArea->layout()->replaceWidget(m_calendar, calendar);
    // Deleted from the event loop and not at once, so that an event still being handled in the old
    // calendar can finish.
    m_calendar->deleteLater();
    m_calendar = calendar;
    // The focus chain has to lead through the new calendar in place of the old one.
    orderTabs();
}

void MainWindow::setPageListMaker(PageListMaker maker)
{
    // Stored for pages still to be built, which ask the maker in buildPage. A null maker ends the
    // loop below before its first pass, so lists already made stay.
    m_listMaker = std::move(maker);
    // Pages made before the maker came hold placeholders: their lists are made now.
    for (int view = 0; view < int(PageView::Count) && m_listMaker; ++view) {
        QWidget *old = m_lists[view];
        // An empty entry means that the page has not been made; it gets its list from the maker
        // when it is built.
        if (!old)
            continue;
        QWidget *list = m_listMaker(PageView(view));
        // When the maker has nothing for this view, the present list stays in use.
        if (!list || list == old)
            continue;
        // replaceWidget returns the layout item of the old list, which the caller has to delete.
        // The old widget itself is not part of that item and is deleted separately.
        delete m_pageWidgets[view]->layout()->replaceWidget(old, list);
        old->deleteLater();
        m_lists[view] = list;
        placeList(PageView(view), list);
    }
    orderTabs();
    // The replacement has a header of its own, so the kept widths must be applied to it again.
    if (m_lists[int(PageView::DayList)])
        applyDayListColumns();
}

void MainWindow::placeList(PageView, QWidget *list)
{
    // The list menu opens on every list and its shortcuts act while a list has the focus.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list is both the sender and the captured pointer. The connection ends when the list is
    // destroyed, so the lambda cannot run with a stale pointer.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &pos) {
        updateListMenu();
        m_listMenu->popup(list->mapToGlobal(pos));
    });
    // All lists share the same action objects. Their shortcuts have widget context, so they answer
    // only while a list that holds them has the focus, and the handlers then ask currentPage()
    // which page is meant.
    list->addActions(m_listShortcuts);
}

// Tab runs through the section buttons, the shown page's toolbar, the calendar and the page's
// list. Pages join the focus chain as they are made, so the order is set again each time; a
// hidden page's controls are skipped by Tab.
void MainWindow::orderTabs()
{
    // The four section buttons keep the order of their creation, and the chain is continued from
    // the last of them. With only the day list made it runs from button 3 through its tool buttons
    // to the calendar and then to the list.
    QWidget *previous = m_sectionButtons[3];
    for (QWidget *bar : m_toolbars) {
        if (!bar)
            continue;
        for (int i = 0; i < bar->layout()->count(); ++i) {
            QWidget *control = bar->layout()->itemAt(i)->widget();
            // The stretch in a toolbar has no widget, and a label such as the search caption takes
            // no Tab focus. Linking only what Tab can reach keeps previous on a real stop.
            if (!control || !(control->focusPolicy() & Qt::TabFocus))
                continue;
            setTabOrder(previous, control);
            previous = control;
        }
    }
    setTabOrder(previous, m_calendar);
    previous = m_calendar;
    for (QWidget *list : m_lists) {
        if (!list)
            continue;
        setTabOrder(previous, list);
        previous = list;
    }
}

// The search field belongs to the address book page and is null until that page has been made;
// until then the text is empty, and the focus test below is false.
QString MainWindow::quickSearchText() const { return m_quickSearch ? m_quickSearch->text() : QString(); }

bool MainWindow::quickSearchHasFocus() const { return m_quickSearch && m_quickSearch->hasFocus(); }

void MainWindow::showClock(const QString &text)
{
    m_clockLabel->setText(text);
    m_clockLabel->show();
}

void MainWindow::hideClock() { m_clockLabel->hide(); }

// ---------------------------------------------------------------------------------------------
// Menus

QAction *MainWindow::addAction(QMenu *menu, Action item, int picture, const QString &shortcut)
{
    auto *action = new QAction(this);
    // Filing the action under its item lets action() find it later for texts and states. Each item
    // may be added only once, since a second call would overwrite the entry. The window owns the
    // action; the menu merely shows it.
    m_actions[int(item)] = action;
    // A negative picture number stands for an item without an icon, and an empty shortcut below
    // for one without a key.
    if (picture >= 0)
        action->setIcon(menuPicture(picture));
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    menu->addAction(action);
    return action;
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Keeps the bar inside the window where the platform would otherwise show one of its own.
    bar->setNativeMenuBar(false);

    m_fileMenu = bar->addMenu(QString());
    m_fileMenu->menuAction()->setObjectName(QStringLiteral("fileMenu"));
    // Hide goes through close(), so closeEvent saves the window state and decides between hiding
    // and minimising.
    connect(addAction(m_fileMenu, Action::Hide, MenuPicture::Hide), &QAction::triggered, this,
            &QWidget::close);
    m_fileMenu->addSeparator();
    connect(addAction(m_fileMenu, Action::Find, MenuPicture::Find, QStringLiteral("Ctrl+F")),
            &QAction::triggered, this, &MainWindow::openFind);
    m_fileMenu->addSeparator();
    connect(addAction(m_fileMenu, Action::Pack, -1), &QAction::triggered, this,
            [this] { m_maintenance->packDatabase(); });
    connect(addAction(m_fileMenu, Action::Backup, MenuPicture::Backup), &QAction::triggered, this,
            [this] { m_maintenance->backupDatabase(); });
    connect(addAction(m_fileMenu, Action::Restore, MenuPicture::Restore), &QAction::triggered, this,
            [this] { m_maintenance->restoreDatabase(); });
    m_fileMenu->addSeparator();
    // The page is asked for at the moment of the click, so the item follows whatever page is shown
    // then. The list menu's handlers below do the same.
    connect(addAction(m_fileMenu, Action::Import, MenuPicture::Import), &QAction::triggered, this,
            [this] { m_exchange->openImport(currentPage()); });
    connect(addAction(m_fileMenu, Action::Export, MenuPicture::Export), &QAction::triggered, this,
            [this] { m_exchange->openExport(currentPage()); });
    m_addFromMenu = m_fileMenu->addMenu(QString());
    m_addFromMenu->menuAction()->setObjectName(QStringLiteral("addFrom"));
    connect(addAction(m_addFromMenu, Action::VCardFile, MenuPicture::Contact), &QAction::triggered, this,
            [this] { m_exchange->addFromVCard(); });
    connect(addAction(m_addFromMenu, Action::VCalendarFile, MenuPicture::Calendar), &QAction::triggered,
            this, [this] { m_exchange->addFromVCalendar(); });
    m_fileMenu->addSeparator();
    m_languageMenu = m_fileMenu->addMenu(menuPicture(MenuPicture::Languages), QString());
    m_languageMenu->menuAction()->setObjectName(QStringLiteral("language"));
    m_fileMenu->addSeparator();
    connect(addAction(m_fileMenu, Action::Exit, MenuPicture::Exit), &QAction::triggered, this,
            &MainWindow::exitProgram);

    m_viewMenu = bar->addMenu(QString());
    const MainPage pages[4] = {MainPage::Appointments, MainPage::AddressBook, MainPage::Passwords, MainPage::Notes};
    const Action items[4] = {Action::Appointments, Action::AddressBook, Action::Passwords, Action::Notes};
    const int pictures[4] = {MenuPicture::Calendar, MenuPicture::Contact, MenuPicture::Keys, MenuPicture::Note};
    for (int i = 0; i < 4; ++i) {
        const MainPage page = pages[i];
        // The loop index gives the keys Ctrl+1 to Ctrl+4 in the order of the section buttons;
        // Journex takes Ctrl+5 below.
        connect(addAction(m_viewMenu, items[i], pictures[i], QStringLiteral("Ctrl+%1").arg(i + 1)),
                &QAction::triggered, this, [this, page] { selectPage(page); });
    }
    m_viewMenu->addSeparator();
    // While a message box is up, the item only brings the window forward and opens nothing on top
    // of the pending question.
    connect(addAction(m_viewMenu, Action::Today, MenuPicture::Today, QStringLiteral("Ctrl+T")),
            &QAction::triggered, this, [this] {
                if (m_context.messageBoxUp()) {
                    activateWindow();
                    return;
                }
                m_findToday->openToday();
            });
    // The separator is filed like an item so that updateJournexItem can show and hide it together
    // with Journex.
    m_actions[int(Action::JournexSeparator)] = m_viewMenu->addSeparator();
    connect(addAction(m_viewMenu, Action::Journex, MenuPicture::Journex, QStringLiteral("Ctrl+5")),
            &QAction::triggered, this, &MainWindow::startJournex);
    // Checked each time the menu opens, so a program installed or removed in the meantime shows up
    // without a restart.
    connect(m_viewMenu, &QMenu::aboutToShow, this, &MainWindow::updateJournexItem);

    m_toolsMenu = bar->addMenu(QString());
    connect(addAction(m_toolsMenu, Action::Options, MenuPicture::Tools), &QAction::triggered, this,
            [this] { m_shell->openOptions(); });
    m_toolsMenu->addSeparator();
    connect(addAction(m_toolsMenu, Action::PhoneDialer, MenuPicture::Dialer), &QAction::triggered, this,
            [this] { m_workspace->openPhoneDialer(); });

    m_helpMenu = bar->addMenu(QString());
    connect(addAction(m_helpMenu, Action::Contents, MenuPicture::Help), &QAction::triggered, this,
            [this] { openHelp(true); });
    connect(addAction(m_helpMenu, Action::TipOfTheDay, MenuPicture::Tip), &QAction::triggered, this,
            [this] { m_shell->openTipOfTheDay(); });
    m_helpMenu->addSeparator();
    connect(addAction(m_helpMenu, Action::Updates, -1), &QAction::triggered, this,
            [this] { m_shell->openNewsletter(); });
    // The address is read from the settings at the click and not stored when the menu is built.
    connect(addAction(m_helpMenu, Action::Homepage, MenuPicture::Home), &QAction::triggered, this,
            [this] { openOnDesktop(m_context.shell(), QUrl(MakerAddresses::fromSettings(m_context.settings()).webSite), this); });
    m_helpMenu->addSeparator();
    connect(addAction(m_helpMenu, Action::About, MenuPicture::About), &QAction::triggered, this,
            [this] { m_shell->openAbout(); });

    // The list menu of the four lists and the time grid.
    m_listMenu = new QMenu(this);
    QAction *cut = addAction(m_listMenu, Action::Cut, MenuPicture::Cut, QStringLiteral("Ctrl+X"));
    QAction *copy = addAction(m_listMenu, Action::Copy, MenuPicture::Copy, QStringLiteral("Ctrl+C"));
    QAction *paste = addAction(m_listMenu, Action::Paste, MenuPicture::Paste, QStringLiteral("Ctrl+V"));
    for (QAction *a : {cut, copy, paste})
        MenuStyle::setDisabledLook(a);
    connect(cut, &QAction::triggered, this, [this] { m_workspace->cutRecord(currentPage()); });
    connect(copy, &QAction::triggered, this, [this] { m_workspace->copyRecord(currentPage()); });
    connect(paste, &QAction::triggered, this, [this] { m_workspace->pasteRecord(currentPage()); });
    m_listMenu->addSeparator();
    QAction *add = addAction(m_listMenu, Action::New, MenuPicture::New, QStringLiteral("Ctrl+N"));
    QAction *edit = addAction(m_listMenu, Action::Edit, MenuPicture::Edit, QStringLiteral("Ctrl+E"));
    QAction *remove = addAction(m_listMenu, Action::Delete, MenuPicture::Delete, QStringLiteral("Ctrl+D"));
    connect(add, &QAction::triggered, this, [this] { m_workspace->newRecord(currentPage()); });
    connect(edit, &QAction::triggered, this, [this] { m_workspace->editRecord(currentPage()); });
    connect(remove, &QAction::triggered, this, [this] { m_workspace->deleteRecord(currentPage()); });
    m_listMenu->addSeparator();
    QAction *print = addAction(m_listMenu, Action::Print, MenuPicture::Print, QStringLiteral("Ctrl+P"));
    connect(print, &QAction::triggered, this, [this] { m_workspace->printPage(currentPage()); });
    // placeList adds exactly these actions to every list. It copies whatever stands here at that
    // moment, so the list must be complete before the first page is built.
    m_listShortcuts = {cut, copy, paste, add, edit, remove, print};
    for (QAction *a : std::as_const(m_listShortcuts))
        a->setShortcutContext(Qt::WidgetShortcut);
    // Cut, Copy and Paste follow the selection also when reached by their keys.
    connect(m_listMenu, &QMenu::aboutToShow, this, &MainWindow::updateListMenu);

    // The tray menu: every item is always enabled.
    m_trayMenu = new QMenu(this);
    QAction *show = addAction(m_trayMenu, Action::TrayShow, MenuPicture::Emblem);
    QFont bold = show->font();
    bold.setBold(true);
    show->setFont(bold);
    connect(show, &QAction::triggered, this, &MainWindow::showMainWindow);
    m_trayMenu->addSeparator();
    // Triggers the View menu's item instead of calling openToday, so the check for a message box
    // there covers the tray as well.
    connect(addAction(m_trayMenu, Action::TrayToday, MenuPicture::Today), &QAction::triggered, this,
            [this] { action(Action::Today)->trigger(); });
    // With a message box up or the options already open, a second options window is not opened.
    // The modal widget is activated if there is one, and otherwise the main window.
    connect(addAction(m_trayMenu, Action::TrayOptions, MenuPicture::Tools), &QAction::triggered, this,
            [this] {
                if (m_context.messageBoxUp() || m_shell->isOptionsVisible()) {
                    QApplication::setActiveWindow(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                                     : this);
                    return;
                }
                m_shell->openOptions();
            });
    m_trayMenu->addSeparator();
    connect(addAction(m_trayMenu, Action::TrayExit, MenuPicture::Exit), &QAction::triggered, this,
            &MainWindow::exitProgram);

    // The month calendar's menu: no pictures.
    m_monthGridMenu = new QMenu(this);
    MenuStyle::setIconless(m_monthGridMenu);
    connect(addAction(m_monthGridMenu, Action::GoToToday, -1), &QAction::triggered, this,
            [this] { m_workspace->goToToday(); });

    // The language names under File get no letters.
    for (QMenu *menu : {m_fileMenu, m_addFromMenu, m_viewMenu, m_toolsMenu, m_helpMenu, m_listMenu, m_trayMenu,
                        m_monthGridMenu})
        keepAccessLetters(menu);

    // The signal connected above fires only when the View menu opens, but Ctrl+5 works without
    // opening it, so the state is also set once here.
    updateJournexItem();
}

// Rebuilds the language menu from scratch, sorted without regard to case, and checks the entry
// that matches the current language in the same way.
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
        // The plain name is kept as data because the caption can differ from it: "A&B" is shown
        // through the text "A&&B". setCurrentLanguage compares with this data.
        item->setData(name);
        item->setCheckable(true);
        item->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item, name] {
            // The check follows the language that actually loads; the chooser sets it.
            item->setChecked(false);
            // The click has already moved the check to the chosen item. This puts it back on the
            // language still in use, so a choice that fails to load leaves the menu right.
            setCurrentLanguage(m_currentLanguageName);
            m_shell->chooseLanguage(name);
        });
    }
    m_currentLanguageName = current;
}

void MainWindow::setCurrentLanguage(const QString &name)
{
    m_currentLanguageName = name;
    // An empty name checks no item at all.
    for (QAction *item : m_languageMenu->actions())
        item->setChecked(!name.isEmpty() && item->data().toString().compare(name, Qt::CaseInsensitive) == 0);
}

// Cut and Copy need a selected record on the shown page, and Paste needs a clipboard that holds
// something for it. A disabled action ignores its shortcut, so this has to run before a key is
// matched and not only before the menu opens; eventFilter sees to the keys.
void MainWindow::updateListMenu()
{
    const MainPage page = currentPage();
    const bool selected = page != MainPage::None && !m_workspace->selectedRecordId(page).isEmpty();
    action(Action::Cut)->setEnabled(selected);
    action(Action::Copy)->setEnabled(selected);
    action(Action::Paste)->setEnabled(page != MainPage::None && m_workspace->clipboardHolds(page));
}

void MainWindow::updateJournexItem()
{
    // The settings file is read again through journexProgramPath, so the answer is that of this
    // moment.
    const bool installed = journexInstalled(journexProgramPath(m_journexSettingsFile));
    action(Action::JournexSeparator)->setVisible(installed);
    action(Action::Journex)->setVisible(installed);
}

void MainWindow::startJournex()
{
    // Looked up again because the program may have gone since the menu was last updated. An empty
    // path ends quietly; a path that fails the check, or a program that does not start, brings up
    // the message.
    const QString path = journexProgramPath(m_journexSettingsFile);
    if (path.isEmpty())
        return;
    if (!journexInstalled(path)) {
        showMessage(this, MessageKind::Warning, uiText("Error message Help file", "Cannot open file."), false);
        return;
    }
    if (!m_context.shell().startProgram(path))
        showMessage(this, MessageKind::Warning, uiText("Error message Help file", "Cannot open file."), false);
}

void MainWindow::openHelp(bool contents)
{
    // The Help menu asks for the contents and F1 for the topic of the shown page. Both report
    // failure in the same way below.
    const bool opened = contents ? m_shell->showHelpContents() : m_shell->showHelp(helpContext(currentPage()));
    if (!opened)
        showMessage(this, MessageKind::Warning, uiText("Error message Help file", "Cannot open file."));
}

void MainWindow::openFind()
{
    // Indexed by the page's number, so there must be one entry for each MainPage value. Number 0,
    // no page, gives -1, and number 3 gives 2.
    static const int kinds[] = {-1, 0, 1, 2, 3};
    m_findToday->openFind(kinds[int(currentPage())]);
}

// ---------------------------------------------------------------------------------------------
// Pages

MainWindow::PageView MainWindow::currentView() const { return m_view; }

// Folds the two appointment views into one page. Before the first page is chosen the view is Count
// and the answer is None, which callers have to expect.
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
        // Only the exact text "Time" selects the grid; any other stored mode gives the day list.
        view = m_listMode == QLatin1String("Time") ? PageView::TimeGrid : PageView::DayList;
        break;
    case MainPage::AddressBook: view = PageView::AddressBook; break;
    case MainPage::Passwords: view = PageView::Passwords; break;
    case MainPage::Notes: view = PageView::Notes; break;
    // None is ignored: the present page stays, and neither the buttons nor the workspace are
    // touched.
    default: return;
    }
    // Button i lights up when the page's number is i + 1, so the pages from Appointments to Notes
    // must be numbered 1 to 4 in button order. Page 3 lights button 2, Passwords.
    for (int i = 0; i < 4; ++i)
        m_sectionButtons[i]->setMode(i == int(page) - 1);
    // Set before page() is called. buildPage compares the view it builds with m_view to decide
    // which page stays in front, and a workspace that asks for the current page in pageSelected
    // must get the new one.
    m_view = view;
    m_pages->setCurrentWidget(this->page(view));
    m_workspace->pageSelected(page);
    // A hidden window gets the focus on its list later, in showEvent.
    if (isVisible())
        m_lists[int(view)]->setFocus();
}

void MainWindow::applyDayListColumns(const DayListColumnWidths &widths)
{
    // Kept for a day list made later.
    m_dayListWidths = widths;
    applyDayListColumns();
    // The workspace is asked to refresh only when the day list is the view shown.
    if (currentView() == PageView::DayList)
        m_workspace->refreshSelectedDay();
}

void MainWindow::applyDayListColumns()
{
    // Null while the day list has not been made, and also when it is not a table. In both cases
    // the kept widths simply wait.
    auto *list = qobject_cast<QTableView *>(m_lists[int(PageView::DayList)]);
    if (!list || !m_dayListWidths)
        return;
    const DayListColumnWidths &widths = *m_dayListWidths;
    QHeaderView *header = list->horizontalHeader();
    // Pairs each adjustable column with its width. Columns 0 and 1 are not in the table and keep
    // their size.
    const int columns[4][2] = {{2, widths.begin}, {3, widths.end}, {4, widths.priority}, {5, widths.completion}};
    for (const auto &[column, width] : columns) {
        // A list from the maker may have fewer columns than the placeholder's seven; the missing
        // ones are skipped.
        if (column >= header->count())
            continue;
        // A width of 0 or less hides the column and leaves its size alone; a width of 60 shows it
        // at 60 pixels. Calling this again with a positive width brings a hidden column back.
        list->setColumnHidden(column, width <= 0);
        if (width > 0)
            header->resizeSection(column, width);
    }
}

void MainWindow::refreshAddressList() { m_workspace->refreshAddressList(); }

// ---------------------------------------------------------------------------------------------
// Texts

void MainWindow::translateTexts()
{
    // While no language is loaded a few items keep their own captions.
    const bool languageLoaded = activeTextSource() != nullptr;

    m_fileMenu->setTitle(uiText("Menu item File", "&File"));
    action(Action::Hide)->setText(uiText("Menu item Hide", "Hide"));
    const QString find = uiText("Menu item Find", "Find...");
    action(Action::Find)->setText(find);
    // The hint drops the dots of the menu caption: "Find..." becomes "Find". A translation without
    // the three dots is used whole.
    const QString findHint = find.endsWith(QLatin1String("...")) ? find.chopped(3) : find;
    for (PageView view : {PageView::DayList, PageView::AddressBook, PageView::Passwords, PageView::Notes,
                          PageView::TimeGrid})
        setHint(view, Tool::Find, findHint);
    action(Action::Pack)->setText(uiText("Pack Button", "Pack"));
    action(Action::Backup)->setText(uiText("Menu item Backup", "Backup..."));
    action(Action::Restore)->setText(uiText("Menu item Restore", "Restore..."));
    action(Action::Import)->setText(uiText("Menu item Import", "Import..."));
    action(Action::Export)->setText(uiText("Menu item Export", "Export..."));
    m_addFromMenu->setTitle(uiText("Menu item Add from", "Add from"));
    action(Action::VCardFile)->setText(uiText("vCard file", "vCard file") + QStringLiteral("..."));
    action(Action::VCalendarFile)->setText(uiText("vCalendar file", "vCalendar file") + QStringLiteral("..."));
    m_languageMenu->setTitle(uiText("Menu item Language", "Language"));
    const QString exitText = uiText("Menu item Exit", "Exit");
    action(Action::Exit)->setText(exitText);
    action(Action::TrayExit)->setText(exitText);

    m_viewMenu->setTitle(uiText("Menu item View", "&View"));
    const QString appointments = uiText("Appointments", "Appointments");
    action(Action::Appointments)->setText(languageLoaded ? appointments : QStringLiteral("Tasks List"));
    // The same text serves the menu item and the section button, so the two cannot drift apart.
    // Only the menu item has a caption of its own while no language is loaded.
    m_sectionButtons[0]->setCaption(appointments);
    const QString addressBook = uiText("Address Book", "Address Book");
    action(Action::AddressBook)->setText(addressBook);
    m_sectionButtons[1]->setCaption(addressBook);
    const QString passwords = uiText("Passwords", "Passwords");
    action(Action::Passwords)->setText(passwords);
    m_sectionButtons[2]->setCaption(passwords);
    const QString notes = uiText("Notes", "Notes");
    action(Action::Notes)->setText(notes);
    m_sectionButtons[3]->setCaption(notes);
    const QString today = uiText("Today", "Today");
    action(Action::Today)->setText(today);
    action(Action::TrayToday)->setText(today);
    // The prefix is kept in a member because refreshTodayLabel is also called on its own when the
    // date may have changed, without a new translation.
    m_todayPrefix = todayPrefixText();
    refreshTodayLabel();
    // Not translated: the product's and the sibling program's names.
    action(Action::Journex)->setText(QStringLiteral("Journex"));
    action(Action::TrayShow)->setText(QStringLiteral("Ambrell"));

    m_toolsMenu->setTitle(uiText("Menu item Tools", "&Tools"));
    const QString options = uiText("Menu item Options", "Options...");
    action(Action::Options)->setText(options);
    action(Action::TrayOptions)->setText(languageLoaded ? options : QStringLiteral("Options"));
    const QString dialer = uiText("Phone Dialer", "Phone Dialer");
    setHint(PageView::AddressBook, Tool::Dialer, dialer);
    action(Action::PhoneDialer)->setText(dialer + QStringLiteral("..."));
    m_helpMenu->setTitle(uiText("Menu item Help", "&Help"));
    // Alt and a letter open every menu in any language: each title keeps its own letter while free.
    const QList<QMenu *> bar{m_fileMenu, m_viewMenu, m_toolsMenu, m_helpMenu};
    QStringList titles;
    for (const QMenu *menu : bar)
        titles.append(menu->title());
    // The letters are given out over all four titles together, since a letter has to be free among
    // its neighbours. That is why this step waits until every title has been set.
    titles = withAccessLetters(titles);
    for (qsizetype i = 0; i < bar.size(); ++i)
        bar.at(i)->setTitle(titles.at(i));
    action(Action::Contents)->setText(uiText("Menu item Contents and index", "Contents and index"));
    action(Action::Homepage)->setText(uiText("Menu item Visit Ambrell homepage", "Visit Ambrell homepage"));
    action(Action::About)->setText(uiText("Menu item About Ambrell", "About Ambrell"));
    action(Action::Updates)
        ->setText(uiText("Menu item Information about updates", "Information about updates..."));
    action(Action::TipOfTheDay)->setText(uiText("Tip of the day", "Tip of the day"));

    const QString timeGrid = uiText("Time Grid", "Time Grid");
    setHint(PageView::TimeGrid, Tool::TimeGrid, timeGrid);
    setHint(PageView::DayList, Tool::TimeGrid, timeGrid);
    // One text fills the toolbar hint and, where there is one, the list menu's item. Completed and
    // Sticker have no menu item and carry an empty optional.
    const struct
    {
        Tool tool;
        QString text;
        std::optional<Action> menuItem;
    } hints[] = {{Tool::New, uiText("New", "New"), Action::New},
                 {Tool::Edit, uiText("Edit", "Edit"), Action::Edit},
                 {Tool::Delete, uiText("Delete", "Delete"), Action::Delete},
                 {Tool::Print, uiText("Print", "Print"), Action::Print},
                 {Tool::Completed, uiText("Mark as completed", "Mark as completed"), std::nullopt},
                 {Tool::Sticker, uiText("Show as sticker", "Show as sticker"), std::nullopt}};
    for (const auto &hint : hints) {
        // Every view is tried. Where a view lacks the tool, as Passwords lacks Sticker, setHint
        // finds no action and does nothing.
        for (int view = 0; view < int(PageView::Count); ++view)
            setHint(PageView(view), hint.tool, hint.text);
        if (hint.menuItem)
            action(*hint.menuItem)->setText(hint.text);
    }
    setHint(PageView::AddressBook, Tool::FindNext, uiText("Find next", "Find next"));
    action(Action::GoToToday)->setText(uiText("Go to today", "Go to today"));
    // Views without a page are skipped; buildPage translates them when they are made, so a late
    // page appears in the current language too.
    for (int view = 0; view < int(PageView::Count); ++view)
        translatePage(PageView(view));
    action(Action::Cut)->setText(uiText("Cut", "Cut"));
    action(Action::Copy)->setText(uiText("Copy", "Copy"));
    action(Action::Paste)->setText(uiText("Paste", "Paste"));
    // Sent last, so that whoever listens finds the window's own texts already changed.
    emit textsTranslated();
}

// The texts of a page made so far: its heading, the search label and a placeholder's headings.
void MainWindow::translatePage(PageView view)
{
    if (!m_pageWidgets[int(view)])
        return;
    QString heading;
    switch (view) {
    case PageView::AddressBook: heading = uiText("Address Book", "Address Book"); break;
    case PageView::Passwords: heading = uiText("Passwords", "Passwords"); break;
    case PageView::Notes: heading = uiText("Notes", "Notes"); break;
    default: heading = uiText("Appointments", "Appointments"); break;
    }
    m_headings[int(view)]->setText(heading);
    if (view == PageView::AddressBook) {
        const QString search = uiText("Search by title", "Search by title");
        // The caption with the colon is used only while no language is loaded.
        m_searchLabel->setText(activeTextSource() ? search : QStringLiteral("Search by title:"));
    }
    // Only a QTableWidget gets its headings here. A list of another type from the maker is left
    // alone and has to set its own.
    auto *placeholder = qobject_cast<QTableWidget *>(m_lists[int(view)]);
    if (!placeholder)
        return;
    // The table takes ownership of the new item and deletes the one it replaces, so repeated
    // translations leave nothing behind.
    placeholder->setHorizontalHeaderItem(0, new QTableWidgetItem(titleIndent(placeholder) + uiText("Title", "Title")));
    if (view == PageView::DayList) {
        // Columns 2 and 3 are the ones that applyDayListColumns sizes from the begin and end
        // widths.
        placeholder->setHorizontalHeaderItem(3, new QTableWidgetItem(uiText("Tasks List Due", "Due date")));
        QString begin = uiText("Begin", "Begin:");
        // The text can end in a colon meant for a field label; as a heading "Begin:" becomes
        // "Begin".
        if (begin.endsWith(QLatin1Char(':')))
            begin.chop(1);
        placeholder->setHorizontalHeaderItem(2, new QTableWidgetItem(begin));
    } else if (view == PageView::Notes) {
        placeholder->setHorizontalHeaderItem(1, new QTableWidgetItem(uiText("Modified", "Modified")));
    }
}

void MainWindow::setHint(PageView view, Tool tool, const QString &hint)
{
    // Not every view has every tool, so the entry may be null. Changing the tool tip also updates
    // the button, which listens to the action.
    if (QAction *action = m_tools[int(view)][int(tool)])
        action->setToolTip(plainToolTip(hint));
}

void MainWindow::refreshTodayLabel()
{
    // The date comes from the context's clock, not from the system directly, so the label agrees
    // with other users of that clock.
    const QDate today = m_context.clock().today().date();
    m_todayLabel->setText(m_todayPrefix + QLocale().toString(today, QLocale::ShortFormat));
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool MainWindow::startUp(StartupSteps &steps)
{
    SettingsStore &settings = m_context.settings();
    // Without options the value 0 is handed to startPage.
    const int openAtRun = m_context.options() ? m_context.options()->general.startPage : 0;
    const MainPage page = startPage(settings, openAtRun);
    m_bounds = m_context.startupValues().mainWindowBounds;
    // A new user starts on the time grid.
    m_listMode = settings.readString(QStringLiteral("Tasks/Mode"), QStringLiteral("Time"));
    const QString databasePath = steps.locateDatabase();

    // The language is loaded before any database step, so that a message about the database can
    // appear in it.
    steps.loadLanguage();
    translateTexts();

    // A null path skips every database step, yet the start goes on and can still succeed.
    if (!databasePath.isNull()) {
        // The backup step has its turn before the file is checked and opened. Old appointments are
        // deleted only after a successful opening, and so after that backup step.
        steps.runAutoBackupIfDue(databasePath);
        if (!steps.databaseFileExists(databasePath)) {
            showMessage(nullptr, MessageKind::Error, databaseNotFoundMessage(databasePath));
            // Either early return leaves m_created false, so the destructor does not write the
            // state of a window that never started.
            return false;
        }
        if (!steps.openDatabase(databasePath))
            return false;
        steps.deleteOldAppointments();
    }

    steps.refreshAllViews();
    m_context.setMarksDirty(true);
    selectPage(page);
    refreshTodayLabel();
    // From here on the destructor saves the window state. Settings, page and list mode are all in
    // place by now.
    m_created = true;
    steps.addTrayIcon();
    steps.reopenStickers();
    steps.offerOldVersionImport();
    return true;
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Those must not move the window back to its saved place.
    if (!event->spontaneous()) {
        // The bounds captured at the last close are fitted to the screens available now, so a
        // window last used on a screen since removed is placed anew.
        const MainWindowPlacement placement = placeMainWindow(m_bounds, availableScreenAreas());
        // The normal rectangle is set before the maximised state, so that leaving that state later
        // returns to this rectangle.
        restoreWindowRect(this, placement.geometry.topLeft(), placement.geometry.size());
        if (placement.maximized)
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        else
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        refreshTodayLabel();
        // Shown before any page was chosen: the first page shows.
        if (m_view == PageView::Count)
            m_view = PageView::DayList;
        // Asking page() builds the view if needed, which also makes sure that its entry in m_lists
        // exists for the focus call below.
        m_pages->setCurrentWidget(page(m_view));
        // Options that are already open keep the focus.
        if (!m_shell->isOptionsVisible())
            m_lists[int(m_view)]->setFocus();
    }
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // On the way out exitProgram has already saved everything, so the event is simply accepted. In
    // all other cases the state is captured first, while the window still has its normal or
    // maximised geometry.
    if (!m_exiting) {
        m_workspace->closePreview();
        captureWindowState();
        writeWindowState();
        if (!m_shell->hasSystemTray()) {
            // Hidden with no tray to come back from, the window would leave an invisible program.
            event->ignore();
            setWindowState(windowState() | Qt::WindowMinimized);
            trimWorkingSet();
            return;
        }
        // With a tray the event is accepted below and the window disappears, while m_exiting stays
        // false and the program is not asked to quit.
        emit hiddenToTray();
        trimWorkingSet();
    }
    event->accept();
}

void MainWindow::showMainWindow()
{
    if (m_context.messageBoxUp()) {
        // A pending message box has to be answered first, so it is brought forward in place of the
        // main window. With no active modal widget nothing happens.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->raise(), modal->activateWindow();
        return;
    }
    // Clears only the minimised flag, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // For a hidden window this leads to showEvent, which places it from m_bounds and focuses its
    // list.
    show();
    raise();
    activateWindow();
}

void MainWindow::captureWindowState()
{
    if (isMaximized()) {
        // Only the flag changes: the last normal rectangle stays in m_bounds, so the window has a
        // size to return to when it is no longer maximised.
        m_bounds.maximized = true;
    } else {
        const QRect r = geometry();
        // Height stands before width here. A window at 100, 50 that is 800 wide and 600 high gives
        // 100, 50, 600, 800.
        m_bounds = {r.left(), r.top(), r.height(), r.width(), false};
    }
    const MainPage page = currentPage();
    // With no page shown the last known page is kept, so it is not lost from the settings.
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
    // Called before the commit, so that whatever the workspace writes to these settings is saved
    // with the rest.
    m_workspace->writeListSettings();
    // commit() stands first in the condition because it has to run in every case. With the
    // operands swapped, the destructor's call with false would save nothing. The box has no parent
    // while the window is hidden.
    if (!settings.commit() && reportFailure)
        showMessage(isVisible() ? this : nullptr, MessageKind::Error, settings.errorText());
}

// Returns false when an editor refuses to close; nothing has been saved or changed by then, and
// the program goes on. A repeated call once the exit is under way returns true without asking or
// saving again.
bool MainWindow::exitProgram()
{
    if (m_exiting)
        return true;
    // Editors with unsaved changes ask through their own close path; Cancel keeps everything running.
    // Every editor is guarded before the first asks: a question runs an event loop in which
    // another editor may be deleted.
    QList<std::pair<QPointer<QObject>, RecordWindow *>> editors;
    // Each raw pointer is paired with a QPointer to its window object, which turns null when that
    // object is deleted.
    for (RecordWindow *editor : m_context.windows().openEditors())
        editors.append({editor->windowObject(), editor});
    for (const auto &[guard, editor] : std::as_const(editors)) {
        // The guard is tested first: if an earlier question led to this editor's deletion, the raw
        // pointer is stale and must not be used. The first refusal ends the loop, and editors
        // closed before it stay closed.
        if (guard && !editor->closeRecord())
            return false;
    }
    // A hidden window was already captured as it closed, so the stored bounds are left as they
    // are.
    if (isVisible())
        captureWindowState();
    writeWindowState();
    // Set before quit(), because quitting may send the window a close event, which closeEvent must
    // then accept and not turn into hiding.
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
    // Qt sends this event to the focus widget before it tries the shortcuts, which leaves just
    // enough time to enable or disable the actions. It is passed on in any case.
    if (event->type() == QEvent::ShortcutOverride) {
        // The list menu's keys act on the selection and the clipboard of this moment.
        auto *target = qobject_cast<QWidget *>(watched);
        if (target && target == QApplication::focusWidget() && target->window() == this)
            updateListMenu();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys typed in dialogs and editors reach this filter as well and are left to their own
    // windows.
    if (!widget || widget->window() != this)
        return false;
    // A key travels from the focus widget up to the window; act on it once, where it starts.
    QWidget *focus = QApplication::focusWidget();
    // For a key typed in the quick search the field itself is the start, and the same key passed
    // up to the toolbar or page is ignored. Without a focus widget in this window, the window
    // itself counts as the start.
    const bool start = focus && focus->window() == this ? widget == focus : widget == this;
    if (!start)
        return false;
    return handleKey(static_cast<QKeyEvent *>(event));
}

// Returning true swallows the key; false lets the focused control have it. Any key that arrives
// here first closes the workspace's preview, whether or not it is handled further.
bool MainWindow::handleKey(QKeyEvent *event)
{
    // Menu shortcuts were tried before this point; keys are left to the focused control afterwards.
    m_workspace->closePreview();
    const MainPage page = currentPage();
    const int key = event->key();
    // Esc puts the window away into the tray; with no tray to bring it back from, a stray Esc
    // (one too many after closing a menu or a box) would seem to lose the program.
    if (key == Qt::Key_Escape && m_shell->hasSystemTray())
        close();
    // F10 opens the menu bar at its first menu, as desktops commonly do.
    if (key == Qt::Key_F10 && event->modifiers() == Qt::NoModifier && !menuBar()->actions().isEmpty()) {
        // Opening the bar through its active action needs at least one entry, which the condition
        // has checked.
        menuBar()->setActiveAction(menuBar()->actions().first());
        return true;
    }
    // The keys below act on records of the shown page, so without a page they go on to the focused
    // control.
    if (page == MainPage::None)
        return false;
    // A key that ran a record command stops here: the command may have shown a modal question,
    // after which the focus is not back yet, and the key travelling on up to the window would
    // run the command a second time.
    if (key == Qt::Key_P && (event->modifiers() & Qt::ControlModifier)) {
        // The Print item's own shortcut works only while a list has the focus; this serves the
        // rest of the window. Other modifiers held together with Ctrl do not matter.
        m_workspace->printPage(page);
        return true;
    }
    if (key == Qt::Key_Insert) {
        m_workspace->newRecord(page);
        return true;
    }
    if (key == Qt::Key_Delete) {
        // In the quick search field Delete has to edit the text. Elsewhere in the window it
        // deletes the selected record.
        const bool inSearch = page == MainPage::AddressBook && quickSearchHasFocus();
        if (inSearch)
            return false;
        m_workspace->deleteRecord(page);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // This applies wherever the focus is in the window, the quick search field included, so
        // Enter after a search opens the record for editing.
        m_workspace->editRecord(page);
        return true;
    }
    if (key == Qt::Key_F1)
        openHelp(false);
    // F1 and Esc reach this point as well: they have done their work but are still passed on to
    // the focused control.
    return false;
}
