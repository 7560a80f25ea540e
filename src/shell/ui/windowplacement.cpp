/*
 * Places windows on the screens and carries their bounds to and from the settings.
 * restoreStoredPlacement() checks the stored numbers, then either hands a usable position to
 * restoreWindowRect(), which fits it to the screens, or falls back on centreWindow().
 * storeStoredPlacement() writes the values that it reads back. Stored bounds are client geometry
 * without the frame, whereas centring works with the frame included, so the two must not be mixed.
 */
#include "shell/ui/windowplacement.h"

#include "shell/screenfit.h"
#include "shell/settingsstore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <optional>

void centreWindow(QWidget *window, const QWidget *over)
{
    if (!window)
        return;
    QRect area;
    // A hidden or minimized window has no useful place on the screen, so the primary screen's area
    // is used instead. With neither, the window stays where it is.
    if (over && over->isVisible() && !over->isMinimized())
        area = over->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    const QSize size = window->frameGeometry().size();
    // move() positions the frame, hence the frame size. On an area of 1920 x 1080 at 0,0 the
    // centre is 959,539, and a window of 400 x 300 goes to 759,389.
    window->move(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
}

void restoreAndRaiseWindow(QWidget *window)
{
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    window->show();
    window->raise();
}

void setWindowBackground(QWidget *window)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, QColor(244, 244, 244));
    window->setPalette(pal);
    // Makes the widget paint its palette's Window colour itself, even when it is a child of
    // another widget.
    window->setAutoFillBackground(true);
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens()) {
        // The primary screen is already in the list and must not appear twice.
        if (screen != primary)
            areas << screen->availableGeometry();
    }
    return areas;
}

QMargins windowFrameMargins(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    // The subtractions are turned round for right and bottom so that all four margins come out
    // positive: a frame starting at 100 around contents starting at 108 gives 8. Equal rectangles
    // give zero margins.
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void restoreWindowRect(QWidget *window, QPoint topLeft, QSize size)
{
    // The window will not be smaller than its minimum: that is the size to fit.
    const QSize shown = size.expandedTo(window->minimumSize());
    window->setGeometry(fitToScreens(topLeft, shown, availableScreenAreas(), windowFrameMargins(window)));
}

PlacementPaths PlacementPaths::underKey(const QString &key)
{
    const QString prefix = key + QLatin1Char('/');
    // Filled by position, so the order must match the fields of PlacementPaths: width, height,
    // left, top, maximized.
    return {prefix + QStringLiteral("Width"), prefix + QStringLiteral("Height"), prefix + QStringLiteral("Left"),
            prefix + QStringLiteral("Top"), prefix + QStringLiteral("Maximized")};
}

void restoreStoredPlacement(QWidget *window, const SettingsStore *settings, const PlacementPaths &paths,
                            QSize designed, const QWidget *centreOn)
{
    // A missing path, text that is not a number and null settings all count as not stored. Blanks
    // around a number are ignored.
    auto number = [settings](const QString &path) -> std::optional<int> {
        if (!settings || !settings->contains(path))
            return std::nullopt;
        bool ok = false;
        const int value = settings->readString(path).trimmed().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    const std::optional<int> width = number(paths.width), height = number(paths.height);
    const std::optional<int> left = number(paths.left), top = number(paths.top);
    const QSize min = window->minimumSize();
    QSize size = designed;
    bool sizeKept = true;
    // A missing value leaves the designed one and does no harm; a value out of range condemns the
    // whole size.
    auto take = [&sizeKept](std::optional<int> stored, int minimum, int &into) {
        if (!stored)
            return;
        if (*stored >= minimum && *stored <= 16384)
            into = *stored;
        else
            sizeKept = false;
    };
    int w = size.width(), h = size.height();
    take(width, min.width(), w);
    take(height, min.height(), h);
    // With a minimum of 300 x 200 and a design of 600 x 400, a stored 800 x 100 opens at 600 x
    // 400, not 800 x 400. A stored width of 800 with no height does give 800 x 400.
    size = sizeKept ? QSize(w, h) : designed;
    // A stored position must lie on a screen; anything else opens centred.
    bool onScreen = false;
    if (left && top && sizeKept) {
        const QRect rect(QPoint(*left, *top), size);
        // Any overlap is enough, because restoreWindowRect() then fits the rectangle to the
        // screens.
        for (const QRect &area : availableScreenAreas())
            if (area.intersects(rect))
                onScreen = true;
    }
    if (onScreen) {
        restoreWindowRect(window, QPoint(*left, *top), size);
    } else {
        window->resize(size);
        centreWindow(window, centreOn);
    }
    // Comes last, so the bounds set above are the normal ones the window returns to when it is no
    // longer maximized.
    if (settings && settings->readBool(paths.maximized, false))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void storeStoredPlacement(const QWidget *window, SettingsStore &settings, const PlacementPaths &paths)
{
    if (window->isMaximized()) {
        // The bounds are left alone here: a maximized window's geometry would overwrite the normal
        // size and position stored earlier.
        settings.writeBool(paths.maximized, true);
    } else {
        settings.writeBool(paths.maximized, false);
        const QRect g = window->geometry();
        settings.writeInt(paths.width, g.width());
        settings.writeInt(paths.height, g.height());
        settings.writeInt(paths.left, g.x());
        settings.writeInt(paths.top, g.y());
    }
    settings.commit();
}
