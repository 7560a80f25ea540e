/*
 * Asks whether a record is to be deleted and reports the answer together with the tick box. The
 * static ask is the whole round: it builds the dialog on the stack, sets the texts, fits and
 * centres the window, runs it modally and reads the answer afterwards. Yes is wired to accept and
 * Cancel to reject, and answer goes by the dialog's result code, so closing the window counts as a
 * no.
 */
#include "workspace/ui/confirmdeletedialog.h"

#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>

ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowBackground(this);
    auto *layout = new DesignLayout(QSize(292, 138), this);
    // Ties the window to the layout's size hint: the user cannot resize it, and it follows the
    // layout when the texts change.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    layout->addWidget(picture, QRect(8, 8, 32, 32), {});
    m_question = plainLabel(new QLabel(this));
    m_question->setWordWrap(true);
    m_question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_question, QRect(55, 10, 229, 60), Qt::Vertical);
    // Built-in captions: a missing language keeps them.
    m_dontAskAgain = new QCheckBox(QStringLiteral("Don't show this message again"), this);
    layout->addWidget(m_dontAskAgain, QRect(55, 77, 229, 17));
    m_yes = new DialogButton(QStringLiteral("Yes"), this);
    m_yes->setDefault(true);
    layout->addWidget(m_yes, QRect(105, 104, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), this);
    m_cancel->setCancel(true);
    layout->addWidget(m_cancel, QRect(199, 104, 85, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    connect(m_yes, &DialogButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    // setTabOrder links pairs, so the two calls have to follow the chain: tick box, Yes, Cancel.
    setTabOrder(m_dontAskAgain, m_yes);
    setTabOrder(m_yes, m_cancel);
}

void ConfirmDeleteDialog::translateTexts()
{
    setWindowTitle(uiText("Delete Record window", "Delete Record"));
    m_question->setText(uiText("Delete Record text",
                               "Selected record will be deleted. You will not be able to undo these changes. \n"
                               "Are you sure you want to continue?"));
    // Without a language the box and the buttons keep their built-in captions.
    if (!activeTextSource())
        return;
    m_dontAskAgain->setText(uiText("Don't show this message again option", "Don't show this message again"));
    m_yes->setCaption(uiText("Yes button", "Yes"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void ConfirmDeleteDialog::showEvent(QShowEvent *event)
{
    translateTexts();
    // Set at each show, so the focus starts on Yes wherever it was when the dialog was last
    // closed.
    m_yes->setFocus();
    QDialog::showEvent(event);
}

// Yes with the box ticked gives true and true; Cancel with the box ticked gives false and false,
// so a caller may test dontAskAgain by itself.
ConfirmDeleteDialog::Answer ConfirmDeleteDialog::answer() const
{
    if (result() != QDialog::Accepted)
        return {}; // the tick counts only with Yes
    return {true, m_dontAskAgain->isChecked()};
}

ConfirmDeleteDialog::Answer ConfirmDeleteDialog::ask(QWidget *centreOn)
{
    // A hidden window is not used as the parent, though centreWindow below still gets the pointer
    // as it came.
    ConfirmDeleteDialog dialog(centreOn && centreOn->isVisible() ? centreOn : nullptr);
    // The texts are set here although showEvent sets them again, because adjustSize and the
    // centring after it depend on their length.
    dialog.translateTexts();
    dialog.adjustSize();
    centreWindow(&dialog, centreOn);
    // The guard lives until the function returns and so spans the whole modal run.
    const MessageBoxUpGuard up;
    dialog.exec();
    return dialog.answer();
}
