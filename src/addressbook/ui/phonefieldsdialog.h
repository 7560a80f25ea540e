#pragma once

#include "shell/translatable.h"

#include <QDialog>
#include <QStringList>

class Database;
class DialogButton;
class HelpService;
class QLabel;
class QListWidget;
class QToolButton;

// "Select fields": the user builds the dialer's list of phone fields from the field names the
// address book uses. A chosen name stays chosen even when no record uses it.
class PhoneFieldsDialog : public QDialog, public Translatable
{
    Q_OBJECT
public:
    // `db` may be null (no names offered).
    PhoneFieldsDialog(Database *db, const QStringList &chosen, const HelpService *help, QWidget *parent = nullptr);

    // The chosen names in their order.
    QStringList chosen() const;

    void translateTexts() override;

    QListWidget *availableList() const { return m_available; }
    QListWidget *chosenList() const { return m_chosen; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    DialogButton *okButton() const { return m_ok; }
    DialogButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateButtons();
    void transfer(QListWidget *from, QListWidget *to);

    QLabel *m_info = nullptr;
    QLabel *m_availableLabel = nullptr;
    QLabel *m_chosenLabel = nullptr;
    QListWidget *m_available = nullptr;
    QListWidget *m_chosen = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    DialogButton *m_ok = nullptr;
    DialogButton *m_cancel = nullptr;
};
