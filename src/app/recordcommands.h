#pragma once

#include "shell/recordhooks.h"
#include "shell/ui/mainwindowhooks.h"

#include <QMetaObject>

#include <optional>

class AppContext;
class AppointmentEditorManager;
class ClipboardCommands;
class RecordDeleter;
class Workspace;

// The appointment editors as the record hooks reach them (Find, links, reminder windows): New on
// the calendar's selected day, a record without a listed day.
class AppointmentOpener final : public RecordEditorOpener
{
public:
    AppointmentOpener(AppointmentEditorManager &editors, Workspace &workspace)
        : m_editors(editors), m_workspace(workspace)
    {
    }
    void openNew(qint64 ownerId) override;
    void openRecord(qint64 id) override;
    bool openRecovered(const RecoveredEdit &edit) override;

private:
    AppointmentEditorManager &m_editors;
    Workspace &m_workspace;
};

// The workspace's commands with New, Edit and Delete of every page: the editors through the
// record hooks (the appointment page through its manager, for the day the list shows), the
// deletes through the deleter.
class RecordCommands final : public WorkspaceCommands
{
public:
    RecordCommands(AppContext &context, Workspace &workspace, AppointmentEditorManager &appointments,
                   RecordDeleter &deleter);
    ~RecordCommands() override;
    void newRecord(MainPage page) override;
    // Text typed on the time grid's selected slots: New on them, titled with it.
    void newAppointmentTitled(const QString &typed);
    // The selected record's editor (an appointment on the day the list shows), or New when none
    // is selected.
    void editRecord(MainPage page) override;
    // The selected record after the confirmation; "No records selected." when there is none.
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
    // Cut, Copy and Paste go here once set; not owned.
    void setClipboard(ClipboardCommands *clipboard) { m_clipboard = clipboard; }

private:
    std::optional<qint64> selectedId(MainPage page) const;

    AppContext &m_context;
    Workspace &m_workspace;
    AppointmentEditorManager &m_appointments;
    RecordDeleter &m_deleter;
    ClipboardCommands *m_clipboard = nullptr;
    QMetaObject::Connection m_typed;
};
