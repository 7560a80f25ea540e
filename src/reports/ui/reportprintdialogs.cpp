/*
 * Chooses the print dialog for the list page named in the preset and runs it modally, centred over
 * its owner. For a page without such a dialog makeDialog() gives null and nothing opens.
 */
#include "reports/ui/reportprintdialogs.h"

#include "reports/ui/addressbookprintdialog.h"
#include "reports/ui/appointmentsprintdialog.h"
#include "reports/ui/notesprintdialog.h"
#include "reports/ui/passwordsprintdialog.h"
#include "shell/ui/windowplacement.h"

#include <memory>

TemplatePrintDialog *ReportPrintDialogs::makeDialog(QWidget *owner, const PrintPreset &preset) const
{
    // An id in the preset counts only if currentRecord is set; otherwise the dialog gets none.
    const std::optional<qint64> current = preset.currentRecord ? preset.recordId : std::nullopt;
    TemplatePrintDialog *dialog = nullptr;
    switch (preset.page) {
    case MainPage::AddressBook: dialog = new AddressBookPrintDialog(m_context, current, owner); break;
    case MainPage::Notes: dialog = new NotesPrintDialog(m_context, current, preset.sortColumn, owner); break;
    case MainPage::Passwords: dialog = new PasswordsPrintDialog(m_context, current, owner); break;
    case MainPage::Appointments: dialog = new AppointmentsPrintDialog(m_context, preset.day, preset.sortColumn, owner); break;
    default: return nullptr; // no list is shown
    }
    dialog->setHelp(m_help);
    return dialog;
}

void ReportPrintDialogs::showPrintDialog(QWidget *owner, const PrintPreset &preset)
{
    // Deleted on return, not kept until the owner goes.
    std::unique_ptr<TemplatePrintDialog> dialog(makeDialog(owner, preset));
    if (!dialog)
        return;
    // Sized before centring, which needs the final size.
    dialog->adjustSize();
    centreWindow(dialog.get(), owner);
    dialog->exec();
}
