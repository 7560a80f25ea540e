/*
 * Keeps the month calendar, the day list or time grid, and the record lists in step with the
 * database. Calendar picks and change events meet in listSelectedDay, which reads the day in
 * m_state through reader() and fills whichever appointment view the list mode names. Views are
 * made on demand, so code that reaches m_list or m_gridPage either asks for them through dayList
 * and timeGrid or tests for null. m_state tells the selected date from the shown day: stepping
 * months can part them, and edits of an occurrence use the shown day. A changed record's ID waits
 * in m_announcedId until the next refill selects it.
 */
#include "workspace/ui/workspace.h"

#include "appointments/dayoccurrences.h"
#include "data/database.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/texts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "workspace/completionmark.h"
#include "workspace/daylistmodel.h"
#include "workspace/linkedappointment.h"
#include "workspace/occurrencemove.h"
#include "workspace/ui/daylistview.h"
#include "workspace/ui/monthcalendar.h"
#include "workspace/ui/timegrid.h"
#include "workspace/ui/timegridpage.h"
#include "workspace/ui/previewpopup.h"
#include "workspace/ui/recorddragging.h"
#include "workspace/ui/recordlistview.h"
#include "workspace/ui/workspacelists.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QAction>

Workspace::Workspace(AppContext &context, MainWindow &window, FindTodayCommands &windows, QObject *parent)
    : QObject(parent), m_context(context), m_window(window), m_windows(windows),
      m_state(context.clock().today().date(), LocaleValues::fromLocale(QLocale()).sundayFirst),
      m_marks(
          m_state,
          [this](QDate first, QDate last) -> std::optional<QList<DayRangeRow>> {
              // Without a database the answer is an empty list, which means no rows; an empty
              // optional comes only from readSpans itself. m_reader is declared before m_marks, so
              // it is constructed before this callback can run and destroyed after the marks.
              DayReader *r = reader();
              return r ? r->readSpans(first, last) : std::optional<QList<DayRangeRow>>(QList<DayRangeRow>());
          },
          [&context](bool dirty) { context.setMarksDirty(dirty); })
{
    m_state.setListMode(window.listMode());
    m_state.setShownDay(m_state.selectedDate());

    // The calendar replaces the placeholder of the left panel.
    m_calendar = new MonthCalendar(m_state, [this] { return today(); });
    window.setCalendar(m_calendar);
    m_calendar->setTodayRow(window.todayRow());
    m_calendar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_calendar, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = m_window.monthGridMenu())
            menu->popup(m_calendar->mapToGlobal(pos));
    });
    connect(m_calendar, &MonthCalendar::stepRequested, this, &Workspace::step);
    connect(m_calendar, &MonthCalendar::cellSelected, this, &Workspace::selectCell);
    connect(m_calendar, &MonthCalendar::pickReleased, this, [this] {
        if (m_state.followSelection())
            m_calendar->update();
    });
    connect(m_calendar, &MonthCalendar::dayDoubleClicked, this, [this] { m_windows.openTodayAt(m_state.selectedDate()); });
    // Any key other than Page Up and Page Down that arrives with this signal goes to today.
    connect(m_calendar, &MonthCalendar::pageKey, this, [this](int key) {
        if (key == Qt::Key_PageUp)
            previousMonth();
        else if (key == Qt::Key_PageDown)
            nextMonth();
        else
            goToToday();
    });
    connect(&m_marks, &MonthMarks::marksReady, m_calendar, qOverload<>(&QWidget::update));

    // WorkspaceLists takes the model by reference, so the model has to exist first.
    m_model = new DayListModel(this);
    m_lists = std::make_unique<WorkspaceLists>(context, window, *m_model);
    // Each page's list is made with its page, when the page is first shown or asked for.
    window.setPageListMaker([this](MainWindow::PageView view) { return makePageList(int(view)); });

    // Mark as completed: the two appointment toolbars and the day list's completion cell.
    for (MainWindow::PageView view : {MainWindow::PageView::DayList, MainWindow::PageView::TimeGrid})
        if (QAction *completed = window.toolAction(view, MainWindow::Tool::Completed))
            connect(completed, &QAction::triggered, this, &Workspace::markCompleted);
    connect(m_lists.get(), &WorkspaceLists::markCompletedRequested, this, &Workspace::markCompleted);
    // Records dragged onto the calendar. The drop is carried out once the drag has ended, so
    // that the lists refill outside the drag source's own event handling.
    connect(m_calendar, &MonthCalendar::recordDropped, this, [this](int column, int week, const RecordDrag &drag) {
        // The cell is turned into a date at once, while the grid still shows the month the record
        // was dropped on. The queued call then works on its own copies of the date and the drag.
        const QDate day = m_state.grid().dateAt(week, column);
        QMetaObject::invokeMethod(this, [this, day, drag] { dropRecord(day, drag); }, Qt::QueuedConnection);
    });

    // The "Time Grid" toggles of the two appointment toolbars.
    connect(window.toolAction(MainWindow::PageView::DayList, MainWindow::Tool::TimeGrid), &QAction::triggered, this,
            [this] { setListMode(QStringLiteral("Time")); });
    connect(window.toolAction(MainWindow::PageView::TimeGrid, MainWindow::Tool::TimeGrid), &QAction::triggered, this,
            [this] { setListMode(QStringLiteral("Day")); });

    DataEvents &events = context.events();
    // Only remembers the ID; the listing waits for appointmentsChanged. A writer therefore has to
    // announce the record first and the change second for its row to be selected.
    connect(&events, &DataEvents::recordChanged, this, [this](RecordKind kind, qint64 id) {
        if (kind == RecordKind::Appointment)
            m_announcedId = id;
    });
    connect(&events, &DataEvents::appointmentsChanged, this, [this] {
        // The marks are flagged before the listing, which can return early on another page.
        // std::exchange empties m_announcedId as it hands the value over: after ID 42 is
        // announced, this refill gets 42 and the next one gets none, so an old announcement can't
        // take the selection later.
        m_state.flagMarks(false);
        listSelectedDay(std::exchange(m_announcedId, std::nullopt));
    });
    // A bulk writer (an import, many pasted rows) announces once after its commit: the marks are
    // flagged and the day listed once, however many rows arrived.
    connect(&events, &DataEvents::recordsAdded, this, [this](RecordKind kind) {
        if (kind != RecordKind::Appointment)
            return;
        m_state.flagMarks(false);
        listSelectedDay();
    });
    connect(&events, &DataEvents::databaseReopened, this, [this] {
        // The reader is bound to the Database it was built with. Dropping it makes reader() build
        // a new one on the current database at the next read.
        m_reader.reset();
        m_state.flagMarks(false);
        listSelectedDay();
    });
}

// The main window outlives the workspace by a moment at the end of the run.
Workspace::~Workspace()
{
    m_window.setWorkspace(nullptr);
    // The maker captured this, so the window must not be able to call it once the workspace is
    // gone.
    m_window.setPageListMaker({});
}

// Called back by the window for a page's list. The day list and grid makers return the existing
// object on a repeated call, so asking twice makes no second view.
QWidget *Workspace::makePageList(int view)
{
    switch (MainWindow::PageView(view)) {
    case MainWindow::PageView::DayList: return makeDayList();
    case MainWindow::PageView::TimeGrid: return makeGridPage()->grid();
    case MainWindow::PageView::AddressBook: return m_lists->makeView(RecordListKind::Addresses);
    case MainWindow::PageView::Passwords: return m_lists->makeView(RecordListKind::Passwords);
    case MainWindow::PageView::Notes: return m_lists->makeView(RecordListKind::Notes);
    case MainWindow::PageView::Count: break;
    }
    return nullptr;
}

DayListView *Workspace::makeDayList()
{
    // Both the window's callback and dayList() end here, so the view is made by whichever comes
    // first and shared afterwards.
    if (m_list)
        return m_list;
    // The model already holds the stored sort, which the view's own first sort would undo.
    const int column = m_model->currentSortColumn();
    const Qt::SortOrder order = m_model->currentSortOrder();
    m_list = new DayListView(m_model);
    m_list->sortByDesign(column, order);
    m_lists->attachDayList(*m_list);
    return m_list;
}

TimeGridPage *Workspace::makeGridPage()
{
    if (m_gridPage)
        return m_gridPage;
    m_gridPage = new TimeGridPage(m_context, m_window, this);
    // A moved event shows its new place already; only the marks follow.
    connect(m_gridPage, &TimeGridPage::occurrenceMoved, this, [this] {
        // The grid has already updated the moved event itself. An ID announced during the write
        // would otherwise stay in m_announcedId and be selected by a later, unrelated refill.
        m_announcedId.reset();
        m_state.flagMarks(false);
    });
    // On the grid page Mark as completed follows the event selection, as on the day list the selected row.
    connect(m_gridPage->grid(), &TimeGrid::selectionChanged, this, &Workspace::updateGridCompleted);
    connect(m_gridPage->grid(), &TimeGrid::typedOnSlots, this, &Workspace::appointmentTitleTyped);
    connect(m_gridPage->grid(), &TimeGrid::draggedOut, this, [this](const QString &id) {
        // Event IDs are text on the grid and numbers in a drag. "42" starts a drag of record 42,
        // while an empty, non-numeric, zero or negative ID starts none.
        bool ok = false;
        const qint64 value = id.toLongLong(&ok);
        if (ok && value > 0)
            startRecordDrag(m_gridPage->grid(), RecordDrag{DragSource::TimeGrid, value});
    });
    return m_gridPage;
}

DayListView *Workspace::dayList()
{
    // Asking the window for the page normally leads back through makePageList, which fills m_list.
    // The closing makeDayList call returns that view, or makes one if the window did not.
    if (!m_list)
        m_window.pageList(MainWindow::PageView::DayList);
    return makeDayList();
}

TimeGrid *Workspace::timeGrid()
{
    if (!m_gridPage)
        m_window.pageList(MainWindow::PageView::TimeGrid);
    return makeGridPage()->grid();
}

QDate Workspace::today() const { return m_context.clock().today().date(); }

// Null means there is no database, which callers treat as nothing to read rather than as an error.
// The reader is made at the first use and kept until the database is reopened.
DayReader *Workspace::reader()
{
    Database *db = m_context.database();
    if (!db)
        return nullptr;
    if (!m_reader)
        m_reader = std::make_unique<DayReader>(*db);
    return m_reader.get();
}

void Workspace::applyDayNames()
{
    // Locale names that do not fit a column give way to the language's full names, or widen the
    // calendar and the left panel when no language holds them.
    QStringList names = m_context.localeValues().shortDayNames;
    // The calendar needs one name for each weekday; with any other count it keeps the names it
    // has.
    if (names.size() != 7)
        return;
    // One name wider than a cell is enough to replace the whole set, so locale and language names
    // are not mixed. A translation of "Monday" is taken as the sign that the language holds all
    // seven; without it the wide locale names stay.
    if (MonthCalendar::widestName(names, m_calendar->headerFont()) > MonthCalendar::CellWidth) {
        const TextSource *language = activeTextSource();
        if (language && !language->translation(QStringLiteral("Monday")).isNull())
            names = {uiText("Monday", "Mon"), uiText("Tuesday", "Tue"), uiText("Wednesday", "Wed"),
                     uiText("Thursday", "Thu"), uiText("Friday", "Fri"), uiText("Saturday", "Sat"),
                     uiText("Sunday", "Sun")};
    }
    // The left panel takes the calendar's width from its size hint.
    m_calendar->setDayNames(names);
}

void Workspace::refreshAllViews()
{
    // The names are applied on the first call only; later refreshes leave the header and the panel
    // width alone.
    if (!m_dayNamesApplied) {
        m_dayNamesApplied = true;
        applyDayNames();
    }
    m_state.setListMode(m_window.listMode());
    m_state.flagMarks(false);
    listSelectedDay();
    m_lists->refreshAll();
}

void Workspace::listSelectedDay(std::optional<qint64> announcedId)
{
    // Nothing is read while another page is in front. pageSelected lists the day when the
    // appointments page is selected, so a change skipped here shows up then.
    if (m_window.currentPage() != MainPage::Appointments)
        return;
    m_state.setListMode(m_window.listMode());
    const bool grid = m_state.showsTimeGrid();
    const QDate day = m_state.dayOfSelection();
    // Called for its effect: it makes sure m_gridPage exists before the lines below use it without
    // a test.
    if (grid)
        timeGrid();
    DayListView *list = grid ? nullptr : dayList();
    // The grid keeps its selected event while it lists the same day again.
    const std::optional<qint64> selectedId =
        !grid ? list->selectedId() : day == m_state.shownDay() ? m_gridPage->selectedId() : std::nullopt;
    // Selection and row number are both read before the refill, because the new listing replaces
    // the rows they refer to.
    const int previousRow = grid ? -1 : list->selectedRow();
    const Options *options = m_context.options();
    DayViewOptions view;
    view.sundayFirst = m_state.sundayFirst();
    if (options) {
        view.begin = dayTimeDisplayFromIndex(options->appointmentView.beginFormat);
        view.end = dayTimeDisplayFromIndex(options->appointmentView.endFormat);
    }
    DayReader *r = reader();
    if (!grid) {
        // Starts as an empty listing, not as an empty optional, so that a missing database shows
        // an empty day without a message. Only a failed readDay leaves the optional empty.
        std::optional<DayListing> listing = DayListing();
        if (r) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            listing = r->readDay(day, view.sundayFirst);
            // Restored before any message is shown, since override cursors stack and each one set
            // needs its own restore.
            QGuiApplication::restoreOverrideCursor();
        }
        // On failure the model still gets an empty listing and the new day. The old day's rows
        // then don't stay under the new date, and shownDay agrees with what is on screen when the
        // message appears.
        m_model->setListing(listing ? std::move(*listing) : DayListing(), day, view);
        m_state.setShownDay(day);
        if (!listing) {
            showMessage(&m_window, MessageKind::Error, m_context.database()->lastError());
            return;
        }
        list->selectRow(rowAfterRefill(*m_model, announcedId, selectedId, previousRow));
        return;
    }
    QList<DayEntry> entries;
    if (r) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto rows = r->read(day, day);
        QGuiApplication::restoreOverrideCursor();
        if (!rows) {
            // As in the list branch, a failed read empties the grid and moves the shown day before
            // the error is reported.
            m_gridPage->show(day, {}, std::nullopt);
            m_state.setShownDay(day);
            showMessage(&m_window, MessageKind::Error, m_context.database()->lastError());
            return;
        }
        entries = buildDayEntries(*rows, day, view);
    }
    // An announced event comes before the earlier selection: with 42 announced and 17 selected, 42
    // is asked for; with nothing announced, 17 is.
    m_gridPage->show(day, entries, announcedId ? announcedId : selectedId);
    m_state.setShownDay(day);
    // The refill may have dropped the selected event, so the tool's state is set again from what
    // is selected now.
    updateGridCompleted();
}

void Workspace::step(int months)
{
    // The arrows leave the day list on the day it shows until a day is picked.
    if (m_state.stepMonths(months))
        m_calendar->update();
}

void Workspace::selectCell(int column, int week)
{
    // False means the pick changes nothing to show, so neither a repaint nor a database read
    // follows.
    if (!m_state.selectCell(column, week))
        return;
    m_calendar->update();
    listSelectedDay();
}

void Workspace::setListMode(const QString &mode)
{
    // The window's mode has to be set before selectPage, because listSelectedDay copies the mode
    // back from the window and would otherwise fill the old kind of view.
    m_window.setListMode(mode);
    m_state.setListMode(mode);
    m_window.selectPage(MainPage::Appointments); // shows the page, lists the day, focuses while shown
}

QString Workspace::selectedRecordId(MainPage page) const
{
    if (page == MainPage::Appointments && m_state.showsTimeGrid()) {
        // A const query can't make the grid page, so a page not yet made counts as no selection
        // and gives an empty string.
        const auto id = m_gridPage ? m_gridPage->selectedId() : std::nullopt;
        return id ? QString::number(*id) : QString();
    }
    const auto id = m_lists->selectedId(page);
    return id ? QString::number(*id) : QString();
}

std::optional<std::pair<Moment, Moment>> Workspace::selectedTimeRange() const
{
    if (!m_gridPage)
        return std::nullopt;
    const std::optional<TimeGridSpan> range = m_gridPage->grid()->selectedRange();
    return range ? std::optional(std::make_pair(range->start, range->finish)) : std::nullopt;
}

void Workspace::showAppointment(QDate day, qint64 id)
{
    // A new month clears the marks; on the same month they are flagged to be computed again.
    if (!m_state.showDate(day))
        m_state.flagMarks(false);
    m_calendar->update();
    // Selecting the page comes before selectRecord, since the day has to be listed for its row or
    // event to be found.
    m_window.selectPage(MainPage::Appointments);
    // In list mode a record that isn't found clears the row, so the refill's own choice of row
    // doesn't pass for the requested appointment. In grid mode the selection is left as it is.
    if (!selectRecord(MainPage::Appointments, id) && !m_state.showsTimeGrid())
        dayList()->selectRow(-1);
}

bool Workspace::selectRecord(MainPage page, qint64 id)
{
    if (page == MainPage::Appointments && m_state.showsTimeGrid())
        return timeGrid()->selectEvent(QString::number(id));
    return m_lists->selectRecord(page, id);
}

void Workspace::refreshAddressList() { m_lists->refreshAddressList(); }
void Workspace::closePreview() { m_lists->closePreview(); }

QList<std::pair<QString, qint64>> Workspace::addressContacts(int *current) const
{
    const RecordListModel *model = m_lists->model(RecordListKind::Addresses);
    QList<std::pair<QString, qint64>> contacts;
    for (int row = 0; row < model->recordCount(); ++row)
        contacts.append({model->index(row, RecordListModel::Title).data().toString(), *model->idAt(row)});
    // The view can have a row selected that holds no record. With three records, row 2 is passed
    // on as 2, while row 3 becomes -1. The caller must pass a valid pointer, as it is written
    // without a test.
    const int selected = m_lists->view(RecordListKind::Addresses)->selectedRow();
    *current = selected >= 0 && selected < model->recordCount() ? selected : -1;
    return contacts;
}

void Workspace::openPhoneDialer()
{
    if (!m_phoneDialer)
        return;
    int current = -1;
    const QList<std::pair<QString, qint64>> contacts = addressContacts(&current);
    m_phoneDialer(contacts, current);
}
void Workspace::writeListSettings() { m_lists->writeListSettings(); }
bool Workspace::previewExists() const { return m_lists->previewExists(); }
bool Workspace::previewVisible() const { return m_lists->previewVisible(); }
void Workspace::showPreview(WorkspaceList list) { m_lists->showPreview(list); }

void Workspace::pageSelected(MainPage page)
{
    if (page == MainPage::Appointments)
        listSelectedDay();
    else
        m_lists->pageShown(page);
}

void Workspace::refreshSelectedDay() { listSelectedDay(); }

void Workspace::goToToday()
{
    // The date changes on every page, but the listing below happens only on the appointments page;
    // elsewhere the day is listed when that page is selected.
    m_state.showDate(today());
    m_calendar->update();
    listSelectedDay();
}

bool Workspace::isMonthCalendar(const QObject *receiver) const { return receiver == m_calendar; }

WorkspaceList Workspace::listOf(const QObject *receiver) const { return m_lists->listOf(receiver); }

bool Workspace::hasCurrentRecord(WorkspaceList list) const
{
    // Indexed by the numeric value of list, so the order here must match WorkspaceList.
    // Appointments asks the day list's selection even in grid mode, unlike selectedRecordId.
    static const MainPage pages[] = {MainPage::None, MainPage::Appointments, MainPage::AddressBook,
                                     MainPage::Passwords, MainPage::Notes};
    return m_lists->selectedId(pages[int(list)]).has_value();
}

// ---------------------------------------------------------------------------------------------
// Completion, drops and printing

void Workspace::updateGridCompleted()
{
    // Also runs before the grid page exists, in which case the tool is disabled.
    if (QAction *completed = m_window.toolAction(MainWindow::PageView::TimeGrid, MainWindow::Tool::Completed))
        completed->setEnabled(m_gridPage && m_gridPage->selectedId().has_value());
}

// Turns an outcome into one question for the callers: was something written? Only Moved says yes.
// Failed is reported here, so callers just stop on false and must not show the error again.
bool Workspace::afterOccurrenceChange(const OccurrenceMove &result)
{
    switch (result.outcome) {
    case OccurrenceMove::Moved: return true;
    case OccurrenceMove::Failed: showMessage(&m_window, MessageKind::Error, result.error); return false;
    case OccurrenceMove::Unchanged:
    case OccurrenceMove::EditorOpen: // raised instead
    case OccurrenceMove::Gone: break;
    }
    return false;
}

// The occurrence is named by ID and shown day, not by the selected date: after the month arrows
// the list can still show the earlier day, and the selected row belongs to that one. The leading
// :: is needed because the plain name would find this member, which takes no arguments.
void Workspace::markCompleted()
{
    const std::optional<qint64> id = m_state.showsTimeGrid() ? (m_gridPage ? m_gridPage->selectedId() : std::nullopt)
                                                              : (m_list ? m_list->selectedId() : std::nullopt);
    // No selection, or a view not made yet, ends the command quietly.
    if (!id)
        return;
    // The written row (the occurrence's own row after a split) was announced: the refill selects it.
    if (afterOccurrenceChange(::markCompleted(m_context, *id, m_state.shownDay())))
        emit m_context.events().appointmentsChanged();
}

void Workspace::dropRecord(QDate day, const RecordDrag &drag)
{
    if (!WorkspaceState::isShowable(day))
        return;
    // A drag that moves no appointment becomes a link to the record, and the record itself is only
    // read.
    if (!drag.movesAppointment()) {
        linkRecord(day, drag);
        return;
    }
    const QDate shown = m_state.shownDay();
    // The occurrence moves from the shown day to the drop day. With the 14th listed, a drop on the
    // 20th moves it there, and a drop on the 14th changes nothing.
    if (day == shown)
        return;
    if (!afterOccurrenceChange(moveOccurrenceToDay(m_context, drag.id, shown, day)))
        return;
    // The calendar goes to the day (a grey day brings its month); the refill lists it and
    // selects the moved row or event.
    m_state.showDate(day);
    m_calendar->update();
    // Sent after showDate because the handler lists the day selected in m_state. Sent earlier, it
    // would refill the old day and use up the announced ID there.
    emit m_context.events().appointmentsChanged();
}

void Workspace::linkRecord(QDate day, const RecordDrag &drag)
{
    Database *db = m_context.database();
    // Without an opener there is no editor to fill, so the record isn't read at all.
    if (!db || !db->isOpen() || !m_openLinked)
        return;
    const ReadResult<std::optional<Row>> read = db->readById(QLatin1String(recordTableName(drag.kind())), drag.id);
    if (read.failed()) {
        showMessage(&m_window, MessageKind::Error, read.error());
        return;
    }
    // The read can succeed and still find no row, for example when the record has been deleted.
    // That is not an error, and no editor opens.
    if (!read->has_value())
        return;
    const Options *options = m_context.options();
    // The state is built from the record's title, the drop day and the current time. Without
    // options the sound is off and its file name empty.
    m_openLinked(linkedAppointment(drag.kind(), drag.id, (*read)->text(QStringLiteral("Title")), day,
                                   m_context.clock().now(), options && options->appointments.playSound,
                                   options ? options->appointments.soundFile : QString(),
                                   uiText("AutoHyperlink text", "This record is linked to:")));
}

void Workspace::printPage(MainPage page)
{
    // None is tested first, so the check for an open report, which may refuse, runs only for a
    // page that can be printed.
    if (page == MainPage::None || refuseWhileReportOpen(&m_window))
        return;
    PrintPreset preset;
    preset.page = page;
    if (page == MainPage::Appointments) {
        preset.day = m_state.selectedDate();
        preset.sortColumn = m_model ? m_model->sortColumn() : -1;
    } else {
        preset.recordId = m_lists->selectedId(page);
        // The dialog is offered the current record only when one is selected; recordId and
        // currentRecord always agree.
        preset.currentRecord = preset.recordId.has_value();
        // Any page other than the address book and passwords counts as Notes here, so a new record
        // page needs its own case.
        const RecordListKind kind = page == MainPage::AddressBook ? RecordListKind::Addresses
            : page == MainPage::Passwords                       ? RecordListKind::Passwords
                                                                : RecordListKind::Notes;
        if (const RecordListModel *model = m_lists->model(kind))
            preset.sortColumn = model->currentSortColumn();
    }
    // The pointer needs no test: setPrintDialogs swaps null for m_noPrintDialogs.
    m_printDialogs->showPrintDialog(&m_window, preset);
}
