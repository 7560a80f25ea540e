#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AppContext;
class QAction;
class QMenu;
class QWidget;

// The vault's side of the windows: the messages of the check after every opening, and
// Tools > "Save Password Key..." and "Load Password Key...", which carry the key of the open
// database to another computer.
class PasswordKeyCommands : public QObject
{
    Q_OBJECT
public:
    // Adds the two items to `toolsMenu`; checks the database again after every reopening.
    PasswordKeyCommands(AppContext &context, QWidget *parent, QMenu *toolsMenu);

    // Picks the key file: `save` true for Save, the starting folder; empty when cancelled.
    using FileChooser = std::function<QString(bool save)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    QAction *saveKeyAction() const { return m_saveKey; }
    QAction *loadKeyAction() const { return m_loadKey; }

    // Checks the open database's passwords and tells the user once what needs telling.
    void checkOpenedDatabase();
    void saveKey();
    void loadKey();
    // The key has one copy on this computer: while no copy was ever saved (and the user did not
    // opt out), offers Save Password Key. `backup` true: before a backup, every time; else once a
    // run, after a password was stored.
    void offerKeySave(bool backup);

private:
    void retranslate();
    QString chooseFile(bool save);
    void passwordStored(qint64 id);
    bool m_offered = false;

    AppContext &m_context;
    QPointer<QWidget> m_parent;
    QAction *m_saveKey = nullptr;
    QAction *m_loadKey = nullptr;
    FileChooser m_chooser;
};

// Texts the password editor, the copy menu and the printout show for a locked or damaged
// password.
QString passwordKeyMissingMessage();
QString passwordLockedText();
QString passwordDamagedMessage();
