/*
 * Asks whether to import the old version's data and records whether to ask again. The constructor
 * lays out the controls in fixed design coordinates with a first set of texts; showEvent() raises
 * the message box flag and translates them again. Both buttons and the close box end in done(),
 * which stores the check box and releases the flag before the dialog finishes. The link and F1
 * open the same help topic.
 */
#include "shell/ui/version2offerdialog.h"

#include "controls/plainlabel.h"
#include "controls/designlayout.h"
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
constexpr int OfferHelpContext = 43;
}

Version2OfferDialog::Version2OfferDialog(SettingsStore &settings, const HelpService &help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_settings(settings), m_help(help)
{
    // The rectangles below are worked out from this size. In the bottom row the check box spans 14
    // to 254, Yes 260 to 335 and Cancel 343 to 418, so a change to one width moves its neighbours'
    // limits.
    const QSize design(430, 150);
    auto *layout = new DesignLayout(design, this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowBackground(this);
    setModal(true);

    auto *icon = plainLabel(new QLabel(this));
    icon->setPixmap(ShellArtwork::importIcon(40));
    layout->addWidget(icon, QRect(14, 14, 40, 40), {});

    m_question = plainLabel(new QLabel(this));
    m_question->setWordWrap(true);
    m_question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_question, QRect(68, 14, design.width() - 82, 44), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::Stretch);

    m_helpLink = new LinkLabel(this);
    layout->addWidget(m_helpLink, QRect(68, 64, design.width() - 82, 16));
    connect(m_helpLink, &LinkLabel::clicked, this, &Version2OfferDialog::openHelp);

    m_dontShow = new QCheckBox(this);
    layout->addWidget(m_dontShow, QRect(14, design.height() - 34, design.width() - 2 * 75 - 20 - 14 - 6, 20));

    m_yes = new DialogButton(this);
    m_yes->setDefault(true);
    m_yes->setModalResult(QDialog::Accepted);
    layout->addWidget(m_yes, QRect(design.width() - 2 * 75 - 20, design.height() - 36, 75, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    layout->addWidget(m_cancel, QRect(design.width() - 75 - 12, design.height() - 36, 75, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);

    // The built-in caption until a language is loaded; translateTexts() puts the short one.
    setWindowTitle(uiText("Old version detected caption",
                          "An old version of Ambrell was detected. Would you like to import information into the "
                          "new version?"));
    // The texts have to be in place before activate(), which computes the layout and with it the
    // fixed size of the window.
    setBodyTexts();
    layout->activate();
}

void Version2OfferDialog::translateTexts()
{
    // With no language loaded the long caption from the constructor stays; the body texts were
    // already set there with the same calls.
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
    // A show event can come more than once before done(). The test keeps the first guard, where a
    // second emplace() would destroy it and make a new one.
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    translateTexts();
    QDialog::showEvent(e);
    // The help link is a tab stop; the window opens with the focus on the check box as before.
    m_dontShow->setFocus();
}

// accept(), reject() and the close box, which QDialog turns into reject(), all arrive here, so the
// choice is stored whatever the answer. A ticked box stores false.
void Version2OfferDialog::done(int result)
{
    Version2Offer::setShowImport(m_settings, !m_dontShow->isChecked());
    // Released before QDialog::done(), which hides the dialog and emits finished(), accepted() or
    // rejected(): slots connected to them run with this dialog's guard already gone.
    m_messageBoxUp.reset();
    QDialog::done(result);
}

void Version2OfferDialog::keyPressEvent(QKeyEvent *e)
{
    // Only plain F1 is taken. Other keys go on to QDialog, which handles Escape and Enter.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        openHelp();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Version2OfferDialog::openHelp() { showHelpTopic(this, m_help, OfferHelpContext); }
