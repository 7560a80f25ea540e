#include "reports/ui/notesprintdialog.h"
#include "reports/ui/passwordsprintdialog.h"

#include "data/database.h"
#include "data/passwordvault.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/passwordkeycommands.h"

#include <QRadioButton>

namespace {

bool readFailed(QWidget *parent, const QString &error)
{
    showMessage(parent, MessageKind::Error, error);
    return false;
}

} // namespace

NotesPrintDialog::NotesPrintDialog(AppContext *context, std::optional<qint64> recordId, int sortColumn, QWidget *parent)
    : TemplatePrintDialog(context, {ReportTemplates::notesOwner, QStringLiteral("Notes - Print"), QSize(392, 217), 27, false},
                          parent),
      m_recordId(recordId), m_sortColumn(sortColumn)
{
    currentChoice()->setText(QStringLiteral("Print current note"));
    allChoice()->setText(QStringLiteral("Print all notes"));
    currentChoice()->setChecked(m_recordId.has_value());
    allChoice()->setChecked(!m_recordId.has_value());
}

void NotesPrintDialog::translateTexts()
{
    TemplatePrintDialog::translateTexts();
    setWindowTitle(uiText("Notes - Print window", "Notes - Print"));
    currentChoice()->setText(uiText("Print option 9", "Print current note"));
    allChoice()->setText(uiText("Print option 11", "Print all notes"));
}

bool NotesPrintDialog::prepareSource()
{
    m_source = NotesReportSource(NotesReportCaptions::translated());
    Database *db = context() ? context()->database() : nullptr;
    if (!db)
        return false;
    QString error;
    const std::optional<qint64> id = currentChoice()->isChecked() ? m_recordId : std::nullopt;
    if (currentChoice()->isChecked() && !id)
        return false;
    return m_source.read(*db, id, m_sortColumn, &error) || readFailed(this, error);
}

PasswordsPrintDialog::PasswordsPrintDialog(AppContext *context, std::optional<qint64> recordId, QWidget *parent)
    : TemplatePrintDialog(context,
                          {ReportTemplates::passwordsOwner, QStringLiteral("Passwords - Print"), QSize(400, 251), 52, true},
                          parent),
      m_recordId(recordId)
{
    currentChoice()->setText(QStringLiteral("Print current record"));
    allChoice()->setText(QStringLiteral("Print all records"));
    currentChoice()->setChecked(m_recordId.has_value());
    allChoice()->setChecked(!m_recordId.has_value());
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
    Database *db = context() ? context()->database() : nullptr;
    if (!db)
        return false;
    QString error;
    const std::optional<qint64> id = currentChoice()->isChecked() ? m_recordId : std::nullopt;
    if (currentChoice()->isChecked() && !id)
        return false;
    return m_source.read(*db, context()->passwords(), id, &error) || readFailed(this, error);
}

void PasswordsPrintDialog::afterBuild()
{
    if (m_source.sawDamagedPassword()
        && context()->passwords().reportDamageOnce({PasswordVault::RevealStatus::Damaged, {}}))
        showMessage(this, MessageKind::Warning, passwordDamagedMessage());
}
