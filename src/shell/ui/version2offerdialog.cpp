#include "shell/ui/version2offerdialog.h"

#include "controls/dialogbutton.h"
#include "shell/texts.h"
#include "shell/version2offer.h"
#include "shell/ui/help.h"
#include "shell/ui/linklabel.h"
#include "shell/ui/shellartwork.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>

namespace {
constexpr int HelpContext = 43;
}

Version2OfferDialog::Version2OfferDialog(SettingsStore &settings, const HelpService &help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settings), m_help(help)
{
    setFixedSize(430, 150);
    setWindowBackground(this);
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setPixmap(ShellArtwork::importIcon(40));
    icon->setGeometry(14, 14, 40, 40);

    m_question = new QLabel(this);
    m_question->setWordWrap(true);
    m_question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_question->setGeometry(68, 14, width() - 82, 44);

    m_helpLink = new LinkLabel(this);
    m_helpLink->setGeometry(68, 64, width() - 82, 16);
    connect(m_helpLink, &LinkLabel::clicked, this, &Version2OfferDialog::openHelp);

    m_dontShow = new QCheckBox(this);
    m_dontShow->setGeometry(14, height() - 34, width() - 2 * 75 - 20 - 14 - 6, 20);

    m_yes = new DialogButton(this);
    m_yes->setDefault(true);
    m_yes->setModalResult(QDialog::Accepted);
    m_yes->setGeometry(width() - 2 * 75 - 20, height() - 36, 75, 25);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    m_cancel->setGeometry(width() - 75 - 12, height() - 36, 75, 25);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);

    // The built-in caption until a language is loaded; translateTexts() puts the short one.
    setWindowTitle(uiText("Old version detected caption",
                          "An old version of Ambrell was detected. Would you like to import information into the "
                          "new version?"));
    setBodyTexts();
}

void Version2OfferDialog::translateTexts()
{
    if (!activeTextSource())
        return;
    setWindowTitle(uiText("Old version detected window", "Old version detected"));
    setBodyTexts();
}

void Version2OfferDialog::setBodyTexts()
{
    m_question->setText(uiText("Old version detected window text",
                               "An old version of Ambrell was detected. Would you like to import the information "
                               "into the new version?"));
    m_helpLink->setText(uiText("Click here for Help", "Click here for Help"));
    m_dontShow->setText(uiText("Don't show this message again option", "Don't show this message again"));
    m_yes->setCaption(uiText("Yes button", "Yes"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void Version2OfferDialog::showEvent(QShowEvent *e)
{
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    translateTexts();
    QDialog::showEvent(e);
}

void Version2OfferDialog::done(int result)
{
    Version2Offer::setShowImport(m_settings, !m_dontShow->isChecked());
    m_messageBoxUp.reset();
    QDialog::done(result);
}

void Version2OfferDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        openHelp();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Version2OfferDialog::openHelp() { showHelpTopic(this, m_help, HelpContext); }
