#pragma once

#include <QWidget>

class ProductPanel;
class Shell;
struct MakerAddresses;

// The window shown while the program starts: borderless, always on top, centred on the screen,
// with no taskbar button. It takes no input beyond its two links.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    SplashWindow(Shell &shell, const MakerAddresses &addresses);

    ProductPanel *panel() const { return m_panel; }
    void centreOnScreen();

private:
    ProductPanel *m_panel;
};
