#pragma once

#include "shell/messageboxflag.h"
#include "shell/translatable.h"

#include <QDialog>

#include <optional>

class DialogButton;
class HelpService;
class LinkLabel;
class QCheckBox;
class QLabel;
class SettingsStore;

// The question at start-up whether to import the data of version 2. Yes accepts, Cancel and the
// close box reject; every close stores Main\ShowImport as the opposite of "Don't show this
// message again". `MessageBoxUp` is raised from showing to closing.
class Version2OfferDialog : public QDialog, public Translatable
{
    Q_OBJECT

public:
    // `settings` and `help` must outlive the dialog.
    Version2OfferDialog(SettingsStore &settings, const HelpService &help, QWidget *parent = nullptr);

    void translateTexts() override;
    void done(int result) override;

    QCheckBox *dontShowAgainBox() const { return m_dontShow; }
    DialogButton *yesButton() const { return m_yes; }
    DialogButton *cancelButton() const { return m_cancel; }
    LinkLabel *helpLink() const { return m_helpLink; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Everything but the caption, which differs before a language is loaded.
    void setBodyTexts();
    void openHelp();

    SettingsStore &m_settings;
    const HelpService &m_help;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    QLabel *m_question;
    LinkLabel *m_helpLink;
    QCheckBox *m_dontShow;
    DialogButton *m_yes;
    DialogButton *m_cancel;
};
