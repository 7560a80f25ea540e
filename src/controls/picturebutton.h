#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A clickable picture: the normal picture, the pressed one while held down (or the normal one
// sunk one pixel right and down when there is none), the hand cursor. It takes the focus by Tab
// or a click, shows it with a dotted rectangle, and Space or Enter clicks it. Assistive tools
// name it by its tool tip unless an accessible name is set.
class PictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PictureButton(const QPixmap &picture, QWidget *parent = nullptr);

    void setPictures(const QPixmap &normal, const QPixmap &pressed = QPixmap());

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
};
