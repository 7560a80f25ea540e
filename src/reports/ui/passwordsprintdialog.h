/*
 * Supplies the template print dialog with password records by overriding its hooks; source() lends
 * out m_source by reference, so it is kept as a member.
 */
#pragma once

#include "reports/recordreportsources.h"
#include "reports/ui/templateprintdialog.h"

// "Passwords - Print": the current record or every record, through a "Passwords" template.
class PasswordsPrintDialog : public TemplatePrintDialog
{
    Q_OBJECT

public:
    PasswordsPrintDialog(AppContext *context, std::optional<qint64> recordId, QWidget *parent = nullptr);

protected:
    bool prepareSource() override;
    ReportFieldSource &source() override { return m_source; }
    void afterBuild() override;
    void translateTexts() override;
    bool hasCurrentRecord() const override { return m_recordId.has_value(); }

private:
    // Empty when there is no current record, which is all hasCurrentRecord reports.
    std::optional<qint64> m_recordId;
    PasswordsReportSource m_source;
};
