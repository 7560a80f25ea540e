#include "shell/mainwindowstate.h"

#include <QSettings>

namespace {
const char *const BoundKeys[] = {"Main/Left", "Main/Top", "Main/Height", "Main/Width", "Main/Maximized"};

QRect centredOn(const QRect &area, QSize size)
{
    return QRect(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}
} // namespace

MainWindowBounds readMainWindowBounds(const QSettings &settings)
{
    for (const char *key : BoundKeys) {
        if (!settings.contains(QLatin1String(key)))
            return {};
    }
    MainWindowBounds bounds;
    bounds.left = settings.value(QStringLiteral("Main/Left")).toInt();
    bounds.top = settings.value(QStringLiteral("Main/Top")).toInt();
    bounds.height = settings.value(QStringLiteral("Main/Height")).toInt();
    bounds.width = settings.value(QStringLiteral("Main/Width")).toInt();
    bounds.maximized = settings.value(QStringLiteral("Main/Maximized")).toBool();
    return bounds;
}

void writeMainWindowBounds(QSettings &settings, const MainWindowBounds &bounds)
{
    settings.setValue(QStringLiteral("Main/Left"), bounds.left);
    settings.setValue(QStringLiteral("Main/Top"), bounds.top);
    settings.setValue(QStringLiteral("Main/Height"), bounds.height);
    settings.setValue(QStringLiteral("Main/Width"), bounds.width);
    settings.setValue(QStringLiteral("Main/Maximized"), bounds.maximized ? 1 : 0);
}

MainPage startPage(const QSettings &settings, int openAtRun)
{
    int page = openAtRun;
    if (page == 0)
        page = settings.value(QStringLiteral("Main/Page"), 1).toInt();
    if (page < 1 || page > 4)
        return MainPage::None;
    return MainPage(page);
}

void writeMainPage(QSettings &settings, MainPage page)
{
    settings.setValue(QStringLiteral("Main/Page"), int(page));
}

MainWindowPlacement placeMainWindow(const MainWindowBounds &bounds, const QList<QRect> &screens)
{
    const QRect primary = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.first();
    if (!bounds.hasStoredSize())
        return {centredOn(primary, QSize(DefaultMainWindowWidth, DefaultMainWindowHeight)), false};

    const QRect stored = bounds.rect();
    for (const QRect &screen : screens) {
        if (screen.intersects(stored))
            return {stored, bounds.maximized};
    }
    // The monitor it was on is gone: keep the size, come back where the user can see it.
    return {centredOn(primary, stored.size()), bounds.maximized};
}
