#include "shell/ui/aboutwindow.h"

#include "controls/dialogbutton.h"
#include "shell/texts.h"
#include "shell/ui/productpanel.h"
#include "shell/ui/windowplacement.h"

#include <QLabel>
#include <QPainter>

namespace {
const QRect NoticePanel(6, 206, 347, 113);
}

AboutWindow::AboutWindow(Shell &shell, const MakerAddresses &addresses, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    m_messageBoxUp.emplace();
    setFixedSize(359, 357);
    setWindowBackground(this);
    setModal(true);

    m_panel = new ProductPanel(shell, addresses, true, 1, this);
    m_panel->setGeometry(6, 6, 347, 194);

    m_warning = new QLabel(this);
    QFont bold = m_warning->font();
    bold.setPointSize(8);
    bold.setBold(true);
    m_warning->setFont(bold);
    QPalette warningPalette = m_warning->palette();
    warningPalette.setColor(QPalette::WindowText, QColor(3, 126, 226));
    m_warning->setPalette(warningPalette);
    m_warning->setGeometry(NoticePanel.left() + 10, NoticePanel.top() + 8, NoticePanel.width() - 20, 16);

    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont noticeFont = m_notice->font();
    noticeFont.setPointSize(8);
    m_notice->setFont(noticeFont);
    QPalette noticePalette = m_notice->palette();
    noticePalette.setColor(QPalette::WindowText, QColor(100, 100, 100));
    m_notice->setPalette(noticePalette);
    m_notice->setGeometry(NoticePanel.left() + 10, NoticePanel.top() + 28, NoticePanel.width() - 20,
                          NoticePanel.height() - 34);

    m_ok = new DialogButton(this);
    m_ok->setCancel(true);
    m_ok->setGeometry(width() - 6 - 75, 325, 75, 25);
    connect(m_ok, &DialogButton::clicked, this, &QDialog::accept);

    // The English texts stand until a language says otherwise.
    translateTexts();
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
    translateTexts();
    QDialog::showEvent(e);
}

void AboutWindow::done(int result)
{
    m_messageBoxUp.reset();
    QDialog::done(result);
}

void AboutWindow::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.fillRect(NoticePanel, QColor(248, 250, 252));
    p.setPen(ProductPanel::frameColor());
    p.setBrush(Qt::NoBrush);
    p.drawRect(NoticePanel.adjusted(0, 0, -1, -1));
}
