#include "shell/ui/windowplacement.h"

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
