#include "shell/ui/windowplacement.h"

#include "shell/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreWindow(QWidget *window, const QWidget *over)
{
    if (!window)
        return;
    QRect area;
    if (over && over->isVisible() && !over->isMinimized())
        area = over->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    const QSize size = window->frameGeometry().size();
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
    window->setAutoFillBackground(true);
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            areas << screen->availableGeometry();
    }
    return areas;
}

QMargins windowFrameMargins(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void restoreWindowRect(QWidget *window, QPoint topLeft, QSize size)
{
    // The window will not be smaller than its minimum: that is the size to fit.
    const QSize shown = size.expandedTo(window->minimumSize());
    window->setGeometry(fitToScreens(topLeft, shown, availableScreenAreas(), windowFrameMargins(window)));
}
