/*
 * Checks the hotkey text in both directions: a key press turned into text such as "Ctrl+Alt+K" or
 * "F1", and such a text turned back into a key combination. The capture rows pass one press
 * through hotKeyTextOnKeyPress and its result through hotKeyTextOnKeyRelease. The parse rows give
 * a text to hotKeyFromText, which returns an empty optional for a text that names no usable key. A
 * last test covers registration on a platform that cannot grab keys.
 */
#include "platform/globalhotkey.h"
#include "shell/hotkeytext.h"

#include <QGuiApplication>
#include <QTest>

class TestHotKeyText : public QObject
{
    Q_OBJECT
private slots:
    void capture_data();
    void capture();
    void parse_data();
    void parse();
    void noGlobalKeysWithoutX11();
};

void TestHotKeyText::capture_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("whilePressed");
    QTest::addColumn<QString>("afterRelease");
    // The columns are declared int, and QTest checks the type of each streamed value against its
    // column, so enum values are converted first.
    const int none = Qt::NoModifier;
    const int ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    QTest::newRow("Backspace clears") << int(Qt::Key_Backspace) << none << "" << "";
    QTest::newRow("Delete clears") << int(Qt::Key_Delete) << none << "" << "";
    QTest::newRow("F1") << int(Qt::Key_F1) << none << "F1" << "F1";
    QTest::newRow("F12") << int(Qt::Key_F12) << none << "F12" << "F12";
    // Function keys drop their modifiers: Ctrl+F12 is still written as "F12".
    QTest::newRow("F12 with Ctrl") << int(Qt::Key_F12) << int(Qt::ControlModifier) << "F12" << "F12";
    // F12 is the last function key accepted. A refused key shows the bare prefix while held, and
    // the release clears it.
    QTest::newRow("F13 leaves empty") << int(Qt::Key_F13) << none << "Ctrl+Alt+" << "";
    // Letters and digits get the prefix even when neither Ctrl nor Alt is held.
    QTest::newRow("plain K") << int(Qt::Key_K) << none << "Ctrl+Alt+K" << "Ctrl+Alt+K";
    QTest::newRow("Ctrl+Alt+K") << int(Qt::Key_K) << ctrlAlt << "Ctrl+Alt+K" << "Ctrl+Alt+K";
    QTest::newRow("digit 7") << int(Qt::Key_7) << ctrlAlt << "Ctrl+Alt+7" << "Ctrl+Alt+7";
    QTest::newRow("digit 0") << int(Qt::Key_0) << none << "Ctrl+Alt+0" << "Ctrl+Alt+0";
    // The keypad sends the same Qt::Key_5 as the digit row; only KeypadModifier tells them apart.
    QTest::newRow("keypad 5 leaves empty") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "Ctrl+Alt+" << "";
    QTest::newRow("Control alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "Ctrl+Alt+" << "";
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << int(Qt::AltModifier) << "Ctrl+Alt+" << "";
    QTest::newRow("Space") << int(Qt::Key_Space) << none << "Ctrl+Alt+" << "";
    QTest::newRow("Left") << int(Qt::Key_Left) << none << "Ctrl+Alt+" << "";
}

void TestHotKeyText::capture()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, whilePressed);
    QFETCH(QString, afterRelease);
    const QString text = hotKeyTextOnKeyPress(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(text, whilePressed);
    // The release works on the text the press gave: a complete text stays, the bare prefix becomes
    // empty.
    QCOMPARE(hotKeyTextOnKeyRelease(text), afterRelease);
}

void TestHotKeyText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("registers");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // On rows that do not register, key and modifiers are placeholders that parse() never
    // compares.
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("bare prefix") << "Ctrl+Alt+" << false << 0 << 0;
    QTest::newRow("F1") << "F1" << true << int(Qt::Key_F1) << int(Qt::NoModifier);
    QTest::newRow("F10") << "F10" << true << int(Qt::Key_F10) << int(Qt::NoModifier);
    QTest::newRow("F12") << "F12" << true << int(Qt::Key_F12) << int(Qt::NoModifier);
    QTest::newRow("F13") << "F13" << false << 0 << 0;
    QTest::newRow("F0") << "F0" << false << 0 << 0;
    // Reading the digits as a number would take "01" for 1, so the leading zero must be refused.
    QTest::newRow("F01") << "F01" << false << 0 << 0;
    QTest::newRow("Foo") << "Foo" << false << 0 << 0;
    QTest::newRow("Ctrl+Alt+K") << "Ctrl+Alt+K" << true << int(Qt::Key_K) << ctrlAlt;
    QTest::newRow("Ctrl+Alt+0") << "Ctrl+Alt+0" << true << int(Qt::Key_0) << ctrlAlt;
    QTest::newRow("Ctrl+Alt+Z") << "Ctrl+Alt+Z" << true << int(Qt::Key_Z) << ctrlAlt;
    // Hand-edited settings: other characters would stand for unrelated keys.
    QTest::newRow("small letter") << "Ctrl+Alt+k" << false << 0 << 0;
    QTest::newRow("percent") << "Ctrl+Alt+%" << false << 0 << 0;
    QTest::newRow("two letters") << "Ctrl+Alt+KX" << false << 0 << 0;
    QTest::newRow("other prefix") << "Ctrl+Shift+K" << false << 0 << 0;
}

void TestHotKeyText::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, registers);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const std::optional<QKeyCombination> combination = hotKeyFromText(text);
    // QCOMPARE leaves the function on a mismatch, so the optional is not dereferenced while empty.
    QCOMPARE(combination.has_value(), registers);
    if (registers) {
        QCOMPARE(int(combination->key()), key);
        QCOMPARE(int(combination->keyboardModifiers()), modifiers);
    }
}

void TestHotKeyText::noGlobalKeysWithoutX11()
{
    // Offscreen stands for Wayland and every other platform without key grabs.
    std::unique_ptr<GlobalHotKey> hotKey = createGlobalHotKey();
    QVERIFY(!hotKey->registerKey(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K)));
    // Unregistering after a refused registration must be harmless.
    hotKey->unregisterKey();
}

QTEST_MAIN(TestHotKeyText)
#include "tst_hotkeytext.moc"
