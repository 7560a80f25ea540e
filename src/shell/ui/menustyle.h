#pragma once

#include <QColor>
#include <QProxyStyle>

class QAction;
class QMenu;

// The one menu look of the program: white pop-up items with a grey picture strip at the left,
// a pale blue selection inside a blue frame, shortcut texts right-aligned, grey separator lines,
// and a grey menu bar. Installed once for the whole application, so every menu of every window
// shares it; everything that is not a menu is left to the base style.
class MenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit MenuStyle(QStyle *base = nullptr);

    // Colours of the look.
    static constexpr QRgb Strip = 0xffd9d9d9;          // strip, menu bar
    static constexpr QRgb ItemBackground = 0xffffffff; // pop-up item, selected bar item
    static constexpr QRgb SelectionFill = 0xffb6cefb;
    static constexpr QRgb SelectionFrame = 0xff379bcd;
    static constexpr QRgb Line = 0xff808080;           // separator, frame of a selected bar item
    static constexpr QRgb DisabledText = 0xffc0c0c0;

    // Geometry in logical pixels.
    static constexpr int StripWidth = 22;
    static constexpr int CaptionLeft = 30;
    static constexpr int IconlessCaptionLeft = 17;
    static constexpr int ShortcutRightGap = 5;
    static constexpr int ItemHeight = 23;
    static constexpr int SeparatorHeight = 8;
    static constexpr int IconlessItemHeight = 19;

    // A menu without pictures and strip (the month calendar's menu).
    static void setIconless(QMenu *menu);
    // Items whose enabled state the program changes (Cut, Copy, Paste, Undo, Select All, table
    // commands) show a disabled caption in silver; all others look the same enabled or not.
    static void setDisabledLook(QAction *action);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    void drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawMenuBarItem(const QStyleOption *option, QPainter *painter) const;
};

// Installs the menu look on the application and keeps menu bars inside the windows (a native
// global menu bar would bypass the look).
void installMenuStyle();
