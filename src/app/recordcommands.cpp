#include "app/recordcommands.h"

#include "appointments/ui/appointmenteditormanager.h"
#include "workspace/ui/workspace.h"

void RecordCommands::newRecord(MainPage page)
{
    if (page != MainPage::Appointments)
        m_workspace.newRecord(page);
    else if (const std::optional<TimeGridSpan> span = m_workspace.newAppointmentSpan())
        m_appointments.openNew(span->start, span->finish);
    else
        m_appointments.openNewOnDay(m_workspace.state().dayOfSelection());
}

void RecordCommands::editRecord(MainPage page)
{
    if (page != MainPage::Appointments) {
        m_workspace.editRecord(page);
        return;
    }
    bool ok = false;
    const qint64 id = m_workspace.selectedRecordId(page).toLongLong(&ok);
    if (ok)
        m_appointments.open(id, m_workspace.state().dayOfSelection());
    else
        newRecord(page);
}

void RecordCommands::deleteRecord(MainPage page) { m_workspace.deleteRecord(page); }
void RecordCommands::printPage(MainPage page) { m_workspace.printPage(page); }
void RecordCommands::cutRecord(MainPage page) { m_workspace.cutRecord(page); }
void RecordCommands::copyRecord(MainPage page) { m_workspace.copyRecord(page); }
void RecordCommands::pasteRecord(MainPage page) { m_workspace.pasteRecord(page); }
QString RecordCommands::selectedRecordId(MainPage page) const { return m_workspace.selectedRecordId(page); }
bool RecordCommands::clipboardHolds(MainPage page) const { return m_workspace.clipboardHolds(page); }
void RecordCommands::pageSelected(MainPage page) { m_workspace.pageSelected(page); }
void RecordCommands::refreshSelectedDay() { m_workspace.refreshSelectedDay(); }
void RecordCommands::refreshAddressList() { m_workspace.refreshAddressList(); }
void RecordCommands::goToToday() { m_workspace.goToToday(); }
void RecordCommands::closePreview() { m_workspace.closePreview(); }
void RecordCommands::openPhoneDialer() { m_workspace.openPhoneDialer(); }
void RecordCommands::writeListSettings() { m_workspace.writeListSettings(); }
