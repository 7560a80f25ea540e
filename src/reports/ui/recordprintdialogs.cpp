/*
 * Two print dialogs, for notes and for passwords, which differ from their shared base
 * TemplatePrintDialog in template, captions, size and data. prepareSource() asks the base's
 * chosenRecord() for the database and a record id, then reads the records into m_source; its
 * result tells whether there is something to build from. The password dialog also reads through
 * the vault and warns in afterBuild() about a damaged password met during that read.
 */
#include "reports/ui/notesprintdialog.h"
#include "reports/ui/passwordsprintdialog.h"

#include "data/database.h"
#include "data/passwordvault.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/passwordkeycommands.h"

#include <QRadioButton>

NotesPrintDialog::NotesPrintDialog(AppContext *context, std::optional<qint64> recordId, int sortColumn, QWidget *parent)
    : TemplatePrintDialog(context, {ReportTemplates::notesOwner, QStringLiteral("Notes - Print"), QSize(392, 217), 27, false},
                          parent),
      m_recordId(recordId), m_sortColumn(sortColumn)
{
    presetChoices(m_recordId.has_value(), QStringLiteral("Print current note"), QStringLiteral("Print all notes"));
}

void NotesPrintDialog::translateTexts()
{
    // The base goes first, so that the title and the two choices set below have the last word.
    TemplatePrintDialog::translateTexts();
    setWindowTitle(uiText("Notes - Print window", "Notes - Print"));
    currentChoice()->setText(uiText("Print option 9", "Print current note"));
    allChoice()->setText(uiText("Print option 11", "Print all notes"));
}

bool NotesPrintDialog::prepareSource()
{
    // A fresh source replaces the one of an earlier run, so neither its records nor its captions
    // carry over.
    m_source = NotesReportSource(NotesReportCaptions::translated());
    std::optional<qint64> id;
    Database *db = chosenRecord(m_recordId, &id);
    if (!db)
        return false;
    QString error;
    // readFailed() runs only when the read fails, and its answer then becomes the result.
    return m_source.read(*db, id, m_sortColumn, &error) || readFailed(error);
}

PasswordsPrintDialog::PasswordsPrintDialog(AppContext *context, std::optional<qint64> recordId, QWidget *parent)
    : TemplatePrintDialog(context,
                          {ReportTemplates::passwordsOwner, QStringLiteral("Passwords - Print"), QSize(400, 251), 52, true},
                          parent),
      m_recordId(recordId)
{
    presetChoices(m_recordId.has_value(), QStringLiteral("Print current record"), QStringLiteral("Print all records"));
}

void PasswordsPrintDialog::translateTexts()
{
    TemplatePrintDialog::translateTexts();
    setWindowTitle(uiText("Passwords - print window", "Passwords - Print"));
    currentChoice()->setText(uiText("Print option 4", "Print current record"));
    allChoice()->setText(uiText("Print option 6", "Print all records"));
}

bool PasswordsPrintDialog::prepareSource()
{
    m_source = PasswordsReportSource(PasswordsReportCaptions::translated());
    std::optional<qint64> id;
    Database *db = chosenRecord(m_recordId, &id);
    if (!db)
        return false;
    QString error;
    return m_source.read(*db, context()->passwords(), id, &error) || readFailed(error);
}

void PasswordsPrintDialog::afterBuild()
{
    // The order matters: reportDamageOnce() is asked only when this read met a damaged password,
    // so a clean read does not use up the one report.
    if (m_source.sawDamagedPassword()
        && context()->passwords().reportDamageOnce({PasswordVault::RevealStatus::Damaged, {}}))
        showMessage(this, MessageKind::Warning, passwordDamagedMessage());
}
