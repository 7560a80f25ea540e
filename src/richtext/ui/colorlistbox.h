#pragma once

#include <QColor>
#include <QComboBox>

#include <functional>

// The colour dialog of the editor's commands, fully open. Tests answer it through the chooser
// hook instead of a modal loop; an empty function restores the dialog.
using ColorChooser = std::function<QColor(QWidget *parent, const QColor &initial)>;
// The picked colour; invalid when the user cancelled.
QColor chooseColor(QWidget *parent, const QColor &initial);
void setColorChooser(ColorChooser chooser);

// A drop-down list of the standard and extended colours under their plain names, with a first
// entry for a custom colour that opens the colour dialog. A colour that is not listed shows in
// the custom entry; an unset colour shows as white and stays unset until the user picks one.
class ColorListBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ColorListBox(QWidget *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);

private:
    void onActivated(int index);
    void setCustom(const QColor &color);

    QColor m_custom = Qt::black;
    int m_previous = 0;
    bool m_unset = false;
};
