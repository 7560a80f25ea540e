#pragma once

#include "controls/paintedbutton.h"

// The tab header of the record editors and the page setup window: a tab with rounded top
// corners, a soft shadow and a vertical gradient; Mode marks the selected tab, drawn two pixels
// taller and without the bottom line so that it joins its page. The window's click handler sets
// Mode. The caption's first "&" is not shown and nothing is underlined; Alt with that character
// clicks the tab (the bare character does not). The tab is a tab stop (a window may take that
// away); focus from the keyboard shows the dotted focus rectangle. The enabled flag is kept but
// changes neither the look nor the clicks (no window disables a tab).
class TabButton : public PaintedButton
{
    Q_OBJECT

public:
    explicit TabButton(QWidget *parent = nullptr);
    explicit TabButton(const QString &caption, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(QColor c);
    // The active colours show from the next repaint on.
    QColor activeColor() const { return m_activeColor; }
    void setActiveColor(QColor c) { m_activeColor = c; }
    QColor activeFontColor() const { return m_activeFontColor; }
    void setActiveFontColor(QColor c) { m_activeFontColor = c; }
    QColor inactiveColor() const { return m_inactiveColor; }
    void setInactiveColor(QColor c);
    QColor modeFontColor() const { return m_modeFontColor; }
    void setModeFontColor(QColor c);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(QColor c);
    QColor activeBorderColor() const { return m_activeBorderColor; }
    void setActiveBorderColor(QColor c);
    QColor shadowColor1() const { return m_shadowColor1; }
    void setShadowColor1(QColor c);
    QColor shadowColor2() const { return m_shadowColor2; }
    void setShadowColor2(QColor c);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(QColor c);

    bool mode() const { return m_mode; }
    void setMode(bool mode);

    bool hasAccelerator() const override { return false; }
    bool answersAltAccelerator() const override { return true; }
    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }
    int accessibleMark() const override { return m_mode ? 1 : 0; }
    QSize sizeHint() const override;

protected:
    bool acceptsClicks() const override { return true; }
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_color{244, 244, 244};
    QColor m_activeColor{255, 255, 255};
    QColor m_inactiveColor{240, 240, 240};
    QColor m_activeFontColor{255, 121, 75};
    QColor m_modeFontColor{0, 70, 213};
    QColor m_borderColor{145, 167, 180};
    QColor m_activeBorderColor{145, 155, 156};
    QColor m_shadowColor1{220, 220, 220};
    QColor m_shadowColor2{230, 230, 230};
    QColor m_fontColor{0, 0, 0};
    bool m_mode = false;
};
