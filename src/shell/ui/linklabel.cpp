#include "shell/ui/linklabel.h"

#include "platform/shell.h"
#include "shell/makeraddresses.h"
#include "shell/ui/help.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setHandCursor(this);
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setHovered(false);
}

void LinkLabel::setMailAddress(Shell &shell, const QString &address)
{
    m_shell = &shell;
    m_target = mailLink(address);
    setText(address);
}

void LinkLabel::setWebAddress(Shell &shell, const QString &address)
{
    m_shell = &shell;
    m_target = QUrl(address);
    setText(address);
}

void LinkLabel::setHovered(bool hovered)
{
    m_hovered = hovered;
    QFont f = font();
    f.setBold(true);
    f.setUnderline(hovered);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, hovered && m_recolors ? hoverColor() : normalColor());
    setPalette(pal);
}

void LinkLabel::enterEvent(QEnterEvent *e)
{
    QLabel::enterEvent(e);
    setHovered(true);
}

void LinkLabel::leaveEvent(QEvent *e)
{
    QLabel::leaveEvent(e);
    setHovered(false);
}

void LinkLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
    e->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *e)
{
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    e->accept();
    if (!click)
        return;
    if (m_shell && m_target.isValid())
        m_shell->openUrl(m_target);
    emit clicked();
}
