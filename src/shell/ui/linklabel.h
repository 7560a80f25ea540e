#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>

class Shell;

// A bold label that acts as a link: underlined under the mouse (and, unless told otherwise,
// recoloured), with the hand cursor. A click emits clicked() and, when the label has a target,
// opens it through `Shell` (a target the desktop cannot open is told in a message). It is a tab
// stop: with the focus it is underlined, and Space acts as a click. Assistive tools see
// a link named by its text.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    static QColor normalColor() { return {3, 126, 226}; }
    static QColor hoverColor() { return {255, 111, 75}; }

    explicit LinkLabel(QWidget *parent = nullptr);

    // The text is the address; a click opens "mailto:" followed by it.
    void setMailAddress(Shell &shell, const QString &address);
    // The text is the address; a click opens it.
    void setWebAddress(Shell &shell, const QString &address);
    QUrl target() const { return m_target; }

    // Whether the colour changes under the mouse (the splash window's links keep theirs).
    void setRecolorsOnHover(bool recolors) { m_recolors = recolors; }
    bool isHovered() const { return m_hovered; }

signals:
    void clicked();

private slots:
    // The press action of assistive tools.
    void clickFromTool();

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void activate();
    void setHovered(bool hovered);

    Shell *m_shell = nullptr;
    QUrl m_target;
    bool m_recolors = true;
    bool m_hovered = false;
    bool m_pressed = false;
};
