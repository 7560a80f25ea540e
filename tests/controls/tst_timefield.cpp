/*
 * Types times into a shown TimeField as a user would and checks the resulting time and whether the
 * field shows a refusal. Each row names a display format, where the caret or selection starts, and
 * the keys to send. The field begins at 02:06, so parts that are not typed can be seen to keep
 * their value. The order matters: format and time are set first, then the field is shown and
 * focused, and only then do the click and the keys arrive.
 */
#include "controls/timefield.h"

#include <QLineEdit>
#include <QTest>

class TestTimeField : public QObject
{
    Q_OBJECT

private slots:
    void typedTimesAreTakenAsTyped_data();
    void typedTimesAreTakenAsTyped();
};

void TestTimeField::typedTimesAreTakenAsTyped_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("start");   // "all": Ctrl+A; "click N": a click at character N
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("expected");
    QTest::addColumn<bool>("refused");
    const QString hms = QStringLiteral("HH:mm:ss");
    // A plain string literal streamed into a row is stored as a QString, which is what the text
    // columns need.
    QTest::newRow("whole time over a selection") << hms << "all" << "23:45:00" << QTime(23, 45) << false;
    QTest::newRow("whole time without separators") << hms << "all" << "234510" << QTime(23, 45, 10) << false;
    // One digit followed by a colon completes the hour, so 9 is read as 09 and the next digits go
    // to the minutes.
    QTest::newRow("short hour, then minutes") << hms << "all" << "9:30" << QTime(9, 30) << false;
    // In 02:06:00 position 1 is inside the hour. The digits replace that part alone, so the
    // minutes stay 06.
    QTest::newRow("click on the hour, then digits") << hms << "click 1" << "23" << QTime(23, 6) << false;
    // Position 4 falls between the two minute digits, yet 45 replaces both of them and the hour
    // stays 02.
    QTest::newRow("click on the minutes, then digits") << hms << "click 4" << "45" << QTime(2, 45) << false;
    // No hour is 29, so the time is still 02:06 and the refusal is showing.
    QTest::newRow("an hour past 23 is refused") << hms << "click 1" << "29" << QTime(2, 6) << true;
    QTest::newRow("12-hour clock") << QStringLiteral("h:mm AP") << "all" << "11:15pm" << QTime(23, 15) << false;
}

void TestTimeField::typedTimesAreTakenAsTyped()
{
    QFETCH(QString, format);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QTime, expected);
    QFETCH(bool, refused);
    TimeField field;
    field.setDisplayFormat(format);
    field.setTime(QTime(2, 6));
    field.resize(120, 24);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.activateWindow();
    field.setFocus();
    // The field's inner line edit, needed for the text geometry and the caret; keys are sent to
    // the field itself.
    QLineEdit *edit = field.findChild<QLineEdit *>();
    if (start == QLatin1String("all")) {
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    } else {
        // Skips the six characters of "click " and reads the number after them.
        const int at = start.mid(6).toInt();
        // Line edits draw their text two pixels in from the contents' left edge.
        const int x = edit->contentsRect().left() + edit->textMargins().left() + 2
            + edit->fontMetrics().horizontalAdvance(field.text().left(at));
        // The x is the width of the first characters of the shown text, so the click lands on the
        // boundary in front of character N.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        // Confirms that the click reached the intended character; otherwise the keys would edit
        // another part and the later comparison would mislead.
        QCOMPARE(edit->cursorPosition(), at);
    }
    // As a keyboard types them: Shift goes down on its own before a colon.
    for (const QChar c : keys) {
        if (c == QLatin1Char(':')) {
            QTest::keyPress(&field, Qt::Key_Shift);
            QTest::keyClick(&field, ':', Qt::ShiftModifier);
            QTest::keyRelease(&field, Qt::Key_Shift, Qt::ShiftModifier);
        } else {
            QTest::keyClicks(&field, QString(c));
        }
    }
    QCOMPARE(field.time(), expected);
    // Checked for accepted rows as well, so a correct time with a refusal still showing fails.
    QCOMPARE(field.showsRefusal(), refused);
}

QTEST_MAIN(TestTimeField)
#include "tst_timefield.moc"
