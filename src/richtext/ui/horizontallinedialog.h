#pragma once

#include "richtext/ui/dialogparts.h"

#include <QComboBox>

class ColorListBox;

// The width list of the line dialog: items "1" to "5", each drawn as a bar as thick as the line
// it stands for, inside a 3-pixel highlight frame while selected.
class LineWidthBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LineWidthBox(QWidget *parent = nullptr);
    // Draws item `index` into `rect`, as in the list and in the closed box.
    static void paintItem(QPainter &painter, const QRect &rect, int index, bool selected, const QColor &highlight);

protected:
    void paintEvent(QPaintEvent *e) override;
};

// "Horizontal Line": colour (gray at first) and width (1 at first) of a new line. OK accepts;
// Cancel, Esc and the close box reject. F1 opens help 19. `MessageBoxUp` from showing to closing.
class HorizontalLineDialog : public EditorDialog
{
    Q_OBJECT

public:
    explicit HorizontalLineDialog(const HelpService *help, QWidget *parent = nullptr);

    QColor color() const;
    int lineWidth() const;
    ColorListBox *colorBox() const { return m_color; }
    LineWidthBox *widthBox() const { return m_width; }

protected:
    void translateTexts() override;

private:
    QLabel *m_heading;
    QLabel *m_colorLabel;
    QLabel *m_widthLabel;
    ColorListBox *m_color;
    LineWidthBox *m_width;
};
