#pragma once

#include "shell/makeraddresses.h"
#include "shell/messageboxflag.h"
#include "shell/translatable.h"

#include <QDialog>

#include <optional>

class DialogButton;
class HelpService;
class QLabel;
class QRadioButton;
class Shell;

// Help > Information about updates: OK opens a new mail to join or leave the newsletter through
// the desktop's mail program; the program itself sends nothing. `MessageBoxUp` is raised from
// showing to closing.
class NewsletterDialog : public QDialog, public Translatable
{
    Q_OBJECT

public:
    // `shell` and `help` must outlive the dialog.
    NewsletterDialog(Shell &shell, const HelpService &help, MakerAddresses addresses, QWidget *parent = nullptr);

    void translateTexts() override;
    void done(int result) override;

    QRadioButton *subscribeButton() const { return m_subscribe; }
    QRadioButton *unsubscribeButton() const { return m_unsubscribe; }
    DialogButton *okButton() const { return m_ok; }
    DialogButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void onOkClicked();

    Shell &m_shell;
    const HelpService &m_help;
    MakerAddresses m_addresses;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    QLabel *m_text;
    QRadioButton *m_subscribe;
    QRadioButton *m_unsubscribe;
    DialogButton *m_ok;
    DialogButton *m_cancel;
};
