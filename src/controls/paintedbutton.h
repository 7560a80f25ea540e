#pragma once

#include <QAccessible>
#include <QWidget>

class QPainter;

// What the program's three painted buttons share: the caption with its accelerator, the hover
// and pressed states, the click rules and the control's own enabled flag.
//
// The enabled flag is the button's own (setEnabled/isEnabled below hide QWidget's): a disabled
// button keeps receiving mouse and keyboard input and tracking hover and press, but paints its
// disabled look and never emits clicked(). A button inside a widget that Qt disables paints
// disabled as well.
//
// Keys: Enter or Space presses the focused button and the next key release clicks it; Esc goes
// to the window's cancel DialogButton (see DialogKeys).
// A press that leaves the button is cancelled; a double-click gives two clicks.
//
// Assistive tools see a button named by its shown caption (an accessible name set on the widget
// wins) with a press action that clicks it. Focus that came from the keyboard is shown even on
// buttons whose look has no focus mark, so a keyboard user can see where Space will act.
class PaintedButton : public QWidget
{
    Q_OBJECT

public:
    explicit PaintedButton(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    // Stores and repaints a changed caption; an equal one changes nothing.
    void setCaption(const QString &caption);

    void setEnabled(bool enabled);
    bool isEnabled() const;

    bool isMouseInside() const { return m_mouseInside; }
    bool isDowned() const { return m_downed; }

    // Emits clicked() when enabled; the path of every click (mouse, key, accelerator).
    void performClick();
    // Whether the window's accelerator rule applies to this button's caption.
    virtual bool hasAccelerator() const { return true; }
    // Whether Alt with the caption's accelerator clicks the button from anywhere in its window.
    virtual bool answersAltAccelerator() const { return hasAccelerator(); }
    // The role assistive tools are told; a marked state (-1: none, 0 or 1) for buttons that mark
    // the current section or tab.
    virtual QAccessible::Role accessibleRole() const { return QAccessible::PushButton; }
    virtual int accessibleMark() const { return -1; }
    // Whether the button answers Enter (Qt::Key_Return) or Esc (Qt::Key_Escape) for its window.
    virtual bool answersDialogKey(int key) const { return false; }

signals:
    void clicked();
    void focusEntered();
    void focusLeft();

protected:
    virtual void onClick();
    // Whether a click goes through; the buttons refuse clicks while disabled.
    virtual bool acceptsClicks() const { return isEnabled(); }
    bool event(QEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

    bool ownEnabled() const { return m_enabled; }
    void setMouseInside(bool inside);
    // The focus came from the keyboard (Tab, Backtab, a shortcut) and is still here.
    bool hasKeyboardFocus() const { return m_keyboardFocus && hasFocus(); }
    // Tells assistive tools that the marked state changed.
    void notifyMarkChanged();

    // Stores a changed look value and repaints; an equal one changes nothing.
    template<typename T>
    void setLook(T &member, const T &value)
    {
        if (value == member)
            return;
        member = value;
        update();
    }

    // The shown caption (accelerator mark removed) with its top-left at (x, y), clipped to `clip`.
    void drawCaption(QPainter &p, int x, int y, const QRect &clip, const QColor &color) const;
    // The line under the accelerator of a caption drawn at (x, y); nothing without one.
    void drawAcceleratorLine(QPainter &p, int x, int y, const QColor &color) const;

private:
    void updateShortcut();

    QString m_caption;
    bool m_enabled = true;
    bool m_mouseInside = false;
    bool m_downed = false;
    bool m_keyboardFocus = false;
    int m_shortcutId = 0;
};

// The window-wide keys of the painted buttons: Enter clicks the first enabled default button of
// the window, Esc the first enabled cancel button, and a typed character that no focused control
// takes clicks every button whose accelerator it is. Installed on a window by its buttons.
namespace DialogKeys {
// Offers Enter or Esc to the window's buttons; true when a button clicked.
bool offer(QWidget *window, int key);
// Makes the window route its keys; safe to call again.
void install(QWidget *window);
} // namespace DialogKeys
