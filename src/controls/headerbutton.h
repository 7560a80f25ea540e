#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// A 14 x 14 picture on a white rounded 16 x 16 square with a blue border, in the header of a
// frameless window (the preview pop-up, stickers); a left press acts.
class HeaderButton : public QWidget
{
public:
    HeaderButton(QPixmap picture, std::function<void()> pressed, QWidget *parent);

    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QPixmap m_picture;
    std::function<void()> m_pressed;
};

// The red cross of a header's close button.
QPixmap headerClosePicture();
