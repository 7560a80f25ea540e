#pragma once

#include "shell/ui/mainwindowhooks.h"

class AppointmentEditorManager;
class Workspace;

// The workspace's commands, with the appointment page's New and Edit opening the appointment
// editor through its manager (the other record kinds' editors are not built yet).
class RecordCommands final : public WorkspaceCommands
{
public:
    RecordCommands(Workspace &workspace, AppointmentEditorManager &appointments)
        : m_workspace(workspace), m_appointments(appointments)
    {
    }
    void newRecord(MainPage page) override;
    // The selected appointment on the day the list shows, or New when none is selected.
    void editRecord(MainPage page) override;
    void deleteRecord(MainPage page) override;
    void printPage(MainPage page) override;
    void cutRecord(MainPage page) override;
    void copyRecord(MainPage page) override;
    void pasteRecord(MainPage page) override;
    QString selectedRecordId(MainPage page) const override;
    bool clipboardHolds(MainPage page) const override;
    void pageSelected(MainPage page) override;
    void refreshSelectedDay() override;
    void refreshAddressList() override;
    void goToToday() override;
    void closePreview() override;
    void openPhoneDialer() override;
    void writeListSettings() override;

private:
    Workspace &m_workspace;
    AppointmentEditorManager &m_appointments;
};
