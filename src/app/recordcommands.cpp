/*
 * Carries out the record commands of the pages by passing them to the appointment editors, the
 * record hooks, the deleter, the clipboard or the workspace. Edit and Delete first turn the page
 * into a record kind and the selection into an id, and each has its own answer to a missing id.
 * The objects called are held by reference or plain pointer, so they must stay alive as long as
 * commands can arrive.
 */
#include "app/recordcommands.h"

#include "appointments/ui/appointmenteditormanager.h"
#include "shell/appcontext.h"
#include "workspace/ui/clipboardcommands.h"
#include "workspace/ui/recorddeleter.h"
#include "workspace/ui/workspace.h"

// The owner id is ignored: the day selected in the calendar alone places the new appointment.
void AppointmentOpener::openNew(qint64) { m_editors.openNewOnDay(m_workspace.state().dayOfSelection()); }

void AppointmentOpener::openRecord(qint64 id) { m_editors.open(id); }

bool AppointmentOpener::openRecovered(const RecoveredEdit &edit) { return m_editors.openRecovered(edit); }

RecordCommands::RecordCommands(AppContext &context, Workspace &workspace, AppointmentEditorManager &appointments,
                               RecordDeleter &deleter)
    : m_context(context), m_workspace(workspace), m_appointments(appointments), m_deleter(deleter)
{
    // The workspace is the connection's context object, so Qt does not drop the connection when
    // this object goes. The handle is kept for the destructor, without which a later signal would
    // call into a destroyed object.
    m_typed = QObject::connect(&workspace, &Workspace::appointmentTitleTyped, &workspace,
                               [this](const QString &typed) { newAppointmentTitled(typed); });
}

RecordCommands::~RecordCommands() { QObject::disconnect(m_typed); }

void RecordCommands::newAppointmentTitled(const QString &typed)
{
    const std::optional<std::pair<Moment, Moment>> range = m_workspace.selectedTimeRange();
    // Without selected slots the typed text is dropped and no editor opens.
    if (range)
        m_appointments.openNewTitled(m_workspace.state().dayOfSelection(), range, typed);
}

// The workspace gives the id as text. Only a whole number above zero counts: "42" gives 42, while
// an empty text, "0" or "-3" gives no id.
std::optional<qint64> RecordCommands::selectedId(MainPage page) const
{
    bool ok = false;
    const qint64 id = m_workspace.selectedRecordId(page).toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

void RecordCommands::newRecord(MainPage page)
{
    if (page == MainPage::Appointments) {
        WorkspaceState &state = m_workspace.state();
        // A time range is passed on only while the time grid shows; otherwise the editor gets the
        // day alone.
        m_appointments.openNewOnDay(state.dayOfSelection(), state.showsTimeGrid() ? m_workspace.selectedTimeRange()
                                                                                  : std::nullopt);
    }
    else if (const auto kind = recordKindOfPage(page))
        m_context.hooks().opener(*kind).openNew(0); // at the top level
}

void RecordCommands::editRecord(MainPage page)
{
    const std::optional<RecordKind> kind = recordKindOfPage(page);
    const std::optional<qint64> id = selectedId(page);
    if (!kind)
        return;
    // An appointment opens with the day the list shows, while New takes the day of the selection.
    if (!id)
        newRecord(page);
    else if (page == MainPage::Appointments)
        m_appointments.open(*id, m_workspace.state().shownDay());
    else
        m_context.hooks().opener(*kind).openRecord(*id);
}

void RecordCommands::deleteRecord(MainPage page)
{
    const std::optional<RecordKind> kind = recordKindOfPage(page);
    if (!kind)
        return;
    const std::optional<qint64> id = selectedId(page);
    if (!id) {
        m_deleter.nothingSelected();
        return;
    }
    // Only appointments carry a day into the delete; other kinds pass none.
    const std::optional<QDate> day =
        page == MainPage::Appointments ? std::optional<QDate>(m_workspace.state().shownDay()) : std::nullopt;
    m_deleter.deleteRecord(*kind, *id, true, day);
}

void RecordCommands::printPage(MainPage page) { m_workspace.printPage(page); }
void RecordCommands::cutRecord(MainPage page)
{
    if (m_clipboard)
        m_clipboard->cut(page);
}
void RecordCommands::copyRecord(MainPage page)
{
    if (m_clipboard)
        m_clipboard->copy(page);
}
void RecordCommands::pasteRecord(MainPage page)
{
    if (m_clipboard)
        m_clipboard->paste(page);
}
QString RecordCommands::selectedRecordId(MainPage page) const { return m_workspace.selectedRecordId(page); }
// Before a clipboard is set the answer is false, just as Cut, Copy and Paste do nothing then.
bool RecordCommands::clipboardHolds(MainPage page) const { return m_clipboard && m_clipboard->holds(page); }
void RecordCommands::pageSelected(MainPage page) { m_workspace.pageSelected(page); }
void RecordCommands::refreshSelectedDay() { m_workspace.refreshSelectedDay(); }
void RecordCommands::refreshAddressList() { m_workspace.refreshAddressList(); }
void RecordCommands::goToToday() { m_workspace.goToToday(); }
void RecordCommands::closePreview() { m_workspace.closePreview(); }
void RecordCommands::openPhoneDialer() { m_workspace.openPhoneDialer(); }
void RecordCommands::writeListSettings() { m_workspace.writeListSettings(); }
