#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/imagebutton.h"
#include "controls/picturebutton.h"
#include "controls/timefield.h"
#include "controls/typededit.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QPushButton>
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

// A date field showing `format` (empty: its own), on `date`, its calendar button out of the Tab order.
DateField *dateField(const QString &format, QDate date)
{
    auto *field = new DateField;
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
        } else {
            QTest::keyClicks(field, QString(c));
        }
    }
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
    // A separator after digits typed on the minutes or seconds reads them as the hours.
    QTest::newRow("click on the minutes, then a whole time") << hms << "click 4" << "10:15" << QTime(10, 15) << false;
    QTest::newRow("click on the minutes, then a short whole time") << hms << "click 4" << "7:5" << QTime(7, 5) << false;
    QTest::newRow("Right to the minutes, then a whole time") << hms << "tab right" << "23:35" << QTime(23, 35) << false;
    QTest::newRow("Right to the seconds, then a short hour") << hms << "tab right right" << "9:30" << QTime(9, 30) << false;
    QTest::newRow("minutes, then a whole time with seconds") << hms << "tab right" << "23:35:10" << QTime(23, 35, 10) << false;
    QTest::newRow("minutes, then digits alone") << hms << "tab right" << "2345" << QTime(2, 23, 45) << false;
    QTest::newRow("minutes, then no hour is refused") << hms << "tab right" << "45:" << QTime(2, 45) << true;
    QTest::newRow("12-hour clock from the minutes") << QStringLiteral("h:mm AP") << "tab right" << "11:15pm" << QTime(23, 15) << false;
    QTest::newRow("hours and minutes only, from the minutes") << QStringLiteral("HH:mm") << "tab right" << "10:15" << QTime(10, 15) << false;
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
        for (int i = 0; i < start.count(QLatin1String("right")); ++i)
            QTest::keyClick(field, Qt::Key_Right);
        if (start.endsWith(QLatin1String("backspace")))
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
    // "tab": Tab from the field before, then any "home" and "end" keys named; "click N": a click at
    // character N.
    QTest::addColumn<QString>("start");
    // ">" stands for Right.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("refused");
    const QString named = QStringLiteral("d MMM yyyy");
    const QString numeric = QStringLiteral("dd.MM.yyyy");
    // Each separator ends the section typed before it, also when that section filled itself.
    QTest::newRow("numeric month, whole date") << numeric << "tab" << "15.03.2027" << QDate(2027, 3, 15) << false;
    QTest::newRow("month as a name, whole date") << named << "tab" << "25/12/2027" << QDate(2027, 12, 25) << false;
    QTest::newRow("month as a name, short day and month") << named << "tab" << "3/4/2028" << QDate(2028, 4, 3) << false;
    QTest::newRow("month as a name, leading zeros") << named << "tab" << "03/04/2028" << QDate(2028, 4, 3) << false;
    QTest::newRow("month as a name, digits only") << named << "tab" << "25122027" << QDate(2027, 12, 25) << false;
    QTest::newRow("month as a name, letters") << named << "tab" << "25 dec 2027" << QDate(2027, 12, 25) << false;
    QTest::newRow("month as a name, click on the day") << named << "click 0" << "25/12/2027" << QDate(2027, 12, 25) << false;
    QTest::newRow("numeric month, click on the day") << numeric << "click 0" << "25.12.2027" << QDate(2027, 12, 25) << false;
    // A click lands on any section: a whole date typed there is read from its first section.
    QTest::newRow("month as a name, click on the month") << named << "click 3" << "25/12/2027" << QDate(2027, 12, 25) << false;
    QTest::newRow("month as a name, click on the year") << named << "click 7" << "5/11/2027" << QDate(2027, 11, 5) << false;
    QTest::newRow("numeric month, click on the month") << numeric << "click 4" << "31.12.2027" << QDate(2027, 12, 31) << false;
    QTest::newRow("numeric month, click on the year") << numeric << "click 8" << "30.11.2027" << QDate(2027, 11, 30) << false;
    QTest::newRow("numeric month, Home from the year") << numeric << "tab end home" << "12.03.2026" << QDate(2026, 3, 12) << false;
    QTest::newRow("numeric month, End then a whole date") << numeric << "tab end" << "30.11.2027" << QDate(2027, 11, 30) << false;
    QTest::newRow("digits alone fill the year clicked") << named << "click 7" << "2030" << QDate(2030, 1, 1) << false;
    QTest::newRow("month 13 is refused") << named << "tab" << "25/13" << QDate(2026, 1, 25) << true;
    QTest::newRow("a year of one digit is refused") << named << "tab" << "03>1" << QDate(2026, 1, 3) << true;
    QTest::newRow("a separator past the year is refused") << named << "tab" << "25/12/2027/" << QDate(2027, 12, 25) << true;
}

// Types `keys` into a date field on 1 Jan 2026 reached by `start` (see typedDatesAreTakenAsTyped)
// and leaves it with Tab: a text that cannot be read then gives the value back and shows as refused.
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
        QLineEdit *line = edit->findChild<QLineEdit *>();
        edit->setFocus();
        const int at = start.mid(6).toInt();
        const int x = line->contentsRect().left() + line->textMargins().left() + 2
            + line->fontMetrics().horizontalAdvance(edit->text().left(at)) + 1;
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    }
    const QStringList parts = keys.split(QLatin1Char('>'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Right);
        typeKeys(edit, parts.at(i));
    }
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    QVERIFY(typed);
    const bool refusedTyping = typed->showsRefusal();
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.after);
    QCOMPARE(edit->date(), expected);
    QCOMPARE(refusedTyping || typed->showsRefusal(), refused);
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
    QTest::newRow("month first, half a year") << us << "tab" << "12/25/20" << QDate(2026, 12, 25) << true;
    QTest::newRow("day first") << german << "tab" << "25.12.2027" << christmas << false;
    QTest::newRow("day first, click on the year") << german << "click 8" << "25.12.2027" << christmas << false;
    QTest::newRow("day first, half a year") << german << "tab" << "25.12.27" << QDate(2026, 12, 25) << true;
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
    QTest::newRow("half-typed year") << "25/12/20" << false << QDate(2026, 12, 25);
    QTest::newRow("year of one digit") << "3/4/2" << false << QDate(2026, 4, 3);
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
    const QDate halfTyped(2026, 12, 25);
    QTest::newRow("default, half-typed year") << "default" << "25/12/20" << false << halfTyped;
    QTest::newRow("default, year of one digit") << "default" << "3/4/2" << false << QDate(2026, 4, 3);
    QTest::newRow("default, whole date") << "default" << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("image, half-typed year") << "image" << "25/12/20" << false << halfTyped;
    QTest::newRow("image, whole date") << "image" << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("picture, half-typed year") << "picture" << "25/12/20" << false << halfTyped;
    QTest::newRow("picture, whole date") << "picture" << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("accelerator, half-typed year") << "accelerator" << "25/12/20" << false << halfTyped;
    QTest::newRow("accelerator, whole date") << "accelerator" << "25/12/2027" << true << QDate(2027, 12, 25);
    QTest::newRow("cancel, half-typed year") << "cancel" << "25/12/20" << true << halfTyped;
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
    // What it shows now is what the next click acts on.
    if (button == QLatin1String("accelerator"))
        QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    else
        QTest::mouseClick(target, Qt::LeftButton);
    QVERIFY(acted);
    QCOMPARE(actedOn, shown);
}

QTEST_MAIN(TestDateTimeFields)
#include "tst_datetimefields.moc"
