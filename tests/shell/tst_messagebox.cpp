/*
 * Runs real message boxes and answers them by key. As showMessage() and askQuestion() return only
 * once the box is closed, a test first calls answerNextBox(), whose timer fires inside the box's
 * own event loop, copies what the box shows into a Seen and presses the key. The checks follow
 * after the blocking call has returned.
 */
#include "shell/ui/messagebox.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {
// Filled while the box is up, as the box is closed by the time the tests compare. The defaults
// match none of the expected values, so a box that was not inspected fails the test.
struct Seen
{
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    bool flagUp = false;
};

// Looks at the box once it runs its modal loop, then answers it with `key`.
void answerNextBox(Seen *seen, Qt::Key key)
{
    QTimer::singleShot(0, [seen, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failure here leaves just the lambda, so no key is sent.
        QVERIFY(box);
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        seen->format = box->textFormat();
        seen->flagUp = isMessageBoxUp();
        // This comes last because the key closes the box.
        QTest::keyClick(box, key);
    });
}
} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void messageLooksByKind_data();
    void messageLooksByKind();
    void questionEscapeAnswers_data();
    void questionEscapeAnswers();
};

void TestMessageBox::messageLooksByKind_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("warning") << MessageKind::Warning << QMessageBox::Warning;
    QTest::newRow("information") << MessageKind::Information << QMessageBox::Information;
    QTest::newRow("error") << MessageKind::Error << QMessageBox::Critical;
}

void TestMessageBox::messageLooksByKind()
{
    QFETCH(MessageKind, kind);
    QFETCH(QMessageBox::Icon, icon);
    Seen seen;
    answerNextBox(&seen, Qt::Key_Enter);
    showMessage(nullptr, kind, QStringLiteral("File <b>x</b>.txt"));
    QCOMPARE(seen.title, QStringLiteral("Ambrell"));
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.format, Qt::PlainText); // a file name is never read as markup
    QVERIFY(seen.flagUp);
    QVERIFY(!isMessageBoxUp());
}

void TestMessageBox::questionEscapeAnswers_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");
    // With Cancel on offer Escape means Cancel; with Yes and No alone it means No.
    QTest::newRow("save changes") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << int(QMessageBox::Cancel);
    QTest::newRow("replace file") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
}

void TestMessageBox::questionEscapeAnswers()
{
    QFETCH(int, buttons);
    QFETCH(int, expected);
    Seen seen;
    answerNextBox(&seen, Qt::Key_Escape);
    QCOMPARE(int(askQuestion(nullptr, QStringLiteral("Record was modified. Save changes?"), QMessageBox::StandardButtons(buttons))),
             expected);
    QCOMPARE(seen.title, QStringLiteral("Ambrell"));
    QVERIFY(seen.flagUp);
    answerNextBox(&seen, Qt::Key_Enter); // Yes is the default
    QCOMPARE(askQuestion(nullptr, QStringLiteral("?"), QMessageBox::StandardButtons(buttons)), QMessageBox::Yes);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
