/*
 * Turns mouse, focus, keyboard and assistive-tool input on a text label into link behaviour. The
 * handlers keep a hover flag and a press flag and end in one of two places: setHovered rebuilds
 * the font and colour from the current state, and activate opens the target and then emits
 * clicked(). A left click, Space and the accessible press action all meet in activate.
 */
#include "shell/ui/linklabel.h"

#include "controls/plainlabel.h"
#include "platform/shell.h"
#include "shell/ui/desktopopen.h"
#include "shell/makeraddresses.h"
#include "shell/ui/help.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

class LinkLabelAccessible final : public QAccessibleWidget
{
public:
    explicit LinkLabelAccessible(QWidget *label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins; only an empty one is replaced by the label's
        // text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // The slot is private, so it is reached by its name through the meta-object system; the
        // string must follow any renaming of the slot.
        if (name == pressAction())
            QMetaObject::invokeMethod(widget(), "clickFromTool");
    }
};

QAccessibleInterface *linkLabelAccessible(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<LinkLabel *>(object))
        return new LinkLabelAccessible(label);
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    // A static initialiser runs once per process, so the factory is registered with the first
    // label and not again for later ones.
    static const bool factoryInstalled = (QAccessible::installFactory(linkLabelAccessible), true);
    Q_UNUSED(factoryInstalled);
    setHandCursor(this);
    setFocusPolicy(Qt::TabFocus);
    plainLabel(this);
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
    // A focused label stays underlined when the mouse leaves it.
    f.setUnderline(hovered || hasFocus());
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
    if (click)
        activate();
}

void LinkLabel::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // Enter stays with the window's default button.
    if (key == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
        e->accept();
        activate();
        return;
    }
    QLabel::keyPressEvent(e);
}

void LinkLabel::focusInEvent(QFocusEvent *e)
{
    QLabel::focusInEvent(e);
    // The hover flag is passed back unchanged: the call only redraws the underline, because
    // hasFocus() has just changed.
    setHovered(m_hovered);
}

void LinkLabel::focusOutEvent(QFocusEvent *e)
{
    QLabel::focusOutEvent(e);
    setHovered(m_hovered);
}

void LinkLabel::clickFromTool()
{
    activate();
}

void LinkLabel::activate()
{
    if (m_shell && m_target.isValid())
        openOnDesktop(*m_shell, m_target, window());
    emit clicked();
}
