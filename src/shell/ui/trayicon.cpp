/*
 * Keeps the day of the month as a tray icon and turns clicks on it into showing or closing the
 * main window or opening the menu. add() sets picture and tip, shows the icon and starts a
 * single-shot timer that ends in reAdd(); setDate() changes the picture later, and remove()
 * cancels both icon and timer. The pictures come from dayIcon(), whose engine calls drawDayImage()
 * when a size is first needed. A message box blocks clicks in handleActivation() and greys the
 * menu in refreshMenuEnabled(), which undoes this at a later opening.
 */
#include "shell/ui/trayicon.h"

#include "controls/core/plaintooltip.h"
#include "shell/messageboxflag.h"
#include "shell/ui/apphooks.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <array>

namespace {
QString trayTip() { return QStringLiteral("Ambrell"); }

constexpr int DaySizes[] = {16, 22, 24, 32, 48, 64};

// A day's picture in the sizes above, each drawn when it is first asked for: the notification
// area asks for one size, and where there is none nothing is drawn at all. Picks and scales a
// size as an icon of those pictures would.
class DayIconEngine final : public QIconEngine
{
public:
    explicit DayIconEngine(int day) : m_day(day) {}

    QIconEngine *clone() const override { return new DayIconEngine(*this); }
    // QIcon::isNull() asks the engine. Answering false although nothing is drawn yet keeps
    // dayIcon() from replacing the engine, and its drawn pictures, on each call.
    bool isNull() override { return false; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : DaySizes)
            sizes << QSize(size, size);
        return sizes;
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int drawn = drawnSize(size);
        // Pictures are scaled down but never up: 20 x 20 is drawn at 22 and reported as 20 x 20,
        // while 100 x 100 gets the 64 x 64 picture. The lower bound turns negative sizes into
        // zero.
        return QSize(drawn, drawn).boundedTo(size).expandedTo(QSize(0, 0));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        const int drawn = drawnSize(size);
        // The key is the drawn size, not the asked one, so requests for 18 and 20 share the
        // picture drawn at 22. A new key starts as a null pixmap, which the next test fills.
        QPixmap &picture = m_pictures[drawn];
        if (picture.isNull())
            picture = QPixmap::fromImage(TrayIcon::drawDayImage(m_day, drawn));
        QPixmap result = picture;
        const QSize fits = actualSize(size, mode, state);
        if (result.size() != fits)
            result = result.scaled(fits, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Only the normal look is drawn here; the style derives the disabled, active and selected
        // ones from the scaled picture.
        if (mode != QIcon::Normal) {
            if (QStyle *style = QApplication::style()) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                result = style->generatedIconPixmap(mode, result, &option);
            }
        }
        return result;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Asks for device pixels, so at a ratio of 2 a 16 x 16 rectangle gets the 32 picture,
        // which is then drawn back into the logical rectangle.
        const QPixmap picture = pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state);
        painter->drawPixmap(rect, picture);
    }

private:
    // The smallest size that covers the asked one, else the largest.
    static int drawnSize(const QSize &size)
    {
        const int wanted = qMax(size.width(), size.height());
        for (int drawn : DaySizes)
            if (drawn >= wanted)
                return drawn;
        return DaySizes[std::size(DaySizes) - 1];
    }

    int m_day;
    QHash<int, QPixmap> m_pictures;
};
} // namespace

TrayIcon::TrayIcon(QWidget *mainWindow, QObject *parent) : QObject(parent), m_mainWindow(mainWindow)
{
    m_reAdd.setSingleShot(true);
    m_reAdd.setInterval(ReAddDelayMs);
    connect(&m_reAdd, &QTimer::timeout, this, &TrayIcon::reAdd);
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { handleActivation(reason, QCursor::pos()); });
}

TrayIcon::~TrayIcon() { m_tray.hide(); }

void TrayIcon::setMenu(QMenu *menu)
{
    // Without this a replaced menu that is still alive would keep calling refreshMenuEnabled(),
    // which works on the new one.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    // The menu may also be opened by the notification area itself; it checks the flag each time.
    if (m_menu)
        connect(m_menu, &QMenu::aboutToShow, this, &TrayIcon::refreshMenuEnabled);
}

void TrayIcon::add(const QDate &today)
{
    m_day = today.day();
    m_tray.setIcon(dayIcon(m_day));
    m_tray.setToolTip(plainToolTip(trayTip()));
    // Noted before show(), because reAdd() needs to know whether the icon was first shown with no
    // notification area to take it.
    m_addedWithoutTray = !QSystemTrayIcon::isSystemTrayAvailable();
    m_tray.show();
    m_reAdd.start();
}

void TrayIcon::setDate(const QDate &today)
{
    // Only the day number counts, so going from 31 January to 31 March redraws nothing. An invalid
    // date keeps the present picture.
    if (!today.isValid() || today.day() == m_day)
        return;
    m_day = today.day();
    m_tray.setIcon(dayIcon(m_day));
    m_tray.setToolTip(plainToolTip(trayTip()));
}

void TrayIcon::remove()
{
    // A timer left running would end in reAdd(), whose show() would bring the removed icon back.
    m_reAdd.stop();
    m_tray.hide();
}

void TrayIcon::reAdd()
{
    // Matters when reAdd() is called directly: the pending timer is then used up and does not fire
    // a second time.
    m_reAdd.stop();
    // An icon shown while no notification area was there is registered again now; one already in
    // place only gets its picture and tip again.
    if (m_addedWithoutTray && QSystemTrayIcon::isSystemTrayAvailable()) {
        // show() does nothing on an icon that already counts as visible, so it has to be hidden
        // first to be registered anew.
        m_tray.hide();
        m_addedWithoutTray = false;
    }
    // The day is 0 until add() or setDate() has run; dayIcon() would clamp that to 1 and show a
    // wrong day.
    if (m_day)
        m_tray.setIcon(dayIcon(m_day));
    m_tray.setToolTip(plainToolTip(trayTip()));
    m_tray.show();
}

void TrayIcon::handleActivation(QSystemTrayIcon::ActivationReason reason, const QPoint &cursorPos)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
        return;
    // Tested before the two kinds of click part, so neither the menu nor the window can open
    // behind a message box.
    if (isMessageBoxUp()) {
        bringApplicationToFront();
        return;
    }
    if (reason == QSystemTrayIcon::Context) {
        if (m_menu)
            m_menu->popup(cursorPos);
        return;
    }
    if (!m_mainWindow)
        return;
    if (m_mainWindow->isVisible()) {
        m_mainWindow->close(); // the main window hides and stores its state
    } else if (m_showMainWindow) {
        m_showMainWindow();
    } else {
        // Clears the minimized bit alone; a maximized window comes back maximized.
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
        m_mainWindow->show();
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}

void TrayIcon::refreshMenuEnabled()
{
    if (!m_menu)
        return;
    if (isMessageBoxUp()) {
        for (QAction *action : m_menu->actions()) {
            // Actions that are already disabled are left out. They would otherwise be enabled
            // afterwards against their owner's wish, and a second opening under the same message
            // box would list actions twice.
            if (action->isEnabled() && !action->isSeparator()) {
                action->setEnabled(false);
                m_disabledActions.append(action);
            }
        }
    } else {
        // Runs at the first opening after the message box has gone, not at the moment it closes.
        // An action deleted in between has become a null pointer and is skipped.
        for (const QPointer<QAction> &action : std::as_const(m_disabledActions)) {
            if (action)
                action->setEnabled(true);
        }
        m_disabledActions.clear();
    }
}

QImage TrayIcon::drawDayImage(int day, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, size > 16);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A calendar sheet: a blue band over a white page with the day in dark figures.
    const QRectF page(0.5, 0.5, size - 1.0, size - 1.0);
    const qreal radius = size / 8.0;
    QPainterPath outline;
    outline.addRoundedRect(page, radius, radius);
    p.fillPath(outline, QColor(255, 255, 255));
    // A quarter of the height: 4 at size 16, 8 at 32. The minimum of 3 takes effect only below
    // size 12.
    const qreal band = qMax(3.0, size / 4.0);
    p.save();
    // The clip makes the band follow the rounded upper corners; restore() lifts it again so that
    // the outline is drawn at full width.
    p.setClipPath(outline);
    p.fillRect(QRectF(0, 0, size, band), QColor(55, 155, 205));
    p.restore();
    p.setPen(QPen(QColor(40, 90, 140), 1.0));
    p.drawPath(outline);

    const QString text = QString::number(day);
    const QRectF area(1, band, size - 2, size - band - 1);
    QFont font;
    font.setBold(true);
    // Searches downwards for the largest bold figures that fit. At size 16 the band is 4 and the
    // area 14 x 11, so it tries 11, 10 and so on. If even 6 does not fit, the loop ends with the
    // font left at 6.
    int pixels = qMax(6, int(area.height()));
    for (; pixels > 5; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= area.width() && metrics.capHeight() <= area.height() - 1)
            break;
    }
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    p.drawText(area, Qt::AlignCenter, text);
    p.end();
    return image;
}

QIcon TrayIcon::dayIcon(int day)
{
    static std::array<QIcon, 31> icons;
    // Keeps the array index within 0 to 30; a day of 0 gives the icon of day 1.
    day = qBound(1, day, 31);
    QIcon &icon = icons[day - 1];
    if (icon.isNull())
        icon = QIcon(new DayIconEngine(day));
    return icon;
}
