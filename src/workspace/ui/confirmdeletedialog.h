#pragma once

#include <QDialog>

class DialogButton;
class QCheckBox;
class QLabel;

// "Delete Record": asks before a record is deleted while the delete confirmation is on. It only
// answers; the caller switches the confirmation off when asked to.
class ConfirmDeleteDialog : public QDialog
{
    Q_OBJECT

public:
    struct Answer
    {
        bool yes = false;
        // "Don't show this message again" was ticked when Yes was pressed.
        bool dontAskAgain = false;
    };

    explicit ConfirmDeleteDialog(QWidget *parent = nullptr);

    // The texts; run at every show.
    void translateTexts();
    Answer answer() const;

    // Shows the question modally, centred on `centreOn` when it shows (else on the screen), with
    // `MessageBoxUp` set.
    static Answer ask(QWidget *centreOn);

    QLabel *questionLabel() const { return m_question; }
    QCheckBox *dontAskAgainBox() const { return m_dontAskAgain; }
    DialogButton *yesButton() const { return m_yes; }
    DialogButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_question;
    QCheckBox *m_dontAskAgain;
    DialogButton *m_yes;
    DialogButton *m_cancel;
};
