/*
 * Takes a delete from the question to the announcement. After confirmed() the path splits: an
 * appointment goes to the m_removeAppointment callback, while for other kinds the editors are
 * closed, then the stickers, then the row is deleted here. Only a deleted row sends recordDeleted
 * and remindersChanged. A step that fails ends the delete with false, but what earlier steps
 * closed stays closed.
 */
#include "workspace/ui/recorddeleter.h"

#include "data/database.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsstore.h"
#include "data/databasefaulttext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "workspace/recorddeletion.h"

#include <QPointer>
#include <QSet>

RecordDeleter::RecordDeleter(AppContext &context, QWidget *mainWindow, RemoveAppointment removeAppointment)
    : m_context(context), m_mainWindow(mainWindow), m_removeAppointment(std::move(removeAppointment))
{
}

void RecordDeleter::nothingSelected() const
{
    showMessage(m_mainWindow && m_mainWindow->isVisible() ? m_mainWindow : nullptr, MessageKind::Warning,
                uiText("Error message Delete", "No records selected."));
}

bool RecordDeleter::confirmed()
{
    Options *options = m_context.options();
    // Without options there is no stored wish to skip the question, so it is asked.
    if (options && !options->general.deleteConfirmation)
        return true;
    const ConfirmDeleteDialog::Answer answer =
        m_confirmation ? m_confirmation(m_mainWindow) : ConfirmDeleteDialog::ask(m_mainWindow);
    if (!answer.yes)
        return false;
    // Reached only after a Yes, so a No with the box ticked changes no setting.
    if (answer.dontAskAgain && options) {
        options->general.deleteConfirmation = false;
        // Written at once, as the Options window would.
        if (!m_context.settings().save(*options))
            showMessage(nullptr, MessageKind::Error, m_context.settings().errorText());
    }
    return true;
}

bool RecordDeleter::closeEditors(RecordKind kind, qint64 id)
{
    // Each editor closes through its own close path; a closed editor may stay listed until its
    // deletion, so each is asked once.
    QSet<QObject *> asked;
    // The list is fetched anew each round, since closing an editor may change it. The set of asked
    // windows makes the loop end even if closed editors stay listed.
    for (;;) {
        RecordWindow *next = nullptr;
        for (RecordWindow *editor : m_context.windows().editors(WindowRegistry::listOf(kind))) {
            if (editor->recordId() == id && !asked.contains(editor->windowObject())) {
                next = editor;
                break;
            }
        }
        if (!next)
            return true;
        asked.insert(next->windowObject());
        if (!next->closeRecord())
            return false;
    }
}

bool RecordDeleter::appointmentExists(qint64 id)
{
    Database *db = m_context.database();
    if (!db)
        return false;
    // A failed read keeps the sticker: closing it is the step that can wait.
    const ReadResult<std::optional<Row>> read = db->readById(QLatin1String(recordTableName(RecordKind::Appointment)), id);
    return read.failed() || read->has_value();
}

bool RecordDeleter::deleteRecord(RecordKind kind, qint64 id, bool confirm, std::optional<QDate> day)
{
    if (confirm && !confirmed())
        return false;
    // The callback does the whole removal, so this branch sends no events. The sticker goes only
    // when the row is gone, not when one day of a series was removed.
    if (kind == RecordKind::Appointment) {
        if (!m_removeAppointment || !m_removeAppointment(id, day))
            return false;
        // A deleted occurrence leaves the series with its sticker.
        if (!appointmentExists(id))
            m_context.hooks().stickers().closeStickersOf(kind, id);
        return true;
    }
    // Comes before stickers and row, so an editor that stays open stops the delete while both are
    // still there.
    if (!closeEditors(kind, id))
        return false;
    if (kind != RecordKind::Password)
        m_context.hooks().stickers().closeStickersOf(kind, id);
    Database *db = m_context.database();
    if (!db)
        return false;
    switch (deleteStoredRecord(*db, kind, id)) {
    case WriteResult::Ok: break;
    case WriteResult::NoSuchRow: return false; // deleted meanwhile elsewhere: nothing else to do
    case WriteResult::Failed: {
        const QString text = databaseWriteFailedMessage(db->lastError());
        showMessage(m_mainWindow && m_mainWindow->isVisible() ? m_mainWindow : nullptr, MessageKind::Error, text);
        return false;
    }
    }
    DataEvents &events = m_context.events();
    emit events.recordDeleted(kind, id);
    emit events.remindersChanged(kind);
    return true;
}
