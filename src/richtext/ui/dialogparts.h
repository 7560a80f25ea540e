#pragma once

#include "shell/messageboxflag.h"

#include <QDialog>

#include <optional>

class DialogButton;
class HelpService;
class NumericEdit;
class QLabel;
class QWidget;

// Small parts shared by the editor's dialogs.

// The dialog's 32 x 32 picture: one of the editor menu's pictures drawn large.
QLabel *dialogPicture(int menuPicture, QWidget *parent);
// The one-pixel blue line above a dialog's buttons.
QWidget *blueRule(QWidget *parent);

// The common part of the editor's small dialogs: the fixed dialog frame and background,
// `MessageBoxUp` from showing to closing, F1 (help 19), OK and Cancel, and the check of number
// fields on every change.
class EditorDialog : public QDialog
{
    Q_OBJECT

public:
    void done(int result) override;
    DialogButton *okButton() const { return m_ok; }
    DialogButton *cancelButton() const { return m_cancel; }

protected:
    // `refocus`: after the invalid-input message the field takes the focus back.
    EditorDialog(const HelpService *help, bool refocus, QWidget *parent);

    NumericEdit *addNumberField(int minimum, int maximum);
    void makeButtons();
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    virtual void translateTexts() = 0;

private:
    void checkNumber(NumericEdit *field);

    const HelpService *m_help;
    bool m_refocus;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    DialogButton *m_ok = nullptr;
    DialogButton *m_cancel = nullptr;
};
