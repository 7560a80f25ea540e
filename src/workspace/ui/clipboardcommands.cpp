/*
 * Runs Copy, Cut and Paste on whole records of the given page. Each command first passes the
 * ignored test, which also vouches for the database pointer and the record kind that later steps
 * dereference unchecked. Copy and Cut share copyRecord, which fills the session's buffer for that
 * kind; Cut then deletes the record, or takes one occurrence out of a series. Paste writes the
 * buffer back as a row and announces it on the change hub. Read, write and password-key failures
 * are shown over the main window and end in false.
 */
#include "workspace/ui/clipboardcommands.h"

#include "appointments/appointmentrecord.h"
#include "data/database.h"
#include "shell/appcontext.h"
#include "data/databasefaulttext.h"
#include "shell/texts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/passwordkeycommands.h"
#include "workspace/recordclipboard.h"
#include "workspace/ui/recorddeleter.h"
#include "workspace/ui/workspace.h"

#include <optional>

ClipboardCommands::ClipboardCommands(AppContext &context, MainWindow &window, Workspace &workspace,
                                     RecordDeleter &deleter, RemoveOccurrence removeOccurrence)
    : m_context(context), m_window(window), m_workspace(workspace), m_deleter(deleter),
      m_removeOccurrence(std::move(removeOccurrence))
{
}

// True when the command has nothing to work on. A caller that gets false may dereference both the
// page's record kind and the database pointer, so a new command has to call this first.
bool ClipboardCommands::ignored(MainPage page) const
{
    // Ctrl+X, Ctrl+C and Ctrl+V belong to the text while the quick-search field has the focus.
    return !recordKindOfPage(page) || !m_context.database() || (page == MainPage::AddressBook && m_window.quickSearchHasFocus());
}

// Each kind has its own buffer in the session, so copying a note leaves a copied address ready to
// paste.
bool ClipboardCommands::holds(MainPage page) const
{
    const SessionState &session = m_context.session();
    switch (page) {
    case MainPage::Appointments: return session.copiedAppointment.full;
    case MainPage::AddressBook: return session.copiedAddress.full;
    case MainPage::Passwords: return session.copiedPassword.full;
    case MainPage::Notes: return session.copiedNote.full;
    case MainPage::None: break;
    }
    return false;
}

bool ClipboardCommands::copyRecord(MainPage page, qint64 id)
{
    RecordClipboard clipboard(*m_context.database(), m_context.session(), m_context.clock(),
                              m_context.localeValues().sundayFirst, &m_context.passwords());
    ClipboardResult result;
    switch (page) {
    // An appointment needs the shown day as well, because the id of a series alone does not say
    // which occurrence is listed.
    case MainPage::Appointments: result = clipboard.copyAppointment(id, m_workspace.state().shownDay()); break;
    case MainPage::AddressBook: result = clipboard.copyAddress(id); break;
    case MainPage::Passwords: result = clipboard.copyPassword(id); break;
    case MainPage::Notes: result = clipboard.copyNote(id); break;
    case MainPage::None: return false;
    }
    // Only Done gives true, and cut deletes on nothing less, so a record that did not reach the
    // buffer stays in the database.
    switch (result.outcome) {
    case ClipboardResult::Done: return true;
    case ClipboardResult::NotFound: return false; // changed meanwhile: the buffer stays as it was
    case ClipboardResult::Locked: showMessage(&m_window, MessageKind::Warning, passwordKeyMissingMessage()); return false;
    case ClipboardResult::Failed: showMessage(&m_window, MessageKind::Error, result.error); return false;
    case ClipboardResult::Damaged: showMessage(&m_window, MessageKind::Warning, passwordDamagedMessage()); return false;
    }
    return false;
}

bool ClipboardCommands::copy(MainPage page)
{
    if (ignored(page))
        return false;
    bool ok = false;
    // The selected id has to parse as a number. With nothing selected the text is empty, ok
    // becomes false and the command ends without a message.
    const qint64 id = m_workspace.selectedRecordId(page).toLongLong(&ok);
    return ok && copyRecord(page, id);
}

bool ClipboardCommands::cut(MainPage page)
{
    if (ignored(page))
        return false;
    bool ok = false;
    const qint64 id = m_workspace.selectedRecordId(page).toLongLong(&ok);
    if (!ok)
        return false;
    // The record's editors close first, through their own question: what they save is what the
    // buffer takes, and a Cancel stops the cut before the buffer is touched.
    if (!m_deleter.closeEditors(*recordKindOfPage(page), id) || !copyRecord(page, id))
        return false;
    if (page != MainPage::Appointments)
        return m_deleter.deleteRecord(*recordKindOfPage(page), id, false);
    // The row is read only after the editors have closed, since one of them may just have turned a
    // single appointment into a series or back.
    const QDate day = m_workspace.state().shownDay();
    const ReadResult<std::optional<AppointmentRecord>> row = AppointmentStore::read(*m_context.database(), id);
    if (row.failed()) {
        showMessage(&m_window, MessageKind::Error, row.error());
        return false;
    }
    if (!row->has_value())
        return false;
    // A series gives up the listed occurrence only, without a question.
    if ((*row)->isRecurring())
        return m_removeOccurrence && m_removeOccurrence(id, day);
    return m_deleter.deleteRecord(RecordKind::Appointment, id, false, day);
}

bool ClipboardCommands::paste(MainPage page)
{
    // An empty buffer ends the paste silently, before any write is tried.
    if (ignored(page) || !holds(page))
        return false;
    RecordClipboard clipboard(*m_context.database(), m_context.session(), m_context.clock(),
                              m_context.localeValues().sundayFirst, &m_context.passwords());
    ClipboardResult result;
    switch (page) {
    case MainPage::Appointments: {
        const WorkspaceState &state = m_workspace.state();
        // The slot is set only when a time grid is shown and a range is selected in it, and then
        // takes the start of the range: with 9:00 to 10:30 selected it is 9:00. Otherwise the
        // paste gets the day alone.
        std::optional<Moment> slot;
        if (state.showsTimeGrid()) {
            if (const auto range = m_workspace.selectedTimeRange())
                slot = range->first;
        }
        result = clipboard.pasteAppointment(state.dayOfSelection(), slot);
        break;
    }
    case MainPage::AddressBook: result = clipboard.pasteAddress(); break;
    case MainPage::Passwords: result = clipboard.pastePassword(); break;
    case MainPage::Notes: result = clipboard.pasteNote(); break;
    case MainPage::None: return false;
    }
    // Locked has a text of its own and must be tested before ok(), because the branch below words
    // whatever reaches it as a failed database write.
    if (result.outcome == ClipboardResult::Locked) {
        showMessage(&m_window, MessageKind::Warning, passwordKeyMissingMessage());
        return false;
    }
    if (!result.ok()) {
        const QString text = databaseWriteFailedMessage(result.error);
        showMessage(&m_window, MessageKind::Error, text);
        return false;
    }
    const RecordKind kind = *recordKindOfPage(page);
    DataEvents &events = m_context.events();
    // The views select the announced row; the reminder queues read again, so a reminder pasted
    // onto a past day is given at once.
    emit events.recordChanged(kind, result.id);
    emit events.remindersChanged(kind);
    if (kind == RecordKind::Appointment) {
        // Set before the signal, so that a view that answers appointmentsChanged at once already
        // finds the marks dirty.
        m_context.setMarksDirty(true);
        emit events.appointmentsChanged();
    }
    return true;
}
