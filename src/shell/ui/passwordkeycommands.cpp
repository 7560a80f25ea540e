/*
 * Adds the two Tools menu actions that copy the password key to a file and load it back, and tells
 * the user when the stored passwords are locked or unprotected. Two signals drive it besides the
 * menu: a reopened database is checked by the vault and its finding shown, and a stored password
 * leads to an offer to save the key. That offer ends in the same save routine as the menu action.
 * Two stored settings silence it for good, while m_offered limits only the offer made after
 * storing a password.
 */
#include "shell/ui/passwordkeycommands.h"

#include "controls/core/caption.h"
#include "data/database.h"
#include "data/passwordvault.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>

QString passwordKeyMissingMessage()
{
    return uiText("Password key missing message",
                  "The passwords of this database were saved with a password key that is not on this computer. "
                  "They stay locked until the key is loaded (Tools > Load Password Key...).");
}

// Looked up at each call rather than kept in a constant, so the text follows a change of language.
QString passwordLockedText() { return uiText("Password locked text", "(locked)"); }

QString passwordDamagedMessage()
{
    return uiText("Password damaged message",
                  "A stored password of this database is damaged and is shown empty. Type it again to replace it.");
}

namespace {
// A message with the cause of a failure on a line of its own.
QString withCause(const QString &text, const QString &cause)
{
    // With text "Not saved." and cause "Disk full" the result is two lines; with an empty cause
    // the text comes back unchanged, without a trailing line break.
    return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

// Tells whether a lock would hide anything: rows with an empty password don't count, and one match
// is enough, hence LIMIT 1.
bool holdsStoredPasswords(Database &db)
{
    Cursor c = db.select(QStringLiteral("SELECT ID FROM Passwords WHERE Passwords <> '' LIMIT 1"));
    // Unreadable: say it rather than hide a lock.
    return !c.isValid() || c.next();
}
} // namespace

// Connects the actions and the data events but doesn't check a database itself; that happens when
// databaseReopened arrives or checkOpenedDatabase is called.
PasswordKeyCommands::PasswordKeyCommands(AppContext &context, QWidget *parent, QMenu *toolsMenu)
    : QObject(parent), m_context(context), m_parent(parent)
{
    if (toolsMenu) {
        toolsMenu->addSeparator();
        m_saveKey = toolsMenu->addAction(QString());
        m_loadKey = toolsMenu->addAction(QString());
        // Texts follow the language in use whenever the menu opens.
        connect(toolsMenu, &QMenu::aboutToShow, this, &PasswordKeyCommands::retranslate);
    } else {
        // Without a menu the actions still have to exist, because retranslate and chooseFile use
        // them unconditionally; this object then owns them.
        m_saveKey = new QAction(this);
        m_loadKey = new QAction(this);
    }
    m_saveKey->setObjectName(QStringLiteral("savePasswordKey"));
    m_loadKey->setObjectName(QStringLiteral("loadPasswordKey"));
    connect(m_saveKey, &QAction::triggered, this, &PasswordKeyCommands::saveKey);
    connect(m_loadKey, &QAction::triggered, this, &PasswordKeyCommands::loadKey);
    connect(&context.events(), &DataEvents::databaseReopened, this, &PasswordKeyCommands::checkOpenedDatabase);
    connect(&context.events(), &DataEvents::recordChanged, this, [this](RecordKind kind, qint64 id) {
        if (kind == RecordKind::Password)
            passwordStored(id);
    });
    // Sets the first texts: aboutToShow hasn't fired yet, and without a menu it isn't connected at
    // all.
    retranslate();
}

namespace {
// These names are the stored form of the user's answers; renaming one would forget its answer and
// bring the offer back.
const QString KeySavedKey = QStringLiteral("Passwords/KeySaved");
const QString KeyOfferOffKey = QStringLiteral("Passwords/KeyOfferOff");
} // namespace

// Offers a key copy once a real password is in the database. The cheap tests come first, so after
// the first offer later changes cost no query.
void PasswordKeyCommands::passwordStored(qint64 id)
{
    if (m_offered || m_context.passwords().state() != PasswordVault::State::Unlocked)
        return;
    Database *db = m_context.database();
    if (!db)
        return;
    // The change signal carries just an id, so the row is read back. A record with an empty
    // password, or an id that has no row, leads to no offer; neither does a failed query.
    Cursor c = db->select(QStringLiteral("SELECT ID FROM Passwords WHERE ID = ? AND Passwords <> ''"), {id});
    if (!c.isValid() || !c.next())
        return;
    // After the editor's save has ended, not inside it.
    QTimer::singleShot(0, this, [this] { offerKeySave(false); });
}

// Asks whether to save a copy of the key, unless the vault isn't unlocked, a copy is already known
// or the user opted out. A backup may ask even when m_offered is set. The conditions are tested
// again here because this may run from a timer: two passwords stored in quick succession queue two
// calls, and the second must stop at m_offered.
void PasswordKeyCommands::offerKeySave(bool backup)
{
    SettingsStore &settings = m_context.settings();
    if (m_context.passwords().state() != PasswordVault::State::Unlocked || settings.readBool(KeySavedKey, false)
        || settings.readBool(KeyOfferOffKey, false) || (!backup && m_offered))
        return;
    // Set before the question opens, so that a queued call running while it is on screen returns
    // instead of asking twice.
    m_offered = true;
    const QString text = backup
        ? uiText("Password key backup offer",
                 "The backup holds the database but not the password key: restored on another computer, or "
                 "after the keyring was reset, its passwords cannot be read without a copy of the key.\n\n"
                 "Save a copy of the key now (Tools > Save Password Key...)?")
        : uiText("Password key save offer",
                 "Passwords are encrypted with a password key that is kept only on this computer. If the "
                 "keyring is reset, or the database is opened on another computer or restored from a backup, "
                 "the passwords cannot be read without a copy of the key.\n\n"
                 "Save a copy of the key now (Tools > Save Password Key...)?");
    bool optedOut = false;
    const QMessageBox::StandardButton answer =
        askQuestionWithOptOut(m_parent, text, uiText("Do not ask again", "Don't ask again"), &optedOut);
    // The opt-out counts whatever the answer was, so Yes with the box ticked stores it and still
    // goes on to save. It also silences the backup offer.
    if (optedOut)
        settings.writeBool(KeyOfferOffKey, true);
    if (answer == QMessageBox::Yes)
        saveKey();
}

void PasswordKeyCommands::retranslate()
{
    m_saveKey->setText(uiText("Menu item Save Password Key", "Save Password Key..."));
    m_loadKey->setText(uiText("Menu item Load Password Key", "Load Password Key..."));
}

// Lets the vault examine the database just opened and reports the outcome, with at most one
// message per opening.
void PasswordKeyCommands::checkOpenedDatabase()
{
    Database *db = m_context.database();
    if (!db || !db->isOpen())
        return;
    const PasswordVault::CheckResult result = m_context.passwords().check(*db);
    switch (result.finding) {
    case PasswordVault::Finding::None: return;
    case PasswordVault::Finding::KeyMissing:
        // A database without a stored password has nothing locked to speak of.
        if (holdsStoredPasswords(*db))
            showMessage(m_parent, MessageKind::Warning, passwordKeyMissingMessage());
        // The key is missing but no password is stored, or the message was shown; either way there
        // is nothing more to do.
        return;
    case PasswordVault::Finding::NoKeyStore:
        showMessage(m_parent, MessageKind::Warning,
                    withCause(uiText("Password key not stored message",
                                     "No password key could be kept on this computer. The passwords of this database "
                                     "stay unencrypted until the next start."),
                              result.error));
        return;
    case PasswordVault::Finding::ProtectFailed:
        showMessage(m_parent, MessageKind::Error,
                    fillPlaceholders(uiText("Password protection failed message",
                                            "The passwords of this database could not be encrypted; this is tried "
                                            "again at the next opening. <%v1>"),
                                     {{QStringLiteral("<%v1>"), result.error}}));
        return;
    }
}

// Returns the chosen path, or an empty string when cancelled, which both callers take as the end
// of the command. A set m_chooser answers in place of the file dialogs.
QString PasswordKeyCommands::chooseFile(bool save)
{
    if (m_chooser)
        return m_chooser(save);
    const QString filter = uiText("Password key files", "Password key files") + QStringLiteral(" (*.key)");
    // The dialog title is derived from the action's menu text, so retranslate must have run
    // before.
    if (save)
        return QFileDialog::getSaveFileName(m_parent, caption::windowTitle(m_saveKey->text()),
                                            QDir::home().filePath(QStringLiteral("ambrell-password.key")), filter);
    return QFileDialog::getOpenFileName(m_parent, caption::windowTitle(m_loadKey->text()), QDir::homePath(),
                                        filter);
}

void PasswordKeyCommands::saveKey()
{
    PasswordVault &vault = m_context.passwords();
    // Only an unlocked vault has a key to write. The message separates the two other situations:
    // locked means the key is missing here, anything else that no key is in use.
    if (vault.state() != PasswordVault::State::Unlocked) {
        showMessage(m_parent, MessageKind::Warning,
                    vault.isLocked() ? passwordKeyMissingMessage()
                                     : uiText("Password key none message",
                                              "The passwords of this database are not encrypted with a password key."));
        return;
    }
    if (askQuestion(m_parent,
                    uiText("Password key save warning",
                           "Whoever has the key file and the database can read every password in it. Keep the key "
                           "file where only you can reach it."),
                    QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    const QString path = chooseFile(true);
    if (path.isEmpty())
        return;
    QString error;
    const PasswordVault::KeyFileResult saved = vault.saveKeyFile(path, &error);
    // Both results mean a copy exists, so both end the offers. A cancelled or failed save leaves
    // the setting alone, and a later backup can ask again.
    if (saved == PasswordVault::KeyFileResult::Ok || saved == PasswordVault::KeyFileResult::OkWithoutModes)
        m_context.settings().writeBool(KeySavedKey, true);
    switch (saved) {
    case PasswordVault::KeyFileResult::Ok:
        showMessage(m_parent, MessageKind::Information,
                    fillPlaceholders(uiText("Password key saved message", "The password key was saved to <%f>."),
                                     {{QStringLiteral("<%f>"), QDir::toNativeSeparators(path)}}));
        return;
    case PasswordVault::KeyFileResult::OkWithoutModes:
        showMessage(m_parent, MessageKind::Warning,
                    fillPlaceholders(uiText("Password key saved without modes message",
                                            "The password key was saved to <%f>. The file system there cannot limit "
                                            "access to its owner: anyone who can read that drive can read the key."),
                                     {{QStringLiteral("<%f>"), QDir::toNativeSeparators(path)}}));
        return;
    // Takes every other result as a failure; a new success value of KeyFileResult needs its own
    // case here and in the test above.
    default:
        showMessage(m_parent, MessageKind::Error,
                    withCause(fillPlaceholders(uiText("Password key not saved message",
                                                      "The password key could not be saved to <%f>."),
                                               {{QStringLiteral("<%f>"), QDir::toNativeSeparators(path)}}),
                              error));
        return;
    }
}

// Unlike saving, this doesn't ask for an unlocked vault first, since a locked one is the very
// situation it resolves.
void PasswordKeyCommands::loadKey()
{
    const QString path = chooseFile(false);
    if (path.isEmpty())
        return;
    QString error;
    switch (m_context.passwords().loadKeyFile(path, &error)) {
    case PasswordVault::KeyFileResult::Ok:
        // The loaded file is a copy of the key.
        m_context.settings().writeBool(KeySavedKey, true);
        showMessage(m_parent, MessageKind::Information,
                    uiText("Password key loaded message",
                           "The password key was loaded. The passwords of this database can be read again."));
        return;
    // Kept apart from the default because the file isn't to blame here: the key could not be
    // stored on this computer, so choosing another file wouldn't help.
    case PasswordVault::KeyFileResult::StoreFailed:
        showMessage(m_parent, MessageKind::Error,
                    withCause(fillPlaceholders(uiText("Password key not loaded message",
                                                      "The password key could not be loaded from <%f>: it could not "
                                                      "be kept on this computer. The passwords stay locked."),
                                               {{QStringLiteral("<%f>"), QDir::toNativeSeparators(path)}}),
                              error));
        return;
    default:
        showMessage(m_parent, MessageKind::Error,
                    uiText("Password key wrong file message", "This file does not hold the password key of this database."));
        return;
    }
}
