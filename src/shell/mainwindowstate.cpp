#include "shell/mainwindowstate.h"

#include "shell/settingsstore.h"

namespace {
QRect centredOn(const QRect &area, QSize size)
{
    return QRect(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}
} // namespace

MainPage startPage(const SettingsStore &settings, int openAtRun)
{
    int page = openAtRun;
    if (page == 0)
        page = settings.readInt(QStringLiteral("Main/Page"), 1);
    if (page < 1 || page > 4)
        return MainPage::None;
    return MainPage(page);
}

MainWindowPlacement placeMainWindow(const MainWindowBounds &bounds, const QList<QRect> &screens)
{
    const QRect primary = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.first();
    if (bounds.isEmpty())
        return {centredOn(primary, QSize(DefaultMainWindowWidth, DefaultMainWindowHeight)), false};

    const QRect stored(bounds.left, bounds.top, bounds.width, bounds.height);
    for (const QRect &screen : screens) {
        if (screen.intersects(stored))
            return {stored, bounds.maximized};
    }
    // The monitor it was on is gone: keep the size, come back where the user can see it.
    return {centredOn(primary, stored.size()), bounds.maximized};
}
