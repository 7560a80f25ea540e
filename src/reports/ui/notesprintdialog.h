#pragma once

#include "reports/recordreportsources.h"
#include "reports/ui/templateprintdialog.h"

// "Notes - Print": the current note or every note, through a "Notes" template.
class NotesPrintDialog : public TemplatePrintDialog
{
    Q_OBJECT

public:
    // `recordId`: the note list's current record; `sortColumn`: the list's (3: by date modified).
    NotesPrintDialog(AppContext *context, std::optional<qint64> recordId, int sortColumn, QWidget *parent = nullptr);

protected:
    bool prepareSource() override;
    ReportFieldSource &source() override { return m_source; }
    void translateTexts() override;
    bool hasCurrentRecord() const override { return m_recordId.has_value(); }

private:
    std::optional<qint64> m_recordId;
    int m_sortColumn;
    NotesReportSource m_source;
};
