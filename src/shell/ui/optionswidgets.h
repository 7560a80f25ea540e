#pragma once

#include "controls/picturebutton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

class QToolButton;

// The small controls of the Options window.

// A numeric edit with its up-down control at its right. The up-down holds the value (the
// position) within its bounds; the edit's text is checked by the owner on every change
// (textEdited/textChanged of edit()), which writes the position back when the text is wrong.
class NumericEdit : public QWidget
{
    Q_OBJECT
public:
    explicit NumericEdit(QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    // Room for three digits and the arrows in the font at hand.
    QSize sizeHint() const override;
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int position() const { return m_position; }
    // Keeps the position within the new bounds (without writing the text).
    void setRange(int minimum, int maximum);
    // Takes a value within the bounds (a value beyond a bound becomes that bound); no text write.
    void setPosition(int value);
    // Writes the position into the edit as a decimal number.
    void writePosition();

signals:
    // The position changed (by the arrows, the keys or a valid text).
    void positionChanged(int position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(int delta);

    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
};

// A 20 x 20 picture button: the pressed picture while held down, the normal one otherwise, its
// hint as tool tip and accessible name. A disabled one takes no clicks.
class GlyphButton : public PictureButton
{
    Q_OBJECT
public:
    enum class Glyph { Browse, Test, Font };
    explicit GlyphButton(Glyph glyph, QWidget *parent = nullptr);

    static QPixmap picture(Glyph glyph, bool pressed);
};

// A drop-down list whose size hint is exactly the room its longest item needs in its font
// beside the style's arrow (the style's own hint leaves the last letters under the arrow).
class FittingComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FittingComboBox(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The heading strip of a page: a grey frame around a white-to-grey gradient with the page's
// heading in bold blue at its left.
class PageHeading : public QWidget
{
    Q_OBJECT
public:
    explicit PageHeading(QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;

    // The gradient's grey at pixel column x of a paint box `width` wide.
    static int gradientGrey(int x, int width) { return 255 - 25 * x / width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// A one-pixel frame of the window's blue around a white face: the look of every edit, list and
// file label of the window. Its size hint is the inner control's and the frame.
class BlueFrame : public QWidget
{
    Q_OBJECT
public:
    explicit BlueFrame(QWidget *inner, QWidget *parent = nullptr);
    QWidget *inner() const { return m_inner; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_inner;
};
