#pragma once

#include "controls/paintedbutton.h"

#include <QImage>

// A flat, full-width command button with a glyph at its left and a left-aligned caption: the
// section buttons of the main window (Mode marks the section shown) and the phone dialer's
// commands. It is a tab stop (a window may take that away); a mouse press gives it the focus
// without any focus look, focus from the keyboard shows the dotted focus rectangle. It does not
// answer the window's Enter and Esc.
class SectionButton : public PaintedButton
{
    Q_OBJECT

public:
    explicit SectionButton(QWidget *parent = nullptr);
    explicit SectionButton(const QString &caption, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(QColor c);
    // The active colours show from the next repaint on.
    QColor activeColor() const { return m_activeColor; }
    void setActiveColor(QColor c) { m_activeColor = c; }
    QColor activeRectColor() const { return m_activeRectColor; }
    void setActiveRectColor(QColor c) { m_activeRectColor = c; }
    QColor activeFontColor() const { return m_activeFontColor; }
    void setActiveFontColor(QColor c) { m_activeFontColor = c; }
    QColor modeFontColor() const { return m_modeFontColor; }
    void setModeFontColor(QColor c);
    // The caption colour when neither hovered nor in mode.
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(QColor c);

    bool mode() const { return m_mode; }
    void setMode(bool mode);

    int glyphSpacing() const { return m_glyphSpacing; }
    void setGlyphSpacing(int spacing);
    int textSpacing() const { return m_textSpacing; }
    void setTextSpacing(int spacing);

    QImage glyph() const { return m_glyph; }
    void setGlyph(const QImage &glyph);

    QSize sizeHint() const override;
    int accessibleMark() const override { return m_mode ? 1 : 0; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_color{244, 244, 244};
    QColor m_activeColor{250, 250, 250};
    QColor m_activeRectColor{207, 207, 207};
    QColor m_activeFontColor{255, 121, 75};
    QColor m_modeFontColor{3, 126, 226};
    QColor m_fontColor{0, 0, 0};
    bool m_mode = false;
    int m_glyphSpacing = 4;
    int m_textSpacing = 4;
    QImage m_glyph;
    QImage m_paintedGlyph;
};
