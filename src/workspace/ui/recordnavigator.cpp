/*
 * Brings a record into view in the main window from its kind and ID. The row is read first, and a
 * failed read or a missing row ends in a message before the window is touched. After that a hidden
 * window is shown, the calendar day or list page is chosen, the record is selected and the window
 * comes to the front.
 */
#include "workspace/ui/recordnavigator.h"

#include "data/database.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "workspace/ui/workspace.h"

namespace {

MainPage pageOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Appointment: return MainPage::Appointments;
    case RecordKind::Address: return MainPage::AddressBook;
    case RecordKind::Password: return MainPage::Passwords;
    case RecordKind::Note: return MainPage::Notes;
    }
    return MainPage::None;
}

} // namespace

RecordNavigator::RecordNavigator(AppContext &context, MainWindow &window, Workspace &workspace)
    : m_context(context), m_window(window), m_workspace(workspace)
{
}

bool RecordNavigator::openById(RecordKind kind, std::optional<qint64> id)
{
    // A hidden window is not used as the message's parent.
    QWidget *parent = m_window.isVisible() ? &m_window : nullptr;
    Database *db = m_context.database();
    std::optional<Row> row;
    if (id && db) {
        const ReadResult<std::optional<Row>> read = db->readById(QLatin1String(recordTableName(kind)), *id);
        if (read.failed()) {
            showMessage(parent, MessageKind::Error, read.error());
            return false;
        }
        // The read can succeed and still hold no row, which the test below treats like a missing
        // ID.
        row = *read;
    }
    if (!row) {
        showMessage(parent, MessageKind::Warning, uiText("Hyperlink error message", "Record was not found."));
        return false;
    }
    if (!m_window.isVisible())
        m_window.showMainWindow();
    const MainPage page = pageOf(kind);
    if (kind == RecordKind::Appointment) {
        // A series' row holds its next remaining occurrence.
        // A damaged begin leaves the calendar where it is.
        const std::optional<Moment> begin = row->optionalMoment(QStringLiteral("B_Date"));
        // An invalid date stands for an unreadable begin. The ID is present here, since a row was
        // only read with one.
        m_workspace.showAppointment(begin ? begin->date() : QDate(), *id);
    } else {
        if (m_window.currentPage() != page)
            m_window.selectPage(page);
        m_workspace.selectRecord(page, *id);
    }
    m_window.raise();
    m_window.activateWindow();
    return true;
}
