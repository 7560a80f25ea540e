/*
 * Opens, creates and deletes appointments by record id and shows failures in message boxes over
 * the main window. A recurring row first goes through a question; when a single occurrence is
 * chosen, the series is split in the database and work continues with the id the split returns.
 * Rows written here are announced through the context's events once the write has succeeded, so
 * listeners read the stored state. Before a delete, the row's open editors are closed, and any of
 * them can stop it. Text typed on the grid is collected in one new editor, which an
 * application-wide event filter tracks until typing ends.
 */
#include "appointments/ui/appointmenteditormanager.h"

#include "appointments/seriessplit.h"
#include "data/database.h"
#include "data/recordkind.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

// Without a database this is a successful read that found no row, not a failure. Callers of open
// and remove therefore end in the "Record was not found." message and return before they
// dereference the database.
ReadResult<std::optional<AppointmentRecord>> readRow(Database *db, qint64 id)
{
    if (!db)
        return std::optional<AppointmentRecord>();
    return AppointmentStore::read(*db, id);
}

// After a split: a failed read counts the series as kept, which only announces one change more.
bool rowExists(Database &db, qint64 id)
{
    const ReadResult<std::optional<AppointmentRecord>> read = AppointmentStore::read(db, id);
    return read.failed() || read->has_value();
}

} // namespace

AppointmentEditorManager::AppointmentEditorManager(const AppointmentEditorServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

// The window registry is searched on every call and no list is kept here, so the result can be an
// editor that is already closed but not yet deleted. Null means that no listed editor shows this
// id.
AppointmentEditor *AppointmentEditorManager::editorOf(qint64 id) const
{
    if (!m_services.context)
        return nullptr;
    for (RecordWindow *window : m_services.context->windows().openAppointmentEditors()) {
        auto *editor = qobject_cast<AppointmentEditor *>(window->windowObject());
        if (editor && editor->recordId() == id)
            return editor;
    }
    return nullptr;
}

// Needs a context, which callers have once a row was read. Without a day the occurrence is
// reported as unavailable. A set m_question answers in place of the dialog and gets the same two
// values.
RecurringItemDialog::Choice AppointmentEditorManager::ask(RecurringItemDialog::Mode mode, const AppointmentRecord &row,
                                                          std::optional<QDate> day) const
{
    const bool sundayFirst = m_services.context->localeValues().sundayFirst;
    // "This occurrence" only where the series occurs on the day the user picked.
    const bool available = day && RecurrenceRules::occursOnDay(row.recurrenceRow(), *day, sundayFirst).has_value();
    if (m_question)
        return m_question(mode, available);
    return RecurringItemDialog::ask(mode, available, m_services.help, m_services.mainWindow);
}

void AppointmentEditorManager::notFound() const
{
    showMessage(m_services.mainWindow, MessageKind::Warning, uiText("Hyperlink error message", "Record was not found."));
}

void AppointmentEditorManager::readFailed(const QString &error) const
{
    showMessage(m_services.mainWindow, MessageKind::Error, error);
}

void AppointmentEditorManager::writeFailed(const QString &error) const
{
    QString text = uiText("Database write error message", "The change could not be saved to the database.");
    if (!error.isEmpty())
        text += QStringLiteral("\n\n") + error;
    showMessage(m_services.mainWindow, MessageKind::Error, text);
}

// Call this only after the write went through. The dirty mark is set before the first signal, so
// directly connected slots already find it. The per-record signals come next, deletions before
// changes, and the two general ones follow once per call, however many ids were passed.
void AppointmentEditorManager::announce(const QList<qint64> &changed, const QList<qint64> &deleted) const
{
    AppContext *context = m_services.context;
    context->setMarksDirty(true);
    DataEvents &events = context->events();
    const RecordKind kind = RecordKind::Appointment;
    for (qint64 id : deleted)
        emit events.recordDeleted(kind, id);
    for (qint64 id : changed)
        emit events.recordChanged(kind, id);
    emit events.remindersChanged(kind);
    emit events.appointmentsChanged();
}

// Returns the id that is now open, which need not be the one asked for: opening one day of series
// 7 may split off row 12, and then 12 is returned. Nothing is returned on cancel or failure.
std::optional<qint64> AppointmentEditorManager::open(qint64 id, std::optional<QDate> day)
{
    // An open editor is brought forward before the row is read or the question asked. That keeps
    // its unsaved input and avoids a second editor for the same row.
    if (AppointmentEditor *editor = editorOf(id)) {
        if (editor->isMinimized())
            editor->showNormal();
        editor->raise();
        editor->activateWindow();
        return id;
    }
    Database *db = m_services.context ? m_services.context->database() : nullptr;
    const ReadResult<std::optional<AppointmentRecord>> read = readRow(db, id);
    if (read.failed()) {
        readFailed(read.error());
        return std::nullopt;
    }
    const std::optional<AppointmentRecord> &row = *read;
    if (!row) {
        notFound();
        return std::nullopt;
    }
    if (!row->isRecurring()) {
        AppointmentEditor::createForRecord(m_services, *row);
        return id;
    }
    switch (ask(RecurringItemDialog::Mode::Open, *row, day)) {
    case RecurringItemDialog::Choice::Cancelled: return std::nullopt;
    case RecurringItemDialog::Choice::Series: AppointmentEditor::createForRecord(m_services, *row); return id;
    case RecurringItemDialog::Choice::Occurrence: break;
    }
    // From here on the day is dereferenced. This relies on the question answering Occurrence only
    // if it was told that the occurrence is available, which requires a day.
    AppContext &context = *m_services.context;
    const SplitResult split = splitRecurringSeries(*db, id, SplitRequest{*day, false, false},
                                                   context.localeValues().sundayFirst, context.clock());
    if (split.status == SplitStatus::NoSuchRow) {
        notFound();
        return std::nullopt;
    }
    // A split that finished without naming a row counts as a failure here, because there would be
    // nothing to open. removeChosen accepts that case.
    if (split.status != SplitStatus::Done || !split.actOnId) {
        writeFailed(split.error);
        return std::nullopt;
    }
    // With id 7 and a split-off row 12, a kept series announces 7 and 12 as changed. If row 7 is
    // gone, 12 is changed and 7 deleted. If the split returns 7 itself, it is listed once.
    const bool seriesKept = rowExists(*db, id);
    QList<qint64> changed;
    if (seriesKept && *split.actOnId != id)
        changed << id;
    changed << *split.actOnId;
    announce(changed, seriesKept ? QList<qint64>() : QList<qint64>{id});
    // The row read earlier dates from before the split and may belong to another id, so the editor
    // is filled from a fresh read.
    const ReadResult<std::optional<AppointmentRecord>> reread = AppointmentStore::read(*db, *split.actOnId);
    if (reread.failed()) {
        readFailed(reread.error());
        return std::nullopt;
    }
    const std::optional<AppointmentRecord> &opened = *reread;
    if (!opened) {
        notFound();
        return std::nullopt;
    }
    AppointmentEditor::createForRecord(m_services, *opened);
    return *split.actOnId;
}

bool AppointmentEditorManager::remove(qint64 id, std::optional<QDate> day)
{
    Database *db = m_services.context ? m_services.context->database() : nullptr;
    const ReadResult<std::optional<AppointmentRecord>> read = readRow(db, id);
    if (read.failed()) {
        readFailed(read.error());
        return false;
    }
    const std::optional<AppointmentRecord> &row = *read;
    if (!row) {
        notFound();
        return false;
    }
    // A row that does not recur is deleted whole, so it takes the Series path without a question.
    RecurringItemDialog::Choice choice = RecurringItemDialog::Choice::Series;
    if (row->isRecurring()) {
        choice = ask(RecurringItemDialog::Mode::Delete, *row, day);
        if (choice == RecurringItemDialog::Choice::Cancelled)
            return false;
    }
    // Asked first, then the editors: an editor's Cancel still stops the delete.
    if (!closeEditorsOf(id))
        return false;
    return removeChosen(id, choice, day);
}

// True when no editor is open for the id or when closing went through; false as soon as one editor
// refuses. The break is needed because a closed editor that is still listed would be found again
// on each pass, and the loop would not end.
bool AppointmentEditorManager::closeEditorsOf(qint64 id)
{
    while (AppointmentEditor *editor = editorOf(id)) {
        if (!editor->closeRecord())
            return false;
        if (editorOf(id) == editor) // closed but still listed until its deletion
            break;
    }
    return true;
}

// Deletes one day without asking. Editors close before the stickers, so a refusal there leaves the
// stickers open and the database untouched.
bool AppointmentEditorManager::removeOccurrence(qint64 id, QDate day)
{
    if (!m_services.context || !m_services.context->database() || !closeEditorsOf(id))
        return false;
    m_services.context->hooks().stickers().closeStickersOf(RecordKind::Appointment, id);
    return removeChosen(id, RecurringItemDialog::Choice::Occurrence, day);
}

// Needs a context and a database, and a day when the choice is Occurrence; both callers check the
// first two.
bool AppointmentEditorManager::removeChosen(qint64 id, RecurringItemDialog::Choice choice, std::optional<QDate> day)
{
    Database *db = m_services.context->database();
    AppContext &context = *m_services.context;
    if (choice == RecurringItemDialog::Choice::Series) {
        Transaction transaction(*db);
        const WriteResult result = db->deleteById(QLatin1String(AppointmentStore::TableName), id);
        if (result == WriteResult::NoSuchRow) {
            notFound();
            return false;
        }
        // The commit is attempted only after a successful delete, and a failed commit is reported
        // like a failed delete. Nothing is announced in either case.
        if (result != WriteResult::Ok || !transaction.commit()) {
            writeFailed(db->lastError());
            return false;
        }
        announce({}, {id});
        return true;
    }
    const SplitResult split = splitRecurringSeries(*db, id, SplitRequest{*day, true, false},
                                                   context.localeValues().sundayFirst, context.clock());
    if (split.status == SplitStatus::NoSuchRow) {
        notFound();
        return false;
    }
    if (split.status != SplitStatus::Done) {
        writeFailed(split.error);
        return false;
    }
    const bool seriesKept = rowExists(*db, id);
    QList<qint64> changed;
    if (seriesKept)
        changed << id;
    if (split.actOnId && *split.actOnId != id)
        changed << *split.actOnId;
    announce(changed, seriesKept ? QList<qint64>() : QList<qint64>{id});
    return true;
}

// An edit with a positive record id goes into that record's editor, opened if necessary. If the
// row no longer exists, or the id is not positive, the edit goes into a new appointment instead of
// being dropped. A failed read returns false without a message.
bool AppointmentEditorManager::openRecovered(const RecoveredEdit &edit)
{
    if (edit.kind != RecordKind::Appointment || !m_services.context)
        return false;
    AppointmentEditor *editor = edit.recordId > 0 ? editorOf(edit.recordId) : nullptr;
    if (!editor && edit.recordId > 0) {
        const ReadResult<std::optional<AppointmentRecord>> read = readRow(m_services.context->database(), edit.recordId);
        if (read.failed())
            return false;
        if (read->has_value())
            editor = AppointmentEditor::createForRecord(m_services, **read);
    }
    if (!editor)
        editor = openNewOnDay(m_services.context->clock().today().date());
    return editor && editor->applyRecovered(edit.state);
}

AppointmentEditor *AppointmentEditorManager::openNew(const AppointmentEditorState &seed, bool startChanged)
{
    return AppointmentEditor::createNew(m_services, seed, startChanged);
}

AppointmentEditor *AppointmentEditorManager::openNewOnDay(QDate day, std::optional<std::pair<Moment, Moment>> range)
{
    return openNew(seedOnDay(day, range));
}

// Needs a context. Without options the defaults keep their initial values. A given range is
// applied on top of the finished seed.
AppointmentEditorState AppointmentEditorManager::seedOnDay(QDate day, std::optional<std::pair<Moment, Moment>> range) const
{
    NewAppointmentDefaults defaults;
    if (const Options *options = m_services.context->options()) {
        defaults.reminder = options->appointmentView.defaultReminder;
        defaults.amount = options->appointmentView.reminderValue;
        defaults.unit = options->appointmentView.reminderUnit;
        defaults.playSound = options->appointments.playSound;
        defaults.soundFile = options->appointments.soundFile;
    }
    AppointmentEditorState seed = AppointmentEditorRules::newOnDay(day, m_services.context->clock().now(), defaults);
    if (range)
        AppointmentEditorRules::placeOnDay(seed, day, range->first, range->second);
    return seed;
}

// Fast typing can deliver several keys before the new window is active. With "Me", the "M" opens
// an editor and the "e" is added to its title; day and range are ignored for that second key.
AppointmentEditor *AppointmentEditorManager::openNewTitled(QDate day, std::optional<std::pair<Moment, Moment>> range,
                                                          const QString &typed)
{
    if (auto *typedInto = qobject_cast<AppointmentEditor *>(m_typedInto.data());
        typedInto && !typedInto->isActiveWindow()) {
        QLineEdit *title = typedInto->titleEdit();
        // Moving to the end without selecting also drops any selection, which insert would
        // otherwise replace.
        title->end(false);
        title->insert(typed);
        return typedInto;
    }
    forgetTyped();
    AppointmentEditorState seed = seedOnDay(day, range);
    seed.title = typed;
    // Started as changed, because the typed title is not stored yet.
    AppointmentEditor *editor = openNew(seed, true);
    if (editor) {
        m_typedInto = editor;
        qApp->installEventFilter(this);
    }
    return editor;
}

bool AppointmentEditorManager::eventFilter(QObject *watched, QEvent *event)
{
    // The text typed on the grid goes on into the editor it opened until the user does anything
    // else: the editor has had the keyboard, or the user clicked (another slot, another window) or
    // pressed a key that is no text (an arrow to another slot). A window system that never gives
    // the editor the keyboard does not make later typing on the grid lengthen its title.
    if (!m_typedInto) {
        // The editor went before it had the keyboard: nothing is left to watch.
        forgetTyped();
    } else {
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched == m_typedInto)
                forgetTyped();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            forgetTyped();
            break;
        case QEvent::KeyPress:
            // The filter sees the key before its target does, so an arrow key ends the collecting
            // before the next letter reaches the grid.
            if (!goesOnTyping(static_cast<QKeyEvent *>(event)))
                forgetTyped();
            break;
        default:
            break;
        }
    }
    // The event is passed on in every case; watching does not consume input.
    return QObject::eventFilter(watched, event);
}

bool AppointmentEditorManager::goesOnTyping(const QKeyEvent *key)
{
    // These keys usually carry no text and would fail the test below, which would cut off typing
    // at the Shift of a capital letter.
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Dead_Circumflex:
    case Qt::Key_Dead_Grave:
    case Qt::Key_Dead_Acute:
    case Qt::Key_Dead_Diaeresis:
    case Qt::Key_Dead_Tilde:
        // On the way to a letter.
        return true;
    default:
        break;
    }
    const QString text = key->text();
    // The empty check is needed because all_of is true for an empty text, as an arrow key has. "a"
    // and Shift+A pass; Ctrl+A fails on its modifier, and Return fails because its character is
    // not printable.
    return !text.isEmpty()
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); })
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// May be called when nothing is being tracked: Qt ignores the removal of a filter that is not
// installed.
void AppointmentEditorManager::forgetTyped()
{
    m_typedInto.clear();
    qApp->removeEventFilter(this);
}
