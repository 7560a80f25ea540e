#pragma once

#include "data/recordkind.h"
#include "workspace/ui/confirmdeletedialog.h"

#include <QDate>

#include <functional>
#include <optional>

class AppContext;
class QWidget;

// Deletes records of every kind: the delete confirmation, then the record's editors (one that
// keeps its unsaved changes stops the delete), its stickers and its row; the change hub then
// tells the lists, reminder windows, stickers and Today. An appointment goes to its editors'
// manager, which asks about a series and closes the editors itself.
class RecordDeleter
{
public:
    // Deletes the appointment `id` (a listed occurrence at `day`); true when something was deleted.
    using RemoveAppointment = std::function<bool(qint64 id, std::optional<QDate> day)>;
    using Confirmation = std::function<ConfirmDeleteDialog::Answer(QWidget *centreOn)>;

    // `mainWindow` centres the confirmation while it shows.
    RecordDeleter(AppContext &context, QWidget *mainWindow, RemoveAppointment removeAppointment);

    // `confirm` false skips the confirmation (Cut). `day` is the day the list shows, for a
    // listed occurrence of a series. True when something was deleted.
    bool deleteRecord(RecordKind kind, qint64 id, bool confirm = true, std::optional<QDate> day = std::nullopt);
    // The Delete command without a selected record: "No records selected.".
    void nothingSelected() const;
    // Closes every open editor of the record through its own close path; false when one stays
    // open (its Cancel, or a save it could not store).
    bool closeEditors(RecordKind kind, qint64 id);

    // Tests answer the confirmation here.
    void setConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }

private:
    bool confirmed();
    bool appointmentExists(qint64 id);

    AppContext &m_context;
    QWidget *m_mainWindow;
    RemoveAppointment m_removeAppointment;
    Confirmation m_confirmation;
};
