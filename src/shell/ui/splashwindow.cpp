/*
 * Sets up a fixed-size, frameless splash window whose whole surface is one ProductPanel, then
 * centres it on the primary screen.
 */
#include "shell/ui/splashwindow.h"

#include "shell/ui/productpanel.h"

#include <QGuiApplication>
#include <QScreen>

SplashWindow::SplashWindow(Shell &shell, const MakerAddresses &addresses, const QString &artworkCache)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(350, 195);
    m_panel = new ProductPanel(shell, addresses, false, 2, this);
    if (!artworkCache.isEmpty())
        m_panel->setArtworkCache(artworkCache, ArtworkRefreshMs);
    m_panel->setGeometry(rect());
    centreOnScreen();
}

void SplashWindow::centreOnScreen()
{
    // The available area leaves out taskbars; without a primary screen the window keeps its
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
