/*
 * Shows the birthdays and appointments of one period in a grid under a date field, view buttons
 * and a heading. A change of view or date, by button, key, arrow or calendar, ends in `showView`,
 * which derives the range from the date field and has `refreshAgenda` read the rows into the
 * model. Data events take a shorter path: a timer calls `refreshAgenda` alone, so the range stays
 * put. The view first runs in `showEvent`, since the constructor only restores the stored mode.
 * Size, place and mode are written on closing, or else in the destructor.
 */
#include "reminders/ui/todaywindow.h"

#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/dialogglyphs.h"
#include "controls/imagebutton.h"
#include "controls/leaveontab.h"
#include "controls/picturebutton.h"
#include "controls/typededit.h"
#include "data/database.h"
#include "platform/clock.h"
#include "reminders/todayprinthooks.h"
#include "reminders/ui/reminderwindow.h"
#include "shell/appcontext.h"
#include "shell/languagetable.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/menupictures.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/shellartwork.h"
#include "shell/ui/windowplacement.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString SettingsKey = QStringLiteral("Today");
// Serves both as the window's minimum size and as the default size handed to the placement
// restore.
constexpr QSize DesignSize(525, 356);
constexpr int TodayRowHeight = 18;

// The one-pixel line under the heading: grey 220 at the ends, 175 in the middle.
class HeadingLine : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {100, 1}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int w = width();
        for (int x = 0; x < w; ++x) {
            // The two halves meet at the middle: with a width of 100, x = 0 gives 220, x = 50
            // gives 220 - 45 = 175, and x = 99 gives 130 + 89 = 219. Multiplying before dividing
            // matters, as x / w alone is 0 for every column in integer arithmetic.
            const int g = x <= w / 2 ? 220 - 90 * x / w : 130 + 90 * x / w;
            p.setPen(QColor(g, g, g));
            p.drawLine(x, 0, x, height() - 1);
        }
    }
};

// The band behind the section title: white at the left to RGB(183,218,246) at the right.
class TitleBand : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int w = width();
        for (int x = 0; x < w; ++x) {
            // Each channel falls from 255 by its own share of x / w: halfway across a width of 100
            // the colour is 255 - 36, 255 - 18, 255 - 4, that is RGB(219,237,251). A width of zero
            // never enters the loop, so there is no division by zero.
            p.setPen(QColor(255 - 72 * x / w, 255 - 37 * x / w, 255 - 9 * x / w));
            p.drawLine(x, 0, x, height() - 1);
        }
    }
};

// Frames each day as a block: a line under a day's last row and one at the day column's right.
class DayColumnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The model's background goes down first, over the whole cell, so the text and the frame
        // lines are painted on top of it.
        if (const QVariant background = index.data(Qt::BackgroundRole); background.canConvert<QColor>())
            painter->fillRect(option.rect, background.value<QColor>());
        QStyleOptionViewItem plain = option;
        // Without the selected state the day cell keeps its own look when its row is selected; the
        // style sheet's blue would otherwise break up the day's block.
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        painter->save();
        painter->setPen(QColor(Qt::lightGray));
        const QRect r = option.rect;
        if (index.data(TodayAgendaModel::LastOfDayRole).toBool())
            painter->drawLine(r.left() - 1, r.bottom(), r.right() + 1, r.bottom());
        // Starts one pixel above the cell so that the line runs on across the row border and looks
        // unbroken from row to row.
        painter->drawLine(r.right(), r.top() - 1, r.right(), r.bottom());
        painter->restore();
    }
};

// A view button: a page with the period's number; the current view's sits in a lit square.
QPixmap viewPicture(AgendaView view, ImageButton::Look look)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (look != ImageButton::Look::Normal) {
        p.fillRect(pixmap.rect(), look == ImageButton::Look::Pressed ? QColor(255, 231, 162) : QColor(182, 206, 251));
        p.setPen(look == ImageButton::Look::Pressed ? QColor(230, 139, 44) : QColor(55, 155, 205));
        // A one-pixel outline reaches one pixel past its rectangle at the right and bottom, so the
        // rectangle is shrunk by one to keep the border inside the 20 by 20 picture.
        p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    }
    // The held look moves the page one pixel right and down, from 3 to 4, as if pushed in. It then
    // covers pixels 4 to 17 and still clears the border at 19.
    const int shift = look == ImageButton::Look::Held ? 1 : 0;
    const QRect page(3 + shift, 3 + shift, 14, 14);
    p.fillRect(page, Qt::white);
    p.fillRect(QRect(page.left(), page.top(), page.width(), 4), QColor(3, 126, 226));
    p.setPen(QColor(90, 90, 90));
    p.drawRect(page.adjusted(0, 0, -1, -1));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    const char *number = view == AgendaView::Day ? "1" : view == AgendaView::Week ? "7" : "31";
    p.setPen(Qt::black);
    // The number is centred in what is left below the page's blue strip, which is four pixels
    // high.
    p.drawText(page.adjusted(0, 4, 0, 0), Qt::AlignCenter, QString::fromLatin1(number));
    return pixmap;
}

// The heading and section font is italic except when the active text source is a language table
// whose file name ends in "Arabic.ln", in any letter case. A source of another type makes the cast
// null and so gives italic too.
QFont headingFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(true);
    const auto *language = dynamic_cast<const LanguageTable *>(activeTextSource());
    font.setItalic(!(language && language->fileName().endsWith(QLatin1String("Arabic.ln"), Qt::CaseInsensitive)));
    return font;
}

} // namespace

TodayWindow::TodayWindow(AppContext &context, TodayPrintHooks &print, const HelpService *help,
                         const QWidget *mainWindow, QWidget *parent)
    : QWidget(parent, Qt::Window), m_context(context), m_print(print), m_help(help)
{
    // Closing destroys the window, so a pointer kept elsewhere has to notice that, as the QPointer
    // in `TodayCommand` does.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("todayWindow"));
    setWindowBackground(this);

    m_date = new DateField(this);
    m_date->editor()->setCalendarPopup(false);
    CalendarSettings calendar;
    calendar.clock = &context.clock();
    calendar.sundayFirst = context.localeValues().sundayFirst;
    calendar.shortDayNames = context.localeValues().shortDayNames;
    calendar.todayPrefix = todayPrefixText();
    m_date->setCalendarSettings(calendar);
    {
        const QSignalBlocker blocker(m_date->editor());
        m_date->setMoment(context.clock().today());
    }

    auto *tools = new QHBoxLayout;
    tools->setSpacing(2);
    tools->addWidget(m_date);
    tools->addSpacing(6);
    for (int i = 0; i < 3; ++i) {
        // The loop index is the view's numeric value, and `showView`, `viewButton` and the hints
        // in `translateTexts` rely on the same order: 0 day, 1 week, 2 month. Reordering the
        // enumeration would mix up the buttons.
        const AgendaView view = AgendaView(i);
        auto *button = new ImageButton(this);
        button->setPictures(viewPicture(view, ImageButton::Look::Normal), viewPicture(view, ImageButton::Look::Held),
                            viewPicture(view, ImageButton::Look::Pressed));
        button->setHeldBy(ImageButton::HeldBy::LeftButton);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &ImageButton::clicked, this, [this, view] { showView(view); });
        m_viewButtons[i] = button;
        tools->addWidget(button);
    }
    tools->addSpacing(6);
    m_printButton = reminderToolButton(this, MenuPicture::Print);
    connect(m_printButton, &ImageButton::clicked, this, &TodayWindow::print);
    tools->addWidget(m_printButton);
    tools->addStretch();

    auto *previousButton = new PictureButton(ShellArtwork::arrow(false, 16), this);
    auto *nextButton = new PictureButton(ShellArtwork::arrow(true, 16), this);
    m_previousButton = previousButton;
    m_nextButton = nextButton;
    connect(previousButton, &PictureButton::clicked, this, &TodayWindow::previous);
    connect(nextButton, &PictureButton::clicked, this, &TodayWindow::next);
    // These act on the date: one still being typed is taken first, or the click refused.
    for (QWidget *button : std::initializer_list<QWidget *>{m_viewButtons[0], m_viewButtons[1], m_viewButtons[2],
                                                            m_printButton, previousButton, nextButton})
        TypedInput::guardClicks(button);
    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setAlignment(Qt::AlignCenter);
    QPalette grey = m_heading->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_heading->setPalette(grey);
    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(previousButton);
    headingRow->addWidget(m_heading, 1);
    headingRow->addWidget(nextButton);

    auto *band = new TitleBand(this);
    band->setFixedHeight(18);
    m_section = new QLabel(band);
    m_section->setTextFormat(Qt::PlainText);
    QPalette blue = m_section->palette();
    blue.setColor(QPalette::WindowText, QColor(3, 126, 226));
    m_section->setPalette(blue);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(4, 0, 4, 0);
    bandLayout->addWidget(m_section);

    m_model.setBirthdayPicture(menuPicture(MenuPicture::Contact));
    m_grid = new QTableView(this);
    leaveOnTab(m_grid);
    m_grid->setModel(&m_model);
    m_grid->setObjectName(QStringLiteral("agenda"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(TodayRowHeight);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(false);
    m_grid->setWordWrap(false);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setIconSize(QSize(16, 16));
    m_grid->setItemDelegateForColumn(TodayAgendaModel::DayColumn, new DayColumnDelegate(m_grid));
    m_grid->setStyleSheet(QStringLiteral("QTableView { background: white; }"
                                         "QTableView::item { border-bottom: 1px solid silver; }"
                                         "QTableView::item:selected { background: rgb(182,206,251); color: black; }"));
    // Columns can be hidden only once the model is set, because before that the header has no
    // sections.
    m_grid->setColumnHidden(TodayAgendaModel::IdColumn, true);
    m_grid->setColumnHidden(TodayAgendaModel::KindColumn, true);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { openRow(index.row()); });

    auto *bottomLine = new QWidget(this);
    bottomLine->setFixedHeight(1);
    bottomLine->setAutoFillBackground(true);
    QPalette lineColour = bottomLine->palette();
    lineColour.setColor(QPalette::Window, QColor(55, 155, 205));
    bottomLine->setPalette(lineColour);
    m_ok = new DialogButton(this);
    m_ok->setGlyph(DialogGlyphs::ok());
    m_ok->setCancel(true);
    connect(m_ok, &DialogButton::clicked, this, &QWidget::close);
    auto *okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(m_ok);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(tools);
    layout->addLayout(headingRow);
    layout->addWidget(new HeadingLine(this));
    layout->addWidget(band);
    layout->addWidget(m_grid, 1);
    layout->addWidget(bottomLine);
    layout->addLayout(okRow);

    // Covers changes made in the editor itself. `setDate` raises the flag so that a date set from
    // code does not rerun the view.
    connect(m_date->editor(), &QDateTimeEdit::dateChanged, this, [this] {
        if (!m_settingDate)
            onDateChanged();
    });
    // A pick from the calendar reruns the view even when it names the date already in the field,
    // for which the editor emits no `dateChanged`. That matters after `setDate`, when the field
    // and the range shown may differ.
    connect(m_date, &DateField::pickedFromCalendar, this, &TodayWindow::onDateChanged);
    if (m_help)
        installHelpKey(this, *m_help, HelpContext);

    // Changes coalesce into one rebuild once control returns to the event loop.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // Checked again here because the window may have been hidden since the timer was started.
        // Nothing is lost, as showing it rebuilds the agenda.
        if (isVisible())
            refreshAgenda();
    });
    DataEvents &events = context.events();
    // Only these two kinds feed the agenda: appointments directly, address-book records through
    // their birthdays. The ID is ignored because the whole range is read again; that is why
    // `recordsAdded`, which is handled without one, can pass 0.
    const auto byKind = [this](RecordKind kind, qint64) {
        if (kind == RecordKind::Appointment || kind == RecordKind::Address)
            scheduleRefresh();
    };
    connect(&events, &DataEvents::appointmentsChanged, this, &TodayWindow::scheduleRefresh);
    connect(&events, &DataEvents::recordChanged, this, byKind);
    connect(&events, &DataEvents::recordDeleted, this, byKind);
    connect(&events, &DataEvents::recordsAdded, this, [byKind](RecordKind kind) { byKind(kind, 0); });
    connect(&events, &DataEvents::databaseReopened, this, &TodayWindow::scheduleRefresh);

    translateTexts();
    setMinimumSize(DesignSize);
    restoreStoredPlacement(this, &context.settings(), PlacementPaths::underKey(SettingsKey), DesignSize, mainWindow);
    // Only the mode is set here. The range stays unset until `showEvent` calls `showView`, so a
    // caller can still choose the date between construction and the first showing.
    m_view = agendaViewFromText(context.settings().readString(SettingsKey + QStringLiteral("/Mode")));
}

// Covers a window destroyed without having been closed, as when `TodayCommand` deletes it. A
// failed write goes unreported here, while `closeEvent` shows a message.
TodayWindow::~TodayWindow()
{
    if (!m_stored)
        storeSettings();
}

bool TodayWindow::storeSettings()
{
    // Set before the write, so a failed commit is not tried again by the destructor after
    // `closeEvent` has reported it.
    m_stored = true;
    SettingsStore &settings = m_context.settings();
    // A maximized or minimized window stores the bounds it would return to. One maximized from 600
    // by 400 stores 600 by 400, not the size of the screen.
    const QRect bounds = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    settings.writeInt(SettingsKey + QStringLiteral("/Width"), bounds.width());
    settings.writeInt(SettingsKey + QStringLiteral("/Height"), bounds.height());
    settings.writeInt(SettingsKey + QStringLiteral("/Left"), bounds.x());
    settings.writeInt(SettingsKey + QStringLiteral("/Top"), bounds.y());
    settings.writeString(SettingsKey + QStringLiteral("/Mode"), agendaViewText(m_view));
    return settings.commit();
}

// Runs in the constructor, on each showing and whenever the interface asks for it. The two agenda
// texts reach the grid only with the next build, and the heading is written by `showView`, so a
// language switch has to run `showView` afterwards.
void TodayWindow::translateTexts()
{
    setWindowTitle(uiText("Today", "Today"));
    m_viewButtons[0]->setHint(uiText("Day", "Day") + QStringLiteral(" (Ctrl+D)"));
    m_viewButtons[1]->setHint(uiText("Week", "Week") + QStringLiteral(" (Ctrl+W)"));
    m_viewButtons[2]->setHint(uiText("Month", "Month") + QStringLiteral(" (Ctrl+M)"));
    m_printButton->setHint(uiText("Print", "Print"));
    m_section->setText(uiText("Calendar", "Calendar"));
    m_texts.birthdayPrefix = uiText("Birthday text", "Birthday:");
    m_texts.none = uiText("None text", "None");
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_date->setCalendarButtonHint(uiText("Calendar", "Calendar"));
    const QFont font = headingFont();
    m_heading->setFont(font);
    m_section->setFont(font);
}

QString TodayWindow::viewWord(AgendaView view) const
{
    switch (view) {
    case AgendaView::Week: return uiText("Week", "Week");
    case AgendaView::Month: return uiText("Month", "Month");
    case AgendaView::Day: break;
    }
    return uiText("Day", "Day");
}

// Blocks the editor's signals and raises `m_settingDate`, so neither the range nor the heading nor
// the rows change. A caller that wants them to follow calls `showView` next, as `previous` and
// `next` do. A day that cannot be turned into a moment leaves the field as it was.
void TodayWindow::setDate(QDate day)
{
    m_settingDate = true;
    const QSignalBlocker blocker(m_date->editor());
    m_date->setMoment(Moment::fromDate(day).value_or(m_date->moment()));
    m_settingDate = false;
}

QDate TodayWindow::date() const { return m_date->moment().date(); }

QString TodayWindow::heading() const { return m_heading->text(); }

// The order counts: the range is computed before the heading and the rows, which both read it. For
// the week view, number 1, the second button is latched and the other two are released. `m_view`
// is kept for the steps, date changes and the stored mode.
void TodayWindow::showView(AgendaView view)
{
    for (int i = 0; i < 3; ++i)
        m_viewButtons[i]->setLatched(i == int(view));
    m_view = view;
    m_range = agendaRange(view, date(), m_context.localeValues().sundayFirst);
    m_heading->setText(agendaHeading(viewWord(view), view, m_range));
    refreshAgenda();
}

void TodayWindow::previous()
{
    // The step is counted from the date field, not from the range shown. As `setDate` is silent,
    // the view is rebuilt once, by the call below.
    setDate(agendaStep(m_view, date(), -1));
    showView(m_view);
}

void TodayWindow::next()
{
    setDate(agendaStep(m_view, date(), 1));
    showView(m_view);
}

void TodayWindow::onDateChanged() { showView(m_view); }

void TodayWindow::scheduleRefresh()
{
    // A hidden window ignores changes, because `showEvent` reads everything anew. Starting a timer
    // that is already running only restarts it, so a burst of events still ends in one rebuild.
    if (isVisible())
        m_refresh.start();
}

void TodayWindow::refreshAgenda()
{
    // This rebuild also covers any change still waiting for the timer, so a pending one is
    // dropped.
    m_refresh.stop();
    Database *db = m_context.database();
    // With no open database, or before the first `showView` has set a range, the grid is emptied
    // and no error is shown.
    if (!db || !db->isOpen() || !m_range.first.isValid()) {
        m_model.setRows({});
        return;
    }
    // The builder is kept between refreshes and replaced when the context hands out a different
    // database, since it is made for one particular database object.
    if (!m_builder || m_builderDatabase != db) {
        m_builder = std::make_unique<AgendaBuilder>(*db, m_context.localeValues().sundayFirst);
        m_builderDatabase = db;
    }
    const std::optional<QList<AgendaRow>> rows = m_builder->build(m_view, m_range, m_texts);
    if (!rows) {
        m_model.setRows({});
        // One failure, one message: a database that stays broken does not repeat it per change.
        if (!m_failureReported) {
            // Raised before the message appears, so a refresh that runs while the message is up
            // cannot open a second one.
            m_failureReported = true;
            showMessage(this, MessageKind::Error,
                        uiText("Database read error message", "The database could not be read.") + QStringLiteral("\n\n")
                            + m_builder->lastError());
        }
        return;
    }
    // A successful read arms the message again, so a later, separate failure is reported.
    m_failureReported = false;
    // Spans belong to row numbers, not to entries. If row 0 held a birthday before and holds an
    // appointment now, a span left over would cover the appointment's neighbouring cell.
    m_grid->clearSpans();
    m_model.setRows(*rows);
    for (int r = 0; r < rows->size(); ++r)
        if (rows->at(r).kind == AgendaRow::Birthday)
            m_grid->setSpan(r, TodayAgendaModel::TextColumn, 1, 2);
    // Comes last because the day and time columns are sized to the new contents.
    fitColumns();
}

void TodayWindow::fitColumns()
{
    m_grid->resizeColumnToContents(TodayAgendaModel::DayColumn);
    m_grid->resizeColumnToContents(TodayAgendaModel::TimeColumn);
    const int fixed = m_grid->columnWidth(TodayAgendaModel::DayColumn) + m_grid->columnWidth(TodayAgendaModel::TimeColumn);
    // The text column takes what the other two leave: a viewport of 500 with columns of 90 and 60
    // gives it 350. The floor of 20 keeps the width positive when the two need more than the
    // viewport has.
    m_grid->setColumnWidth(TodayAgendaModel::TextColumn, std::max(20, m_grid->viewport()->width() - fixed));
}

// Gathers the title, heading, section and rows from what the window holds, without reading the
// database, so the printout matches the screen.
TodayAgenda TodayWindow::agenda() const
{
    return {windowTitle(), m_heading->text(), m_section->text(), m_model.locale(), m_model.rows()};
}

void TodayWindow::print()
{
    // While a print preview is open, no new printout starts; after the message the preview is
    // brought back for the user to close.
    if (m_print.reportWindowOpen()) {
        showMessage(this, MessageKind::Warning,
                    uiText("Print error message #1", "Please close the print preview window."));
        m_print.restoreReportWindow();
        return;
    }
    m_print.printAgenda(agenda());
}

void TodayWindow::openRow(int row)
{
    // An invalid index has row -1 and ends here.
    if (row < 0 || row >= m_model.rowCount())
        return;
    const AgendaRow &entry = m_model.rowAt(row);
    if (entry.kind == AgendaRow::Appointment)
        m_context.hooks().opener(RecordKind::Appointment).openRecord(entry.id);
    else if (entry.kind == AgendaRow::Birthday)
        m_context.hooks().opener(RecordKind::Address).openRecord(entry.id);
}

void TodayWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The texts come first, because `showView` builds the heading and rows with them.
    translateTexts();
    showView(m_view);
}

void TodayWindow::closeEvent(QCloseEvent *e)
{
    // The window closes even when the write fails; the user only gets the settings' error text.
    if (!m_stored && !storeSettings())
        showMessage(this, MessageKind::Error, m_context.settings().errorText());
    QWidget::closeEvent(e);
}

void TodayWindow::keyPressEvent(QKeyEvent *e)
{
    // The keypad flag is dropped so that it does not spoil the exact comparisons below.
    // Ctrl+Shift+D, by contrast, does not count as Ctrl+D.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        // Each acts on the date: one still being typed is taken first, or the key refused.
        const int key = e->key();
        if ((key == Qt::Key_D || key == Qt::Key_W || key == Qt::Key_M || key == Qt::Key_P)
            && !TypedInput::takeTypedTexts(this))
            return;
        switch (key) {
        case Qt::Key_D: showView(AgendaView::Day); return;
        case Qt::Key_W: showView(AgendaView::Week); return;
        case Qt::Key_M: showView(AgendaView::Month); return;
        case Qt::Key_P: print(); return;
        // Other Ctrl combinations fall through to the base class.
        default: break;
        }
    }
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TodayWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The text column's width depends on the viewport, so it is worked out again at every new
    // size.
    fitColumns();
}
