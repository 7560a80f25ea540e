/*
 * Works out which page and which rectangle the main window starts with, falling back to usable
 * values when the stored ones are missing or out of range.
 */
#include "shell/mainwindowstate.h"

#include "shell/screenfit.h"
#include "shell/settingsstore.h"

MainPage startPage(const SettingsStore &settings, int openAtRun)
{
    int page = openAtRun;
    if (page == 0)
        page = settings.readInt(QStringLiteral("Main/Page"), 1);
    // Checked for both sources, since the cast below would accept any number; a stored 7 gives
    // None.
    if (page < 1 || page > 4)
        return MainPage::None;
    return MainPage(page);
}

MainWindowPlacement placeMainWindow(const MainWindowBounds &bounds, const QList<QRect> &screens)
{
    // Without a primary screen's area the window still gets a sane place.
    const QList<QRect> areas = screens.isEmpty() ? QList<QRect>{QRect(0, 0, 1024, 768)} : screens;
    if (bounds.isEmpty()) {
        const QRect primary = areas.first();
        const QSize size(DefaultMainWindowWidth, DefaultMainWindowHeight);
        // On a 1024 x 768 area at the origin this gives (1024 - 653) / 2 = 185 and (768 - 447) / 2
        // = 160.
        const QPoint centred(primary.left() + (primary.width() - size.width()) / 2,
                             primary.top() + (primary.height() - size.height()) / 2);
        return {fitToScreens(centred, size, areas), false};
    }
    return {fitToScreens(QPoint(bounds.left, bounds.top), QSize(bounds.width, bounds.height), areas), bounds.maximized};
}
