/*
 * Checks the lists that WindowRegistry keeps of open editors and stickers: their order, their
 * split by record kind and their upkeep when a window is removed or destroyed. The windows are
 * bare QObjects with stub methods, so no display is needed.
 */
#include "shell/windowregistry.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

class Editor : public QObject, public RecordWindow
{
public:
    explicit Editor(RecordKind kind) : m_kind(kind) {}
    RecordKind recordKind() const override { return m_kind; }
    qint64 recordId() const override { return 0; }
    bool closeRecord() override { return true; }
    void restoreAndRaise() override {}
    // The object itself is the window object, so deleting the editor destroys the very QObject the
    // registry was given.
    QObject *windowObject() override { return this; }
    void translateTexts() override {}

private:
    RecordKind m_kind;
};

class Sticker : public QObject, public StickerWindow
{
public:
    RecordKind recordKind() const override { return RecordKind::Note; }
    qint64 recordId() const override { return 0; }
    void raiseSticker() override {}
    QObject *windowObject() override { return this; }
    void translateTexts() override {}
};

} // namespace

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
    // Declared after the registry, so they are destroyed while it still exists.
    Editor first(RecordKind::Appointment), second(RecordKind::Appointment), note(RecordKind::Note);
    registry.add(&first);
    registry.add(&second);
    registry.add(&first); // listed once
    registry.add(&note);
    QCOMPARE(registry.openAppointmentEditors(), (QList<RecordWindow *>{&first, &second}));
    QCOMPARE(registry.openNoteEditors(), (QList<RecordWindow *>{&note}));
    QCOMPARE(registry.openEditors(), (QList<RecordWindow *>{&first, &second, &note}));
    registry.remove(&first);
    QCOMPARE(registry.openAppointmentEditors(), (QList<RecordWindow *>{&second}));
    QVERIFY(registry.openStickers().isEmpty());
}

void TestWindowRegistry::destroyedWindowLeavesEveryList()
{
    WindowRegistry registry;
    QSignalSpy changed(&registry, &WindowRegistry::listChanged);
    auto sticker = std::make_unique<Sticker>();
    auto editor = std::make_unique<Editor>(RecordKind::Password);
    registry.add(sticker.get());
    registry.add(editor.get());
    // No remove() is called: the deletion alone must empty the lists.
    sticker.reset();
    editor.reset();
    QVERIFY(registry.openStickers().isEmpty());
    QVERIFY(registry.openPasswordEditors().isEmpty());
    // Two additions and two deletions, one signal each. Index 1 is the second addition, the
    // Password editor.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.at(1).first().value<WindowRegistry::List>(), WindowRegistry::PasswordEditors);
}

// Runs with a QCoreApplication, which is enough as no widgets are created.
QTEST_GUILESS_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
