#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/dropdowncalendar.h"
#include "controls/imagebutton.h"
#include "controls/picturebutton.h"
#include "controls/timefield.h"
#include "controls/typededit.h"
#include "shell/texts.h"
#include "data/moment.h"
#include "../support/fakeclock.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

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

// Today for every field: two-digit years are read around 2026.
const Clock *fixedClock()
{
    static const FakeClock clock(Moment::fromDateTime(QDate(2026, 6, 15), QTime(9, 0)).value());
    return &clock;
}

// A date field showing `format` (empty: its own), on `date`, its calendar button out of the Tab order.
DateField *dateField(const QString &format, QDate date)
{
    auto *field = new DateField;
    CalendarSettings calendar;
    calendar.clock = fixedClock();
    field->setCalendarSettings(calendar);
    field->calendarButton()->setFocusPolicy(Qt::NoFocus);
    if (!format.isEmpty())
        field->editor()->setDisplayFormat(format);
    field->setMoment(Moment::fromDateTime(date, QTime()).value());
    return field;
}

// As a keyboard types them: Shift goes down on its own before a colon.
void typeKeys(QWidget *field, const QString &keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char(':')) {
            QTest::keyPress(field, Qt::Key_Shift);
            QTest::keyClick(field, ':', Qt::ShiftModifier);
            QTest::keyRelease(field, Qt::Key_Shift, Qt::ShiftModifier);
        } else if (c.unicode() > 0x7f) {
            // Beyond the keys QTest names: the text alone, as an input method gives it.
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else {
            QTest::keyClicks(field, QString(c));
        }
    }
}

// The point of character `at` of `edit`'s text: line edits draw their text two pixels in from the
// contents' left edge.
QPoint characterPoint(QLineEdit *line, int at)
{
    const int x = line->contentsRect().left() + line->textMargins().left() + 2
        + line->fontMetrics().horizontalAdvance(line->text().left(at)) + 1;
    return QPoint(x, line->height() / 2);
}

// "click N": a click at character N of a field that does not have the focus, as a person clicks
// into it; "dblclick N": a double-click there.
void clickInto(QWidget *focused, QAbstractSpinBox *field, const QString &start)
{
    QLineEdit *line = field->findChild<QLineEdit *>();
    focused->setFocus();
    const QPoint at = characterPoint(line, start.section(QLatin1Char(' '), 1).toInt());
    if (start.startsWith(QLatin1String("dblclick")))
        QTest::mouseDClick(line, Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(line, Qt::LeftButton, {}, at);
}

// Shows `dialog` and types `keys` into `edit`, reached as Tab reaches it.
bool showAndType(QDialog &dialog, QDateTimeEdit *edit, const QString &keys)
{
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog))
        return false;
    edit->setFocus(Qt::TabFocusReason);
    if (QApplication::focusWidget() != edit)
        return false;
    typeKeys(edit, keys);
    return true;
}

} // namespace

class TestDateTimeFields : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void typedTimesAreTakenAsTyped_data();
    void typedTimesAreTakenAsTyped();
    void tabLeavesAndArrowsWalkTheSections_data();
    void tabLeavesAndArrowsWalkTheSections();
    void typedDatesAreTakenAsTyped_data();
    void typedDatesAreTakenAsTyped();
    void typedYearIsWholeInEveryLocale_data();
    void typedYearIsWholeInEveryLocale();
    void returnInADialogTakesTheTypedDate_data();
    void returnInADialogTakesTheTypedDate();
    void clickInADialogTakesTheTypedDate_data();
    void clickInADialogTakesTheTypedDate();
    void refusedTextStaysUntilMended_data();
    void refusedTextStaysUntilMended();
    void refusedTextOnAHiddenPage();
    void amPmLetterChoosesTheHalfOfTheDay_data();
    void amPmLetterChoosesTheHalfOfTheDay();
    void twoDigitYearWindow_data();
    void twoDigitYearWindow();
    void typedTextsAreReadWhole_data();
    void typedTextsAreReadWhole();
    void reasonNamesTheMonthInItsOwnLanguage_data();
    void reasonNamesTheMonthInItsOwnLanguage();
    void outOfRangeDateIsRefusedNotClamped();
    void arrowsStepTheDateTyped();
    void arrowsStepThePartTyped_data();
    void arrowsStepThePartTyped();
    void calendarOpensOnTheDateTyped_data();
    void calendarOpensOnTheDateTyped();
    void nothingIsTakenWhileTheFieldGoesAway_data();
    void nothingIsTakenWhileTheFieldGoesAway();
};

void TestDateTimeFields::typedTimesAreTakenAsTyped_data()
{
    QTest::addColumn<QString>("format");
    // "all": Ctrl+A; "click N" and "dblclick N": a click or double-click at character N into the
    // field from another; "tab": Tab from the field before; "tab right": then Right.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("expected");
    QTest::addColumn<bool>("refused");
    const QString hms = QStringLiteral("HH:mm:ss");
    const QTime was(2, 6);
    QTest::newRow("whole time over a selection") << hms << "all" << "23:45:00" << QTime(23, 45) << false;
    QTest::newRow("whole time without separators") << hms << "all" << "234510" << QTime(23, 45, 10) << false;
    QTest::newRow("short hour, then minutes") << hms << "all" << "9:30" << QTime(9, 30) << false;
    // The click that brings the focus selects the whole text: what is typed replaces it.
    QTest::newRow("click on the hour, then an hour") << hms << "click 1" << "23" << QTime(23, 0) << false;
    QTest::newRow("click on the minutes, then a whole time") << hms << "click 4" << "10:15" << QTime(10, 15) << false;
    QTest::newRow("click on the minutes, then a short whole time") << hms << "click 4" << "7:5" << QTime(7, 5) << false;
    QTest::newRow("an hour past 23 is refused") << hms << "click 1" << "29" << was << true;
    // A double-click selects one section; the digits typed replace it.
    QTest::newRow("double-click on the minutes, then digits") << hms << "dblclick 4" << "45" << QTime(2, 45) << false;
    QTest::newRow("12-hour clock") << QStringLiteral("h:mm AP") << "all" << "11:15pm" << QTime(23, 15) << false;
    QTest::newRow("Tab in, then a whole time") << hms << "tab" << "23:35" << QTime(23, 35) << false;
    QTest::newRow("Tab in, short hour") << hms << "tab" << "9:30" << QTime(9, 30) << false;
    QTest::newRow("Tab in, without separators") << hms << "tab" << "2345" << QTime(23, 45) << false;
    QTest::newRow("Right to the minutes, then digits") << hms << "tab right" << "45" << QTime(2, 45) << false;
    // Typed over the minutes alone, a whole time makes a text of four numbers: refused, not read
    // as another time.
    QTest::newRow("Right to the minutes, then a whole time") << hms << "tab right" << "23:35" << was << true;
    QTest::newRow("Tab in, the text erased, then a whole time") << hms << "tab backspace" << "23:45" << QTime(23, 45) << false;
    QTest::newRow("a separator after the last section") << hms << "tab" << "23:45:00:" << QTime(23, 45) << false;
    QTest::newRow("a fourth number is refused") << hms << "tab" << "23:45:00:1" << was << true;
}

// Leaving takes the text; a refused one keeps the focus and the value before.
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
    if (start == QLatin1String("all")) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    } else if (start.startsWith(QLatin1String("tab"))) {
        w.before->setFocus();
        QTest::keyClick(w.before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        for (int i = 0; i < start.count(QLatin1String("right")); ++i)
            QTest::keyClick(field, Qt::Key_Right);
        if (start.endsWith(QLatin1String("backspace")))
            QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        clickInto(w.before, field, start);
        QCOMPARE(QApplication::focusWidget(), field);
    }
    typeKeys(field, keys);
    // Nothing is judged while typing.
    QVERIFY(!field->showsRefusal());
    QCOMPARE(field->time(), QTime(2, 6));
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->showsRefusal(), refused);
    QCOMPARE(QApplication::focusWidget(), refused ? static_cast<QWidget *>(field) : w.after);
    QCOMPARE(field->time(), expected);
}

void TestDateTimeFields::tabLeavesAndArrowsWalkTheSections_data()
{
    QTest::addColumn<bool>("date");
    QTest::newRow("date field") << true;
    QTest::newRow("time field") << false;
}

void TestDateTimeFields::tabLeavesAndArrowsWalkTheSections()
{
    QFETCH(bool, date);
    QDateTimeEdit *edit = nullptr;
    QWidget *field = nullptr;
    if (date) {
        DateField *typedDate = dateField(QStringLiteral("dd.MM.yyyy"), QDate(2026, 3, 15));
        edit = typedDate->editor();
        field = typedDate;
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

    // The arrows walk the sections of the value shown and stay in the field at its ends.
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
    // Home and End select the first and last section whole.
    QTest::keyClick(edit, Qt::Key_Home);
    QCOMPARE(edit->currentSectionIndex(), 0);
    QCOMPARE(edit->findChild<QLineEdit *>()->selectedText(), edit->sectionText(edit->sectionAt(0)));
    QTest::keyClick(edit, Qt::Key_End);
    QCOMPARE(edit->currentSectionIndex(), 2);
    QCOMPARE(edit->findChild<QLineEdit *>()->selectedText(), edit->sectionText(edit->sectionAt(2)));
}

void TestDateTimeFields::typedDatesAreTakenAsTyped_data()
{
    QTest::addColumn<QString>("format");
    // "tab": Tab from the field before, then any "home" and "end" keys named; "click N" and
    // "dblclick N": a click or double-click at character N into the field from another.
    QTest::addColumn<QString>("start");
    // ">" stands for Right.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("refused");
    const QString named = QStringLiteral("d MMM yyyy");
    const QString numeric = QStringLiteral("dd.MM.yyyy");
    const QDate was(2026, 1, 1);
    QTest::newRow("numeric month, whole date") << numeric << "tab" << "15.03.2027" << QDate(2027, 3, 15) << false;
    QTest::newRow("month as a name, whole date") << named << "tab" << "25/12/2027" << QDate(2027, 12, 25) << false;
    QTest::newRow("month as a name, short day and month") << named << "tab" << "3/4/2028" << QDate(2028, 4, 3) << false;
    QTest::newRow("month as a name, leading zeros") << named << "tab" << "03/04/2028" << QDate(2028, 4, 3) << false;
    QTest::newRow("month as a name, digits only") << named << "tab" << "25122027" << QDate(2027, 12, 25) << false;
    QTest::newRow("month as a name, letters") << named << "tab" << "25 dec 2027" << QDate(2027, 12, 25) << false;
    // The click that brings the focus selects the whole text, wherever it lands.
    QTest::newRow("month as a name, click on the day") << named << "click 0" << "25/12/2027" << QDate(2027, 12, 25) << false;
    QTest::newRow("numeric month, click on the day") << numeric << "click 0" << "25.12.2027" << QDate(2027, 12, 25) << false;
    QTest::newRow("month as a name, click on the month") << named << "click 3" << "25/12/2027" << QDate(2027, 12, 25) << false;
    QTest::newRow("month as a name, click on the year") << named << "click 7" << "5/11/2027" << QDate(2027, 11, 5) << false;
    QTest::newRow("numeric month, click on the month") << numeric << "click 4" << "31.12.2027" << QDate(2027, 12, 31) << false;
    QTest::newRow("numeric month, click on the year") << numeric << "click 8" << "30.11.2027" << QDate(2027, 11, 30) << false;
    // Home and End select a section of the value shown: a whole date typed there makes a text of
    // five numbers, refused as typed.
    QTest::newRow("numeric month, Home from the year") << numeric << "tab end home" << "12.03.2026" << was << true;
    QTest::newRow("numeric month, End then a year") << numeric << "tab end" << "2027" << QDate(2027, 1, 1) << false;
    QTest::newRow("digits fill the year double-clicked") << named << "dblclick 7" << "2030" << QDate(2030, 1, 1) << false;
    QTest::newRow("month 13 is refused") << named << "tab" << "25/13" << was << true;
    QTest::newRow("a year of one digit is refused") << named << "tab" << "03/01/7" << was << true;
    QTest::newRow("a year of three digits is refused") << named << "tab" << "03/01/202" << was << true;
    QTest::newRow("a separator after the year") << named << "tab" << "25/12/2027/" << QDate(2027, 12, 25) << false;
}

// Types `keys` into a date field on 1 Jan 2026 reached by `start` (see typedDatesAreTakenAsTyped)
// and leaves it with Tab: a text that names no date is refused there, keeping the focus and the
// value before.
static void checkTypedDate(const QString &format, const QString &start, const QString &keys, QDate expected, bool refused)
{
    DateField *field = dateField(format, QDate(2026, 1, 1));
    QDateTimeEdit *edit = field->editor();
    FieldWindow w(field);
    QVERIFY(w.show());
    if (start.startsWith(QLatin1String("tab"))) {
        w.before->setFocus();
        QTest::keyClick(w.before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit);
        for (const QString &key : start.split(QLatin1Char(' ')).mid(1))
            QTest::keyClick(edit, key == QLatin1String("end") ? Qt::Key_End : Qt::Key_Home);
    } else {
        clickInto(w.before, edit, start);
        QCOMPARE(QApplication::focusWidget(), edit);
    }
    const QStringList parts = keys.split(QLatin1Char('>'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Right);
        typeKeys(edit, parts.at(i));
    }
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    QVERIFY(typed);
    QVERIFY(!typed->showsRefusal());
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(typed->showsRefusal(), refused);
    QCOMPARE(QApplication::focusWidget(), refused ? static_cast<QWidget *>(edit) : w.after);
    QCOMPARE(edit->date(), expected);
}

void TestDateTimeFields::typedDatesAreTakenAsTyped()
{
    QFETCH(QString, format);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QFETCH(bool, refused);
    checkTypedDate(format, start, keys, expected, refused);
}

void TestDateTimeFields::typedYearIsWholeInEveryLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("refused");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDate christmas(2027, 12, 25);
    // Both show a two-digit year in their short format.
    QTest::newRow("month first") << us << "tab" << "12/25/2027" << christmas << false;
    QTest::newRow("month first, click on the year") << us << "click 5" << "12/25/2027" << christmas << false;
    QTest::newRow("month first, click on the day") << us << "click 2" << "12/25/2027" << christmas << false;
    // A two-digit year names the year from 80 years before today's (2026) to 19 after it.
    QTest::newRow("month first, two-digit year") << us << "tab" << "12/25/27" << christmas << false;
    QTest::newRow("month first, a birth year") << us << "tab" << "05/17/87" << QDate(1987, 5, 17) << false;
    QTest::newRow("month first, this year") << us << "tab" << "12/25/26" << QDate(2026, 12, 25) << false;
    QTest::newRow("month first, 19 years on") << us << "tab" << "1/2/45" << QDate(2045, 1, 2) << false;
    QTest::newRow("month first, 80 years back") << us << "tab" << "1/2/46" << QDate(1946, 1, 2) << false;
    QTest::newRow("month first, two digits on the year double-clicked") << us << "dblclick 5" << "27" << QDate(2027, 1, 1) << false;
    QTest::newRow("month first, three digits of a year") << us << "tab" << "12/25/202" << QDate(2026, 1, 1) << true;
    QTest::newRow("day first, slashes, two-digit year") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "tab"
                                                        << "25/12/27" << christmas << false;
    QTest::newRow("day first") << german << "tab" << "25.12.2027" << christmas << false;
    QTest::newRow("day first, click on the year") << german << "click 8" << "25.12.2027" << christmas << false;
    QTest::newRow("day first, two-digit year") << german << "tab" << "25.12.27" << christmas << false;
    QTest::newRow("day first, two digits on the year double-clicked") << german << "dblclick 8" << "87" << QDate(1987, 1, 1) << false;
    QTest::newRow("day first, three digits of a year") << german << "tab" << "25.12.202" << QDate(2026, 1, 1) << true;
    QTest::newRow("year first, two-digit year") << QLocale(QLocale::Japanese, QLocale::Japan) << "tab" << "27/12/25"
                                                << christmas << false;
    QTest::newRow("day first, four digits shown") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "tab"
                                                  << "25/12/2027" << christmas << false;
    QTest::newRow("year first") << QLocale(QLocale::Japanese, QLocale::Japan) << "tab" << "2027/12/25" << christmas << false;
    QTest::newRow("year first, dashes") << QLocale(QLocale::Swedish, QLocale::Sweden) << "tab" << "2027-12-25" << christmas << false;
    QTest::newRow("month as a name") << QLocale::c() << "tab" << "25/12/2027" << christmas << false;
}

// A field as the windows make it shows the default locale's short date.
void TestDateTimeFields::typedYearIsWholeInEveryLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QFETCH(bool, refused);
    QLocale::setDefault(locale);
    checkTypedDate(QString(), start, keys, expected, refused);
}

void TestDateTimeFields::returnInADialogTakesTheTypedDate_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("whole date") << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("two-digit year") << "25/12/27" << true << QDate(2027, 12, 25);
    QTest::newRow("three digits of a year") << "25/12/202" << false << QDate(2026, 1, 1);
    QTest::newRow("year of one digit") << "3/4/2" << false << QDate(2026, 1, 1);
}

// Return in a dialog goes on to its default button unless the field refuses what it shows.
void TestDateTimeFields::returnInADialogTakesTheTypedDate()
{
    QFETCH(QString, keys);
    QFETCH(bool, accepted);
    QFETCH(QDate, expected);
    QDialog dialog;
    DateField *field = dateField(QStringLiteral("d MMM yyyy"), QDate(2026, 1, 1));
    QDateTimeEdit *edit = field->editor();
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *layout = new QHBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(ok);
    QVERIFY(showAndType(dialog, edit, keys));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(edit->date(), expected);
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    QVERIFY(typed);
    QCOMPARE(typed->showsRefusal(), !accepted);
    if (accepted)
        return;
    // Refused again on every Return, the typed text still shown: never the value behind it.
    const QString shown = edit->text();
    QVERIFY(shown.endsWith(keys.section(QLatin1Char('/'), -1)));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(edit->text(), shown);
    QVERIFY(typed->showsRefusal());
}

void TestDateTimeFields::clickInADialogTakesTheTypedDate_data()
{
    // "default": the dialog's default button; "image" and "picture": buttons set to act on the
    // date (the picture button takes the focus on a press, the others do not); "cancel": the
    // cancel button, which does not act on the date; "accelerator": Alt with the default
    // button's access letter.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<QDate>("shown");
    // A refused text keeps the value before behind it.
    const QDate halfTyped(2026, 1, 1);
    QTest::newRow("default, two-digit year") << "default" << "25/12/27" << true << QDate(2027, 12, 25);
    QTest::newRow("default, half-typed year") << "default" << "25/12/202" << false << halfTyped;
    QTest::newRow("default, year of one digit") << "default" << "3/4/2" << false << halfTyped;
    QTest::newRow("default, whole date") << "default" << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("image, half-typed year") << "image" << "25/12/202" << false << halfTyped;
    QTest::newRow("image, whole date") << "image" << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("picture, half-typed year") << "picture" << "25/12/202" << false << halfTyped;
    QTest::newRow("picture, whole date") << "picture" << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("accelerator, half-typed year") << "accelerator" << "25/12/202" << false << halfTyped;
    QTest::newRow("accelerator, whole date") << "accelerator" << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("cancel, half-typed year") << "cancel" << "25/12/202" << true << halfTyped;
}

// A click on a button that acts on the date acts on the date typed, or is refused with it;
// without the guard it acted on the date the field gave back on leaving.
void TestDateTimeFields::clickInADialogTakesTheTypedDate()
{
    QFETCH(QString, button);
    QFETCH(QString, keys);
    QFETCH(bool, clicked);
    QFETCH(QDate, shown);
    QDialog dialog;
    DateField *field = dateField(QStringLiteral("d MMM yyyy"), QDate(2026, 1, 1));
    QDateTimeEdit *edit = field->editor();
    QWidget *target = nullptr;
    QDate actedOn;
    bool acted = false;
    const auto act = [&] {
        acted = true;
        actedOn = edit->date();
    };
    if (button == QLatin1String("image")) {
        auto *image = new ImageButton;
        QPixmap picture(20, 20);
        picture.fill(Qt::gray);
        image->setPictures(picture, picture);
        TypedInput::guardClicks(image);
        QObject::connect(image, &ImageButton::clicked, &dialog, act);
        target = image;
    } else if (button == QLatin1String("picture")) {
        QPixmap picture(16, 16);
        picture.fill(Qt::gray);
        auto *arrow = new PictureButton(picture);
        TypedInput::guardClicks(arrow);
        QObject::connect(arrow, &PictureButton::clicked, &dialog, act);
        target = arrow;
    } else {
        auto *dialogButton = new DialogButton(QStringLiteral("&OK"));
        if (button == QLatin1String("cancel"))
            dialogButton->setCancel(true);
        else
            dialogButton->setDefault(true);
        QObject::connect(dialogButton, &DialogButton::clicked, &dialog, act);
        target = dialogButton;
    }
    auto *layout = new QHBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(target);
    QVERIFY(showAndType(dialog, edit, keys));
    if (button == QLatin1String("accelerator"))
        QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    else
        QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(acted, clicked);
    QCOMPARE(edit->date(), shown);
    if (clicked) {
        QCOMPARE(actedOn, shown);
        return;
    }
    // Refused where it was typed, visibly, with the keyboard still there.
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    QVERIFY(typed && typed->showsRefusal());
    QCOMPARE(QApplication::focusWidget(), edit);
    // Every further click is refused alike while the text typed stands; a mended one is taken.
    const QString typedText = edit->text();
    const auto click = [&] {
        if (button == QLatin1String("accelerator"))
            QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
        else
            QTest::mouseClick(target, Qt::LeftButton);
    };
    click();
    QVERIFY(!acted);
    QCOMPARE(edit->text(), typedText);
    QVERIFY(typed->showsRefusal());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    typeKeys(edit, QStringLiteral("25/12/2027"));
    click();
    QVERIFY(acted);
    QCOMPARE(actedOn, QDate(2027, 12, 25));
}

void TestDateTimeFields::refusedTextStaysUntilMended_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("keys");
    // "all": Ctrl+A, then the whole date; "end": End, then the digit missing.
    QTest::addColumn<QString>("mend");
    QTest::addColumn<QString>("mended");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("month first, typed over all") << us << "12/25/202" << "all" << "12/25/2027";
    QTest::newRow("month first, the year ended") << us << "12/25/202" << "end" << "7";
    QTest::newRow("day first, slashes") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "25/12/202" << "all"
                                        << "25/12/2027";
    QTest::newRow("day first, dots") << QLocale(QLocale::German, QLocale::Germany) << "25.12.202" << "end" << "7";
}

// A text that names no date: Tab and Return are refused in the field, which keeps the focus; left
// by a click, it stays as typed and refuses the window's OK (with the focus back in it) until it is
// mended; then OK acts on what was typed.
void TestDateTimeFields::refusedTextStaysUntilMended()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, keys);
    QFETCH(QString, mend);
    QFETCH(QString, mended);
    QLocale::setDefault(locale);
    QDialog dialog;
    DateField *field = dateField(QString(), QDate(2026, 1, 1));
    QDateTimeEdit *edit = field->editor();
    auto *other = new QLineEdit;
    auto *ok = new DialogButton(QStringLiteral("OK"));
    ok->setDefault(true);
    int acted = 0;
    QObject::connect(ok, &DialogButton::clicked, &dialog, [&] { ++acted; });
    auto *layout = new QHBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(other);
    layout->addWidget(ok);
    QVERIFY(showAndType(dialog, edit, keys));
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    QVERIFY(typed);
    QCOMPARE(edit->text(), keys);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(typed->showsRefusal());
    QCOMPARE(typed->refusalReason(), QStringLiteral("Type the year with two or four digits"));
    QTest::mouseClick(other, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), other);
    QCOMPARE(edit->text(), keys);
    QVERIFY(typed->showsRefusal());
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(acted, 0);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), keys);
        QVERIFY(typed->showsRefusal());
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), keys);
        QCOMPARE(edit->date(), QDate(2026, 1, 1));
        other->setFocus();
    }
    edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->text(), keys);
    if (mend == QLatin1String("all"))
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(edit, Qt::Key_End);
    typeKeys(edit, mended);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(acted, 1);
    QCOMPARE(edit->date(), QDate(2027, 12, 25));
    QVERIFY(!typed->showsRefusal());
}

// A refused text on a page the window no longer shows still refuses OK, and its page comes
// forward with the focus in it; a field switched off does not count.
void TestDateTimeFields::refusedTextOnAHiddenPage()
{
    QDialog dialog;
    auto *pages = new QStackedWidget;
    DateField *field = dateField(QStringLiteral("dd.MM.yyyy"), QDate(2026, 1, 1));
    QDateTimeEdit *edit = field->editor();
    auto *other = new QLineEdit;
    pages->addWidget(field);
    pages->addWidget(other);
    auto *ok = new DialogButton(QStringLiteral("OK"));
    ok->setDefault(true);
    int acted = 0;
    QObject::connect(ok, &DialogButton::clicked, &dialog, [&] { ++acted; });
    auto *layout = new QHBoxLayout(&dialog);
    layout->addWidget(pages);
    layout->addWidget(ok);
    QVERIFY(showAndType(dialog, edit, QStringLiteral("25.12.202")));
    const QString shown = edit->text();
    pages->setCurrentWidget(other);
    other->setFocus();
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(acted, 0);
    QCOMPARE(pages->currentWidget(), field);
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), shown);
    field->setEnabled(false);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(acted, 1);
}

void TestDateTimeFields::amPmLetterChoosesTheHalfOfTheDay_data()
{
    QTest::addColumn<QLocale>("locale");
    // "end": Tab in, End to the AM/PM section; "all": Ctrl+A.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QTime>("was");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("expected");
    QTest::addColumn<bool>("refused");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QTime morning(7, 5);
    const QTime evening(19, 5);
    QTest::newRow("a on PM") << us << "end" << evening << "a" << morning << false;
    QTest::newRow("capital A on PM") << us << "end" << evening << "A" << morning << false;
    QTest::newRow("am on PM") << us << "end" << evening << "am" << morning << false;
    QTest::newRow("a on AM") << us << "end" << morning << "a" << morning << false;
    QTest::newRow("p on AM") << us << "end" << morning << "p" << evening << false;
    QTest::newRow("PM on AM") << us << "end" << morning << "PM" << evening << false;
    QTest::newRow("another letter is refused") << us << "end" << evening << "x" << evening << true;
    QTest::newRow("whole time with a") << us << "all" << evening << "7:05 a" << morning << false;
    QTest::newRow("whole time with a, no space") << us << "all" << evening << "7:05a" << morning << false;
    QTest::newRow("half past midnight") << us << "all" << evening << "12:30 a" << QTime(0, 30) << false;
    QTest::newRow("the locale's own letter") << QLocale(QLocale::Greek, QLocale::Greece) << "end" << evening
                                             << QString(QChar(0x03C0)) << morning << false;
}

// In a 12-hour time the letter typed into the AM/PM section chooses the half of the day it
// begins; Return takes it at once.
void TestDateTimeFields::amPmLetterChoosesTheHalfOfTheDay()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, start);
    QFETCH(QTime, was);
    QFETCH(QString, keys);
    QFETCH(QTime, expected);
    QFETCH(bool, refused);
    QLocale::setDefault(locale);
    auto *field = new TimeField;
    field->setDisplayFormat(QStringLiteral("h:mm AP"));
    field->setTime(was);
    FieldWindow w(field);
    QVERIFY(w.show());
    if (start == QLatin1String("end")) {
        w.before->setFocus();
        QTest::keyClick(w.before, Qt::Key_Tab);
        QTest::keyClick(field, Qt::Key_End);
        QCOMPARE(field->currentSection(), QDateTimeEdit::AmPmSection);
    } else {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    }
    typeKeys(field, keys);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->showsRefusal(), refused);
    QCOMPARE(field->time(), expected);
    if (refused)
        return;
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->time(), expected);
}

void TestDateTimeFields::twoDigitYearWindow_data()
{
    QTest::addColumn<int>("twoDigits");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<int>("expected");
    QTest::newRow("next year") << 27 << 2026 << 2027;
    QTest::newRow("this year") << 26 << 2026 << 2026;
    QTest::newRow("a birth year") << 87 << 2026 << 1987;
    QTest::newRow("19 years on") << 45 << 2026 << 2045;
    QTest::newRow("20 years on is the century before") << 46 << 2026 << 1946;
    QTest::newRow("across a century") << 5 << 2095 << 2105;
    QTest::newRow("80 years back") << 15 << 2095 << 2015;
    QTest::newRow("00") << 0 << 2026 << 2000;
    QTest::newRow("99") << 99 << 2026 << 1999;
}

void TestDateTimeFields::twoDigitYearWindow()
{
    QFETCH(int, twoDigits);
    QFETCH(int, currentYear);
    QFETCH(int, expected);
    QCOMPARE(wholeTypedYear(twoDigits, currentYear), expected);
}

void TestDateTimeFields::typedTextsAreReadWhole_data()
{
    QTest::addColumn<QLocale>("locale");
    // A date field shows the date of `shown`; a time field (`time`) its time.
    QTest::addColumn<bool>("time");
    QTest::addColumn<QDateTime>("shown");
    QTest::addColumn<QString>("typed");
    // "straight"; "home": all but the first character, Home, then it; "backspace": a digit too
    // many, then Backspace.
    QTest::addColumn<QString>("order");
    // Invalid: refused, with `reason` shown.
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<QString>("reason");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale se(QLocale::Swedish, QLocale::Sweden);
    const auto day = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC); };
    const QDateTime february = day(2026, 2, 16);
    const QDateTime leapFebruary = day(2028, 2, 16);
    const QDateTime thirtyFirst = day(2027, 1, 31);
    const QDateTime leapDay = day(2028, 2, 29);
    const QDateTime march = day(2028, 3, 3);
    const auto clock = [](int h, int m) { return QDateTime(QDate(2000, 1, 1), QTime(h, m)); };
    const QDateTime early = clock(5, 2);
    const QDateTime refused;
    struct Row
    {
        const char *name;
        QLocale locale;
        bool time;
        QDateTime shown;
        QString typed;
        QDateTime expected;
        QString reason;
    };
    const QList<Row> rows{
        // A leap day is stored as typed, whatever month the field showed.
        {"1 leap day, en_GB", gb, false, february, "29/02/2028", day(2028, 2, 29), {}},
        {"1 leap day, de_DE", de, false, february, "29.02.28", day(2028, 2, 29), {}},
        {"1 leap day, en_US", us, false, february, "02/29/2028", day(2028, 2, 29), {}},
        {"1 leap-day birthday", gb, false, thirtyFirst, "29/02/2008", day(2008, 2, 29), {}},
        // A date or time that does not exist is refused with its reason, not changed.
        {"2 31 April", gb, false, february, "31/04/2027", refused, "April has 30 days"},
        {"2 29 February of a common year", de, false, march, "29.2.29", refused, "February 2029 has 28 days"},
        {"2 24:00", de, true, early, "24:00", refused, "Hours go to 23"},
        {"2 25:30", de, true, early, "25:30", refused, "Hours go to 23"},
        {"2 9:75", de, true, early, "9:75", refused, "Minutes go to 59"},
        {"2 13:60", gb, true, early, "13:60", refused, "Minutes go to 59"},
        {"2 9:75 p", us, true, early, "9:75 p", refused, "Minutes go to 59"},
        // Valid dates and times are taken.
        {"3 year 00, en_GB", gb, false, february, "01/01/00", day(2000, 1, 1), {}},
        {"3 year 00, en_US", us, false, february, "01/01/00", day(2000, 1, 1), {}},
        {"3 year 00, de_DE", de, false, february, "01.01.00", day(2000, 1, 1), {}},
        {"3 year 05, en_US", us, false, february, "12/25/05", day(2005, 12, 25), {}},
        {"3 year 16", gb, false, february, "25/12/16", day(2016, 12, 25), {}},
        {"3 year 12, birthday", de, false, thirtyFirst, "03.03.12", day(2012, 3, 3), {}},
        {"3 year 08, birthday", gb, false, thirtyFirst, "29/02/08", day(2008, 2, 29), {}},
        {"3 30 April over February", de, false, leapFebruary, "30.04.2028", day(2028, 4, 30), {}},
        {"3 30 April over February, short", de, false, leapFebruary, "30.4.28", day(2028, 4, 30), {}},
        {"3 one-digit minutes, en_GB", gb, true, early, "9:5", clock(9, 5), {}},
        {"3 one-digit minutes, de_DE", de, true, early, "9:5", clock(9, 5), {}},
        {"3 one-digit month without year", gb, false, february, "5/1", day(2026, 1, 5), {}},
        // An hour alone is on the hour.
        {"5 an hour alone, en_GB", gb, true, early, "18", clock(18, 0), {}},
        {"5 an hour alone, de_DE", de, true, early, "9", clock(9, 0), {}},
        {"5 an hour alone, en_US", us, true, early, "9", clock(9, 0), {}},
        // What held before holds.
        {"kept, en_US two-digit year", us, false, thirtyFirst, "12/25/27", day(2027, 12, 25), {}},
        {"kept, de_DE two-digit year", de, false, thirtyFirst, "25.12.27", day(2027, 12, 25), {}},
        {"kept, a birth year", us, false, leapDay, "05/17/87", day(1987, 5, 17), {}},
        {"kept, a", us, true, clock(19, 5), "7:05 a", clock(7, 5), {}},
        {"kept, p", us, true, early, "9:30 p", clock(21, 30), {}},
        {"kept, three digits of a year", us, false, february, "12/25/202", refused,
         "Type the year with two or four digits"},
        {"kept, four digits over a 31st", us, false, thirtyFirst, "2/28/2027", day(2027, 2, 28), {}},
        {"kept, day and month over a leap day", gb, false, leapDay, "31/03", day(2028, 3, 31), {}},
        {"kept, a common year over a leap day", gb, false, leapDay, "28/02/27", day(2027, 2, 28), {}},
        // Year first.
        {"year first, leap day", se, false, february, "2028-02-29", day(2028, 2, 29), {}},
        {"year first, two-digit year", se, false, thirtyFirst, "28-02-29", day(2028, 2, 29), {}},
        {"year first, without year", se, false, leapDay, "04-30", day(2028, 4, 30), {}},
        {"year first, 31 April", se, false, february, "2027-04-31", refused, "April has 30 days"},
        {"year first, year 00", se, false, february, "00-01-01", day(2000, 1, 1), {}},
        {"year first, time", se, true, early, "9:5", clock(9, 5), {}},
    };
    for (const Row &row : rows) {
        for (const char *order : {"straight", "home", "backspace"}) {
            if (row.typed.size() < 2 && qstrcmp(order, "home") == 0)
                continue;
            QTest::addRow("%s, %s", row.name, order) << row.locale << row.time << row.shown << row.typed
                                                   << QString::fromLatin1(order) << row.expected << row.reason;
        }
    }
}

// Typed into a field that showed another value, in any order of keys, then Return: stored as
// typed, or refused with its reason, the text and the value before kept.
void TestDateTimeFields::typedTextsAreReadWhole()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, time);
    QFETCH(QDateTime, shown);
    QFETCH(QString, typed);
    QFETCH(QString, order);
    QFETCH(QDateTime, expected);
    QFETCH(QString, reason);
    QLocale::setDefault(locale);
    QDialog dialog;
    QDateTimeEdit *edit = nullptr;
    QWidget *field = nullptr;
    if (time) {
        auto *timeField = new TimeField;
        timeField->setDisplayFormat(naiveTimeFormat(locale, QLocale::ShortFormat));
        timeField->setTime(shown.time());
        edit = timeField;
        field = timeField;
    } else {
        DateField *dateField = ::dateField(QString(), shown.date());
        edit = dateField->editor();
        field = dateField;
    }
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *layout = new QHBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(ok);
    dialog.resize(420, 160);
    const QString before = edit->text();
    if (order == QLatin1String("home")) {
        QVERIFY(showAndType(dialog, edit, typed.mid(1)));
        QTest::keyClick(edit, Qt::Key_Home);
        typeKeys(edit, typed.left(1));
    } else if (order == QLatin1String("backspace")) {
        QVERIFY(showAndType(dialog, edit, typed + QLatin1Char('9')));
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QVERIFY(showAndType(dialog, edit, typed));
    }
    QTest::keyClick(edit, Qt::Key_Return);
    const auto *input = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    const bool refusedText = time ? static_cast<TimeField *>(edit)->showsRefusal() : input->showsRefusal();
    if (expected.isValid()) {
        QVERIFY(!refusedText);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        if (time)
            QCOMPARE(edit->time(), expected.time());
        else
            QCOMPARE(edit->date(), expected.date());
        return;
    }
    QVERIFY(refusedText);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(edit->text(), typed);
    if (time)
        QCOMPARE(edit->time(), shown.time());
    else
        QCOMPARE(edit->date(), shown.date());
    QVERIFY(before != edit->text());
    // The reason stands under the field, beside the red text.
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("typedRefusalReason"));
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), reason);
    QVERIFY(label->geometry().top() >= edit->mapTo(&dialog, QPoint(0, edit->height())).y());
}

void TestDateTimeFields::reasonNamesTheMonthInItsOwnLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    // With a language file that writes the reason in German.
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("reason");
    const struct
    {
        QLocale locale;
        const char *april31;
        const char *february29;
    } locales[]{
        {QLocale(QLocale::English, QLocale::UnitedStates), "4/31/2027", "2/29/2029"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "31/04/2027", "29/02/2029"},
        {QLocale(QLocale::German, QLocale::Germany), "31.04.2027", "29.2.29"},
        {QLocale(QLocale::French, QLocale::France), "31/04/2027", "29/02/2029"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "2027-04-31", "2029-02-29"},
        {QLocale(QLocale::Russian, QLocale::Russia), "31.04.2027", "29.02.2029"},
        {QLocale(QLocale::Spanish, QLocale::Spain), "31/4/2027", "29/2/2029"},
    };
    for (const auto &l : locales) {
        const QByteArray name = l.locale.name().toLatin1();
        QTest::addRow("%s, 31 April", name.constData()) << l.locale << l.april31 << false << "April has 30 days";
        QTest::addRow("%s, 29 February", name.constData())
            << l.locale << l.february29 << false << "February 2029 has 28 days";
    }
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("en_US, German language file") << us << "2/29/2029" << true << "Februar 2029 hat 28 Tage";
}

// The reason is a sentence of the loaded language (English without one): the month it names is
// in that language, whatever the locale the date is typed in.
void TestDateTimeFields::reasonNamesTheMonthInItsOwnLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(bool, german);
    QFETCH(QString, reason);
    struct German : TextSource
    {
        QString translation(const QString &key) const override
        {
            if (key == QLatin1String("February"))
                return QStringLiteral("Februar");
            if (key == QLatin1String("Typed days in month"))
                return QStringLiteral("<%v1> hat <%v2> Tage");
            return {};
        }
    } language;
    setActiveTextSource(german ? &language : nullptr);
    const auto noLanguage = qScopeGuard([] { setActiveTextSource(nullptr); });
    QLocale::setDefault(locale);
    DateField *field = dateField(QString(), QDate(2026, 1, 1));
    FieldWindow w(field);
    QVERIFY(w.show());
    field->editor()->setFocus(Qt::TabFocusReason);
    typeKeys(field->editor(), typed);
    QTest::keyClick(field->editor(), Qt::Key_Return);
    const auto *input = dynamic_cast<TypedEdit<QDateTimeEdit> *>(field->editor());
    QVERIFY(input->showsRefusal());
    QCOMPARE(input->refusalReason(), reason);
    QCOMPARE(field->moment().date(), QDate(2026, 1, 1));
}

// A date from elsewhere beyond the field's range (a birthday read as the year 1604) is shown as
// given and refused, never kept as the field's lowest date.
void TestDateTimeFields::outOfRangeDateIsRefusedNotClamped()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QDialog dialog;
    DateField *field = dateField(QString(), QDate(2026, 1, 1));
    auto *ok = new DialogButton(QStringLiteral("OK"));
    ok->setDefault(true);
    int acted = 0;
    QObject::connect(ok, &DialogButton::clicked, &dialog, [&] { ++acted; });
    auto *layout = new QHBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(ok);
    field->setMoment(Moment::fromDate(QDate(50, 2, 8)).value());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(field->editor()->text(), QStringLiteral("08.02.0050"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(acted, 0);
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(field->editor());
    QVERIFY(typed->showsRefusal());
    QVERIFY(typed->refusalReason().contains(QStringLiteral("01.01.0100")));
    // A date within the range, set the same way, is taken as it is.
    field->setMoment(Moment::fromDate(QDate(1987, 5, 17)).value());
    QVERIFY(!typed->showsRefusal());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(acted, 1);
    QCOMPARE(field->moment().date(), QDate(1987, 5, 17));
}

// Up and Down step the date the text names, taken first; a text naming none is refused.
void TestDateTimeFields::arrowsStepTheDateTyped()
{
    DateField *field = dateField(QStringLiteral("dd.MM.yyyy"), QDate(2026, 1, 1));
    QDateTimeEdit *edit = field->editor();
    FieldWindow w(field);
    QVERIFY(w.show());
    w.before->setFocus();
    QTest::keyClick(w.before, Qt::Key_Tab);
    typeKeys(edit, QStringLiteral("25.12.202"));
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), QStringLiteral("25.12.202"));
    QCOMPARE(edit->date(), QDate(2026, 1, 1));
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    QVERIFY(typed->showsRefusal());
    typeKeys(edit, QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Up);
    QVERIFY(!typed->showsRefusal());
    QCOMPARE(edit->date(), QDate(2028, 12, 25)); // the caret was in the year
}

void TestDateTimeFields::arrowsStepThePartTyped_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("lefts"); // Left keys after the text
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("day and month, Up") << "3.3" << 0 << int(Qt::Key_Up) << QDate(2026, 4, 3);
    QTest::newRow("whole date, Down") << "3.3.27" << 0 << int(Qt::Key_Down) << QDate(2026, 3, 3);
    QTest::newRow("caret back in the day") << "3.3.27" << 5 << int(Qt::Key_Up) << QDate(2027, 3, 4);
}

// Up and Down on a typed text step the part the caret is in, as they do on the value's own text.
void TestDateTimeFields::arrowsStepThePartTyped()
{
    QFETCH(QString, keys);
    QFETCH(int, lefts);
    QFETCH(int, key);
    QFETCH(QDate, expected);
    DateField *field = dateField(QStringLiteral("dd.MM.yyyy"), QDate(2026, 1, 1));
    QDateTimeEdit *edit = field->editor();
    FieldWindow w(field);
    QVERIFY(w.show());
    w.before->setFocus();
    QTest::keyClick(w.before, Qt::Key_Tab);
    typeKeys(edit, keys);
    for (int i = 0; i < lefts; ++i)
        QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(edit->date(), expected);
}

void TestDateTimeFields::calendarOpensOnTheDateTyped_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<bool>("refused");
    QTest::newRow("typed date") << "17.8.27" << QDate(2027, 8, 17) << false;
    QTest::newRow("leap day") << "29.02.28" << QDate(2028, 2, 29) << false;
    // A text naming no date keeps its refusal; the calendar shows the date behind it.
    QTest::newRow("refused") << "31.04.2027" << QDate(2026, 1, 1) << true;
}

// The calendar, by Alt+Down or its button, shows the date typed, not the one before it.
void TestDateTimeFields::calendarOpensOnTheDateTyped()
{
    QFETCH(QString, keys);
    QFETCH(QDate, shown);
    QFETCH(bool, refused);
    DateField *field = dateField(QStringLiteral("dd.MM.yyyy"), QDate(2026, 1, 1));
    QDateTimeEdit *edit = field->editor();
    FieldWindow w(field);
    QVERIFY(w.show());
    w.before->setFocus();
    QTest::keyClick(w.before, Qt::Key_Tab);
    typeKeys(edit, keys);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    DropDownCalendar *calendar = DropDownCalendar::current();
    QVERIFY(calendar);
    QCOMPARE(calendar->selection().pickedDate(), shown);
    QCOMPARE(dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit)->showsRefusal(), refused);
    QTest::keyClick(calendar, Qt::Key_Escape);
    QTRY_VERIFY(!DropDownCalendar::current());
    QCOMPARE(edit->date(), refused ? QDate(2026, 1, 1) : shown);
    w.before->setFocus();
}

void TestDateTimeFields::nothingIsTakenWhileTheFieldGoesAway_data()
{
    QTest::addColumn<bool>("time");
    // Return first: the text refused, its reason shown.
    QTest::addColumn<bool>("returnFirst");
    // "field": the field is deleted, its window stays; "window": the window, which hands its
    // focus to the field, is deleted.
    QTest::addColumn<QString>("goes");
    QTest::newRow("date field deleted") << false << false << "field";
    QTest::newRow("date field deleted, refused before") << false << true << "field";
    QTest::newRow("time field deleted, refused before") << true << true << "field";
    QTest::newRow("window deleted") << false << false << "window";
}

// The focus leaving a field as it, or its window, is being destroyed goes nowhere: the text is
// not taken, and no refusal or reason is made in a window part way through its teardown; a reason
// shown before goes with its field.
void TestDateTimeFields::nothingIsTakenWhileTheFieldGoesAway()
{
    QFETCH(bool, time);
    QFETCH(bool, returnFirst);
    QFETCH(QString, goes);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto window = std::make_unique<QWidget>();
    QPointer<QWidget> field;
    QDateTimeEdit *edit = nullptr;
    if (time) {
        auto *timeField = new TimeField;
        timeField->setDisplayFormat(QStringLiteral("HH:mm"));
        edit = timeField;
        field = timeField;
    } else {
        DateField *dateField = ::dateField(QString(), QDate(2026, 1, 1));
        edit = dateField->editor();
        field = dateField;
    }
    auto *layout = new QHBoxLayout(window.get());
    layout->addWidget(new QLineEdit);
    layout->addWidget(field);
    window->resize(420, 80);
    window->setFocusProxy(field);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    edit->setFocus(Qt::TabFocusReason);
    typeKeys(edit, time ? QStringLiteral("9:75") : QStringLiteral("31.04.2027"));
    if (returnFirst)
        QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edit);
    // Counts the reasons shown (each sets the label's field and raises it) while the window goes.
    struct ReasonWatch : QObject
    {
        int shown = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched->objectName() == QLatin1String("typedRefusalReason")
                && (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::ZOrderChange))
                ++shown;
            return false;
        }
    } watch;
    const auto reasonShown = [&] {
        const auto *label = window->findChild<QLabel *>(QStringLiteral("typedRefusalReason"));
        return label && label->isVisible();
    };
    QCOMPARE(reasonShown(), returnFirst);
    if (goes == QLatin1String("field")) {
        delete field;
        QVERIFY(!reasonShown());
        return;
    }
    qApp->installEventFilter(&watch);
    window.reset();
    qApp->removeEventFilter(&watch);
    QCOMPARE(watch.shown, 0);
}

QTEST_MAIN(TestDateTimeFields)
#include "tst_datetimefields.moc"
