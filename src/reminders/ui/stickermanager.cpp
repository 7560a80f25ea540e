/*
 * Opens, refreshes, saves and closes the stickers of appointments, addresses and notes. The
 * context's window list is the only register of open stickers; stickers() picks them from it anew
 * at each call, and at most one is opened for a record. showSticker() reads the row, sets up look
 * and place, fills the text and only then shows the window. Record changes then come in through
 * reload() and closeStickersOf(). At exit, changes are saved and the stickers marked to be kept
 * open, and reopenStickers() brings back those the database lists as open.
 */
#include "reminders/ui/stickermanager.h"

#include "data/database.h"
#include "platform/clock.h"
#include "reminders/stickeropening.h"
#include "reminders/stickerstate.h"
#include "reminders/ui/recordsticker.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/afterfirstpaint.h"
#include "shell/ui/latewindows.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"
#include "workspace/addressdetailsdocument.h"
#include "workspace/ui/addressdetailsfit.h"

#include <QAction>
#include <QGuiApplication>

StickerManager::StickerManager(AppContext &context, StickerServices services, QObject *parent)
    : QObject(parent), m_context(context), m_services(std::move(services))
{
    // A service may supply its own screen areas; the default is set here so that showSticker() can
    // call it unchecked.
    if (!m_services.screenAreas)
        m_services.screenAreas = &availableScreenAreas;
    DataEvents &events = context.events();
    connect(&events, &DataEvents::recordChanged, this, &StickerManager::reload);
    connect(&events, &DataEvents::recordDeleted, this, &StickerManager::closeStickersOf);
    // The program losing the focus, and quitting, write what changed.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            saveChanged();
    });
    // A quit by a signal closes no window: the stickers stay, and what changed is written.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &StickerManager::saveChanged);
}

StickerManager::~StickerManager()
{
    // Deleted, not closed: a close would store them as closed.
    const QList<RecordSticker *> open = stickers();
    for (RecordSticker *sticker : open)
        delete sticker;
}

void StickerManager::connectMainWindow(MainWindow &window, const WorkspaceCommands &workspace)
{
    connect(&window, &MainWindow::exiting, this, &StickerManager::prepareQuit);
    using View = MainWindow::PageView;
    // The day list and the time grid each have a button but share the Appointments page, so both
    // read the same selection. A view without the button is passed over.
    const auto wire = [&](View view, MainPage page, RecordKind kind) {
        QAction *button = window.toolAction(view, MainWindow::Tool::Sticker);
        if (!button)
            return;
        // The workspace is captured by reference and read at each click, so it must live as long
        // as the button can be triggered.
        connect(button, &QAction::triggered, this, [this, &workspace, page, kind] {
            bool ok = false;
            const qint64 id = workspace.selectedRecordId(page).toLongLong(&ok);
            // A folder row or no selected event names no record.
            if (ok && id > 0)
                showSticker(kind, id, true);
        });
    };
    wire(View::DayList, MainPage::Appointments, RecordKind::Appointment);
    wire(View::TimeGrid, MainPage::Appointments, RecordKind::Appointment);
    wire(View::AddressBook, MainPage::AddressBook, RecordKind::Address);
    wire(View::Notes, MainPage::Notes, RecordKind::Note);
}

// Returns a fresh list, so callers can close or delete stickers while they go through it. Sticker
// windows of other classes are left out by the cast.
QList<RecordSticker *> StickerManager::stickers() const
{
    QList<RecordSticker *> open;
    for (StickerWindow *window : m_context.windows().openStickers())
        if (auto *sticker = dynamic_cast<RecordSticker *>(window))
            open.append(sticker);
    return open;
}

RecordSticker *StickerManager::stickerOf(RecordKind kind, qint64 id) const
{
    for (RecordSticker *sticker : stickers())
        if (sticker->recordKind() == kind && sticker->recordId() == id)
            return sticker;
    return nullptr;
}

bool StickerManager::raiseSticker(RecordKind kind, qint64 id)
{
    RecordSticker *sticker = stickerOf(kind, id);
    if (!sticker)
        return false;
    sticker->raiseSticker();
    return true;
}

// Gives the open sticker or a new one, and null when there is no database, no sticker table for
// the kind, no such record, or a failed read. With storeVisible the record is also marked as
// having its sticker open; reopening passes false because it is marked already.
RecordSticker *StickerManager::showSticker(RecordKind kind, qint64 id, bool storeVisible)
{
    if (RecordSticker *open = stickerOf(kind, id)) {
        open->raiseSticker();
        return open;
    }
    Database *db = m_context.database();
    const QString table = stickerTable(kind);
    if (!db || table.isEmpty())
        return nullptr;
    const ReadResult<std::optional<Row>> read = db->readById(table, id);
    if (read.failed()) {
        showMessage(nullptr, MessageKind::Error, read.error());
        return nullptr;
    }
    if (!*read)
        return nullptr;
    const Row &row = **read;

    auto *sticker = new RecordSticker(m_context, kind, id, m_services.help);
    m_context.windows().add(sticker);
    if (m_services.goTo)
        sticker->setGoTo([goTo = m_services.goTo, kind, id] { goTo(kind, id); });
    const StickerColumns columns = StickerColumns::fromRow(row);
    const StickerOptions options = m_context.options() ? m_context.options()->stickers : StickerOptions{};
    sticker->setStickerColor(StickerOpening::color(columns, options, m_context.clock().now()));
    const StickerOpening::Bounds bounds = StickerOpening::bounds(columns);
    // A place that no present screen shows moves onto one; the stored place stays until a change.
    sticker->place(columns.hasWidth ? StickerOpening::placed(bounds.rect, m_services.screenAreas()) : bounds.rect);
    sticker->setStaysOnTop(bounds.onTop);
    sticker->setAlpha(StickerOpening::alpha(columns));
    // Comes before anything is shown or stored, so a record whose content cannot be read leaves
    // neither a window nor a visible mark.
    if (!fill(sticker, row)) {
        delete sticker;
        return nullptr;
    }
    // A failed mark is reported, but the sticker still opens.
    if (storeVisible && markStickerVisible(*db, kind, id) == WriteResult::Failed)
        showMessage(nullptr, MessageKind::Error, db->lastError());
    // Reopened at start, a sticker is a window the program opens on its own.
    if (storeVisible)
        showPaintedOnce(sticker);
    else
        LateWindows::show(sticker);
    // A colour chosen now (at random, or the options' of the day) is stored at once: the sticker
    // keeps it at the next start, moved or not. Its place stays as it is until the user moves it.
    if (!columns.color) {
        RowValues color;
        color.setInt(QStringLiteral("S_Color"), storedColorValue(sticker->stickerColor()));
        if (db->updateById(table, id, color) == WriteResult::Failed)
            showMessage(nullptr, MessageKind::Error, db->lastError());
    }
    return sticker;
}

// Used for a new sticker and again by reload(), so a reload also takes the view back to the start
// of the text.
bool StickerManager::fill(RecordSticker *sticker, const Row &row)
{
    if (!fillContent(sticker, row))
        return false;
    // The text shows from its start, wherever building it left the view's cursor.
    sticker->viewer()->moveCursor(QTextCursor::Start);
    return true;
}

// Appointments and notes load their stored text as it is. An address has its text built from
// several fields, which takes a second read that can fail or find nothing; false then tells fill()
// to stop.
bool StickerManager::fillContent(RecordSticker *sticker, const Row &row)
{
    RecordTextViewer *viewer = sticker->viewer();
    switch (sticker->recordKind()) {
    case RecordKind::Appointment:
        sticker->setRecordTitle(row.text(QStringLiteral("Task")));
        viewer->loadStored(row.blob(QStringLiteral("Description")));
        return true;
    case RecordKind::Note:
        sticker->setRecordTitle(row.text(QStringLiteral("Title")));
        viewer->loadStored(row.blob(QStringLiteral("Notes")));
        return true;
    case RecordKind::Address: {
        Database *db = m_context.database();
        const auto details = AddressDetailsDocument::read(*db, sticker->recordId());
        if (details.failed()) {
            showMessage(nullptr, MessageKind::Error, details.error());
            return false;
        }
        if (!*details)
            return false;
        sticker->setRecordTitle(row.text(QStringLiteral("Title")));
        AddressDetailsLabels labels;
        labels.birthday = uiText("Birthday", "Date of Birth:");
        labels.age = uiText("Age", "Age:");
        labels.description = uiText("Description", "Description:");
        // Starts from an empty stored text, so a reload does not build on what the viewer held
        // before.
        viewer->loadStored({});
        // Today's date is passed in at each build, and the sticker keeps that text until its next
        // reload.
        AddressDetailsDocument::build(viewer->document(), **details, m_context.clock().today().date(), labels);
        keepAddressDetailsFitted(viewer);
        return true;
    }
    case RecordKind::Password: break;
    }
    return false;
}

// Answers every record change, so most of the work is in leaving early: no sticker for the record
// or no database means nothing to do.
void StickerManager::reload(RecordKind kind, qint64 id)
{
    RecordSticker *sticker = stickerOf(kind, id);
    Database *db = m_context.database();
    if (!sticker || !db)
        return;
    const ReadResult<std::optional<Row>> read = db->readById(stickerTable(kind), id);
    // The sticker keeps its present text when the read fails, and no message interrupts the user,
    // who did not ask for this read.
    if (read.failed())
        return;
    // The read worked but the record is gone, which is a different case from a failed read.
    if (!*read) {
        sticker->close();
        return;
    }
    const Row &row = **read;
    // An appointment whose description was emptied has nothing left to show.
    if (kind == RecordKind::Appointment && RichText::plainTextOfStored(row.blob(QStringLiteral("Description"))).isEmpty()) {
        sticker->close();
        return;
    }
    fill(sticker, row);
    sticker->refreshLabels();
}

void StickerManager::closeStickersOf(RecordKind kind, qint64 id)
{
    for (RecordSticker *sticker : stickers())
        if (sticker->recordKind() == kind && sticker->recordId() == id)
            sticker->close();
}

// Writes only stickers marked as changed. It runs whenever the program stops being the active one
// and again at quit.
void StickerManager::saveChanged()
{
    for (RecordSticker *sticker : stickers())
        if (sticker->isMarked())
            sticker->saveState(false);
}

// Saves first, then tells each sticker that the coming close is part of the exit and not the
// user's own, so that it can be reopened at the next start.
void StickerManager::prepareQuit()
{
    saveChanged();
    for (RecordSticker *sticker : stickers())
        sticker->keepOpenWhenClosed();
}

void StickerManager::reopenStickers()
{
    Database *db = m_context.database();
    if (!db || !db->isOpen())
        return;
    // All ids are gathered first, so no cursor is still open when showSticker() reads and writes
    // the same database.
    QList<std::pair<RecordKind, qint64>> open;
    for (RecordKind kind : {RecordKind::Appointment, RecordKind::Address, RecordKind::Note}) {
        Cursor rows = db->select(openStickersQuery(kind));
        // The limit counts all three kinds together in the order of the loop: if appointments fill
        // it, addresses and notes add none.
        while (rows.isValid() && rows.next() && open.size() < MaxReopened)
            open.append({kind, rows.id()});
    }
    for (const auto &[kind, id] : open)
        showSticker(kind, id, false);
}
