#pragma once

#include "reports/addressbookreportsource.h"
#include "reports/ui/templateprintdialog.h"

// "Address Book - print": the current contact or every contact, through an "Address Book" template.
class AddressBookPrintDialog : public TemplatePrintDialog
{
    Q_OBJECT

public:
    AddressBookPrintDialog(AppContext *context, std::optional<qint64> recordId, QWidget *parent = nullptr);

protected:
    bool prepareSource() override;
    ReportFieldSource &source() override { return m_source; }
    void translateTexts() override;
    bool hasCurrentRecord() const override { return m_recordId.has_value(); }

private:
    std::optional<qint64> m_recordId;
    AddressBookReportSource m_source;
};
