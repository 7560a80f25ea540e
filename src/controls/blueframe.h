#pragma once

#include <QWidget>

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
