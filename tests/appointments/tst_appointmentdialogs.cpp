/*
 * Tests the recurrence and alarm dialogs, both on their own and as opened from an appointment
 * editor. The fixture builds a complete application context around a temporary database and
 * replaces the modal run of a dialog with one that shows it, lets the test's own step act on it,
 * and closes it if the step did not. A test therefore opens an editor, passes a step to
 * customize() or alarm(), and afterwards reads the editor's state to see what the dialog gave
 * back. Message boxes are intercepted and their texts collected in order, so tests refer to them
 * by index. Many tests run once with the week starting on Sunday and once on Monday, because the
 * day boxes and lists change order while the stored values must not.
 */
#include "appointments/ui/alarmoptionsdialog.h"
#include "appointments/ui/appointmentdialogs.h"
#include "appointments/ui/appointmenteditor.h"
#include "appointments/ui/appointmenteditormanager.h"
#include "appointments/ui/recurrencedialog.h"
#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/glyphbutton.h"
#include "controls/numericedit.h"
#include "shell/appcontext.h"
#include "shell/helpservice.h"
#include "shell/messageboxflag.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/messagebox.h"
#include "tasksdb.h"

#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/tabwalk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Key and focus checks need an active window. A failed QVERIFY leaves this helper alone, not its
// caller: the failure is recorded and the caller goes on.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The dialogs shown without a modal loop: the test acts on them while they are up.
struct DrivenDialogs : AppointmentDialogs
{
    using AppointmentDialogs::AppointmentDialogs;
    // The step to perform on the next dialog. It stays set until it is replaced; when empty, the
    // dialog is shown and then rejected.
    std::function<void(QDialog &)> drive;
    bool messageBoxUpWhileShown = false;
    int runs = 0;

    // Stands in for the modal loop. It returns after the step has finished, so the code that
    // opened the dialog continues with a final result, as it would after a modal run.
    int run(QDialog &dialog) override
    {
        ++runs;
        showActive(dialog);
        // Sampled while the dialog is on screen, because the state is expected to be cleared again
        // by the time the test can look.
        messageBoxUpWhileShown = isMessageBoxUp();
        if (drive)
            drive(dialog);
        // A step may leave the dialog open, for example after a refused Save. Closing it as
        // rejected makes the editor treat it as cancelled.
        if (dialog.isVisible())
            dialog.done(QDialog::Rejected);
        return dialog.result();
    }
};

// The members depend on each other in declaration order: the settings need their backend, the
// context needs the clock, shell and settings, and the manager needs the context, help and
// dialogs. Moving one changes the order of construction and destruction.
struct Fixture
{
    QTemporaryDir dir;
    FakeClock clock{at(2025, 3, 3, 9)};
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    Options options;
    TasksDb tasks;
    // The user folder lies inside the temporary folder, next to the settings file.
    AppContext context{AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.filePath(QStringLiteral("user"))),
                       clock, shell, settings};
    HelpService help{QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"), shell};
    FakeSoundPlayer sound;
    DrivenDialogs dialogs{context, help, sound};
    AppointmentEditorManager manager{{&context, &help, &dialogs, nullptr}};
    QStringList messages;

    explicit Fixture(bool sundayFirst)
    {
        QVERIFY(tasks.open());
        context.setDatabase(&tasks.db);
        context.setOptions(&options);
        LocaleValues locale = LocaleValues::fromLocale(QLocale());
        // Overrides the week start of the locale so that both layouts can be tested on one
        // machine.
        locale.sundayFirst = sundayFirst;
        context.setLocaleValues(locale);
        // Answers each message with OK so that no box waits for a user. The texts are kept in the
        // order shown: messages.value(0) is the first one, and an empty string if there was none.
        setMessageInterceptor([this](const ShownMessage &m) {
            messages << m.text;
            return QMessageBox::Ok;
        });
        // Opening a stored series opens the series.
        manager.setQuestion([](RecurringItemDialog::Mode, bool) { return RecurringItemDialog::Choice::Series; });
    }
    ~Fixture()
    {
        // The interceptor captured this fixture, so it must be removed before the fixture's memory
        // goes away.
        setMessageInterceptor({});
        qDeleteAll(context.windows().openAppointmentEditors());
        // Carries out pending deleteLater calls now, while the context, database and dialogs that
        // the windows may still use exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Takes the same way as a user opening a stored item: the row goes into the database, the
    // manager opens it by ID, and the editor is then looked up by that ID.
    AppointmentEditor *openRow(const AppointmentRecord &r)
    {
        const qint64 id = tasks.store(r);
        manager.open(id);
        return manager.editorOf(id);
    }
    AppointmentEditor *newEditor(Moment begin, Moment end)
    {
        // The rules build the seed from the begin alone, so the end wanted by the test is put in
        // afterwards.
        AppointmentEditorState seed = AppointmentEditorRules::newOnDay(begin.date(), begin, {});
        seed.end = end;
        return manager.openNew(seed);
    }
    // Customize with the recurrence dialog driven by `step`.
    void customize(AppointmentEditor *e, const std::function<void(RecurrenceDialog &)> &step)
    {
        // The step is copied into the driver. The cast relies on the customize button opening a
        // RecurrenceDialog and nothing else through the driver. Since run() does not wait for a
        // user, the click returns only after the step is done and the editor has taken the result.
        dialogs.drive = [step](QDialog &d) { step(static_cast<RecurrenceDialog &>(d)); };
        e->customizeButton()->click();
    }
    void alarm(AppointmentEditor *e, const std::function<void(AlarmOptionsDialog &)> &step)
    {
        // Same scheme as customize(), with the cast relying on the alarm button opening an
        // AlarmOptionsDialog.
        dialogs.drive = [step](QDialog &d) { step(static_cast<AlarmOptionsDialog &>(d)); };
        e->alarmButton()->click();
    }
};

// With AMBRELL_SCREENSHOT_DIR set, the dialogs are saved there as pictures to look at.
void shot(QWidget &window, const QString &name)
{
    // Without the variable the call does nothing, so normal runs write no pictures.
    const QString dir = qEnvironmentVariable("AMBRELL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

const QString PatternInvalid = QStringLiteral("Recurrence pattern is not valid.");

void leave(QWidget *field)
{
    // The user moves on with Tab.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent delivers at once, so whatever the field does on losing focus has happened when
    // this returns. The real keyboard focus is not moved.
    QCoreApplication::sendEvent(field, &out);
}

// A stored series that repeats at every single step and has no end. The codes used below are "11"
// for daily, "2" for weekly, "31" and "32" for monthly by day and by weekday, and "41" for yearly.
// Weekday, day and month fields are left for the caller to set.
AppointmentRecord series(const QString &repeat, Moment begin, Moment end)
{
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("s"), begin, end);
    r.repeat = repeat;
    r.countVal = 1;
    r.perType = QStringLiteral("0");
    return r;
}

// Four bytes are enough: the tests need a path that exists, and a fake player takes the place of
// real playback.
QString wavFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("ring.wav"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("RIFF");
    return path;
}

} // namespace

class TestAppointmentDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Expected texts such as "April" and "Sunday" are English, so the default locale is fixed
    // before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void customizeOneTime_data();
    void customizeOneTime();
    void storedPatternsRoundTrip_data();
    void storedPatternsRoundTrip();
    void kindDefaultsInTheWindow_data();
    void kindDefaultsInTheWindow();
    void countAndEndsOn_data();
    void countAndEndsOn();
    void savePassesAndKeys_data();
    void savePassesAndKeys();
    void typedDateThenSaveClicked_data();
    void typedDateThenSaveClicked();
    void alarmFillAndRules();
    void alarmSave_data();
    void alarmSave();
    void alarmThroughTheEditor();
};

void TestAppointmentDialogs::customizeOneTime_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::newRow("sunday first") << true;
    QTest::newRow("monday first") << false;
}

// Opens the dialog on a one-time appointment and saves without touching anything, so the dialog's
// proposals themselves become the pattern.
void TestAppointmentDialogs::customizeOneTime()
{
    QFETCH(bool, sundayFirst);
    Fixture f(sundayFirst);
    AppointmentEditor *e = f.newEditor(at(2025, 3, 5, 9), at(2025, 3, 5, 9, 30));
    // Apply starts disabled on an untouched new item; the check near the end then proves that
    // saving the dialog is what enabled it.
    QVERIFY(!e->apply()->isEnabled());
    f.customize(e, [&](RecurrenceDialog &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Advanced Recurrence Options"));
        QCOMPARE(d.size(), QSize(380, 297));
        QCOMPARE(d.parentWidget(), e);
        QVERIFY(d.kindRadio(RecurrenceKind::Daily)->isChecked());
        QCOMPARE(d.daysEdit()->edit()->text(), QStringLiteral("1"));
        QVERIFY(d.endRadio(RecurrenceEnd::Never)->isChecked());
        QCOMPARE(d.countEdit()->edit()->text(), QStringLiteral("10"));
        // Accepts the count being disabled by itself or through the widget that contains it.
        QVERIFY(!d.countEdit()->isEnabled() || !d.countEdit()->parentWidget()->isEnabled());
        QCOMPARE(d.beginTimeEdit()->time(), QTime(9, 0));
        QCOMPARE(d.endTimeEdit()->time(), QTime(9, 30));
        d.saveButton()->performClick();
    });
    // The driver recorded this during the run. The next check shows that the state is lifted once
    // the dialog has closed.
    QVERIFY(f.dialogs.messageBoxUpWhileShown);
    QVERIFY(!isMessageBoxUp());
    const AppointmentEditorState s = e->currentState();
    // Saving the untouched proposal turns the one-time item into a daily one: every 1 day, without
    // an end.
    QCOMPARE(s.recurrence.repeat, RepeatCode::EveryNDays);
    QCOMPARE(s.recurrence.countVal, 1);
    QCOMPARE(s.recurrence.perType, SeriesEnd::Never);
    QCOMPARE(e->kindBox()->currentIndex(), 1);
    // Once the item is a series, its begin and end can no longer be edited in the editor window
    // itself.
    for (QWidget *w : {static_cast<QWidget *>(e->beginDate()), static_cast<QWidget *>(e->beginTime()),
                       static_cast<QWidget *>(e->endDate()), static_cast<QWidget *>(e->endTime())})
        QVERIFY(!w->isEnabled());
    QVERIFY(e->apply()->isEnabled());
    QVERIFY(f.messages.isEmpty());
}

void TestAppointmentDialogs::storedPatternsRoundTrip_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::newRow("sunday first") << true;
    QTest::newRow("monday first") << false;
}

// Opens stored series, saves them unchanged, and checks that what is shown follows the week start
// while what is stored does not.
void TestAppointmentDialogs::storedPatternsRoundTrip()
{
    QFETCH(bool, sundayFirst);
    Fixture f(sundayFirst);

    // Weekly on Saturday and Sunday.
    AppointmentRecord weekly = series(QStringLiteral("2"), at(2025, 3, 8, 9), at(2025, 3, 8, 10));
    // The text has one digit per weekday from Sunday to Saturday, so the first and last digit mean
    // Sunday and Saturday, whatever the week start is.
    weekly.weekDays = QStringLiteral("1000001");
    AppointmentEditor *e = f.openRow(weekly);
    f.customize(e, [&](RecurrenceDialog &d) {
        QVERIFY(d.kindRadio(RecurrenceKind::Weekly)->isChecked());
        QCOMPARE(d.pages()->currentIndex(), 1);
        // Boxes are numbered from 1 in display order. Sunday and Saturday are boxes 1 and 7 when
        // Sunday comes first, and boxes 7 and 6 when Monday does.
        const QList<int> checked = sundayFirst ? QList<int>{1, 7} : QList<int>{6, 7};
        for (int box = 1; box <= 7; ++box)
            QCOMPARE(d.dayBox(box)->isChecked(), checked.contains(box));
        QCOMPARE(d.dayBox(1)->text(), sundayFirst ? QStringLiteral("Sunday") : QStringLiteral("Monday"));
        shot(d, sundayFirst ? QStringLiteral("recurrence-weekly-sunday-first")
                            : QStringLiteral("recurrence-weekly-monday-first"));
        d.saveButton()->performClick();
    });
    // The same text must come back in both layouts; box positions stored by mistake would differ
    // when Monday comes first.
    QCOMPARE(RecurrencePattern::weekDaysText(e->currentState().recurrence.weekDays), QStringLiteral("1000001"));

    // The last Sunday of every month, ending after 3 of 5 (the count follows `Per_Date`).
    AppointmentRecord monthly = series(QStringLiteral("32"), at(2025, 3, 30, 9), at(2025, 3, 30, 10));
    // Week 5 stands for the last one and weekday 1 for Sunday. The days of the series are 30
    // March, 27 April and 25 May 2025.
    monthly.wNum = 5;
    monthly.dow = 1;
    monthly.perType = QStringLiteral("1");
    // Deliberately at odds with the end date set next: five are stored, but only three days fall
    // on or before 25 May, so the dialog must show 3.
    monthly.repeatCount = 5;
    monthly.perDate = at(2025, 5, 25); // the third
    e = f.openRow(monthly);
    f.customize(e, [&](RecurrenceDialog &d) {
        QVERIFY(d.monthWeekdayRadio()->isChecked());
        shot(d, QStringLiteral("recurrence-monthly-") + (sundayFirst ? "sunday" : "monday") + "-first");
        QCOMPARE(d.monthWeekCombo()->currentText(), QStringLiteral("Last"));
        // Sunday is the first entry or the seventh, depending on the week start; the text is
        // checked too, so a shifted list would be noticed.
        QCOMPARE(d.monthWeekdayCombo()->currentIndex(), sundayFirst ? 0 : 6);
        QCOMPARE(d.monthWeekdayCombo()->currentText(), QStringLiteral("Sunday"));
        QVERIFY(d.endRadio(RecurrenceEnd::AfterCount)->isChecked());
        QVERIFY(d.kindRadio(RecurrenceKind::Monthly)->isChecked()); // two choices side by side
        QVERIFY(!d.endRadio(RecurrenceEnd::Never)->isChecked());
        QCOMPARE(d.countEdit()->edit()->text(), QStringLiteral("3"));
        QCOMPARE(d.endsOnField()->editor()->date(), QDate(2025, 5, 25));
        d.saveButton()->performClick();
    });
    const RecurrencePattern p = e->currentState().recurrence;
    // The weekday is still stored as 1 although its list index was 6 with Monday first, and the
    // stored count has been corrected from 5 to 3.
    QCOMPARE(p.dow, 1);
    QCOMPARE(p.wNum, 5);
    QCOMPARE(p.perType, SeriesEnd::AfterCount);
    QCOMPARE(p.repeatCount, 3);
    QCOMPARE(p.perDate->date(), QDate(2025, 5, 25));
}

void TestAppointmentDialogs::kindDefaultsInTheWindow_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<QDate>("day");
    // The entry expected in the list of weeks: the 8th lies in days 8 to 14, hence "2nd", and the
    // 30th lies in the fifth week, which is shown as "Last".
    QTest::addColumn<QString>("week");
    // 30 April 2025 is a Wednesday, 8 April a Tuesday.
    QTest::newRow("30th, sunday first") << true << QDate(2025, 4, 30) << "Last";
    QTest::newRow("30th, monday first") << false << QDate(2025, 4, 30) << "Last";
    QTest::newRow("8th, sunday first") << true << QDate(2025, 4, 8) << "2nd";
    QTest::newRow("8th, monday first") << false << QDate(2025, 4, 8) << "2nd";
}

// Changes between the kinds in one open dialog and checks which values each kind proposes from the
// begin date.
void TestAppointmentDialogs::kindDefaultsInTheWindow()
{
    QFETCH(bool, sundayFirst);
    QFETCH(QDate, day);
    QFETCH(QString, week);
    Fixture f(sundayFirst);
    AppointmentEditor *e = f.newEditor(*Moment::fromDateTime(day, QTime(9, 0)), *Moment::fromDateTime(day, QTime(10, 0)));
    f.customize(e, [&](RecurrenceDialog &d) {
        d.kindRadio(RecurrenceKind::Monthly)->click();
        QCOMPARE(d.pages()->currentIndex(), 2);
        QVERIFY(d.monthDayRadio()->isChecked());
        QCOMPARE(d.monthDayEdit()->edit()->text(), QString::number(day.day()));
        QCOMPARE(d.monthWeekCombo()->currentText(), week);
        QCOMPARE(d.monthWeekdayCombo()->currentText(), QLocale().dayName(day.dayOfWeek()));
        // The weekday choice is already filled in but stays disabled while the day of the month is
        // the selected variant.
        QVERIFY(!d.monthWeekCombo()->isEnabled());

        d.kindRadio(RecurrenceKind::Annually)->click();
        QCOMPARE(d.yearMonthCombo()->currentText(), QStringLiteral("April"));
        // April has 30 days, so 31 is cut to 30 as soon as it is set, without the field being
        // left.
        d.yearDayEdit()->edit()->setText(QStringLiteral("31"));
        QCOMPARE(d.yearDayEdit()->edit()->text(), QStringLiteral("30"));
        d.yearMonthCombo()->setCurrentIndex(1);
        // February allows 29 although 2025 is not a leap year: the limit goes by the month, not by
        // the year of the begin.
        QCOMPARE(d.yearDayEdit()->maximum(), 29);
        d.yearMonthCombo()->setCurrentIndex(2);
        QCOMPARE(d.yearDayEdit()->maximum(), 31);

        // Weekly, Monthly, Weekly: only the begin's weekday, every week.
        d.kindRadio(RecurrenceKind::Weekly)->click();
        // Clicking three boxes and setting four weeks makes the page differ from its defaults, so
        // the return to Weekly below can show that they are restored.
        d.dayBox(1)->click();
        d.dayBox(2)->click();
        d.dayBox(3)->click();
        d.weeksEdit()->edit()->setText(QStringLiteral("4"));
        d.kindRadio(RecurrenceKind::Monthly)->click();
        d.kindRadio(RecurrenceKind::Weekly)->click();
        QCOMPARE(d.weeksEdit()->edit()->text(), QStringLiteral("1"));
        // dayOfWeek() counts Monday as 1 and Sunday as 7. With Sunday first, Wednesday gives 3 % 7
        // + 1 = 4 and a Sunday would give 7 % 7 + 1 = 1; with Monday first the number is the box
        // itself.
        const int beginBox = sundayFirst ? day.dayOfWeek() % 7 + 1 : day.dayOfWeek();
        for (int box = 1; box <= 7; ++box)
            QCOMPARE(d.dayBox(box)->isChecked(), box == beginBox);
        d.cancelButton()->performClick();
    });
    // All those changes were made in the dialog alone, so after Cancel the item is still a
    // one-time one.
    QCOMPARE(e->currentState().recurrence.repeat, RepeatCode::Once);
}

void TestAppointmentDialogs::countAndEndsOn_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::newRow("sunday first") << true;
    QTest::newRow("monday first") << false;
}

// Follows the link between the count and the "Ends on" date through valid and refused input, then
// cancels. The messages are counted from 0 through the whole step, so an extra message would shift
// the later checks.
void TestAppointmentDialogs::countAndEndsOn()
{
    QFETCH(bool, sundayFirst);
    Fixture f(sundayFirst);
    AppointmentEditor *e = f.openRow(series(QStringLiteral("11"), at(2025, 3, 10, 9), at(2025, 3, 10, 10)));
    const AppointmentEditorState before = e->currentState();
    f.customize(e, [&](RecurrenceDialog &d) {
        // An emptied count: the bounds, and the count shows again.
        d.endRadio(RecurrenceEnd::AfterCount)->click();
        // Emptying the field is answered at once, with no focus change needed, and the value 10 is
        // put back.
        d.countEdit()->edit()->setText(QString());
        QCOMPARE(f.messages.value(0),
                 QStringLiteral("Invalid input value. Please enter a value between 1 and 999."));
        QCOMPARE(d.countEdit()->edit()->text(), QStringLiteral("10"));
        d.countEdit()->edit()->setText(QStringLiteral("3"));
        // The date is read after the count is left: three daily items from 10 March fall on the
        // 10th, 11th and 12th.
        leave(d.countEdit()->edit());
        QCOMPARE(d.endsOnField()->editor()->date(), QDate(2025, 3, 12));

        // An "Ends on" before the begin, left: refused, the begin's day, the count waits.
        d.endRadio(RecurrenceEnd::OnDate)->click();
        QCOMPARE(d.countEdit()->edit()->text(), QStringLiteral("3"));
        // setDate alone is not refused; the check comes when the field is left on the next line.
        d.endsOnField()->editor()->setDate(QDate(2025, 3, 1));
        leave(d.endsOnField()->editor());
        QCOMPARE(f.messages.value(1), PatternInvalid);
        QCOMPARE(d.endsOnField()->editor()->date(), QDate(2025, 3, 10));
        // The date has been set back to the first day, which would mean one item, yet the count
        // keeps 3 because the end is now given by date.
        QCOMPARE(d.countEdit()->edit()->text(), QStringLiteral("3"));

        // Enter without leaving the field: Save refuses the same way and stays open.
        d.endsOnField()->editor()->setDate(QDate(2025, 3, 2));
        // The key goes to the dialog and not to the date field, and no focus-out is sent, so Save
        // itself has to check the date.
        QTest::keyClick(&d, Qt::Key_Return);
        QCOMPARE(f.messages.value(2), PatternInvalid);
        QCOMPARE(d.endsOnField()->editor()->date(), QDate(2025, 3, 10));
        QVERIFY(d.isVisible());

        // The begin two days later: the end follows, an earlier "Ends on" becomes the begin date.
        d.endsOnField()->editor()->setDate(QDate(2025, 3, 11));
        d.beginDateField()->editor()->setDate(QDate(2025, 3, 12));
        QCOMPARE(d.endDateField()->editor()->date(), QDate(2025, 3, 12));
        QCOMPARE(d.endTimeEdit()->time(), QTime(10, 0));
        QCOMPARE(d.endsOnField()->editor()->date(), QDate(2025, 3, 12));
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    });
    // One run means that the refusals took place inside the same dialog and did not open another.
    QCOMPARE(f.dialogs.runs, 1);
    QCOMPARE(e->currentState().recurrence, before.recurrence);
    QCOMPARE(e->currentState().begin, before.begin);
    QCOMPARE(e->kindBox()->currentIndex(), 1); // Cancel leaves the kind alone
}

void TestAppointmentDialogs::savePassesAndKeys_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::newRow("sunday first") << true;
    QTest::newRow("monday first") << false;
}

// Covers the limits that Save puts on the duration, using three new appointments in one fixture.
// The collected messages must stay empty through the first two, because the third reads them from
// index 0.
void TestAppointmentDialogs::savePassesAndKeys()
{
    QFETCH(bool, sundayFirst);
    Fixture f(sundayFirst);
    // Daily from 22:00 to midnight passes: the end counts as the end of the begin's day.
    AppointmentEditor *e = f.newEditor(at(2025, 3, 10, 22), at(2025, 3, 11));
    f.customize(e, [&](RecurrenceDialog &d) {
        QVERIFY(d.endRadio(RecurrenceEnd::Never)->isChecked());
        // The date is worked out from the proposed count of 10 even while no end is chosen: 10
        // March plus nine days is the 19th.
        QCOMPARE(d.endsOnField()->editor()->date(), QDate(2025, 3, 19)); // the tenth
        d.endRadio(RecurrenceEnd::AfterCount)->click();
        QCOMPARE(d.countEdit()->edit()->text(), QStringLiteral("10"));
        QCOMPARE(d.endsOnField()->editor()->date(), QDate(2025, 3, 19));
        QTest::keyClick(&d, Qt::Key_Return);
    });
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(e->currentState().recurrence.perType, SeriesEnd::AfterCount);
    QCOMPARE(e->currentState().recurrence.perDate->date(), QDate(2025, 3, 19));
    // Counting midnight as the end of the begin's day is for the check alone; the end is kept as
    // 0:00 on 11 March.
    QCOMPARE(e->currentState().end, at(2025, 3, 11));

    // An end equal to the begin passes; F1 opens help 41.
    AppointmentEditor *same = f.newEditor(at(2025, 3, 10, 9), at(2025, 3, 10, 9));
    f.customize(same, [&](RecurrenceDialog &d) {
        // An empty list means that no date or time field of the dialog kept the focus when Tab was
        // pressed.
        QCOMPARE(dateTimeFieldsHoldingTab(&d), QStringList()); // one Tab each, not one per section
        QTest::keyClick(&d, Qt::Key_F1);
        QCOMPARE(f.shell.urls.size(), 1);
        QVERIFY(f.shell.urls[0].toString().endsWith(QLatin1String("recurrence-options.html")));
        d.saveButton()->performClick();
    });
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(same->currentState().recurrence.repeat, RepeatCode::EveryNDays);

    // A duration longer than the interval is refused with the focus on the days.
    AppointmentEditor *longer = f.newEditor(at(2025, 3, 10, 9), at(2025, 3, 11, 9));
    // From 9:00 to 9:00 the next day is refused for a daily pattern, while the two hours up to
    // midnight above pass.
    f.customize(longer, [&](RecurrenceDialog &d) {
        d.saveButton()->performClick();
        QVERIFY(d.isVisible());
        QVERIFY(f.messages.value(0).startsWith(QLatin1String("The duration of the task")));
        // An end day before the start gets its own message in place of the one about the duration.
        d.endDateField()->editor()->setDate(QDate(2025, 3, 9));
        d.saveButton()->performClick();
        QCOMPARE(f.messages.value(1), QStringLiteral("The End Date is earlier than the Start Date."));
        QVERIFY(d.isVisible());
    });
    // The step leaves the dialog open, so the driver rejects it and the refused pattern never
    // reaches the editor.
    QCOMPARE(longer->currentState().recurrence.repeat, RepeatCode::Once);
}

void TestAppointmentDialogs::typedDateThenSaveClicked_data()
{
    QTest::addColumn<QString>("repeat"); // the stored series' code; empty: a new one-time appointment
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("tabFirst"); // leaves the field with Tab before Save
    // Invalid: nothing saved.
    QTest::addColumn<QDate>("saved");
    // A default QDate is invalid; the test reads that as "Save must refuse and change nothing".
    const QDate none;
    QTest::newRow("begin, half-typed year") << "" << "begin" << "25/12/202" << false << none;
    QTest::newRow("begin, half-typed year, Tab then Save") << "" << "begin" << "25/12/202" << true << none;
    QTest::newRow("begin, year of one digit") << "" << "begin" << "25/12/2" << false << none;
    QTest::newRow("ends on, half-typed year") << "" << "ends on" << "25/12/202" << false << none;
    // A year of two digits is complete and becomes 2027, whereas one or three digits count as
    // unfinished and are refused.
    QTest::newRow("begin, two-digit year") << "" << "begin" << "25/12/27" << false << QDate(2027, 12, 25);
    QTest::newRow("ends on, two-digit year") << "" << "ends on" << "25/12/27" << false << QDate(2027, 12, 25);
    QTest::newRow("begin, whole date") << "" << "begin" << "25/12/2027" << false << QDate(2027, 12, 25);
    QTest::newRow("ends on, whole date") << "" << "ends on" << "25/12/2027" << false << QDate(2027, 12, 25);
    // A stored series (Wednesday 5 March 2025) saves the first day of its pattern on or after the
    // date typed; 25 December 2027 is a Saturday.
    for (const bool tab : {false, true}) {
        const QString how = tab ? QStringLiteral(", Tab then Save") : QStringLiteral(", Save");
        // newRow copies the name, so the temporary string may end with this statement.
        const auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QLatin1String(name) + how)); };
        row("every day") << "11" << "begin" << "25/12/2027" << tab << QDate(2027, 12, 25);
        // The first Wednesday from Saturday 25 December 2027 is the 29th. The two rows after it
        // move on to the next 5th, in January 2028, and the next 5 March, also in 2028.
        row("weekly on Wednesday") << "2" << "begin" << "25/12/2027" << tab << QDate(2027, 12, 29);
        row("monthly on the 5th") << "31" << "begin" << "25/12/2027" << tab << QDate(2028, 1, 5);
        row("yearly on 5 March") << "41" << "begin" << "25/12/2027" << tab << QDate(2028, 3, 5);
    }
}

// A click on Save with a date still being typed saves the date typed, or nothing: a date the
// field refuses is not saved as the one it gives back. The field shows what is typed until Save
// fits it to the pattern.
void TestAppointmentDialogs::typedDateThenSaveClicked()
{
    QFETCH(QString, repeat);
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(bool, tabFirst);
    QFETCH(QDate, saved);
    Fixture f(true);
    AppointmentEditor *e = nullptr;
    if (repeat.isEmpty()) {
        e = f.newEditor(at(2025, 3, 5, 9), at(2025, 3, 5, 9, 30));
    } else {
        AppointmentRecord r = series(repeat, at(2025, 3, 5, 9), at(2025, 3, 5, 10));
        // Sets the fields for all the repeat codes in the table at once: the fourth digit is
        // Wednesday, for the weekly row, and the 5th of month 3 serves the monthly and yearly
        // rows.
        r.weekDays = QStringLiteral("0001000");
        r.dayM = 5;
        r.monthY = 3;
        e = f.openRow(r);
    }
    const AppointmentEditorState before = e->currentState();
    const bool begin = field == QLatin1String("begin");
    // Noted inside the step, because the driver closes a dialog that is still open before
    // customize() returns.
    bool stayedOpen = false;
    f.customize(e, [&](RecurrenceDialog &d) {
        if (!begin)
            d.endRadio(RecurrenceEnd::OnDate)->click();
        QDateTimeEdit *edit = (begin ? d.beginDateField()->editor() : d.endsOnField()->editor());
        // Typed the same way whatever the machine's locale.
        edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
        // Reached as Tab reaches it, after the format above.
        edit->clearFocus();
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, keys);
        // A whole date shows as typed, not fitted to the pattern digit by digit.
        QCOMPARE(edit->text(), keys);
        // The part after the last slash is the year. "25/12/2027" gives a date and "25/12/202" an
        // invalid one. "25/12/27" is invalid here too although Save accepts it, so the rows that
        // press Tab first must not use a year of two digits.
        const QDate typed = keys.section(QLatin1Char('/'), -1).size() == 4
                                ? QDate::fromString(keys, QStringLiteral("d/M/yyyy"))
                                : QDate();
        if (tabFirst) {
            // Tab takes a date, and stays in the field on a text that names none.
            QTest::keyClick(edit, Qt::Key_Tab);
            // Both sides must agree: the focus moves on for a whole date and stays for an
            // unfinished one.
            QCOMPARE(QApplication::focusWidget() != edit, typed.isValid());
            if (typed.isValid())
                QCOMPARE(edit->date(), typed);
        }
        // The button is clicked while the typed text may still be uncommitted in the field, which
        // is the case this test is about.
        QTest::mouseClick(d.saveButton(), Qt::LeftButton);
        stayedOpen = d.isVisible();
        // After a refusal the focus must be back in the date field, so that the user can go on
        // typing.
        if (stayedOpen)
            QCOMPARE(QApplication::focusWidget(), edit);
    });
    QCOMPARE(stayedOpen, !saved.isValid());
    const AppointmentEditorState after = e->currentState();
    if (!saved.isValid()) {
        // A refused Save may not leave half of its result behind: begin, kind of end and end date
        // are all compared with the state from before.
        QCOMPARE(after.begin, before.begin);
        QCOMPARE(after.recurrence.perType, before.recurrence.perType);
        QCOMPARE(after.recurrence.perDate, before.recurrence.perDate);
        return;
    }
    if (begin) {
        QCOMPARE(after.begin.date(), saved);
        // Typing a new date changes the day alone; the time of day stays as it was.
        QCOMPARE(after.begin.time(), before.begin.time());
    } else {
        QCOMPARE(after.recurrence.perType, SeriesEnd::OnDate);
        QVERIFY(after.recurrence.perDate);
        QCOMPARE(after.recurrence.perDate->date(), saved);
    }
    QVERIFY(f.messages.isEmpty());
}

// Uses the alarm dialog without an editor: fill() loads a state, and the checks then follow the
// list, the entry line and the sound controls as the action changes.
void TestAppointmentDialogs::alarmFillAndRules()
{
    Fixture f(true);
    AlarmOptionsDialog d(f.help, f.sound);
    AlarmState state;
    state.alarmAction = QStringLiteral("1");
    // The empty entry in the middle is dropped on filling, so two lines are listed and not three.
    state.alarmTasks = {QStringLiteral("/usr/bin/a"), QString(), QStringLiteral("/home/u/b.txt")};
    d.fill(state);
    showActive(d);
    QCOMPARE(d.windowTitle(), QStringLiteral("Advanced Alarm options"));
    QCOMPARE(d.size(), QSize(340, 267));
    QVERIFY(isMessageBoxUp());
    QCOMPARE(d.fileList()->count(), 2);
    QVERIFY(d.addButton()->isEnabled() && d.entryEdit()->isEnabled() && d.browseProgramButton()->isEnabled());

    // Restart, then Run again: the list is gone.
    d.actionCombo()->setCurrentIndex(3);
    // Leaving the run action clears the list at once, and going back does not restore it.
    QCOMPARE(d.fileList()->count(), 0);
    QVERIFY(!d.addButton()->isEnabled() && !d.fileList()->isEnabled() && !d.browseProgramButton()->isEnabled());
    d.actionCombo()->setCurrentIndex(1);
    QCOMPARE(d.fileList()->count(), 0);

    // Add twice lists twice; a line break in the entry never makes two lines.
    d.entryEdit()->setText(QStringLiteral("/usr/bin/x"));
    d.add();
    d.add();
    QCOMPARE(d.fileList()->count(), 2);
    // The line break is taken out and the two parts are joined, giving "/tmp/ab". Stored tasks are
    // separated by line breaks, so a break kept inside an entry would split it in two.
    d.entryEdit()->setText(QStringLiteral("/tmp/a\r\nb"));
    // replace() and remove() work on the current row, so one is selected first.
    d.fileList()->setCurrentRow(0);
    d.replace();
    QCOMPARE(d.fileList()->item(0)->text(), QStringLiteral("/tmp/ab"));
    d.remove();
    QCOMPARE(d.fileList()->count(), 1);

    // Test: a missing file is reported, an existing one played.
    d.playSoundCheck()->setChecked(true);
    d.soundEdit()->setText(f.dir.path()); // a folder counts as missing
    d.testSound();
    QCOMPARE(f.messages.value(0), QStringLiteral("Sound file doesn't exist."));
    // After the message the focus is in the field that has to be corrected.
    QCOMPARE(d.focusWidget(), d.soundEdit());
    const QString wav = wavFile(f.dir);
    d.soundEdit()->setText(wav);
    d.testSound();
    // Comparing with a one-item list also proves that the earlier try with a folder played
    // nothing.
    QCOMPARE(f.sound.played, QStringList{wav});
    d.playSoundCheck()->setChecked(false);
    QVERIFY(!d.testButton()->isEnabled() && !d.soundEdit()->isEnabled());

    QTest::keyClick(&d, Qt::Key_F1);
    QVERIFY(f.shell.urls.value(0).toString().endsWith(QLatin1String("alarm-options.html")));
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!isMessageBoxUp());

    // Action "2" empties and disables; an empty or unknown action shows "None".
    const QList<std::pair<QString, QString>> shown = {
        {QStringLiteral("2"), QStringLiteral("System shut down")},
        {QString(), QStringLiteral("None")},
        {QStringLiteral("9"), QStringLiteral("None")}};
    for (const auto &[action, text] : shown) {
        AlarmOptionsDialog other(f.help, f.sound);
        // The state still holds two paths, so an empty list in the new dialog comes from the
        // action and not from missing data.
        state.alarmAction = action;
        other.fill(state);
        other.show();
        QCOMPARE(other.actionCombo()->currentText(), text);
        QCOMPARE(other.fileList()->count(), 0);
        QVERIFY(!other.fileList()->isEnabled());
        other.reject();
    }
}

// The action is the stored code and also the index in the action list. When a message is expected
// the test ends before comparing tasks, so the last column counts only for rows that save.
void TestAppointmentDialogs::alarmSave_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("listed"); // what the list holds when Save is pressed
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("playSound");
    QTest::addColumn<bool>("soundExists");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QStringList>("tasks");

    // The tasks stored before the dialog is opened. Rows that choose an action other than running
    // files expect them back unchanged, although the dialog shows no list for them.
    const QStringList old = {QStringLiteral("/old")};
    QTest::newRow("typed path without Add: saved once")
        << "1" << QStringList() << "/usr/bin/x" << true << true << QString() << QStringList{QStringLiteral("/usr/bin/x")};
    QTest::newRow("entry equal to a line: not added again")
        << "1" << QStringList{QStringLiteral("/usr/bin/x")} << "/usr/bin/x" << true << true << QString()
        << QStringList{QStringLiteral("/usr/bin/x")};
    // The old path is not listed, because the state is filled in without the run action; switching
    // to it starts with an empty list, so there is nothing to execute.
    QTest::newRow("no file to run") << "1" << QStringList() << QString() << true << true
                                    << "File to execute doesn't exist." << old;
    QTest::newRow("sound file missing") << "0" << QStringList() << QString() << true << false
                                        << "Sound file doesn't exist." << old;
    // The sound file is missing here as well, but with the box unchecked Save does not look for
    // it.
    QTest::newRow("no sound: nothing tested") << "0" << QStringList() << QString() << false << false << QString() << old;
    QTest::newRow("log off keeps the list") << "4" << QStringList() << QString() << true << true << QString() << old;
}

// Sets the dialog to the row's values, presses Save once, and checks either the refusal or the
// state that would be stored.
void TestAppointmentDialogs::alarmSave()
{
    QFETCH(QString, action);
    QFETCH(QStringList, listed);
    QFETCH(QString, entry);
    QFETCH(bool, playSound);
    QFETCH(bool, soundExists);
    QFETCH(QString, message);
    QFETCH(QStringList, tasks);
    Fixture f(true);
    const QString wav = wavFile(f.dir);
    AlarmState state;
    state.alarmTasks = {QStringLiteral("/old")};
    state.playSound = QStringLiteral("Y");
    state.soundFile = soundExists ? wav : f.dir.filePath(QStringLiteral("missing.wav"));
    AlarmOptionsDialog d(f.help, f.sound);
    d.fill(state);
    showActive(d);
    // Chosen before the lines are added, since changing the action clears the list and disables
    // adding for the others.
    d.actionCombo()->setCurrentIndex(action.toInt());
    for (const QString &line : listed) {
        d.entryEdit()->setText(line);
        d.add();
    }
    d.entryEdit()->setText(entry);
    d.playSoundCheck()->setChecked(playSound);
    d.saveButton()->performClick();
    // With no message shown, value(0) gives an empty string, which is how the rows mark a
    // successful save.
    QCOMPARE(f.messages.value(0), message);
    QCOMPARE(d.isVisible(), !message.isEmpty());
    if (!message.isEmpty())
        return;
    // Takes the original state as its argument, which is how the old tasks can come back for
    // actions that show no list.
    const AlarmState written = d.written(state);
    QCOMPARE(written.alarmAction, action);
    QCOMPARE(written.alarmTasks, tasks);
    QCOMPARE(written.playSound, playSound ? QStringLiteral("Y") : QStringLiteral("N"));
    // Switching the sound off also drops the stored file name, not just the flag.
    QCOMPARE(written.soundFile, playSound ? state.soundFile : QString());
}

// Runs the alarm dialog from an editor twice, first cancelled and then saved, so the second run
// also shows that the first left nothing behind.
void TestAppointmentDialogs::alarmThroughTheEditor()
{
    Fixture f(false);
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("a"), at(2025, 3, 10, 9), at(2025, 3, 10, 10));
    r.remindCheck = QStringLiteral("Y");
    r.remindBefore = 15;
    r.remindBeforeVal = QStringLiteral("0");
    r.alarmAction = QStringLiteral("1");
    // Stored as one text with a line break after each path; the break at the end must not produce
    // a third, empty entry.
    r.alarmTasks = QStringLiteral("/usr/bin/a\r\n/usr/bin/b\r\n");
    r.playSound = QStringLiteral("N");
    AppointmentEditor *e = f.openRow(r);
    const AlarmState before = e->currentState().alarm;

    // Cancel keeps the copies but marks the editor changed.
    f.alarm(e, [&](AlarmOptionsDialog &d) {
        QCOMPARE(d.parentWidget(), e);
        QCOMPARE(d.fileList()->count(), 2);
        // Changing the action would empty the list, so the unchanged state after Cancel covers the
        // files as well as the action.
        d.actionCombo()->setCurrentIndex(2);
        d.cancelButton()->performClick();
    });
    QCOMPARE(e->currentState().alarm, before);
    // Apply becomes enabled merely by having opened the dialog, even though the alarm state is
    // equal to the earlier one.
    QVERIFY(e->apply()->isEnabled());

    f.alarm(e, [&](AlarmOptionsDialog &d) {
        d.entryEdit()->setText(QStringLiteral("/usr/bin/c"));
        shot(d, QStringLiteral("alarm-options"));
        // Return acts as Save, and the entry that was typed but not added is appended after the
        // two stored paths.
        QTest::keyClick(&d, Qt::Key_Return);
    });
    const AlarmState after = e->currentState().alarm;
    QCOMPARE(after.alarmAction, QStringLiteral("1"));
    QCOMPARE(after.alarmTasks, (QStringList{QStringLiteral("/usr/bin/a"), QStringLiteral("/usr/bin/b"),
                                            QStringLiteral("/usr/bin/c")}));
    QCOMPARE(after.playSound, QStringLiteral("N"));
}

// Creates the application object and runs the slots. The class is declared in this source file, so
// its generated meta-object code has to be included after it.
QTEST_MAIN(TestAppointmentDialogs)
#include "tst_appointmentdialogs.moc"
