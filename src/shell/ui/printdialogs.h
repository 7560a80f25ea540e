#pragma once

#include "shell/mainwindowstate.h"

#include <QDate>

#include <optional>

class QWidget;

// What a print command presets in its page's print dialog.
struct PrintPreset
{
    MainPage page = MainPage::None;
    // Appointments: "Print appointments for the current day", both period dates on `day`, the
    // date fields and their calendar buttons disabled until "From:" is picked.
    QDate day;
    // Address book, passwords, notes: "Print current record" (or note) when the list's current
    // row holds a record, else "Print all records" (or notes).
    bool currentRecord = false;
    // The list's selected record and its sort column by the design's numbers (the note list: 0
    // title, 3 date modified).
    std::optional<qint64> recordId;
    int sortColumn = 0;

    friend bool operator==(const PrintPreset &, const PrintPreset &) = default;
};

// The print dialogs of the four record pages. Reports plug theirs in; the default prints nothing.
class PrintDialogs
{
public:
    virtual ~PrintDialogs() = default;
    // Shows the preset page's print dialog modally, centred on owner.
    virtual void showPrintDialog(QWidget *owner, const PrintPreset &preset)
    {
        Q_UNUSED(owner) Q_UNUSED(preset)
    }
};

// The one report window of the run, while it is open. The report window registers itself when
// it is made; the pointer clears itself when the window is destroyed.
class ReportWindowRegistry
{
public:
    static QWidget *current();
    static void setCurrent(QWidget *window);
};

// The refusal of every print command while the report window is open: "Please close the print
// preview window.", then the report window is restored and raised. False (nothing shown) while
// no report window is open.
bool refuseWhileReportOpen(QWidget *parent);
