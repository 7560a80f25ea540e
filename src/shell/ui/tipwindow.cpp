/*
 * Shows one tip at a time, with m_tipIndex as the record of which one. The constructor takes the
 * index and the check box from the settings, the arrows move the index through TipOfTheDay, and
 * showTip() turns it into text. closeEvent() writes both values back, so steps made with the
 * arrows are stored only on closing. paintEvent() draws the card that the labels, arrows and link
 * are laid out on.
 */
#include "shell/ui/tipwindow.h"

#include "controls/core/plaintooltip.h"
#include "controls/dialogbutton.h"
#include "controls/picturebutton.h"
#include "controls/plainlabel.h"
#include "shell/helpservice.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/linklabel.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/shellartwork.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {
// In window coordinates. In the 357 by 250 window it leaves 10 pixels at the left, top and right,
// and 44 below for the check box and OK. Moving it moves the widgets placed from it too.
const QRect Card(10, 10, 337, 196);
} // namespace

void TipSeparator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    // Each column is filled separately because separatorGrey() gives a grey for a position within
    // the width; the colours therefore follow the widget's actual width.
    for (int x = 0; x < w; ++x) {
        const int g = TipOfTheDay::separatorGrey(x, w);
        p.fillRect(x, 0, 1, height(), QColor(g, g, g));
    }
}

TipWindow::TipWindow(SettingsStore &settings, const HelpService &help)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_settings(settings), m_help(help)
{
    // The window has no parent to free it, so closing it does. A pointer kept elsewhere must be a
    // guarded one, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(357, 250);
    setWindowBackground(this);

    m_icon = plainLabel(new QLabel(this));
    m_icon->setPixmap(ShellArtwork::tipIcon(32));
    m_icon->setGeometry(Card.left() + 12, Card.top() + 10, 32, 32);

    m_heading = plainLabel(new QLabel(this));
    m_heading->setFont(ShellArtwork::arial(10, true));
    QPalette headingPalette = m_heading->palette();
    headingPalette.setColor(QPalette::WindowText, QColor(255, 111, 75));
    m_heading->setPalette(headingPalette);
    m_heading->setGeometry(Card.left() + 52, Card.top() + 16, Card.width() - 64, 20);

    m_separator = new TipSeparator(this);
    m_separator->setGeometry(Card.left() + (Card.width() - 297) / 2, Card.top() + 48, 297, 1);

    m_text = plainLabel(new QLabel(this));
    m_text->setObjectName(QStringLiteral("tipText"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps QLabel from detecting markup, so a tip with angle brackets appears as
    // written.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(ShellArtwork::arial(10, false));
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, QColor(102, 102, 102));
    m_text->setPalette(textPalette);
    // Covers y = 68 to 167, which ends 9 pixels above the arrow row at 177.
    m_text->setGeometry(Card.left() + 20, Card.top() + 58, Card.width() - 40, Card.height() - 96);

    const int arrowSize = 20;
    const int bottomRow = Card.bottom() - 8 - arrowSize;
    m_previous = new PictureButton(ShellArtwork::arrow(false, arrowSize), this);
    m_previous->move(Card.left() + 14, bottomRow);
    m_next = new PictureButton(ShellArtwork::arrow(true, arrowSize), this);
    m_next->move(Card.right() - 14 - arrowSize, bottomRow);
    connect(m_previous, &PictureButton::clicked, this, &TipWindow::showPreviousTip);
    connect(m_next, &PictureButton::clicked, this, &TipWindow::showNextTip);

    m_details = new LinkLabel(this);
    m_details->setAlignment(Qt::AlignCenter);
    m_details->setGeometry(Card.left() + 60, bottomRow + 2, Card.width() - 120, arrowSize - 4);
    connect(m_details, &LinkLabel::clicked, this, &TipWindow::openTipHelp);

    m_showTips = new QCheckBox(this);
    m_showTips->setGeometry(12, height() - 34, 220, 20);

    m_ok = new DialogButton(this);
    m_ok->setDefault(true);
    m_ok->setCancel(true);
    m_ok->setGeometry(width() - 10 - 75, height() - 36, 75, 25);
    // Goes through close(), so OK stores the state in closeEvent() just as the title bar's close
    // button does.
    connect(m_ok, &DialogButton::clicked, this, &QWidget::close);

    // Needs every widget above to exist, since it sets their texts without checking the pointers.
    translateTexts();
    const TipOfTheDay::State state = TipOfTheDay::read(m_settings);
    // The index is used as read, with no step added here.
    m_tipIndex = state.tipIndex;
    m_showTips->setChecked(state.showTips);
    showTip();
}

QString TipWindow::shownText() const { return m_text->text(); }
bool TipWindow::showTipsChecked() const { return m_showTips->isChecked(); }
void TipWindow::setShowTipsChecked(bool checked) { m_showTips->setChecked(checked); }

// Fetches the text anew from the index, which is why a language switch can call it to refresh the
// tip.
void TipWindow::showTip() { m_text->setText(TipOfTheDay::text(m_tipIndex)); }

void TipWindow::showNextTip()
{
    m_tipIndex = TipOfTheDay::next(m_tipIndex);
    showTip();
}

void TipWindow::showPreviousTip()
{
    m_tipIndex = TipOfTheDay::previous(m_tipIndex);
    showTip();
}

// Uses the current index, so the topic follows the arrows. When the help cannot be shown, a
// warning appears and the tip window stays open.
void TipWindow::openTipHelp()
{
    // This window's help failure is shown without raising `MessageBoxUp`.
    if (!m_help.showContext(TipOfTheDay::helpContext(m_tipIndex)))
        showMessage(this, MessageKind::Warning, uiText("Error message Help file", "Cannot open file."), false);
}

// Leaves out the tip itself, which refreshAfterLanguageSwitch() renews through showTip().
void TipWindow::translateTexts()
{
    setWindowTitle(uiText("Tip of the day", "Tip of the day"));
    m_heading->setText(uiText("Tip of the day window text 1", "Did you know..."));
    m_details->setText(uiText("Tip of the day window text 2", "More details..."));
    m_previous->setToolTip(plainToolTip(uiText("Previous Tip", "Previous Tip")));
    m_next->setToolTip(plainToolTip(uiText("Next Tip", "Next Tip")));
    m_showTips->setText(uiText("Show tips at startup option", "Show tips at startup"));
    m_ok->setCaption(uiText("OK Button", "OK"));
}

void TipWindow::showEvent(QShowEvent *e)
{
    showTip();
    QWidget::showEvent(e);
    m_ok->setFocus();
}

void TipWindow::closeEvent(QCloseEvent *e)
{
    // Stores the tip on display, not the one the window opened with.
    TipOfTheDay::write(m_settings, {m_tipIndex, m_showTips->isChecked()});
    QWidget::closeEvent(e);
}

void TipWindow::keyPressEvent(QKeyEvent *e)
{
    // Only plain F1 opens the help; Shift+F1, for example, goes on to QWidget. Keys that the
    // focused child ignores arrive here too.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        openTipHelp();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TipWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The shadow comes first, so the card covers all but a 3-pixel edge at the right and bottom.
    p.fillRect(Card.translated(3, 3), QColor(220, 220, 220));
    p.fillRect(Card, Qt::white);
    p.setPen(QColor(145, 155, 156));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle is reduced by one to keep the frame on the card.
    p.drawRect(Card.adjusted(0, 0, -1, -1));
}
