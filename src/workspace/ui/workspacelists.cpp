/*
 * Manages the address, password and note lists, and links them and the day list to the main
 * window's toolbar, quick search and preview pop-up. The models are made at once and sorted by the
 * stored settings, while a view is made on demand. Data events go through refresh, which fills the
 * list of the current page and marks a hidden one stale, to be filled by ensureFilled when its
 * page is shown or an accessor asks for it. fill then replaces the rows and picks the selection,
 * and updateTools derives the button states from it. Arrays of models, views, stale flags and
 * pending IDs are indexed by int(kind), so the enumerators must stay 0 to 2.
 */
#include "workspace/ui/workspacelists.h"

#include "data/database.h"
#include "shell/appcontext.h"
#include "shell/optionsrules.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/customtitles.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "workspace/daylistmodel.h"
#include "workspace/listroles.h"
#include "workspace/ui/daylistview.h"
#include "workspace/ui/listcellcommands.h"
#include "workspace/ui/previewpopup.h"
#include "workspace/ui/recorddragging.h"
#include "workspace/ui/recordlistview.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>

namespace {

using Tool = MainWindow::Tool;
using PageView = MainWindow::PageView;

// Gathers what differs between the three lists in one layout value, which makeView hands to the
// view's constructor. The title is set before the switch because rows of the three kinds are
// dragged by that column.
ListViewLayout specOf(RecordListKind kind)
{
    ListViewLayout layout;
    layout.dragColumns = {RecordListModel::Title};
    switch (kind) {
    case RecordListKind::Addresses:
        layout.objectName = QStringLiteral("addressList");
        layout.lastColumn = RecordListModel::Details;
        layout.widths = {344, 20, 20, 20};
        layout.quietHeaderEdges = {0, 1, 2, 3};
        layout.leftPictures = {RecordListModel::Email, RecordListModel::Web};
        break;
    case RecordListKind::Passwords:
        layout.objectName = QStringLiteral("passwordList");
        layout.lastColumn = RecordListModel::Location;
        layout.widths = {364, 20, 20};
        layout.quietHeaderEdges = {0, 1, 2};
        break;
    case RecordListKind::Notes:
        layout.objectName = QStringLiteral("noteList");
        layout.widthRule = ListWidthRule::Notes;
        layout.lastColumn = RecordListModel::Body;
        layout.widths = {321, 63, 20};
        layout.resizable = {RecordListModel::Modified};
        layout.quietHeaderEdges = {0, 1, 2};
        layout.silverLeftEdges = {RecordListModel::Modified, RecordListModel::Body};
        break;
    }
    return layout;
}

PageView viewOf(RecordListKind kind)
{
    // The switch has no default, so a compiler can warn when an enumerator is added and left out.
    // The return after it serves values outside the enumeration.
    switch (kind) {
    case RecordListKind::Addresses: return PageView::AddressBook;
    case RecordListKind::Passwords: return PageView::Passwords;
    case RecordListKind::Notes: return PageView::Notes;
    }
    return PageView::AddressBook;
}

// The settings key of a list's layout.
QString keyOf(RecordListKind kind)
{
    switch (kind) {
    case RecordListKind::Addresses: return QStringLiteral("Address");
    case RecordListKind::Passwords: return QStringLiteral("Passwords");
    case RecordListKind::Notes: return QStringLiteral("Notes");
    }
    return {};
}

// Tells a missing or unreadable number apart from a stored zero, so callers can apply their own
// fallback. Text " 63 " gives 63 and "0" gives 0, while "abc" or an absent key gives nullopt.
std::optional<int> storedInt(const SettingsStore &settings, const QString &path)
{
    if (!settings.contains(path))
        return std::nullopt;
    bool ok = false;
    const int value = settings.readString(path).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Accepts a null action, so updateTools can pass on a toolAction result without checking it first.
void setToolEnabled(QAction *action, bool enabled)
{
    if (action && action->isEnabled() != enabled)
        action->setEnabled(enabled);
}

} // namespace

// An appointment has no list here: ok becomes false and the returned Addresses is just a filler,
// so callers must test ok before using the result. The pointer is written without a check and must
// not be null.
RecordListKind recordListKindOf(RecordKind kind, bool *ok)
{
    *ok = kind != RecordKind::Appointment;
    switch (kind) {
    case RecordKind::Password: return RecordListKind::Passwords;
    case RecordKind::Note: return RecordListKind::Notes;
    default: return RecordListKind::Addresses;
    }
}

WorkspaceLists::WorkspaceLists(AppContext &context, MainWindow &window, DayListModel &dayModel, QObject *parent)
    : QObject(parent), m_context(context), m_window(window), m_dayModel(dayModel),
      m_cells(new ListCellCommands(context, &window))
{
    // The models are cheap and hold the stored sort; the views wait for their pages.
    for (RecordListKind kind : {RecordListKind::Addresses, RecordListKind::Passwords, RecordListKind::Notes})
        m_models[int(kind)] = new RecordListModel(kind, this);
    // A reset can change what the selected row holds without the selection moving, so
    // selectionMoved alone would leave the day list's buttons out of date.
    connect(&m_dayModel, &QAbstractItemModel::modelReset, this, [this] { updateTools(WorkspaceList::Appointments); });

    connect(&m_window, &MainWindow::quickSearchEdited, this, &WorkspaceLists::quickSearch);
    // Find Next repeats the search with the text still in the field. quickSearch passes the
    // selected row to the model along with it, so a repeat starts from the latest hit.
    if (QAction *next = m_window.toolAction(PageView::AddressBook, Tool::FindNext))
        connect(next, &QAction::triggered, this, [this] { quickSearch(m_window.quickSearchText()); });
    connect(&m_window, &MainWindow::textsTranslated, this, &WorkspaceLists::translateHeaders);

    DataEvents &events = context.events();
    // The changed record's ID is passed along so that it ends up selected, at once or when its
    // hidden page is next filled. Appointments drop out through ok.
    connect(&events, &DataEvents::recordChanged, this, [this](RecordKind kind, qint64 id) {
        bool ok = false;
        const RecordListKind list = recordListKindOf(kind, &ok);
        if (ok)
            refresh(list, id);
    });
    // This event names no record, so the refresh tries to keep the present selection.
    connect(&events, &DataEvents::recordsAdded, this, [this](RecordKind kind) {
        bool ok = false;
        const RecordListKind list = recordListKindOf(kind, &ok);
        if (ok)
            refresh(list);
    });
    connect(&events, &DataEvents::recordDeleted, this, &WorkspaceLists::afterDelete);
    connect(&events, &DataEvents::databaseClosing, this, [this] {
        closePreview();
        for (RecordListModel *model : m_models)
            model->finishCells();
    });
    connect(&events, &DataEvents::databaseReopened, this, &WorkspaceLists::refreshAll);

    // Both calls go through m_models, so they must stay after the loop that creates the models.
    translateHeaders();
    readListSettings();
}

WorkspaceLists::~WorkspaceLists() { closePreview(); }

void WorkspaceLists::attachDayList(DayListView &dayList)
{
    // Until this pointer is set, updateTools returns early for appointments. That is why the
    // function ends with a call to it, once the day list can be read.
    m_dayList = &dayList;
    connect(m_dayList, &RecordListView::editRequested, this,
            [this] { m_window.toolAction(PageView::DayList, Tool::Edit)->trigger(); });
    connect(m_dayList, &RecordListView::newRequested, this,
            [this] { m_window.toolAction(PageView::DayList, Tool::New)->trigger(); });
    // The click on the completion cell is passed on without its row, so a receiver of the signal
    // has to find the record by other means, such as the selection.
    connect(m_dayList, &RecordListView::pictureClicked, this, [this](int row, int column) {
        if (column == DayListModel::Description)
            showPreview(WorkspaceList::Appointments, row);
        else if (column == DayListModel::Completion)
            emit markCompletedRequested();
    });
    connectDrag(m_dayList, DragSource::DayList);
    connect(m_dayList, &RecordListView::selectionMoved, this, [this] { updateTools(WorkspaceList::Appointments); });
    updateTools(WorkspaceList::Appointments);
}

RecordListView *WorkspaceLists::makeView(RecordListKind kind)
{
    // Makes repeated calls harmless: the page maker, ensureFilled and fill can each get here, and
    // they must share one view and one set of connections.
    if (RecordListView *made = m_views[int(kind)])
        return made;
    RecordListModel *model = m_models[int(kind)];
    auto *view = new RecordListView(model, model, specOf(kind));
    // The view's own initial sort gives way to the stored one the model holds.
    view->sortByDesign(model->sortColumn(), model->sortOrder());
    // Moves ownership from this object to the view, so from here on the model is destroyed
    // together with the view that displays it.
    model->setParent(view);
    view->setAccessibleName(keyOf(kind));
    // Must be stored before the updateTools call at the end, which looks the view up in this array
    // and would otherwise do nothing.
    m_views[int(kind)] = view;
    // A stored width below the minimum is raised to it. Without a stored value the column keeps
    // the width from specOf.
    if (kind == RecordListKind::Notes && m_notesWidth)
        view->horizontalHeader()->resizeSection(RecordListModel::Modified, std::max(*m_notesWidth, MinimumResizableWidth));
    const PageView page = viewOf(kind);
    const WorkspaceList list = kind == RecordListKind::Addresses ? WorkspaceList::Addresses
                               : kind == RecordListKind::Passwords ? WorkspaceList::Passwords
                                                                   : WorkspaceList::Notes;
    connect(view, &RecordListView::editRequested, this, [this, page] { m_window.toolAction(page, Tool::Edit)->trigger(); });
    connect(view, &RecordListView::newRequested, this, [this, page] { m_window.toolAction(page, Tool::New)->trigger(); });
    connect(view, &RecordListView::selectionMoved, this, [this, list] { updateTools(list); });
    // Details and Body cells open the preview, which looks up the record itself; the other picture
    // cells need the ID here, and a row without one is ignored. The kind is tested along with the
    // column because the three lists take their column constants from the same model class.
    connect(view, &RecordListView::pictureClicked, this, [this, kind, list, view](int row, int column) {
        if ((kind == RecordListKind::Addresses && column == RecordListModel::Details)
            || (kind == RecordListKind::Notes && column == RecordListModel::Body)) {
            showPreview(list, row);
            return;
        }
        const std::optional<qint64> id = view->access()->idAt(row);
        if (!id)
            return;
        if (kind == RecordListKind::Addresses && (column == RecordListModel::Email || column == RecordListModel::Web))
            m_cells->openAddressLines(*id, column == RecordListModel::Email ? AddressLinesMenu::Kind::Mail
                                                                           : AddressLinesMenu::Kind::Web);
        else if (kind == RecordListKind::Passwords && column == RecordListModel::Login)
            m_cells->openCopyMenu(*id);
        else if (kind == RecordListKind::Passwords && column == RecordListModel::Location)
            m_cells->openLocation(*id);
    });
    connectDrag(view, kind == RecordListKind::Addresses   ? DragSource::AddressList
                      : kind == RecordListKind::Passwords ? DragSource::PasswordList
                                                          : DragSource::NoteList);
    updateTools(list);
    return view;
}

// The row is turned into a record ID when the drag begins, so the drag data does not depend on
// later row order. A row without a record starts no drag.
void WorkspaceLists::connectDrag(RecordListView *view, DragSource source)
{
    connect(view, &RecordListView::dragRequested, this, [view, source](int row) {
        if (const std::optional<qint64> id = view->access() ? view->access()->idAt(row) : std::nullopt)
            startRecordDrag(view, RecordDrag{source, *id});
    });
}

// Asking for one of the three record lists goes through view(), which may create and fill it. The
// day list is returned as it stands, possibly null.
RecordListView *WorkspaceLists::listOfPage(MainPage page) const
{
    switch (page) {
    case MainPage::Appointments: return m_dayList;
    case MainPage::AddressBook: return view(RecordListKind::Addresses);
    case MainPage::Passwords: return view(RecordListKind::Passwords);
    case MainPage::Notes: return view(RecordListKind::Notes);
    default: return nullptr;
    }
}

WorkspaceList WorkspaceLists::listOf(const QObject *receiver) const
{
    if (!receiver)
        return WorkspaceList::None;
    // The order must match the values of RecordListKind, since lists[i] is paired with m_views[i].
    // The array is read directly so that identifying a receiver does not create or fill a view.
    const WorkspaceList lists[] = {WorkspaceList::Addresses, WorkspaceList::Passwords, WorkspaceList::Notes};
    // The viewport is compared too, because Qt delivers mouse events of a scrolling view to its
    // viewport and key events to the view itself.
    for (int i = 0; i < 3; ++i)
        if (m_views[i] && (receiver == m_views[i] || receiver == m_views[i]->viewport()))
            return lists[i];
    if (m_dayList && (receiver == m_dayList || receiver == m_dayList->viewport()))
        return WorkspaceList::Appointments;
    return WorkspaceList::None;
}

bool WorkspaceLists::customTitleChosen() const { return DatabaseCustomTitles(m_context).isCustomTitleChosen(); }

bool WorkspaceLists::isShown(RecordListKind kind) const
{
    return m_window.currentView() == viewOf(kind);
}

// For a hidden page, a refresh without an ID leaves an earlier pending one in place. After ID 7
// and then a plain refresh, 7 is still selected at the next fill; a later ID 9 replaces it.
void WorkspaceLists::refresh(RecordListKind kind, std::optional<qint64> selectId)
{
    const int k = int(kind);
    if (!isShown(kind)) {
        m_stale[k] = true;
        if (selectId)
            m_pendingSelect[k] = selectId;
        return;
    }
    fill(kind, selectId ? selectId : m_pendingSelect[k]);
}

// Const because the accessors model() and view() are const, although they build and fill on
// demand; the const_casts below exist for that.
void WorkspaceLists::ensureFilled(RecordListKind kind) const
{
    // A list asked for is made with its page, so that it is where the user will see it.
    if (!m_views[int(kind)])
        m_window.pageList(viewOf(kind));
    // Covers the case where asking the window for the page's list has not led to makeView.
    if (!m_views[int(kind)])
        const_cast<WorkspaceLists *>(this)->makeView(kind);
    // fill takes the pending ID by value, so it can reset the stored one at its start without
    // losing the ID it was given.
    if (m_stale[int(kind)])
        const_cast<WorkspaceLists *>(this)->fill(kind, m_pendingSelect[int(kind)]);
}

void WorkspaceLists::pageShown(MainPage page)
{
    // The two arrays are paired by index. The appointments page matches none of them, as its list
    // is not filled here.
    const RecordListKind kinds[] = {RecordListKind::Addresses, RecordListKind::Passwords, RecordListKind::Notes};
    const MainPage pages[] = {MainPage::AddressBook, MainPage::Passwords, MainPage::Notes};
    for (int i = 0; i < 3; ++i)
        if (pages[i] == page)
            ensureFilled(kinds[i]);
}

void WorkspaceLists::fill(RecordListKind kind, std::optional<qint64> selectId)
{
    // The flag and the pending ID are cleared before any work, so that an accessor reached during
    // the fill sees the list as fresh and does not start a second fill.
    m_stale[int(kind)] = false;
    m_pendingSelect[int(kind)].reset();
    RecordListModel *model = m_models[int(kind)];
    RecordListView *view = m_views[int(kind)] ? m_views[int(kind)] : makeView(kind);
    // The selected ID and row are taken before the model's rows are replaced, since afterwards
    // they could no longer be read.
    const std::optional<qint64> previousId = view->selectedId();
    const int previousRow = view->selectedRow();
    Database *db = m_context.database();
    QString error;
    bool ok = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    view->setUpdatesEnabled(false);
    // The custom title choice is looked up for the address list alone. Without an open database
    // the list is emptied instead of keeping old rows.
    if (db && db->isOpen())
        ok = model->refillByScreens(*db, kind == RecordListKind::Addresses && customTitleChosen(), &error);
    else
        model->setRows({});
    view->fillRows();
    view->fitColumns();
    // Tries the announced record, then the one selected before, then the old position clamped to
    // the rows left. With old row 9 and 5 records, row 4 is chosen; with no records or no earlier
    // selection the result is row 0.
    if (!(selectId && view->selectId(*selectId)) && !(previousId && view->selectId(*previousId)))
        view->selectRow(std::clamp(previousRow, 0, std::max(0, model->recordCount() - 1)));
    view->setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    // Reported last, so that the message box does not appear under the wait cursor or over a view
    // whose updates are still off.
    if (!ok)
        showMessage(&m_window, MessageKind::Error, error);
}

void WorkspaceLists::refreshAll()
{
    closePreview();
    for (RecordListKind kind : {RecordListKind::Addresses, RecordListKind::Passwords, RecordListKind::Notes})
        refresh(kind);
}

void WorkspaceLists::afterDelete(RecordKind kind, qint64 id)
{
    // Comes before the list lookup, because that returns early for appointments and their preview
    // has to close as well. Kind and ID must both match.
    if (m_preview && m_preview->recordKind() == kind && m_preview->recordId() == id)
        closePreview();
    bool ok = false;
    const RecordListKind list = recordListKindOf(kind, &ok);
    if (!ok)
        return;
    if (!isShown(list)) {
        // Filled when shown: the deleted record's row is then taken by the next one, as below.
        refresh(list);
        return;
    }
    RecordListView *view = m_views[int(list)];
    // Read before the refresh, which moves the selection. With 5 records and row 2 selected, 4
    // remain and row 2 is selected again; with row 4 selected, 4 is no longer below 4 and row 3 is
    // taken.
    const int row = view->selectedRow();
    refresh(list);
    // The row that took the deleted one's place, else the one before it.
    const int records = m_models[int(list)]->recordCount();
    view->selectRow(std::max(0, row < records ? row : row - 1));
}

std::optional<qint64> WorkspaceLists::selectedId(MainPage page) const
{
    // Going through listOfPage brings a stale list up to date first, so the ID returned belongs to
    // the current rows.
    const RecordListView *list = listOfPage(page);
    return list ? list->selectedId() : std::nullopt;
}

bool WorkspaceLists::selectRecord(MainPage page, qint64 id)
{
    RecordListView *list = listOfPage(page);
    return list && list->selectId(id);
}

void WorkspaceLists::quickSearch(const QString &text)
{
    // Fetching the view fills a stale list, so the search runs over current records. A negative
    // result leaves the selection where it is.
    RecordListView *view = this->view(RecordListKind::Addresses);
    const int row = model(RecordListKind::Addresses)->quickSearch(text, view->selectedRow());
    if (row >= 0)
        view->selectRow(row);
}

// Reads m_views and m_models directly instead of through the accessors, which could start a fill
// while makeView or fill is still at work. Passwords fall to the default, having no button that
// depends on the selection.
void WorkspaceLists::updateTools(WorkspaceList list)
{
    switch (list) {
    case WorkspaceList::Appointments: {
        if (!m_dayList)
            break;
        const int row = m_dayList->selectedRow();
        const bool record = m_dayList->selectedId().has_value();
        // The picture role is queried only when a record is selected. Completed needs just a
        // record, while Sticker also needs a description.
        const bool text = record
            && m_dayModel.index(row, DayListModel::Description).data(ListRoles::Picture).toInt() == ListPicture::HasText;
        setToolEnabled(m_window.toolAction(PageView::DayList, Tool::Completed), record);
        setToolEnabled(m_window.toolAction(PageView::DayList, Tool::Sticker), text);
        break;
    }
    // The tools follow the views as they are; a list waiting to be filled updates them when filled.
    case WorkspaceList::Addresses:
        if (const RecordListView *addresses = m_views[int(RecordListKind::Addresses)])
            setToolEnabled(m_window.toolAction(PageView::AddressBook, Tool::Sticker), addresses->selectedId().has_value());
        break;
    case WorkspaceList::Notes: {
        const RecordListView *notes = m_views[int(RecordListKind::Notes)];
        if (!notes)
            break;
        const RecordListModel *model = m_models[int(RecordListKind::Notes)];
        const int row = notes->selectedRow();
        // Tested before recordAt is called, since the row is negative without a selection and
        // could lie past the end of an empty or shortened model.
        const bool body = row >= 0 && row < model->recordCount() && model->recordAt(row).hasBody;
        setToolEnabled(m_window.toolAction(PageView::Notes, Tool::Sticker), body);
        break;
    }
    default:
        break;
    }
}

void WorkspaceLists::translateHeaders()
{
    const QString title = uiText("Title", "Title");
    const QString modified = uiText("Modified", "Modified");
    // Set on the models, not the views, so a list whose view is made later already has its
    // translated headers.
    for (RecordListModel *model : m_models)
        model->setHeaderTexts(title, modified);
    m_dayModel.setHeaderTexts(title, uiText("Begin", "Begin:"), uiText("Tasks List Due", "Due date"));
}

void WorkspaceLists::readListSettings()
{
    const SettingsStore &settings = m_context.settings();
    // Reads a pair of keys, such as Tasks/AppSort and Tasks/AppSortDirection, and hands
    // parseListSort the columns permitted for that list with the column to fall back on.
    const auto sortOf = [&settings](const QString &key, const QString &sortName, const QList<int> &allowed, int fallback) {
        return parseListSort(storedInt(settings, key + QLatin1Char('/') + sortName),
                             settings.readString(key + QLatin1Char('/') + sortName + QStringLiteral("Direction")),
                             allowed, fallback);
    };
    const ListSort day = sortOf(QStringLiteral("Tasks"), QStringLiteral("AppSort"), {0, 4, 5, 8, 9}, DayListModel::BeginKey);
    m_dayModel.sortBy(day.column, day.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (const Options *options = m_context.options()) {
        const std::optional<int> begin = storedInt(settings, QStringLiteral("Tasks/AppColWidth"));
        const std::optional<int> end = storedInt(settings, QStringLiteral("Tasks/AppColWidth2"));
        // A missing second width takes the first: with 80 stored for begin and nothing for end,
        // both are passed as 80.
        const DayListColumnWidths widths = dayListColumnWidths(options->appointmentView, begin, end ? end : begin, 96);
        m_window.applyDayListColumns(widths);
        // Widths that are not positive are not remembered, so writeListSettings has nothing to
        // write for them if the day list is never made.
        if (widths.begin > 0)
            m_dayWidths[0] = widths.begin;
        if (widths.end > 0)
            m_dayWidths[1] = widths.end;
    }
    for (RecordListKind kind : {RecordListKind::Addresses, RecordListKind::Passwords, RecordListKind::Notes}) {
        const QList<int> allowed = kind == RecordListKind::Notes ? QList<int>{0, RecordListModel::ModifiedKey} : QList<int>{0};
        const ListSort sort = sortOf(keyOf(kind), QStringLiteral("Sort"), allowed, 0);
        m_models[int(kind)]->sortBy(sort.column, sort.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // Kept until makeView applies it to the notes view, or until writeListSettings stores it again
    // because that view was not made.
    m_notesWidth = storedInt(settings, QStringLiteral("Notes/ColWidth"));
}

void WorkspaceLists::writeListSettings()
{
    SettingsStore &settings = m_context.settings();
    const QString widthKeys[2] = {QStringLiteral("Tasks/AppColWidth"), QStringLiteral("Tasks/AppColWidth2")};
    const int widthColumns[2] = {DayListModel::Begin, DayListModel::End};
    for (int i = 0; i < 2; ++i) {
        // A hidden column writes nothing, which leaves its stored width untouched. If the day list
        // does not exist, the width remembered at reading is written back.
        if (m_dayList && !m_dayList->isColumnHidden(widthColumns[i]))
            settings.writeInt(widthKeys[i], m_dayList->chosenColumnWidth(widthColumns[i]));
        else if (!m_dayList && m_dayWidths[i])
            settings.writeInt(widthKeys[i], *m_dayWidths[i]);
    }
    settings.writeInt(QStringLiteral("Tasks/AppSort"), m_dayModel.currentSortColumn());
    settings.writeString(QStringLiteral("Tasks/AppSortDirection"),
                         sortDirectionText(m_dayModel.currentSortOrder() == Qt::DescendingOrder));
    for (RecordListKind kind : {RecordListKind::Addresses, RecordListKind::Passwords, RecordListKind::Notes}) {
        const RecordListModel *model = m_models[int(kind)];
        settings.writeInt(keyOf(kind) + QStringLiteral("/Sort"), model->sortColumn());
        settings.writeString(keyOf(kind) + QStringLiteral("/SortDirection"),
                             sortDirectionText(model->sortOrder() == Qt::DescendingOrder));
    }
    // Looks at the array and not at view(), so saving the settings does not create or fill the
    // notes list.
    if (const RecordListView *notes = m_views[int(RecordListKind::Notes)])
        settings.writeInt(QStringLiteral("Notes/ColWidth"), notes->chosenColumnWidth(RecordListModel::Modified));
    else if (m_notesWidth)
        settings.writeInt(QStringLiteral("Notes/ColWidth"), *m_notesWidth);
}

// ---------------------------------------------------------------------------------------------
// Preview

void WorkspaceLists::showPreview(WorkspaceList list)
{
    // Passwords and None give no view, so the call does nothing for them.
    RecordListView *view = list == WorkspaceList::Appointments ? m_dayList
                           : list == WorkspaceList::Addresses  ? this->view(RecordListKind::Addresses)
                           : list == WorkspaceList::Notes      ? this->view(RecordListKind::Notes)
                                                               : nullptr;
    if (view)
        showPreview(list, view->selectedRow());
}

void WorkspaceLists::showPreview(WorkspaceList list, int row)
{
    RecordListView *view = nullptr;
    RecordKind kind = RecordKind::Appointment;
    int column = 0;
    switch (list) {
    case WorkspaceList::Appointments:
        view = m_dayList;
        column = DayListModel::Description;
        break;
    case WorkspaceList::Addresses:
        view = this->view(RecordListKind::Addresses);
        kind = RecordKind::Address;
        column = RecordListModel::Details;
        break;
    case WorkspaceList::Notes:
        view = this->view(RecordListKind::Notes);
        kind = RecordKind::Note;
        column = RecordListModel::Body;
        break;
    default:
        return;
    }
    if (!view)
        return;
    // Only a row that shows the preview picture has something to preview.
    const std::optional<qint64> id = view->access()->idAt(row);
    if (!id || view->model()->index(row, column).data(ListRoles::Picture).toInt() != ListPicture::HasText)
        return;
    // The pop-up is reused from row to row. The guarded pointer turns null if the pop-up is
    // destroyed elsewhere, and a new one is then made here.
    if (!m_preview)
        m_preview = new PreviewPopup(m_context);
    // On failure the pop-up is closed, as it might otherwise stay open for the record shown
    // before.
    if (!m_preview->fill(kind, *id)) {
        closePreview();
        return;
    }
    // Places the pop-up just below the row. QRect::bottom() is top plus height minus 1, so a row
    // at 40 with height 20 gives 59, the next free line is 60, and the pop-up starts 3 pixels
    // further down.
    const QRect rowRect = view->visualRect(view->model()->index(row, 0));
    const QPoint topLeft = view->viewport()->mapToGlobal(QPoint(0, rowRect.bottom() + 1));
    m_preview->placeAt(QPoint(view->mapToGlobal(QPoint(0, 0)).x() + 2, topLeft.y() + 3), view->viewport()->width(),
                       view->screen());
    m_preview->setReturnFocus(view);
    m_preview->showInactive();
}

bool WorkspaceLists::previewVisible() const { return m_preview && m_preview->isVisible(); }

void WorkspaceLists::closePreview()
{
    if (m_preview)
        m_preview->close();
    // Cleared at once, so that previewExists() is false and the next showPreview makes a new
    // pop-up even if the closed one has not been destroyed yet.
    m_preview.clear();
}
