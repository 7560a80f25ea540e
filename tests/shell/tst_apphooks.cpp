/*
 * Sends simulated key events to plain widgets and checks, by what gets recorded and by what the
 * widgets do, which keys the application-wide hooks take for themselves. Before each test a new
 * ApplicationHooks is installed and pointed at a FakeWorkspace, which answers its questions from
 * its own widgets and two preview flags. The actions that the hooks ask for are appended to
 * `calls`, so an empty list means that a key led to nothing. Some tests replace or remove the
 * targets, and the text field tests need none at all.
 */
#include "shell/ui/apphooks.h"
#include "shell/ui/hotkeycapture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {
// A month grid and four lists standing in for the workspace.
class FakeWorkspace : public WorkspaceKeyTargets
{
public:
    // Each list starts on its second row, so hasCurrentRecord() is true until a test clears the
    // selection, and the preview keys have a record to act on.
    FakeWorkspace()
    {
        for (QListWidget *list : {&appointments, &addresses, &passwords, &notes}) {
            list->addItems({QStringLiteral("a"), QStringLiteral("b")});
            list->setCurrentRow(1);
        }
    }
    bool isMonthCalendar(const QObject *receiver) const override { return receiver == &calendar; }
    // Receivers are told apart by address alone, so the calendar and widgets outside the workspace
    // give None.
    WorkspaceList listOf(const QObject *receiver) const override
    {
        if (receiver == &appointments)
            return WorkspaceList::Appointments;
        if (receiver == &addresses)
            return WorkspaceList::Addresses;
        if (receiver == &passwords)
            return WorkspaceList::Passwords;
        if (receiver == &notes)
            return WorkspaceList::Notes;
        return WorkspaceList::None;
    }
    void previousMonth() override { calls << QStringLiteral("previous"); }
    void nextMonth() override { calls << QStringLiteral("next"); }
    void goToToday() override { calls << QStringLiteral("today"); }
    bool previewExists() const override { return previewExisting; }
    bool previewVisible() const override { return previewShown; }
    // Clears both flags, because a closed preview no longer exists. A preview that is only hidden
    // is the other case: a test sets previewShown to false and leaves previewExisting true.
    void closePreview() override
    {
        calls << QStringLiteral("close");
        previewExisting = previewShown = false;
    }
    // The cast is needed because widgetOf() hands out a mutable widget and so is not const. The
    // list must not be None, for which widgetOf() returns null.
    bool hasCurrentRecord(WorkspaceList list) const override
    {
        return const_cast<FakeWorkspace *>(this)->widgetOf(list)->currentRow() >= 0;
    }
    // The enum's number goes into the record, so a test can build the expected text from the same
    // integer that its data row carries.
    void showPreview(WorkspaceList list) override
    {
        calls << QStringLiteral("preview %1").arg(int(list));
        previewExisting = previewShown = true;
    }
    QListWidget *widgetOf(WorkspaceList list)
    {
        switch (list) {
        case WorkspaceList::Appointments: return &appointments;
        case WorkspaceList::Addresses: return &addresses;
        case WorkspaceList::Passwords: return &passwords;
        case WorkspaceList::Notes: return &notes;
        case WorkspaceList::None: break;
        }
        return nullptr;
    }

    // The widgets are members and not heap objects, so a parent that a test gives them must be
    // taken away again before that parent is destroyed.
    QTableWidget calendar{6, 7};
    QListWidget appointments, addresses, passwords, notes;
    QStringList calls;
    bool previewExisting = false;
    bool previewShown = false;
};
} // namespace

class TestAppHooks : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every data row as well as every plain test, so recorded calls and preview flags
    // never carry over.
    void init()
    {
        hooks = new ApplicationHooks(this);
        hooks->install();
        workspace = new FakeWorkspace;
        hooks->setTargets(workspace);
    }
    // The hooks go first, while the workspace that they may still point to exists.
    void cleanup()
    {
        delete hooks;
        delete workspace;
    }
    void calendarKeys_data();
    void calendarKeys();
    void calendarKeysWinOverWindowShortcuts();
    void previewKeys_data();
    void previewKeys();
    void listsKeepLeftAndRightButGetHomeAndEnd();
    void rightNeedsACurrentRecord();
    void everythingPassesBeforeTheMainWindowExists();
    void hotKeyCaptureField();
    void ctrlYRedoesInEveryTextField_data();
    void ctrlYRedoesInEveryTextField();

private:
    ApplicationHooks *hooks = nullptr;
    FakeWorkspace *workspace = nullptr;
};

void TestAppHooks::calendarKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("call");
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << "previous";
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << "next";
    QTest::newRow("Home") << int(Qt::Key_Home) << "today";
}

void TestAppHooks::calendarKeys()
{
    QFETCH(int, key);
    QFETCH(QString, call);
    // Row 3 of 6 leaves room above and below, so a Page Up or Page Down that reached the grid
    // would show as a changed row.
    workspace->calendar.setCurrentCell(3, 3);
    QTest::keyClick(&workspace->calendar, Qt::Key(key));
    QCOMPARE(workspace->calls, QStringList{call});
    QCOMPARE(workspace->calendar.currentRow(), 3); // the grid itself did not move
    // The same keys elsewhere are not the hook's.
    QTest::keyClick(&workspace->appointments, Qt::Key_PageUp);
    QCOMPARE(workspace->calls.size(), 1);
}

// Qt looks for a matching shortcut before it delivers a key press, so an action on Page Down would
// normally take the key away from the focused grid.
void TestAppHooks::calendarKeysWinOverWindowShortcuts()
{
    QWidget window;
    // The grid has to sit in the action's window, or the shortcut would not compete for the key at
    // all.
    workspace->calendar.setParent(&window);
    QAction shortcut(&window);
    shortcut.setShortcut(Qt::Key_PageDown);
    int triggered = 0;
    connect(&shortcut, &QAction::triggered, this, [&] { ++triggered; });
    window.addAction(&shortcut);
    window.show();
    workspace->calendar.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&workspace->calendar, Qt::Key_PageDown);
    QCOMPARE(workspace->calls, QStringList{QStringLiteral("next")});
    QCOMPARE(triggered, 0);
    // Without this the window's destructor would delete the calendar, which is a member of the
    // workspace and would then be destroyed twice.
    workspace->calendar.setParent(nullptr);
}

void TestAppHooks::previewKeys_data()
{
    QTest::addColumn<int>("list");
    // False for a list whose Right key must open nothing, although a record is current in it.
    QTest::addColumn<bool>("previewable");
    QTest::newRow("appointments") << int(WorkspaceList::Appointments) << true;
    QTest::newRow("addresses") << int(WorkspaceList::Addresses) << true;
    QTest::newRow("notes") << int(WorkspaceList::Notes) << true;
    QTest::newRow("passwords") << int(WorkspaceList::Passwords) << false;
}

void TestAppHooks::previewKeys()
{
    QFETCH(int, list);
    QFETCH(bool, previewable);
    QListWidget *widget = workspace->widgetOf(WorkspaceList(list));
    QTest::keyClick(widget, Qt::Key_Left); // nothing visible to close
    QVERIFY(workspace->calls.isEmpty());
    QTest::keyClick(widget, Qt::Key_Right);
    if (!previewable) {
        QVERIFY(workspace->calls.isEmpty());
        return;
    }
    QCOMPARE(workspace->calls, QStringList{QStringLiteral("preview %1").arg(list)});
    // A preview that exists, even hidden, is not opened again.
    workspace->previewShown = false;
    QTest::keyClick(widget, Qt::Key_Right);
    // The preview now exists but is hidden: Right must not open a second one and Left has nothing
    // visible to close, so the count stays at the one call from the first Right.
    QTest::keyClick(widget, Qt::Key_Left);
    QCOMPARE(workspace->calls.size(), 1);
    workspace->previewShown = true;
    QTest::keyClick(widget, Qt::Key_Left);
    QCOMPARE(workspace->calls.last(), QStringLiteral("close"));
}

void TestAppHooks::listsKeepLeftAndRightButGetHomeAndEnd()
{
    QWidget window;
    auto *table = new QTableWidget(3, 3, &window);
    // A list with columns: Left and Right would move the current cell.
    class TableWorkspace : public FakeWorkspace
    {
    public:
        QTableWidget *table = nullptr;
        WorkspaceList listOf(const QObject *receiver) const override
        {
            return receiver == table ? WorkspaceList::Passwords : WorkspaceList::None;
        }
    } tableWorkspace;
    tableWorkspace.table = table;
    // Replaces the workspace from init(). The table now counts as the password list, which has no
    // preview, so Left and Right should be swallowed without a call being recorded.
    hooks->setTargets(&tableWorkspace);
    QAction shortcut(&window);
    shortcut.setShortcut(Qt::Key_End);
    int triggered = 0;
    connect(&shortcut, &QAction::triggered, this, [&] { ++triggered; });
    window.addAction(&shortcut);
    window.show();
    table->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The middle cell of a 3 by 3 table gives both arrows somewhere to go: column 0 for Left and
    // column 2 for Right. Staying in column 1 therefore proves that the table never got them.
    table->setCurrentCell(1, 1);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        QTest::keyClick(table, key);
        QCOMPARE(table->currentRow(), 1);
        QCOMPARE(table->currentColumn(), 1);
    }
    // Home and End are the list's own (a plain table takes them sideways), never a window shortcut's.
    QTest::keyClick(table, Qt::Key_End);
    QCOMPARE(table->currentColumn(), 2);
    QCOMPARE(triggered, 0);
    QTest::keyClick(table, Qt::Key_Home);
    QCOMPARE(table->currentColumn(), 0);
    QTest::keyClick(table, Qt::Key_Down); // other keys reach the list as well
    QCOMPARE(table->currentRow(), 2);
    QVERIFY(tableWorkspace.calls.isEmpty());
}

void TestAppHooks::rightNeedsACurrentRecord()
{
    // Row -1 means no current item, so hasCurrentRecord() turns false and Right has nothing to
    // preview.
    workspace->notes.setCurrentRow(-1);
    QTest::keyClick(&workspace->notes, Qt::Key_Right);
    QVERIFY(workspace->calls.isEmpty());
}

void TestAppHooks::everythingPassesBeforeTheMainWindowExists()
{
    hooks->setTargets(nullptr);
    QTableWidget table(3, 3);
    table.setCurrentCell(1, 1);
    // With no targets set the table handles the key itself and moves from column 1 to 2, the very
    // move that the hooks suppress in a workspace list.
    QTest::keyClick(&table, Qt::Key_Right);
    QCOMPARE(table.currentColumn(), 2);
}

// The capture rules themselves are tabled in tst_hotkeytext; this checks the field follows them.
void TestAppHooks::hotKeyCaptureField()
{
    QLineEdit field;
    new HotKeyCapture(&field);
    QVERIFY(field.isReadOnly());
    // A bare letter is completed with Ctrl+Alt, while the function key further down stands alone.
    QTest::keyClick(&field, Qt::Key_K);
    QCOMPARE(field.text(), QStringLiteral("Ctrl+Alt+K"));
    // Press and release are sent separately to see the state between them: a held modifier shows
    // an unfinished combination, and letting go without a main key empties the field.
    QTest::keyPress(&field, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(field.text(), QStringLiteral("Ctrl+Alt+"));
    QTest::keyRelease(&field, Qt::Key_Control);
    QCOMPARE(field.text(), QString());
    QTest::keyClick(&field, Qt::Key_F5);
    QCOMPARE(field.text(), QStringLiteral("F5"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), QString());
}

void TestAppHooks::ctrlYRedoesInEveryTextField_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readOnly");
    for (const char *kind : {"line", "rich", "plain"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << false;
    QTest::newRow("read-only line") << QStringLiteral("line") << true;
}

// Also before the main window exists, and over a window shortcut on the same key.
void TestAppHooks::ctrlYRedoesInEveryTextField()
{
    QFETCH(QString, kind);
    QFETCH(bool, readOnly);
    // This local object hides the member of the same name and never gets targets, which is the
    // state before a main window exists. The member from init() stays installed beside it.
    ApplicationHooks hooks;
    hooks.install();
    QWidget window;
    int shortcuts = 0;
    auto *action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Y));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++shortcuts; });
    QWidget *field = nullptr;
    // The three editor classes have no common getter for their text, so each branch stores a small
    // function that reads its own kind.
    std::function<QString()> text;
    if (kind == QLatin1String("line")) {
        auto *line = new QLineEdit(&window);
        text = [line] { return line->text(); };
        field = line;
    } else if (kind == QLatin1String("rich")) {
        auto *rich = new QTextEdit(&window);
        text = [rich] { return rich->toPlainText(); };
        field = rich;
    } else {
        auto *plain = new QPlainTextEdit(&window);
        text = [plain] { return plain->toPlainText(); };
        field = plain;
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abc"));
    // The three typed letters form one undo step, so a single Ctrl+Z empties the field and leaves
    // something to redo.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text(), QString());
    // Set only now, because a read-only field would have accepted neither the typing nor the undo.
    // Going through the property works for all three classes, as QWidget itself has no
    // setReadOnly().
    field->setProperty("readOnly", readOnly);
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text(), readOnly ? QString() : QStringLiteral("abc"));
    // A read-only field has no use for the key, so the window's shortcut gets it and fires once.
    // In an editable field the redo takes the key and the shortcut stays silent.
    QCOMPARE(shortcuts, readOnly ? 1 : 0);
}

QTEST_MAIN(TestAppHooks)
#include "tst_apphooks.moc"
