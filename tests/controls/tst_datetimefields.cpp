#include "controls/datefield.h"
#include "controls/timefield.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// A field between two line edits, so that Tab and Shift+Tab have somewhere to go.
struct FieldWindow
{
    QWidget window;
    QLineEdit *before = new QLineEdit;
    QLineEdit *after = new QLineEdit;

    explicit FieldWindow(QWidget *field)
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        window.resize(420, 40);
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// As a keyboard types them: Shift goes down on its own before a colon.
void typeKeys(QWidget *field, const QString &keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char(':')) {
            QTest::keyPress(field, Qt::Key_Shift);
            QTest::keyClick(field, ':', Qt::ShiftModifier);
            QTest::keyRelease(field, Qt::Key_Shift, Qt::ShiftModifier);
        } else {
            QTest::keyClicks(field, QString(c));
        }
    }
}

} // namespace

class TestDateTimeFields : public QObject
{
    Q_OBJECT

private slots:
    void typedTimesAreTakenAsTyped_data();
    void typedTimesAreTakenAsTyped();
    void tabLeavesAndArrowsWalkTheSections_data();
    void tabLeavesAndArrowsWalkTheSections();
    void typedDateWithSeparators();
};

void TestDateTimeFields::typedTimesAreTakenAsTyped_data()
{
    QTest::addColumn<QString>("format");
    // "all": Ctrl+A; "click N": a click at character N; "tab": Tab from the field before;
    // "tab right": then Right.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("expected");
    QTest::addColumn<bool>("refused");
    const QString hms = QStringLiteral("HH:mm:ss");
    QTest::newRow("whole time over a selection") << hms << "all" << "23:45:00" << QTime(23, 45) << false;
    QTest::newRow("whole time without separators") << hms << "all" << "234510" << QTime(23, 45, 10) << false;
    QTest::newRow("short hour, then minutes") << hms << "all" << "9:30" << QTime(9, 30) << false;
    QTest::newRow("click on the hour, then digits") << hms << "click 1" << "23" << QTime(23, 6) << false;
    QTest::newRow("click on the minutes, then digits") << hms << "click 4" << "45" << QTime(2, 45) << false;
    QTest::newRow("an hour past 23 is refused") << hms << "click 1" << "29" << QTime(2, 6) << true;
    QTest::newRow("12-hour clock") << QStringLiteral("h:mm AP") << "all" << "11:15pm" << QTime(23, 15) << false;
    QTest::newRow("Tab in, then a whole time") << hms << "tab" << "23:35" << QTime(23, 35) << false;
    QTest::newRow("Tab in, short hour") << hms << "tab" << "9:30" << QTime(9, 30) << false;
    QTest::newRow("Tab in, without separators") << hms << "tab" << "2345" << QTime(23, 45) << false;
    QTest::newRow("click on the hour, then a whole time") << hms << "click 1" << "10:15" << QTime(10, 15) << false;
    QTest::newRow("click on the minutes, then minutes and seconds") << hms << "click 4" << "7:5" << QTime(2, 7, 5) << false;
    QTest::newRow("Right to the minutes, then a whole time") << hms << "tab right" << "45:30" << QTime(2, 45, 30) << false;
    QTest::newRow("Tab in, the hour erased, then a whole time") << hms << "tab backspace" << "23:45" << QTime(23, 45) << false;
    QTest::newRow("a separator past the last section is refused") << hms << "tab" << "23:45:00:" << QTime(23, 45) << true;
}

void TestDateTimeFields::typedTimesAreTakenAsTyped()
{
    QFETCH(QString, format);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QTime, expected);
    QFETCH(bool, refused);
    auto *field = new TimeField;
    field->setDisplayFormat(format);
    field->setTime(QTime(2, 6));
    FieldWindow w(field);
    QVERIFY(w.show());
    QLineEdit *edit = field->findChild<QLineEdit *>();
    if (start == QLatin1String("all")) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    } else if (start.startsWith(QLatin1String("tab"))) {
        w.before->setFocus();
        QTest::keyClick(w.before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        if (start.endsWith(QLatin1String("right")))
            QTest::keyClick(field, Qt::Key_Right);
        else if (start.endsWith(QLatin1String("backspace")))
            QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        field->setFocus();
        const int at = start.mid(6).toInt();
        // Line edits draw their text two pixels in from the contents' left edge.
        const int x = edit->contentsRect().left() + edit->textMargins().left() + 2
            + edit->fontMetrics().horizontalAdvance(field->text().left(at));
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        QCOMPARE(edit->cursorPosition(), at);
    }
    typeKeys(field, keys);
    QCOMPARE(field->showsRefusal(), refused);
    // Leaving takes a section still open for a second digit as it stands.
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->time(), expected);
}

void TestDateTimeFields::tabLeavesAndArrowsWalkTheSections_data()
{
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("separator");
    QTest::newRow("date field") << true << ".";
    QTest::newRow("time field") << false << ":";
}

void TestDateTimeFields::tabLeavesAndArrowsWalkTheSections()
{
    QFETCH(bool, date);
    QFETCH(QString, separator);
    QDateTimeEdit *edit = nullptr;
    QWidget *field = nullptr;
    if (date) {
        auto *dateField = new DateField;
        dateField->calendarButton()->setFocusPolicy(Qt::NoFocus);
        dateField->editor()->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        dateField->setMoment(Moment::fromDateTime(QDate(2026, 3, 15), QTime()).value());
        edit = dateField->editor();
        field = dateField;
    } else {
        edit = new TimeField;
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        field = edit;
    }
    FieldWindow w(field);
    QVERIFY(w.show());
    const auto focus = [] { return QApplication::focusWidget(); };

    // One Tab in, one Tab out; the same backwards.
    w.before->setFocus();
    QTest::keyClick(w.before, Qt::Key_Tab);
    QCOMPARE(focus(), edit);
    QCOMPARE(edit->currentSectionIndex(), 0);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(focus(), w.after);
    QTest::keyClick(w.after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focus(), edit);
    QCOMPARE(edit->currentSectionIndex(), 0);
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focus(), w.before);

    // The arrows and a typed separator walk the sections and stay in the field at its ends.
    QTest::keyClick(w.before, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Left);
    QCOMPARE(edit->currentSectionIndex(), 0);
    QTest::keyClick(edit, Qt::Key_Right);
    QCOMPARE(edit->currentSectionIndex(), 1);
    QCOMPARE(edit->findChild<QLineEdit *>()->selectedText(), edit->sectionText(edit->sectionAt(1)));
    QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(edit->currentSectionIndex(), 2);
    QTest::keyClick(edit, Qt::Key_Right);
    QCOMPARE(edit->currentSectionIndex(), 2);
    QTest::keyClick(edit, Qt::Key_Left);
    QCOMPARE(edit->currentSectionIndex(), 1);
    typeKeys(edit, separator);
    QCOMPARE(edit->currentSectionIndex(), 2);
    typeKeys(edit, separator);
    QCOMPARE(focus(), edit);
    QCOMPARE(edit->currentSectionIndex(), 2);
}

// A date typed whole from the day on: each separator ends the section typed before it, also when
// that section filled itself.
void TestDateTimeFields::typedDateWithSeparators()
{
    auto *field = new DateField;
    field->editor()->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    field->setMoment(Moment::fromDateTime(QDate(2026, 1, 1), QTime()).value());
    FieldWindow w(field);
    QVERIFY(w.show());
    w.before->setFocus();
    QTest::keyClick(w.before, Qt::Key_Tab);
    typeKeys(field->editor(), QStringLiteral("15.03.2027"));
    QCOMPARE(field->editor()->date(), QDate(2027, 3, 15));
}

QTEST_MAIN(TestDateTimeFields)
#include "tst_datetimefields.moc"
