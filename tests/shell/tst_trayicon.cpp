/*
 * Checks the tray icon: a picture for each day of the month, the change of date, what clicks do to
 * the main window and the menu, and how a message box that is up restricts both. The tests call
 * handleActivation or emit the menu's aboutToShow themselves, so nobody has to click in a real
 * system tray. Day icons come from the static dayIcon, which hands out the same icon again for the
 * same day, so comparing cache keys tells which day is shown.
 */
#include "shell/messageboxflag.h"
#include "shell/ui/trayicon.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace {
// Hashes the raw pixel bytes, so results are comparable only between images of the same size and
// format. The view does not copy the bytes; the image has to live until the hash is done.
QByteArray hashOf(const QImage &image)
{
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
}
} // namespace

class TestTrayIcon : public QObject
{
    Q_OBJECT
private slots:
    void dayIconsAreDistinct();
    void addShowsDayAndTipAndArmsReAdd();
    void dateChangeSwapsIcon();
    void leftClickTogglesMainWindow();
    void rightClickOpensMenu();
    void clicksOnlyRaiseWhileMessageBoxUp();
    void menuItemsDisabledWhileMessageBoxUp();
};

void TestTrayIcon::dayIconsAreDistinct()
{
    QSet<QByteArray> seen;
    for (int day = 1; day <= 31; ++day) {
        const QImage image = TrayIcon::drawDayImage(day, 16);
        QCOMPARE(image.size(), QSize(16, 16));
        seen.insert(hashOf(image));
    }
    // A set drops duplicates, so 31 entries mean that no two days look alike even at 16 pixels.
    QCOMPARE(seen.size(), 31);
    QVERIFY(!TrayIcon::dayIcon(31).isNull());
    QCOMPARE(TrayIcon::dayIcon(31).cacheKey(), TrayIcon::dayIcon(31).cacheKey()); // drawn once
    // Each size is drawn when asked for; a size in between is the next larger one scaled down.
    const QIcon icon = TrayIcon::dayIcon(7);
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    // QImage comparison also looks at the format, and a pixmap may convert to another one, so the
    // image is brought to a fixed format first.
    const auto image = [](const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    QCOMPARE(image(icon.pixmap(22)), TrayIcon::drawDayImage(7, 22));
    QCOMPARE(image(icon.pixmap(64)), TrayIcon::drawDayImage(7, 64));
    // 128 is beyond the largest size, and the icon is not scaled up: the 64 pixel picture comes
    // back.
    QCOMPARE(image(icon.pixmap(128)), TrayIcon::drawDayImage(7, 64));
    QCOMPARE(icon.actualSize(QSize(20, 20)), QSize(20, 20));
    QCOMPARE(image(icon.pixmap(20)),
             TrayIcon::drawDayImage(7, 22).scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TestTrayIcon::addShowsDayAndTipAndArmsReAdd()
{
    QWidget mainWindow;
    TrayIcon tray(&mainWindow);
    tray.add(QDate(2025, 3, 31));
    QCOMPARE(tray.day(), 31);
    QCOMPARE(tray.systemTrayIcon().toolTip(), QStringLiteral("Ambrell"));
    QCOMPARE(tray.systemTrayIcon().icon().cacheKey(), TrayIcon::dayIcon(31).cacheKey());
    QVERIFY(tray.isReAddPending());
    // Called directly, so the test need not wait for it. It must clear the pending state and leave
    // icon and tip as add set them.
    tray.reAdd();
    QVERIFY(!tray.isReAddPending());
    QCOMPARE(tray.systemTrayIcon().icon().cacheKey(), TrayIcon::dayIcon(31).cacheKey());
    QCOMPARE(tray.systemTrayIcon().toolTip(), QStringLiteral("Ambrell"));
}

void TestTrayIcon::dateChangeSwapsIcon()
{
    QWidget mainWindow;
    TrayIcon tray(&mainWindow);
    tray.add(QDate(2025, 3, 31));
    // Crosses the end of a month: the day must be taken from the new date, since counting on from
    // 31 would give 32.
    tray.setDate(QDate(2025, 4, 1));
    QCOMPARE(tray.day(), 1);
    QCOMPARE(tray.systemTrayIcon().icon().cacheKey(), TrayIcon::dayIcon(1).cacheKey());
}

void TestTrayIcon::leftClickTogglesMainWindow()
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 120, 400, 300);
    TrayIcon tray(&mainWindow);
    tray.handleActivation(QSystemTrayIcon::Trigger, {});
    QVERIFY(mainWindow.isVisible());
    // Taken after the first show and compared after a hide and another show, so the window has to
    // return with the same place and size.
    const QRect bounds = mainWindow.geometry();
    tray.handleActivation(QSystemTrayIcon::Trigger, {});
    QVERIFY(!mainWindow.isVisible());
    tray.handleActivation(QSystemTrayIcon::Trigger, {});
    QVERIFY(mainWindow.isVisible());
    QCOMPARE(mainWindow.geometry(), bounds);

    // Double clicks and middle clicks do nothing.
    tray.handleActivation(QSystemTrayIcon::DoubleClick, {});
    tray.handleActivation(QSystemTrayIcon::MiddleClick, {});
    QVERIFY(mainWindow.isVisible());

    int shown = 0;
    // With this callback set, a left click on the hidden window must run it exactly once.
    tray.setShowMainWindow([&] { ++shown; });
    mainWindow.hide();
    tray.handleActivation(QSystemTrayIcon::Trigger, {});
    QCOMPARE(shown, 1);
}

void TestTrayIcon::rightClickOpensMenu()
{
    QWidget mainWindow;
    QMenu menu;
    menu.addAction(QStringLiteral("Exit"));
    // Declared after the window and the menu, so it is destroyed before them.
    TrayIcon tray(&mainWindow);
    tray.setMenu(&menu);
    tray.handleActivation(QSystemTrayIcon::Context, QPoint(50, 50));
    // The menu may open only once events are processed, so the check is repeated for a while.
    QTRY_VERIFY(menu.isVisible());
    QVERIFY(!mainWindow.isVisible());
    menu.close();
}

void TestTrayIcon::clicksOnlyRaiseWhileMessageBoxUp()
{
    QWidget mainWindow;
    QMenu menu;
    menu.addAction(QStringLiteral("Exit"));
    TrayIcon tray(&mainWindow);
    tray.setMenu(&menu);
    // Marks a message box as up until the test ends, without showing one.
    MessageBoxUpGuard up;
    tray.handleActivation(QSystemTrayIcon::Trigger, {});
    QVERIFY(!mainWindow.isVisible());
    tray.handleActivation(QSystemTrayIcon::Context, QPoint(50, 50));
    QVERIFY(!menu.isVisible());
    mainWindow.show();
    // With the window visible, a left click would otherwise hide it; now it must stay.
    tray.handleActivation(QSystemTrayIcon::Trigger, {});
    QVERIFY(mainWindow.isVisible());
}

void TestTrayIcon::menuItemsDisabledWhileMessageBoxUp()
{
    QWidget mainWindow;
    QMenu menu;
    QAction *show = menu.addAction(QStringLiteral("Show"));
    QAction *off = menu.addAction(QStringLiteral("Not now"));
    off->setEnabled(false);
    TrayIcon tray(&mainWindow);
    tray.setMenu(&menu);
    {
        MessageBoxUpGuard up;
        // QMenu emits this just before it opens. Emitting it by hand updates the items without
        // putting a menu on screen.
        emit menu.aboutToShow();
        QVERIFY(!show->isEnabled());
    }
    // The guard is gone, so Show must be enabled again. Enabling every item would not do, as the
    // other one was already off before the guard.
    emit menu.aboutToShow();
    QVERIFY(show->isEnabled());
    QVERIFY(!off->isEnabled()); // its own state is kept
}

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
