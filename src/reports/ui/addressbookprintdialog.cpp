#include "reports/ui/addressbookprintdialog.h"

#include "data/database.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QRadioButton>

AddressBookPrintDialog::AddressBookPrintDialog(AppContext *context, std::optional<qint64> recordId, QWidget *parent)
    : TemplatePrintDialog(context,
                          {ReportTemplates::addressBookOwner, QStringLiteral("Address Book - print"), QSize(392, 217), 23,
                           false},
                          parent),
      m_recordId(recordId)
{
    currentChoice()->setText(QStringLiteral("Print current record"));
    allChoice()->setText(QStringLiteral("Print all records"));
    currentChoice()->setChecked(m_recordId.has_value());
    allChoice()->setChecked(!m_recordId.has_value());
}

void AddressBookPrintDialog::translateTexts()
{
    TemplatePrintDialog::translateTexts();
    setWindowTitle(uiText("Address Book - print window", "Address Book - print"));
    currentChoice()->setText(uiText("Print option 4", "Print current record"));
    allChoice()->setText(uiText("Print option 6", "Print all records"));
}

bool AddressBookPrintDialog::prepareSource()
{
    m_source = AddressBookReportSource(AddressBookReportCaptions::translated());
    Database *db = context() ? context()->database() : nullptr;
    if (!db)
        return false;
    const std::optional<qint64> id = currentChoice()->isChecked() ? m_recordId : std::nullopt;
    if (currentChoice()->isChecked() && !id)
        return false;
    QString error;
    if (m_source.read(*db, id, &error))
        return true;
    showMessage(this, MessageKind::Error, error);
    return false;
}
