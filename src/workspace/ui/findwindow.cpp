/*
 * Searches one kind of record for a text and lists the hits while the search is still running.
 * find sets up a RecordSearch, and a timer then calls runSlice, which works for a short time, adds
 * the new hits and returns to the event loop. endSearch is the common way out, whether the search
 * finished, failed or was broken off, and resets the timer, button, progress bar and cursor. A
 * listed hit is either shown through the callback or opened through its kind's opener. FindWindows
 * creates the window when needed and reuses it while it is there.
 */
#include "workspace/ui/findwindow.h"

#include "controls/accessletters.h"

#include "controls/dialogbutton.h"
#include "controls/leaveontab.h"
#include "controls/plainlabel.h"
#include "data/database.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/menupictures.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 31;
constexpr int PictureColumn = 1;
// Both roles are stored on the title item in column 0, so a click on the picture has to look there
// too.
constexpr int KindRole = Qt::UserRole;
constexpr int FoundIdRole = Qt::UserRole + 1;
// A slice of the search takes about this long before the window paints again.
constexpr int SliceMs = 30;

// Result rows: silver lines between the rows, none between the columns.
class ResultDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        // Keeps the style from drawing a focus frame around the clicked cell; the selection colour
        // is enough to mark the row.
        o.state &= ~QStyle::State_HasFocus;
        if (index.column() == PictureColumn)
            o.decorationAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(painter, o, index);
        // The view paints its cells with one painter, so the pen is put back before the next cell.
        painter->save();
        painter->setPen(QColor(192, 192, 192));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// The first "<%v>" of the template only: a translation may name the count once more as text.
QString countText(int count)
{
    QString text = uiText("Search results 2", "Found <%v> record(s)");
    // With 12 hits the built-in text becomes "Found 12 record(s)". The 4 below is the length of
    // the mark; a template without the mark is returned as it is.
    const qsizetype at = text.indexOf(QLatin1String("<%v>"));
    if (at >= 0)
        text.replace(at, 4, QString::number(count));
    return text;
}

} // namespace

FindWindow::FindWindow(AppContext &context, const HelpService *help, ShowRecord showRecord)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_context(context), m_help(help), m_showRecord(std::move(showRecord))
{
    setObjectName(QStringLiteral("findWindow"));
    // The window deletes itself on closing, so the next one starts with the default ticks and
    // reads the history anew.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowBackground(this);

    m_textLabel = plainLabel(new QLabel(this));
    m_text = new QComboBox(this);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setEditable(true);
    // Enter must not add the typed text to the box; find records it in the session's history
    // instead.
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_text->setMaxVisibleItems(10);
    m_textLabel->setBuddy(m_text);
    m_kindLabel = plainLabel(new QLabel(this));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("findKind"));
    m_kindLabel->setBuddy(m_kind);
    m_case = new QCheckBox(this);
    m_description = new QCheckBox(this);
    m_description->setChecked(true);
    m_fields = new QCheckBox(this);
    m_fields->setChecked(true);
    m_find = new DialogButton(this);
    m_find->setObjectName(QStringLiteral("findButton"));
    m_find->setDefault(true);
    m_close = new DialogButton(this);
    m_close->setCancel(true);
    m_resultLabel = plainLabel(new QLabel(this));
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(12);
    // The range is never 0 to 0, since QProgressBar shows that as a moving busy bar.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    m_results = new QTableWidget(0, 2, this);
    leaveOnTab(m_results);
    m_results->setObjectName(QStringLiteral("findResults"));
    m_results->horizontalHeader()->hide();
    m_results->verticalHeader()->hide();
    m_results->verticalHeader()->setMinimumSectionSize(18);
    m_results->verticalHeader()->setDefaultSectionSize(18);
    m_results->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_results->horizontalHeader()->setSectionResizeMode(PictureColumn, QHeaderView::Fixed);
    m_results->horizontalHeader()->resizeSection(PictureColumn, 18);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setShowGrid(false);
    m_results->setWordWrap(false);
    m_results->setIconSize(QSize(16, 16));
    // setItemDelegate does not take ownership, so the table is made the delegate's parent.
    m_results->setItemDelegate(new ResultDelegate(m_results));
    QPalette pal = m_results->palette();
    pal.setColor(QPalette::Highlight, QColor(182, 206, 251));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    // The inactive colours are set too, so the selected row looks the same once showing a hit has
    // activated another window.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(182, 206, 251));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    m_results->setPalette(pal);
    // Without tracking, moves arrive only while a button is held, and eventFilter could not switch
    // the cursor.
    m_results->viewport()->setMouseTracking(true);
    m_results->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    auto *top = new QGridLayout;
    top->setHorizontalSpacing(8);
    top->addWidget(m_textLabel, 0, 0);
    top->addWidget(m_text, 0, 1);
    top->addWidget(m_find, 0, 2);
    top->addWidget(m_kindLabel, 1, 0);
    top->addWidget(m_kind, 1, 1);
    top->addWidget(m_close, 1, 2);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    auto *boxes = new QGridLayout;
    boxes->addWidget(m_case, 0, 0);
    boxes->addWidget(m_description, 0, 1);
    boxes->addWidget(m_fields, 1, 0, 1, 2);
    layout->addLayout(boxes);
    auto *resultRow = new QHBoxLayout;
    resultRow->addWidget(m_resultLabel, 1);
    resultRow->addWidget(m_progress, 1);
    layout->addLayout(resultRow);
    layout->addWidget(m_results, 1);
    setMinimumSize(357, 287);
    resize(357, 287);

    m_slices = new QTimer(this);
    // With an interval of 0 the timer fires whenever the event loop has nothing else waiting, so
    // painting and clicks get their turn between slices.
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &FindWindow::runSlice);
    connect(m_find, &DialogButton::clicked, this, &FindWindow::find);
    connect(m_close, &DialogButton::clicked, this, &QWidget::close);
    // The activated signal reports the user's choices only, so the constructor calls kindChanged
    // itself after setting the index.
    connect(m_kind, &QComboBox::activated, this, &FindWindow::kindChanged);
    connect(m_results, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == PictureColumn)
            showHit(row);
    });
    // The column test keeps a double click on the picture from opening the record as well as
    // showing it.
    connect(m_results, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 0)
            openHit(row);
    });
    // A reopened or closing database ends a search that reads it.
    connect(&m_context.events(), &DataEvents::databaseClosing, this, &FindWindow::endSearch);
    if (m_help)
        installHelpKey(this, *m_help, HelpContext);

    // This fills the kind box, which is still empty, and puts back the index it found, here -1.
    // The first kind can therefore be chosen only afterwards.
    translateTexts();
    m_kind->setCurrentIndex(0);
    // The history as it is now; a search adds to it for the next window.
    const QStringList history = m_context.session().searchHistory.items();
    m_text->addItems(history);
    m_text->setCurrentIndex(history.isEmpty() ? -1 : 0);
    kindChanged();
}

FindWindow::~FindWindow() = default;

// Follows the order of the captions in translateTexts. An index outside 0 to 3 is clamped, so -1
// counts as Appointments.
RecordKind FindWindow::kindAt(int index) const
{
    static const RecordKind kinds[] = {RecordKind::Appointment, RecordKind::Address, RecordKind::Password,
                                       RecordKind::Note};
    return kinds[std::clamp(index, 0, 3)];
}

void FindWindow::translateTexts()
{
    setWindowTitle(uiText("Find window", "Find"));
    m_textLabel->setText(uiText("Text to find option", "Text to find:"));
    m_kindLabel->setText(uiText("Search in option", "Search in:"));
    // Clearing the box loses the chosen kind, so its index is kept and set again once the new
    // captions are in.
    const int index = m_kind->currentIndex();
    m_kind->clear();
    m_kind->addItems({uiText("Appointments", "Appointments"), uiText("Address Book", "Address Book"),
                      uiText("Passwords", "Passwords"), uiText("Notes", "Notes")});
    m_kind->setCurrentIndex(index);
    m_case->setText(uiText("Case sensitive option", "Case sensitive"));
    m_description->setText(uiText("Include description option", "Include description"));
    m_fields->setText(uiText("Include additional fields option", "Include additional fields"));
    m_resultLabel->setText(uiText("Search results", "Search results:"));
    m_find->setCaption(uiText("Find Button", "Find"));
    m_close->setCaption(uiText("Close Button", "Close"));
    assignAccessLetters({m_textLabel, m_kindLabel, m_case, m_description, m_fields, m_find, m_close});
}

// Runs for a window that is already open as well as for a new one, so it breaks off a running
// search and empties the list. An index outside 0 to 3 keeps the kind chosen before.
void FindWindow::prepare(int kindIndex)
{
    if (kindIndex >= 0 && kindIndex <= 3)
        m_kind->setCurrentIndex(kindIndex);
    endSearch();
    clearResults();
}

// Additional fields are searched in the address book only, which is index 1. The box keeps its
// tick while disabled, which is why find asks for isEnabled as well.
void FindWindow::kindChanged() { m_fields->setEnabled(m_kind->currentIndex() == 1); }

void FindWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_text->setFocus();
    kindChanged();
}

void FindWindow::closeEvent(QCloseEvent *event)
{
    // Closing in the middle of a search has to end it, or the busy cursor would stay on for the
    // whole application.
    endSearch();
    QWidget::closeEvent(event);
}

void FindWindow::clearResults() { m_results->setRowCount(0); }

int FindWindow::hitCount() const { return m_results->rowCount(); }

void FindWindow::find()
{
    // A second start would replace the running search and put another override cursor on the
    // stack.
    if (isSearching())
        return;
    const QString text = m_text->currentText();
    if (text.isEmpty()) {
        showMessage(this, MessageKind::Warning, uiText("Search error message", "Text to find cannot be empty."));
        m_text->setFocus();
        return;
    }
    // Offered from the next window on.
    m_context.session().searchHistory.add(text);
    clearResults();
    Database *db = m_context.database();
    if (!db || !db->isOpen())
        return;
    // Kept for the whole search, because the user can change the kind box between slices while
    // addHits still marks rows with the kind that was searched.
    m_searchedKind = kindAt(m_kind->currentIndex());
    SearchRequest request;
    request.kind = m_searchedKind;
    request.text = text;
    request.caseSensitive = m_case->isChecked();
    request.includeDescription = m_description->isChecked();
    request.includeFields = m_fields->isEnabled() && m_fields->isChecked();
    m_search = std::make_unique<RecordSearch>(*db, request);
    m_resultLabel->setText(uiText("Searching", "Searching..."));
    if (!m_search->start()) {
        // The text is copied first, because endSearch destroys the search it comes from.
        const QString error = m_search->error();
        endSearch();
        showMessage(this, MessageKind::Error, error);
        return;
    }
    // The upper end is at least 1, so a search with nothing to examine does not turn the bar into
    // a busy one.
    m_progress->setRange(0, std::max(1, m_search->total()));
    m_progress->setValue(0);
    m_find->setEnabled(false);
    // Override cursors stack, so this one needs its matching restore in endSearch.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_slices->start();
}

void FindWindow::runSlice()
{
    if (!m_search)
        return;
    // Marks where this slice's hits begin: with 40 before and 43 after, addHits appends the hits
    // at 40, 41 and 42.
    const int before = int(m_search->hits().size());
    QElapsedTimer elapsed;
    elapsed.start();
    bool more = true;
    // The clock is read between steps, so a slice does at least one step and overruns by no more
    // than the last. If a step takes 12 ms, the third ends at 36 ms and stops the loop.
    while (more && elapsed.elapsed() < SliceMs)
        more = m_search->step(1000);
    addHits(before);
    m_progress->setValue(m_search->examined());
    if (more)
        return;
    // Checked after addHits, so what was found before the failure stays in the list.
    if (m_search->failed()) {
        const QString error = m_search->error();
        endSearch();
        showMessage(this, MessageKind::Error, error);
        return;
    }
    // Counting rows equals counting hits here, since find emptied the table and addHits added one
    // row for each.
    m_resultLabel->setText(countText(hitCount()));
    // The search is over before the signal goes out, so a receiver may start the next one at once.
    endSearch();
    emit searchFinished();
}

void FindWindow::addHits(int from)
{
    const QList<SearchHit> &hits = m_search->hits();
    if (from >= hits.size())
        return;
    // Made on first use and shared by the rows of later searches too.
    static const QIcon picture = menuPicture(MenuPicture::FindNext);
    for (qsizetype i = from; i < hits.size(); ++i) {
        const int row = m_results->rowCount();
        m_results->insertRow(row);
        auto *title = new QTableWidgetItem(hits[i].title);
        title->setData(KindRole, int(m_searchedKind));
        title->setData(FoundIdRole, hits[i].id);
        m_results->setItem(row, 0, title);
        auto *show = new QTableWidgetItem(picture, QString());
        m_results->setItem(row, PictureColumn, show);
    }
}

void FindWindow::endSearch()
{
    // Read before the search is destroyed, because the cursor is restored only if a search was
    // running. That lets prepare and closeEvent call this on an idle window.
    const bool searching = isSearching();
    m_slices->stop();
    m_search.reset();
    m_progress->setValue(0);
    m_find->setEnabled(true);
    if (searching)
        QGuiApplication::restoreOverrideCursor();
}

void FindWindow::showHit(int row)
{
    // An empty callback is tested for as well, since calling an empty std::function throws.
    const QTableWidgetItem *item = m_results->item(row, 0);
    if (!item || !m_showRecord)
        return;
    m_showRecord(RecordKind(item->data(KindRole).toInt()), item->data(FoundIdRole).toLongLong());
}

void FindWindow::openHit(int row)
{
    const QTableWidgetItem *item = m_results->item(row, 0);
    Database *db = m_context.database();
    if (!item || !db)
        return;
    const RecordKind kind = RecordKind(item->data(KindRole).toInt());
    const qint64 id = item->data(FoundIdRole).toLongLong();
    // The list may be older than the database, so the record is looked up before its opener is
    // called: one deleted since the search gives the not-found message. Only its existence
    // matters; the row's values are not used.
    const ReadResult<std::optional<Row>> read = db->readById(QLatin1String(recordTableName(kind)), id);
    if (read.failed()) {
        showMessage(this, MessageKind::Error, read.error());
        return;
    }
    if (!read->has_value()) {
        showMessage(this, MessageKind::Warning, uiText("Hyperlink error message", "Record was not found."));
        return;
    }
    m_context.hooks().opener(kind).openRecord(id);
}

bool FindWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_results->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_results->indexAt(pos);
        if (index.isValid() && index.column() == PictureColumn)
            setHandCursor(m_results->viewport());
        else
            m_results->viewport()->unsetCursor();
    }
    // The move is passed on, so the table still handles it itself.
    return QWidget::eventFilter(watched, event);
}

FindWindows::FindWindows(AppContext &context, const HelpService *help, QWidget *mainWindow,
                         FindWindow::ShowRecord showRecord, FindTodayCommands &others)
    : m_context(context), m_help(help), m_mainWindow(mainWindow), m_showRecord(std::move(showRecord)), m_others(others)
{
}

// The find window is created without a parent, so one that is still open has to be deleted here.
FindWindows::~FindWindows() { delete m_window; }

void FindWindows::openFind(int kindIndex)
{
    // The callback is copied, not moved, into the window, because a later window needs it again.
    if (!m_window)
        m_window = new FindWindow(m_context, m_help, m_showRecord);
    // Prepared before it is raised, so the window does not come up with the hits of an earlier
    // search.
    m_window->prepare(kindIndex);
    centreWindow(m_window, m_mainWindow);
    restoreAndRaiseWindow(m_window);
    m_window->activateWindow();
}
