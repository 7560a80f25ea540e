#pragma once

#include <QLineEdit>
#include <QWidget>

class QToolButton;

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
