/*
 * Builds a fixed-size modal window that offers joining or leaving a newsletter, and hands the
 * choice to the desktop as a link. The constructor lays the widgets out in design coordinates and
 * then has `translateTexts` fill them in; `showEvent` fills them again, so a language changed
 * since then is picked up. OK opens one of two links made from the addresses and closes through
 * `accept`, while Cancel goes through `reject`. Both end in `done`, which drops the message box
 * guard that `showEvent` raised.
 */
#include "shell/ui/newsletterdialog.h"

#include "controls/plainlabel.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "platform/shell.h"
#include "shell/ui/desktopopen.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/shellartwork.h"
#include "shell/ui/windowplacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

namespace {
constexpr int NewsletterHelpContext = 44;
// The grey-blue panel in design coordinates. The label is placed inside it by 6 across and 5 down,
// and `paintEvent` adds the same margins back to the label's real geometry, so the two pairs of
// numbers must change together.
const QRect TextPanel(64, 12, 318, 112);
} // namespace

NewsletterDialog::NewsletterDialog(Shell &shell, const HelpService &help, MakerAddresses addresses, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_shell(shell), m_help(help), m_addresses(std::move(addresses))
{
    const QSize design(394, 220);
    auto *layout = new DesignLayout(design, this);
    // The window takes the size its layout asks for and cannot be dragged to another, so a longer
    // translation enlarges it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowBackground(this);
    setModal(true);

    auto *icon = plainLabel(new QLabel(this));
    icon->setPixmap(ShellArtwork::envelopeIcon(40));
    layout->addWidget(icon, QRect(12, 12, 40, 40), {});

    m_text = plainLabel(new QLabel(this));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, QColor(102, 102, 102));
    m_text->setPalette(textPalette);
    layout->addWidget(m_text, TextPanel.adjusted(6, 5, -6, -5), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::Stretch);

    m_subscribe = new QRadioButton(this);
    // One choice is ticked from the start. The two radio buttons share a parent and so exclude
    // each other, which leaves OK with exactly one link to open.
    m_subscribe->setChecked(true);
    layout->addWidget(m_subscribe, QRect(64, 132, 318, 20));
    m_unsubscribe = new QRadioButton(this);
    layout->addWidget(m_unsubscribe, QRect(64, 152, 318, 20));

    m_ok = new DialogButton(this);
    m_ok->setDefault(true);
    // Counted from the right edge: OK starts at 394 - 150 - 20 = 224 and ends at 299, Cancel
    // starts at 394 - 75 - 12 = 307, which leaves 8 between them.
    layout->addWidget(m_ok, QRect(design.width() - 2 * 75 - 20, design.height() - 36, 75, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    connect(m_ok, &DialogButton::clicked, this, &NewsletterDialog::onOkClicked);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    layout->addWidget(m_cancel, QRect(design.width() - 75 - 12, design.height() - 36, 75, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);

    // Needs the label and the four buttons to exist already; the layout is activated afterwards so
    // that it measures the real texts.
    translateTexts();
    layout->activate();
}

void NewsletterDialog::translateTexts()
{
    setWindowTitle(uiText("Newsletter window", "Newsletter"));
    // The text keeps its CR LF line ends in the language files; the label wants plain line feeds.
    m_text->setText(uiText("Newsletter window text",
                           "If you like Ambrell software and interested in its updates, we can send you notifications "
                           "about the new versions released.\r\nUsing this dialog box you can subscribe or "
                           "unsubscribe from Ambrell newsletter.\r\nWe guarantee that your Email address will not be "
                           "transferred to third parties or used inappropriately.")
                        .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_subscribe->setText(uiText("Subscribe to newsletter option", "Subscribe to Ambrell newsletter"));
    m_unsubscribe->setText(uiText("Unsubscribe from newsletter option", "Unsubscribe from Ambrell newsletter"));
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void NewsletterDialog::onOkClicked()
{
    // Without a mail program the message is all that happens; the dialog closes either way.
    if (m_subscribe->isChecked())
        openOnDesktop(m_shell, newsletterSubscribeLink(m_addresses), this);
    else if (m_unsubscribe->isChecked())
        openOnDesktop(m_shell, newsletterUnsubscribeLink(m_addresses), this);
    accept();
}

void NewsletterDialog::showEvent(QShowEvent *e)
{
    // A dialog can get more than one show event before it closes; the guard is taken only at the
    // first.
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    translateTexts();
    QDialog::showEvent(e);
}

void NewsletterDialog::done(int result)
{
    // OK, Cancel and the title bar's close box all arrive here, so the guard is released before
    // the base class hides the dialog and reports its result.
    m_messageBoxUp.reset();
    QDialog::done(result);
}

void NewsletterDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        showHelpTopic(this, m_help, NewsletterHelpContext);
        return;
    }
    QDialog::keyPressEvent(e);
}

void NewsletterDialog::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    // The panel stays around the text as the text grows.
    const QRect panel = m_text->geometry().adjusted(-6, -5, 6, 5);
    p.fillRect(panel, QColor(248, 250, 252));
    p.setPen(QColor(55, 155, 205));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws `drawRect` one pixel wider and higher than the rectangle given; the -1
    // keeps the border on the filled area.
    p.drawRect(panel.adjusted(0, 0, -1, -1));
}
