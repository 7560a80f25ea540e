#pragma once

#include "controls/paintedbutton.h"

#include <QImage>

#include <optional>

// The push button of every dialog and window (OK, Cancel, Close, Apply, Next...): a rounded grey
// button with a white-to-grey face, an orange frame under the mouse, a pressed look, a glyph left
// of its caption and the caption's accelerator underlined. The default button answers Enter in
// its window wherever the focused control does not take Enter itself (a focused button presses
// itself), and the cancel button Esc (see DialogKeys); a disabled cancel button makes Esc do
// nothing in its window.
class DialogButton : public PaintedButton
{
    Q_OBJECT

public:
    explicit DialogButton(QWidget *parent = nullptr);
    explicit DialogButton(const QString &caption, QWidget *parent = nullptr);

    QImage glyph() const { return m_glyph; }
    // The glyph's transparent colour is that of its bottom-left pixel.
    void setGlyph(const QImage &glyph);

    bool isDefault() const { return m_default; }
    // The default button acts on its window's fields: a click, by the mouse or the caption's
    // accelerator, first has a typed date or time being entered taken, and a refused one refuses
    // the click (see TypedInput).
    void setDefault(bool isDefault);
    bool isCancel() const { return m_cancel; }
    void setCancel(bool cancel) { m_cancel = cancel; }

    // When set, a click ends the dialog holding the button with this result (QDialog::Rejected,
    // which is 0, included).
    std::optional<int> modalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

    QColor fontColor() const { return m_fontColor; }
    void setFontColor(QColor color);

    bool answersDialogKey(int key) const override;
    // The design size, wider or taller where the caption (with the glyph) needs it in the font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void onClick() override;
    void paintEvent(QPaintEvent *e) override;

private:
    QImage m_glyph;
    QImage m_paintedGlyph;
    QColor m_fontColor = Qt::black;
    std::optional<int> m_modalResult;
    bool m_default = false;
    bool m_cancel = false;
};
