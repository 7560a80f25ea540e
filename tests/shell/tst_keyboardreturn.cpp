#include "shell/ui/keyboardreturn.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

std::unique_ptr<QWidget> shownWindow(const QString &title)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setWindowTitle(title);
    window->resize(200, 100);
    window->show();
    return window;
}

bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class TestKeyboardReturn : public QObject
{
    Q_OBJECT

private slots:
    void init() { KeyboardReturn::watch(nullptr); }
    void cleanup() { KeyboardReturn::stopWatching(); }

    // The opener while it can take the keyboard, else the main window, else none.
    void successor()
    {
        auto main = shownWindow(QStringLiteral("main"));
        auto opener = shownWindow(QStringLiteral("opener"));
        auto closing = shownWindow(QStringLiteral("closing"));
        QCOMPARE(KeyboardReturn::successor(closing.get(), opener.get(), main.get()), opener.get());
        QCOMPARE(KeyboardReturn::successor(closing.get(), nullptr, main.get()), main.get());
        opener->hide();
        QCOMPARE(KeyboardReturn::successor(closing.get(), opener.get(), main.get()), main.get());
        opener->showMinimized();
        QCOMPARE(KeyboardReturn::successor(closing.get(), opener.get(), main.get()), main.get());
        // The main window put away into the tray (or closing itself) takes nothing.
        QCOMPARE(KeyboardReturn::successor(main.get(), nullptr, main.get()), nullptr);
        main->hide();
        QCOMPARE(KeyboardReturn::successor(closing.get(), opener.get(), main.get()), nullptr);
    }

    // An editor, a top-level window without a parent, closed while it has the keyboard: the
    // window it was opened from gets the keyboard, or the main window when that one is gone.
    void closedWindowHandsTheKeyboardOn_data()
    {
        QTest::addColumn<bool>("openerStays");
        QTest::newRow("opener still shown") << true;
        QTest::newRow("opener closed first") << false;
    }

    void closedWindowHandsTheKeyboardOn()
    {
        QFETCH(bool, openerStays);
        auto main = shownWindow(QStringLiteral("main"));
        KeyboardReturn::watch(main.get());
        auto other = shownWindow(QStringLiteral("other window of the program"));
        auto opener = shownWindow(QStringLiteral("opener"));
        QVERIFY(activate(opener.get()));
        auto editor = shownWindow(QStringLiteral("editor"));
        QVERIFY(activate(editor.get()));
        // The window system's own choice would be the window that had the keyboard last.
        QVERIFY(activate(other.get()));
        QVERIFY(activate(editor.get()));
        if (!openerStays)
            opener->close();
        editor->close();
        QWidget *expected = openerStays ? opener.get() : main.get();
        QVERIFY(QTest::qWaitForWindowActive(expected));
        QCOMPARE(QApplication::activeWindow(), expected);
    }

    // A window closing on its own while the user works in another one takes nothing from it.
    void windowWithoutTheKeyboardHandsNothingOn()
    {
        auto main = shownWindow(QStringLiteral("main"));
        KeyboardReturn::watch(main.get());
        auto reminder = shownWindow(QStringLiteral("reminder"));
        auto editor = shownWindow(QStringLiteral("editor"));
        QVERIFY(activate(editor.get()));
        reminder->close();
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), editor.get());
    }

    // A dialog closes, then at once the window it belongs to (the save question's Yes): the
    // keyboard passes through the editor on its way to the main window.
    void dialogThenItsWindow()
    {
        auto main = shownWindow(QStringLiteral("main"));
        KeyboardReturn::watch(main.get());
        QVERIFY(activate(main.get()));
        auto editor = shownWindow(QStringLiteral("editor"));
        QVERIFY(activate(editor.get()));
        QDialog question(editor.get());
        question.show();
        QVERIFY(activate(&question));
        question.hide();
        editor->close();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QCOMPARE(QApplication::activeWindow(), main.get());
    }
};

QTEST_MAIN(TestKeyboardReturn)
#include "tst_keyboardreturn.moc"
