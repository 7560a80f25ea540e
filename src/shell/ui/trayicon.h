#pragma once

#include <QDate>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The icon in the notification area: today's day of the month, the tip "Ambrell"; a left click
// hides or shows the main window, a right click opens the tray menu. While a message box is up
// both only bring the program to the front. Added again once, 20 seconds after it is first added,
// for a notification area that came up late.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReAddDelayMs = 20000;

    explicit TrayIcon(QWidget *mainWindow, QObject *parent = nullptr);
    ~TrayIcon() override;

    // The tray menu; not owned.
    void setMenu(QMenu *menu);
    // How the main window is shown from the tray (show, restore, bring to the front). By default
    // the window is shown normally, raised and activated.
    void setShowMainWindow(std::function<void()> show) { m_showMainWindow = std::move(show); }

    // Puts the icon of `today` in the notification area and starts the re-add timer.
    void add(const QDate &today);
    // The icon of a new day; nothing else changes.
    void setDate(const QDate &today);
    void remove();

    int day() const { return m_day; }
    bool isReAddPending() const { return m_reAdd.isActive(); }
    QSystemTrayIcon &systemTrayIcon() { return m_tray; }

    // What a click does; the cursor position places the menu.
    void handleActivation(QSystemTrayIcon::ActivationReason reason, const QPoint &cursorPos);
    void reAdd();

    // The day icons, day 1 to 31: each size is drawn once, when it is first asked for.
    static QIcon dayIcon(int day);
    static QImage drawDayImage(int day, int size);

private:
    void refreshMenuEnabled();

    QPointer<QWidget> m_mainWindow;
    QPointer<QMenu> m_menu;
    QSystemTrayIcon m_tray;
    QTimer m_reAdd;
    std::function<void()> m_showMainWindow;
    int m_day = 0;
    bool m_addedWithoutTray = false;
    // Actions this object disabled while a message box was up, to enable again afterwards.
    QList<QPointer<QAction>> m_disabledActions;
};
