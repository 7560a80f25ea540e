#include "shell/windowregistry.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestWindowRegistry : public QObject
{
    Q_OBJECT
private slots:
    void listsKeepOpeningOrder();
    void destroyedWindowLeavesEveryList();
};

void TestWindowRegistry::listsKeepOpeningOrder()
{
    WindowRegistry registry;
    QObject first, second, note;
    registry.add(WindowRegistry::AppointmentEditors, &first);
    registry.add(WindowRegistry::AppointmentEditors, &second);
    registry.add(WindowRegistry::AppointmentEditors, &first); // listed once
    registry.add(WindowRegistry::NoteEditors, &note);
    QCOMPARE(registry.openAppointmentEditors(), (QList<QObject *>{&first, &second}));
    QCOMPARE(registry.openEditors(), (QList<QObject *>{&first, &second, &note}));
    registry.remove(WindowRegistry::AppointmentEditors, &first);
    QCOMPARE(registry.openAppointmentEditors(), (QList<QObject *>{&second}));
    QVERIFY(registry.openStickers().isEmpty());
}

void TestWindowRegistry::destroyedWindowLeavesEveryList()
{
    WindowRegistry registry;
    QSignalSpy changed(&registry, &WindowRegistry::listChanged);
    auto sticker = std::make_unique<QObject>();
    registry.add(WindowRegistry::Stickers, sticker.get());
    sticker.reset();
    QVERIFY(registry.openStickers().isEmpty());
    QCOMPARE(changed.count(), 2);
}

QTEST_GUILESS_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
