#pragma once

#include <QPixmap>
#include <QWidget>

// A painted picture button: a normal picture, a held picture while a mouse button or Space/Enter
// is down on it, and, for a latching button, a pressed picture while its state is on. The command
// (clicked()) runs on a release over the button (the left button, or any as the owner sets),
// before the normal picture returns, so the held picture stays up while the command works. A
// latched button keeps its pressed picture through presses; only its owner latches and releases
// it. A disabled button shows its disabled picture, or its picture faded, and runs nothing.
class ImageButton : public QWidget
{
    Q_OBJECT

public:
    enum class Look { Normal, Held, Pressed };
    // Which mouse buttons show the held picture.
    enum class HeldBy { LeftButton, AnyButton };
    // Which mouse buttons run the command on their release; any button also holds.
    enum class ClickBy { LeftButton, AnyButton };

    explicit ImageButton(QWidget *parent = nullptr);

    // `pressed` stays null on a button that never latches.
    void setPictures(const QPixmap &normal, const QPixmap &held, const QPixmap &pressed = {});
    void setHeldBy(HeldBy heldBy) { m_heldBy = heldBy; }
    void setClickBy(ClickBy clickBy);
    // Shown instead of the faded normal picture while the button is disabled.
    void setDisabledPicture(const QPixmap &disabled);
    // The held look is the normal picture one pixel right and down, the picture itself moving
    // as a pressed key would; the held picture is then not used.
    void setNudges(bool nudges);

    bool canLatch() const { return !m_pressed.isNull(); }
    bool isLatched() const { return m_latched; }
    // Shows the pressed picture while on; ignored by a button that cannot latch.
    void setLatched(bool latched);

    // The hover hint, also the accessible name.
    void setHint(const QString &hint);
    QString hint() const { return toolTip(); }

    Look look() const;
    QSize sizeHint() const override { return QSize(20, 20); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void hold(bool on);
    void release(bool runCommand);

    QPixmap m_normal;
    QPixmap m_heldPicture;
    QPixmap m_pressed;
    QPixmap m_disabled;
    HeldBy m_heldBy = HeldBy::AnyButton;
    ClickBy m_clickBy = ClickBy::LeftButton;
    bool m_nudges = false;
    bool m_latched = false;
    bool m_held = false;
    Qt::MouseButtons m_downButtons;
    bool m_keyDown = false;
};
