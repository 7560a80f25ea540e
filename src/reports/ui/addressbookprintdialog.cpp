/*
 * Lets the user print one record or all of them, and reads the chosen ones into the source that
 * the base dialog gets through source().
 */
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
    presetChoices(m_recordId.has_value(), QStringLiteral("Print current record"), QStringLiteral("Print all records"));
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
    // A new source on each call takes up the current translation and drops what an earlier call
    // read.
    m_source = AddressBookReportSource(AddressBookReportCaptions::translated());
    std::optional<qint64> id;
    Database *db = chosenRecord(m_recordId, &id);
    if (!db)
        return false;
    QString error;
    // readFailed is called only when the read returns false, and its result then becomes the
    // result of this method.
    return m_source.read(*db, id, &error) || readFailed(error);
}
