#pragma once

#include "shell/ui/addresslinesmenu.h"

#include <QObject>
#include <QString>

class AppContext;
class QAction;
class QMenu;
class QWidget;

// The commands of the address and password lists' picture cells: the menus of a contact's
// e-mail or web lines, the password record's copy menu and the opening of its location. Each
// reads the record when the cell is clicked; menus open at the mouse cursor.
class ListCellCommands : public QObject
{
    Q_OBJECT
public:
    ListCellCommands(AppContext &context, QWidget *parent);

    // One item per stored line of the contact's `Email` or `Internet`.
    void openAddressLines(qint64 id, AddressLinesMenu::Kind kind);
    // "Copy User Name/Account ID/Password to Clipboard", each only when its field is set.
    void openCopyMenu(qint64 id);
    // The record's `Location` with the desktop; nothing when it is empty or cannot be opened.
    void openLocation(qint64 id);

    QMenu *linesMenu() const { return m_lines; }
    QMenu *copyMenu() const { return m_copy; }

private:
    void copyPassword();

    AppContext &m_context;
    QWidget *m_parent;
    QMenu *m_lines = nullptr;
    QMenu *m_copy = nullptr;
    QAction *m_userName = nullptr;
    QAction *m_accountId = nullptr;
    QAction *m_password = nullptr;
    // The fields as read at the click; the password stays in its stored form until copied.
    QString m_userNameText;
    QString m_accountIdText;
    QString m_storedPassword;
};
