/*
 * Turns a click in a list's picture cell into a fresh database read, followed by a menu, a
 * clipboard copy or a desktop open. A failed read or a missing row ends the command before a menu
 * is touched. The copy menu works in two steps: opening it stores three fields of the record in
 * members, and its actions use those members later, after the opening call has returned.
 */
#include "workspace/ui/listcellcommands.h"

#include "data/database.h"
#include "data/passwordvault.h"
#include "data/recordkind.h"
#include "passwords_notes/passwordrecordstore.h"
#include "platform/shell.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/clipboardtext.h"
#include "shell/ui/desktopopen.h"
#include "shell/ui/menupictures.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/passwordkeycommands.h"

#include <QCursor>
#include <QMenu>
#include <QRegularExpression>

namespace {

// The record's row; none (nothing to do) when it is gone or cannot be read, the failure shown.
std::optional<Row> readRecord(AppContext &context, QWidget *parent, RecordKind kind, qint64 id)
{
    Database *db = context.database();
    if (!db || !db->isOpen())
        return std::nullopt;
    // The result has two layers: a failed read is shown to the user, while a successful read may
    // still hold no row, which is passed on silently as an empty optional.
    ReadResult<std::optional<Row>> read = db->readById(QLatin1String(recordTableName(kind)), id);
    if (read.failed()) {
        showMessage(parent, MessageKind::Error, read.error());
        return std::nullopt;
    }
    return *read;
}

} // namespace

ListCellCommands::ListCellCommands(AppContext &context, QWidget *parent)
    : QObject(parent), m_context(context), m_parent(parent)
{
}

void ListCellCommands::openAddressLines(qint64 id, AddressLinesMenu::Kind kind)
{
    const std::optional<Row> row = readRecord(m_context, m_parent, RecordKind::Address, id);
    if (!row)
        return;
    const QString field = row->text(kind == AddressLinesMenu::Kind::Mail ? QStringLiteral("Email")
                                                                          : QStringLiteral("Internet"));
    // CR LF stands first in the alternation so that the pair counts as one break: a CR LF b gives
    // two lines, not three with an empty one in the middle.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    if (AddressLinesMenu::fill(m_lines, m_parent, field.split(lineBreak), kind, m_context.shell()))
        m_lines->popup(QCursor::pos());
}

void ListCellCommands::openCopyMenu(qint64 id)
{
    const std::optional<Row> row = readRecord(m_context, m_parent, RecordKind::Password, id);
    if (!row)
        return;
    // The menu and its connections are made once and kept; a second connection would run the same
    // copy twice for one click.
    if (!m_copy) {
        m_copy = new QMenu(m_parent);
        m_userName = m_copy->addAction(menuPicture(MenuPicture::UserName), QString());
        m_accountId = m_copy->addAction(menuPicture(MenuPicture::AccountId), QString());
        m_password = m_copy->addAction(menuPicture(MenuPicture::Keys), QString());
        connect(m_userName, &QAction::triggered, this, [this] { copyPlainText(m_userNameText); });
        connect(m_accountId, &QAction::triggered, this, [this] { copyPlainText(m_accountIdText); });
        connect(m_password, &QAction::triggered, this, &ListCellCommands::copyPassword);
    }
    // Set at each opening rather than at creation, so the kept menu shows what uiText() returns
    // now.
    m_userName->setText(uiText("Copy User Name to Clipboard", "Copy User Name to Clipboard"));
    m_accountId->setText(uiText("Copy Account ID to Clipboard", "Copy Account ID to Clipboard"));
    m_password->setText(uiText("Copy Password to Clipboard", "Copy Password to Clipboard"));
    m_userNameText = row->text(QStringLiteral("UserNames"));
    m_accountIdText = row->text(QStringLiteral("AccountID"));
    m_storedPassword = row->text(QStringLiteral("Passwords"));
    m_userName->setVisible(!m_userNameText.isEmpty());
    m_accountId->setVisible(!m_accountIdText.isEmpty());
    m_password->setVisible(!m_storedPassword.isEmpty());
    // With the three fields empty each action is hidden, and the popup would have nothing to
    // choose.
    if (m_userNameText.isEmpty() && m_accountIdText.isEmpty() && m_storedPassword.isEmpty())
        return;
    m_copy->popup(QCursor::pos());
}

void ListCellCommands::copyPassword()
{
    PasswordVault &vault = m_context.passwords();
    const PasswordVault::Revealed revealed = vault.reveal(m_storedPassword);
    // Dropped whatever the outcome of the reveal; the next opening of the menu reads it from the
    // record again.
    m_storedPassword.clear();
    switch (revealed.status) {
    case PasswordVault::RevealStatus::Ok:
        // An empty password leaves the clipboard's present content alone.
        if (!revealed.text.isEmpty())
            copyPlainText(revealed.text, true, secretClipboardSeconds(m_context.settings()));
        return;
    case PasswordVault::RevealStatus::Locked:
        showMessage(m_parent, MessageKind::Warning, passwordKeyMissingMessage());
        return;
    case PasswordVault::RevealStatus::Damaged:
        // The vault decides whether this damage still needs a message, so the command can end here
        // silently.
        if (vault.reportDamageOnce(revealed))
            showMessage(m_parent, MessageKind::Warning, passwordDamagedMessage());
        return;
    }
}

void ListCellCommands::openLocation(qint64 id)
{
    const std::optional<Row> row = readRecord(m_context, m_parent, RecordKind::Password, id);
    if (!row)
        return;
    // The empty test comes after typedLocation(), so it judges the converted text and not the raw
    // field.
    const QString location = PasswordRecordStore::typedLocation(row->text(QStringLiteral("Location")));
    if (!location.isEmpty())
        openOnDesktop(m_context.shell(), urlOfLocation(location), m_parent);
}
