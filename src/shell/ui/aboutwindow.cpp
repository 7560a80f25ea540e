/*
 * Builds the About dialog at fixed design positions and paints the frame behind its legal notice.
 * The constructor raises the message box flag, creates the widgets, fills in their texts and
 * activates the layout; each showing sets the texts again, and `done()` lowers the flag. The
 * notice's background is no widget: `paintEvent()` derives it from where the labels really are.
 */
#include "shell/ui/aboutwindow.h"

#include "controls/plainlabel.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "shell/texts.h"
#include "shell/ui/productpanel.h"
#include "shell/ui/windowplacement.h"

#include <QLabel>
#include <QPainter>

namespace {
// The notice panel's place in the design. It only positions the two labels; the painted panel is
// worked out anew in `paintEvent()`.
const QRect NoticePanel(6, 206, 347, 113);
}

AboutWindow::AboutWindow(Shell &shell, const MakerAddresses &addresses, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint)
{
    // Held in an optional so that `done()` can end it while the window object lives on.
    m_messageBoxUp.emplace();
    const QSize design(359, 357);
    auto *layout = new DesignLayout(design, this);
    // Qt keeps the dialog at the layout's size hint, so the user cannot resize it and longer texts
    // can change its size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowBackground(this);
    setModal(true);

    m_panel = new ProductPanel(shell, addresses, true, 1, this);
    layout->addWidget(m_panel, QRect(6, 6, 347, 194), {}, DesignLayout::Across::Stretch);

    m_warning = plainLabel(new QLabel(this));
    QFont bold = m_warning->font();
    bold.setBold(true);
    m_warning->setFont(bold);
    QPalette warningPalette = m_warning->palette();
    warningPalette.setColor(QPalette::WindowText, QColor(3, 126, 226));
    m_warning->setPalette(warningPalette);
    layout->addWidget(m_warning, QRect(NoticePanel.left() + 10, NoticePanel.top() + 8, NoticePanel.width() - 20, 16),
                      Qt::Horizontal | Qt::Vertical, DesignLayout::Across::Stretch);

    m_notice = plainLabel(new QLabel(this));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette noticePalette = m_notice->palette();
    noticePalette.setColor(QPalette::WindowText, QColor(100, 100, 100));
    m_notice->setPalette(noticePalette);
    layout->addWidget(m_notice, QRect(NoticePanel.left() + 10, NoticePanel.top() + 28, NoticePanel.width() - 20,
                                      NoticePanel.height() - 34),
                      Qt::Horizontal | Qt::Vertical, DesignLayout::Across::Stretch);

    m_ok = new DialogButton(this);
    m_ok->setCancel(true);
    layout->addWidget(m_ok, QRect(design.width() - 6 - 75, 325, 75, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    connect(m_ok, &DialogButton::clicked, this, &QDialog::accept);

    // The English texts stand until a language says otherwise.
    translateTexts();
    // Places the widgets now, with the texts already set, instead of waiting for the first show.
    layout->activate();
}

void AboutWindow::translateTexts()
{
    setWindowTitle(uiText("Menu item About Ambrell", "About Ambrell"));
    m_warning->setText(uiText("About window info 1", "Warning!"));
    m_notice->setText(uiText("About window info 2",
                             "Ambrell is protected by copyright law and international treaties. You may use it under "
                             "the terms of its licence; copying or distributing it, or any part of it, in any other "
                             "way is not permitted and may be pursued under the law."));
    m_ok->setCaption(uiText("OK Button", "OK"));
}

void AboutWindow::showEvent(QShowEvent *e)
{
    // Picks up a language chosen since the window was created, before it appears.
    translateTexts();
    QDialog::showEvent(e);
    // The links are tab stops; the window opens with the focus on OK as before.
    m_ok->setFocus();
}

void AboutWindow::done(int result)
{
    // `accept()`, `reject()` and the close box all end here, so this one place covers each way
    // out. The flag falls before the base class hides the window and emits its result signals. A
    // second call finds the optional empty and does nothing.
    m_messageBoxUp.reset();
    QDialog::done(result);
}

void AboutWindow::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    // The panel follows its texts as they grow.
    const QRect panel(m_panel->x(), m_warning->y() - 8, m_panel->width(),
                      m_notice->geometry().bottom() + 1 + 6 - (m_warning->y() - 8));
    p.fillRect(panel, QColor(248, 250, 252));
    p.setPen(ProductPanel::frameColor());
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
    // shrunk to keep the frame on the fill.
    p.drawRect(panel.adjusted(0, 0, -1, -1));
}
