#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;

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

// A white field inside the one-pixel blue frame, sized for layouts: at least the field's size
// hint (20 x 18 at the least) and the frame; with `oneLine` the frame keeps that height.
QWidget *framedField(QWidget *inner, bool oneLine = true);

// Replaces a choice list's texts in place (adding items it lacks): the selection (or none) stays
// and no change handler runs. The language switch refills every list this way.
void refillChoices(QComboBox *box, const QStringList &items);
