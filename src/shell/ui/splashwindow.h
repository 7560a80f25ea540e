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
    // A missing or outdated artwork file is written this long after the splash first paints,
    // once the start's windows have painted.
    static constexpr int ArtworkRefreshMs = 500;
    // `artworkCache`: the file that keeps the drawn artwork (none: drawn at every paint).
    SplashWindow(Shell &shell, const MakerAddresses &addresses, const QString &artworkCache = QString());

    ProductPanel *panel() const { return m_panel; }
    void centreOnScreen();

private:
    ProductPanel *m_panel;
};
