/*
 * Drives the agenda window through its command, with a fake clock, shell, openers and print hooks
 * around a real database and settings file. Each test builds a Fixture, usually stores records,
 * opens the window on a date and then acts by key, click or direct call. Results are read from the
 * window's model, range and date, or from what the fakes recorded. The last tests type into the
 * date field and check when a text is taken, when it is refused and where the caret ends up. Tests
 * that type there activate the window first, because focus depends on it.
 */
#include "addressrows.h"
#include "reminderrows.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/messagerecorder.h"
#include "../support/tabwalk.h"
#include "../support/testpaths.h"
#include "reminders/todayprinthooks.h"
#include "reminders/ui/reminderservices.h"
#include "reminders/ui/todaycommand.h"
#include "reminders/ui/todaywindow.h"
#include "controls/datefield.h"
#include "controls/imagebutton.h"
#include "controls/typededit.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QDateTimeEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace {

// Notes the IDs it is asked to open, in order, so a test can tell which opener was called and how
// often.
struct FakeOpener final : RecordEditorOpener
{
    QList<qint64> opened;
    void openRecord(qint64 id) override { opened.append(id); }
};

// Stands in for printing. A test sets open to pretend that a report window is showing, then reads
// restored and printed to see which way the window went.
struct FakePrint final : TodayPrintHooks
{
    bool open = false;
    int restored = 0;
    QList<TodayAgenda> printed;
    bool reportWindowOpen() const override { return open; }
    void restoreReportWindow() override { ++restored; }
    void printAgenda(const TodayAgenda &agenda) override { printed.append(agenda); }
};

// The order of the members matters: the context is built from the paths, clock, shell and settings
// above it, and the command from the context. Members are destroyed in reverse, so the command
// goes first, while everything it was given still exists.
struct Fixture
{
    TasksDb m;
    TestPaths paths;
    FakeClock clock{at(2025, 3, 5, 8, 45)}; // a Wednesday
    FakeShell shell;
    IniSettingsBackend backend{paths.userDir.filePath(QStringLiteral("s.ini"))};
    SettingsStore settings{backend};
    Options options;
    AppContext context{paths.paths, clock, shell, settings};
    FakeOpener appointments, addresses;
    FakePrint print;
    TodayCommand command{context, nullptr, nullptr};

    Fixture(bool sundayFirst = true)
    {
        if (!m.open())
            qFatal("no database");
        // The context gets plain pointers to the database and options, which the fixture owns and
        // keeps for as long as the context lives.
        context.setDatabase(&m.db);
        context.setOptions(&options);
        LocaleValues locale;
        locale.sundayFirst = sundayFirst;
        context.setLocaleValues(locale);
        // Two separate openers, so that a record opened as the wrong kind shows up in the wrong
        // list.
        context.hooks().setOpener(RecordKind::Appointment, &appointments);
        context.hooks().setOpener(RecordKind::Address, &addresses);
        command.setPrintHooks(&print);
    }

    // The pointer holds only until the window closes, since closing deletes it. Tests that go on
    // after a close watch it through a QPointer.
    TodayWindow *open(QDate day)
    {
        command.open(day);
        return command.window();
    }
};

QDate dayOfRow(const TodayWindow *w, int row) { return w->agendaModel().rowAt(row).day; }

} // namespace

class TestTodayWindow : public QObject
{
    Q_OBJECT

private slots:
    void emptyDayShowsNone();
    void weekViewWithBirthdayAndAppointments_data();
    void weekViewWithBirthdayAndAppointments();
    void keysAndArrowsStepTheView();
    void reopenedCommandKeepsTheRange();
    void boundsAndViewSurviveAReopen();
    void storedValuesOutOfRangeTakeTheDesign();
    void followsChangesWhileVisible();
    void rowsCarryTheDetachedOccurrence();
    void doubleClickOpensTheRecord();
    void printHandsTheAgendaOver();
    void typedDateThenActed_data();
    void typedDateThenActed();
    void typedDateMovesTheAgendaWhenTaken();
    void caretStaysWhereItWasWhenTheDateIsTaken_data();
    void caretStaysWhereItWasWhenTheDateIsTaken();
};

void TestTodayWindow::emptyDayShowsNone()
{
    Fixture f;
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Today"));
    QCOMPARE(w->view(), AgendaView::Day);
    QCOMPARE(w->agendaModel().rowCount(), 1);
    QCOMPARE(w->agendaModel().index(0, TodayAgendaModel::TextColumn).data().toString(), QStringLiteral("None"));
    // Compared through the default locale, not a fixed text, so the test does not depend on the
    // machine's date format.
    QCOMPARE(w->agendaModel().index(0, TodayAgendaModel::DayColumn).data().toString(),
             QLocale().toString(QDate(2025, 3, 5), QLocale::ShortFormat));
    QVERIFY(w->heading().startsWith(QStringLiteral("Day:  ")));
    QVERIFY(w->minimumWidth() == 525 && w->minimumHeight() == 356);
}

void TestTodayWindow::weekViewWithBirthdayAndAppointments_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<QDate>("first");
    // Both weeks contain Wednesday 5 March but start a day apart, so its rows sit at a different
    // place in each.
    QTest::newRow("Sunday first") << true << QDate(2025, 3, 2);
    QTest::newRow("Monday first") << false << QDate(2025, 3, 3);
}

void TestTodayWindow::weekViewWithBirthdayAndAppointments()
{
    QFETCH(bool, sundayFirst);
    QFETCH(QDate, first);
    Fixture f(sundayFirst);
    const qint64 late = f.m.store(TasksDb::appointment(QStringLiteral("Late"), at(2025, 3, 5, 14), at(2025, 3, 5, 15)));
    AppointmentRecord done = TasksDb::appointment(QStringLiteral("Done"), at(2025, 3, 5, 9), at(2025, 3, 5, 10));
    // A completion of 100 marks the appointment as done, which the strike-out and grey checks
    // below rely on.
    done.completion = 100;
    f.m.store(done);
    const qint64 ann = storeContact(f.m.db, contactRow(QStringLiteral("Ann"), QDate(1980, 3, 5), std::nullopt));
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(w->view(), AgendaView::Week);
    QCOMPARE(w->range(), (AgendaRange{first, first.addDays(6)}));
    const TodayAgendaModel &model = w->agendaModel();
    QCOMPARE(model.rowCount(), 9); // six empty days and three entries on Wednesday
    for (int r = 0; r < model.rowCount(); ++r) {
        const QDate day = dayOfRow(w, r);
        // Qt counts Monday as 1, so 6 and 7 are Saturday and Sunday, which take the weekend shade.
        const QColor shade = day.dayOfWeek() >= 6 ? QColor(255, 240, 240) : QColor(230, 248, 236);
        QCOMPARE(model.index(r, 0).data(Qt::BackgroundRole).value<QColor>(), shade);
    }
    // Finds the first Wednesday row: row 3 when the week starts on Sunday, row 2 when it starts on
    // Monday, as each empty day before it has one row. The loop has no other end, so the day must
    // be in the range.
    int wednesday = 0;
    while (dayOfRow(w, wednesday) != QDate(2025, 3, 5))
        ++wednesday;
    QCOMPARE(model.index(wednesday, TodayAgendaModel::TextColumn).data().toString(), QStringLiteral("Birthday: Ann"));
    QCOMPARE(model.index(wednesday, TodayAgendaModel::IdColumn).data().toString(), QString::number(ann));
    QCOMPARE(model.index(wednesday, TodayAgendaModel::KindColumn).data().toString(), QStringLiteral("3"));
    QCOMPARE(w->grid()->columnSpan(wednesday, TodayAgendaModel::TextColumn), 2);
    // The birthday comes first, then the appointments by start time: "Done" at 9:00 before "Late"
    // at 14:00, though "Late" was stored first.
    QCOMPARE(model.index(wednesday + 1, TodayAgendaModel::TextColumn).data().toString(), QStringLiteral("Done"));
    QVERIFY(model.index(wednesday + 1, TodayAgendaModel::TextColumn).data(Qt::FontRole).value<QFont>().strikeOut());
    QCOMPARE(model.index(wednesday + 1, TodayAgendaModel::TimeColumn).data(Qt::ForegroundRole).value<QColor>(),
             QColor(128, 128, 128));
    QCOMPARE(model.index(wednesday + 2, TodayAgendaModel::IdColumn).data().toString(), QString::number(late));
    // The second row of the same day leaves its first column blank.
    QVERIFY(model.index(wednesday + 1, 0).data().toString().isEmpty());
}

void TestTodayWindow::keysAndArrowsStepTheView()
{
    Fixture f;
    // The 31st is chosen so that a step by a month has to be cut short.
    TodayWindow *w = f.open(QDate(2025, 1, 31));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(dateTimeFieldsHoldingTab(w), QStringList()); // the date takes one Tab
    QCOMPARE(itemViewsHoldingTab(w), QStringList());
    QTest::keyClick(w, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(w->range(), (AgendaRange{QDate(2025, 1, 1), QDate(2025, 1, 31)}));
    w->next();
    // 31 January steps to 28 February, and back from there to 28 January: the window steps from
    // the date it shows and does not remember the 31st.
    QCOMPARE(w->date(), QDate(2025, 2, 28));
    QCOMPARE(w->agendaModel().rowCount(), 28);
    w->previous();
    QCOMPARE(w->date(), QDate(2025, 1, 28));
    // Going back to the Day view keeps 28 January as the date, so one step back gives the 27th.
    QTest::keyClick(w, Qt::Key_D, Qt::ControlModifier);
    w->previous();
    QCOMPARE(w->range(), (AgendaRange{QDate(2025, 1, 27), QDate(2025, 1, 27)}));
    QPointer<TodayWindow> guard = w;
    QTest::keyClick(w, Qt::Key_Escape);
    // The window is deleted some time after the key, once events are processed, so the check has
    // to wait for the guard to clear.
    QTRY_VERIFY(!guard);
}

void TestTodayWindow::reopenedCommandKeepsTheRange()
{
    Fixture f;
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    const AgendaRange shown = w->range();
    // A second open reuses the window. The date moves to 20 April, while the agenda stays on the
    // week of 2 to 8 March that was already showing.
    QCOMPARE(f.open(QDate(2025, 4, 20)), w);
    QCOMPARE(w->date(), QDate(2025, 4, 20));
    QCOMPARE(w->range(), shown);
}

void TestTodayWindow::boundsAndViewSurviveAReopen()
{
    Fixture f;
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QTest::keyClick(w, Qt::Key_M, Qt::ControlModifier);
    // Larger than the minimum of 525 by 356, so the size is neither raised nor mistaken for the
    // default.
    w->setGeometry(40, 50, 600, 420);
    QPointer<TodayWindow> guard = w;
    w->close();
    // Waits until the first window is really gone, so the open below has to make a new one that
    // takes its view and size from the settings.
    QTRY_VERIFY(!guard);
    QCOMPARE(f.settings.readString(QStringLiteral("Today/Mode")), QStringLiteral("Month"));
    QCOMPARE(f.settings.readInt(QStringLiteral("Today/Width"), 0), 600);
    w = f.open(QDate(2025, 3, 5));
    QCOMPARE(w->view(), AgendaView::Month);
    QCOMPARE(w->size(), QSize(600, 420));
    QCOMPARE(w->range(), (AgendaRange{QDate(2025, 3, 1), QDate(2025, 3, 31)}));
}

void TestTodayWindow::storedValuesOutOfRangeTakeTheDesign()
{
    Fixture f;
    // A zero, a negative number, a position far off to the right and a view that does not exist:
    // each must be passed over when the window opens. The size then falls back to 525 by 356 and
    // the view to Day.
    f.settings.writeInt(QStringLiteral("Today/Width"), 0);
    f.settings.writeInt(QStringLiteral("Today/Height"), -5);
    f.settings.writeInt(QStringLiteral("Today/Left"), 40000);
    f.settings.writeString(QStringLiteral("Today/Mode"), QStringLiteral("Year"));
    QVERIFY(f.settings.commit());
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QCOMPARE(w->size(), QSize(525, 356));
    QCOMPARE(w->view(), AgendaView::Day);
}

void TestTodayWindow::followsChangesWhileVisible()
{
    Fixture f;
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    const qint64 id = f.m.store(TasksDb::appointment(QStringLiteral("New"), at(2025, 3, 5, 9), at(2025, 3, 5, 10)));
    // The record went straight into the database, so the test itself sends the events that tell
    // the window about it.
    emit f.context.events().recordChanged(RecordKind::Appointment, id);
    emit f.context.events().appointmentsChanged();
    QTRY_COMPARE(w->agendaModel().rowAt(0).id, id);
    // Birthdays are listed before appointments, so Ann would take row 0 as soon as the agenda was
    // read again.
    const qint64 ann = storeContact(f.m.db, contactRow(QStringLiteral("Ann"), QDate(1980, 3, 5), std::nullopt));
    w->hide();
    emit f.context.events().recordChanged(RecordKind::Address, ann);
    // Gives a delayed reload time to run. Without the wait, the next check could pass merely
    // because the reload had not happened yet.
    QTest::qWait(20);
    QCOMPARE(w->agendaModel().rowAt(0).id, id); // hidden: nothing read
    w->show();
    // No waiting here: the rows must be up to date by the time show() returns.
    QCOMPARE(w->agendaModel().rowAt(0).id, ann);
}

void TestTodayWindow::rowsCarryTheDetachedOccurrence()
{
    Fixture f;
    // The series starts on Monday 3 March at 9:00. The clock stands at 8:45 on Wednesday the 5th,
    // a quarter of an hour before that day's occurrence.
    AppointmentRecord series = reminded(QStringLiteral("Stand-up"), at(2025, 3, 3, 9), 15);
    series.repeat = QStringLiteral("11");
    series.countVal = 1;
    const qint64 seriesId = f.m.store(series);
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    // Until a reminder is shown, the Wednesday row carries the ID of the series itself.
    QCOMPARE(w->agendaModel().rowAt(0).id, seriesId);
    FakeSoundPlayer sound;
    ReminderServices services(f.context, sound);
    // Showing the due reminder gives this occurrence a record of its own, with a new ID.
    services.showDueReminders(ReminderKind::Appointments);
    QVERIFY(services.appointmentWindow());
    const qint64 detached = services.appointmentWindow()->list()->model()->index(0, 0).data(ReminderListModel::IdRole).toLongLong();
    QVERIFY(detached != seriesId);
    // The test sends no event this time: the open agenda has to swap the series' ID for the new
    // one by itself.
    QTRY_COMPARE(w->agendaModel().rowAt(0).id, detached);
    services.appointmentWindow()->dismiss();
}

void TestTodayWindow::doubleClickOpensTheRecord()
{
    Fixture f;
    const qint64 id = f.m.store(TasksDb::appointment(QStringLiteral("Talk"), at(2025, 3, 5, 9), at(2025, 3, 5, 10)));
    const qint64 ann = storeContact(f.m.db, contactRow(QStringLiteral("Ann"), QDate(1980, 3, 5), std::nullopt));
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    // Opens every row, the empty days included. One ID in each list shows that an empty day opens
    // nothing and that the kind of row picks the opener.
    for (int r = 0; r < w->agendaModel().rowCount(); ++r)
        w->openRow(r);
    QCOMPARE(f.appointments.opened, QList<qint64>{id});
    QCOMPARE(f.addresses.opened, QList<qint64>{ann});
}

void TestTodayWindow::printHandsTheAgendaOver()
{
    Fixture f;
    // Created before anything can show a message, so that the text is recorded for the check
    // below.
    MessageRecorder messages;
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(f.print.printed.size(), 1);
    QCOMPARE(f.print.printed[0].caption, QStringLiteral("Today"));
    QCOMPARE(f.print.printed[0].heading, w->heading());
    QCOMPARE(f.print.printed[0].section, QStringLiteral("Calendar"));
    QCOMPARE(f.print.printed[0].rows.size(), 1);
    // With a report window open, printing must hand nothing over: the user gets a message, the
    // report window is brought back and the count of printed agendas stays at 1.
    f.print.open = true;
    w->print();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Please close the print preview window.")});
    QCOMPARE(f.print.restored, 1);
    QCOMPARE(f.print.printed.size(), 1);
}

void TestTodayWindow::typedDateThenActed_data()
{
    // What acts on the date: a click on "print", "week" or "next" (a button that takes the
    // focus), or the keys "ctrl+p".
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("keys");
    // Whether the action goes through, or is refused along with the text.
    QTest::addColumn<bool>("acts");
    // A year of three digits is refused, and so is a year of one digit. Two digits are enough: 27
    // is read as 2027.
    QTest::newRow("print, half-typed year") << "print" << "25/12/202" << false;
    QTest::newRow("week, half-typed year") << "week" << "25/12/202" << false;
    QTest::newRow("next, half-typed year") << "next" << "25/12/202" << false;
    QTest::newRow("Ctrl+P, half-typed year") << "ctrl+p" << "25/12/202" << false;
    QTest::newRow("print, year of one digit") << "print" << "25/12/2" << false;
    QTest::newRow("print, two-digit year") << "print" << "25/12/27" << true;
    QTest::newRow("print, whole date") << "print" << "25/12/2027" << true;
    QTest::newRow("week, whole date") << "week" << "25/12/2027" << true;
    QTest::newRow("next, whole date") << "next" << "25/12/2027" << true;
    QTest::newRow("Ctrl+P, whole date") << "ctrl+p" << "25/12/2027" << true;
}

// A date still being typed when a button or key acts on it is taken whole, or refused as leaving
// the field refuses it, and then nothing acts: not on the date the field gives back.
void TestTodayWindow::typedDateThenActed()
{
    QFETCH(QString, action);
    QFETCH(QString, keys);
    QFETCH(bool, acts);
    Fixture f;
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QPointer<TodayWindow> guard = w;
    QDateTimeEdit *edit = w->dateField()->editor();
    // Typed the same way whatever the machine's locale.
    edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), edit);
    // The keys use slashes and a month number, although the field displays "d MMM yyyy", so the
    // text has to be read in a form other than the displayed one.
    QTest::keyClicks(edit, keys);
    // Taken after typing and before the action, because a refused action must leave the date, view
    // and range exactly as they are at this moment.
    const QDate shown = edit->date();
    const AgendaView view = w->view();
    const AgendaRange range = w->range();

    if (action == QLatin1String("print"))
        QTest::mouseClick(w->printButton(), Qt::LeftButton);
    else if (action == QLatin1String("week"))
        QTest::mouseClick(w->viewButton(AgendaView::Week), Qt::LeftButton);
    else if (action == QLatin1String("next"))
        QTest::mouseClick(w->nextButton(), Qt::LeftButton);
    else
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);

    // Ctrl+P goes to the field itself, so unlike with the buttons the focus has no reason to leave
    // it, but both ways of printing share the same checks.
    const bool printing = action == QLatin1String("print") || action == QLatin1String("ctrl+p");
    if (acts) {
        // The date typed, a two-digit year read as the action takes the text.
        const QDate taken(2027, 12, 25);
        if (printing) {
            QCOMPARE(f.print.printed.size(), 1);
            QCOMPARE(f.print.printed[0].heading, w->heading());
            QVERIFY(w->range().first <= taken && taken <= w->range().last);
        } else if (action == QLatin1String("week")) {
            QCOMPARE(w->view(), AgendaView::Week);
            // 25 December 2027 is a Saturday, the last day of its Sunday-first week of 19 to 25
            // December.
            QVERIFY(w->range().first <= taken && taken <= w->range().last);
        } else {
            // The typed date is taken first and stepped afterwards, giving 26 December 2027.
            // Stepping from the old date would give 6 March 2025.
            QCOMPARE(w->date(), taken.addDays(1));
        }
        QVERIFY(guard);
        w->close();
        return;
    }
    // Refused where it was typed, visibly; nothing printed and the view as it was.
    QCOMPARE(f.print.printed.size(), 0);
    QCOMPARE(w->view(), view);
    QCOMPARE(w->range(), range);
    QCOMPARE(w->date(), shown);
    // Even after a click on a button that takes the focus, the user is back in the field with the
    // refused text.
    QCOMPARE(QApplication::focusWidget(), edit);
    // TypedEdit is a template, and Q_OBJECT does not work in templates, so a dynamic_cast is used
    // instead of qobject_cast.
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    QVERIFY(typed && typed->showsRefusal());
    w->close();
}

// The agenda follows the date typed once it is taken whole (a two-digit year of this century too),
// never a date the field holds while it is typed or behind a text it refused.
void TestTodayWindow::typedDateMovesTheAgendaWhenTaken()
{
    Fixture f;
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QDateTimeEdit *edit = w->dateField()->editor();
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Setting the focus on a widget that already has it does nothing, so it is cleared first in
    // case opening the window put it there.
    edit->clearFocus();
    edit->setFocus(Qt::TabFocusReason);
    // The text stops within the year, so the agenda must stay on 5 March.
    QTest::keyClicks(edit, QStringLiteral("24.12.0"));
    QCOMPARE(w->date(), QDate(2025, 3, 5));
    // The 8 completes the year as 08, and Return takes the text as 24 December 2008.
    QTest::keyClicks(edit, QStringLiteral("8"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w->date(), QDate(2008, 12, 24));
    const AgendaRange range = w->range();
    // Selects the whole text, so the next keys replace it instead of adding to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // April has 30 days, so this text is complete but names no date. It is refused: the agenda
    // stays on 2008 and the text remains for the user to correct.
    QTest::keyClicks(edit, QStringLiteral("31.04.27"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w->date(), QDate(2008, 12, 24));
    QCOMPARE(w->range(), range);
    QCOMPARE(edit->text(), QStringLiteral("31.04.27"));
    const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
    QVERIFY(typed && typed->showsRefusal());
    w->close();
}

void TestTodayWindow::caretStaysWhereItWasWhenTheDateIsTaken_data()
{
    QTest::addColumn<QString>("typed");
    // Keys after the text, as "Left" or "Shift+Left", comma-separated.
    QTest::addColumn<QString>("moves");
    // "week", "month", "day" (the buttons), "Ctrl+W", "Return".
    QTest::addColumn<QString>("take");
    QTest::addColumn<QDate>("date");
    // Where the caret and the selection's other end are in the date written out.
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("anchor");
    const QDate day(2008, 12, 24);
    // Writing the date out makes it longer: "24.12.08" has 8 characters, "24.12.2008" has 10. A
    // caret at the end therefore moves from 8 to 10.
    QTest::newRow("week button, at the end") << "24.12.08" << "" << "week" << day << 10 << 10;
    // Three steps left from position 7 of "24.1.08" give 4, just after the month. In "24.01.2008"
    // the month ends at 5.
    QTest::newRow("month button, at the month's end") << "24.1.08" << "Left,Left,Left" << "month" << QDate(2008, 1, 24)
                                                      << 5 << 5;
    QTest::newRow("day button, in the day") << "24.12.08" << "Home,Right" << "day" << day << 1 << 1;
    // The selection covers the two typed digits, 6 to 8, and must cover all four digits
    // afterwards. The caret stays at 6 and the other end goes from 8 to 10.
    QTest::newRow("Ctrl+W, the year selected") << "24.12.08" << "Shift+Left,Shift+Left" << "Ctrl+W" << day << 6 << 10;
    // Return selects the part the caret is in, as it does without typing.
    QTest::newRow("Return, in the year") << "24.12.08" << "" << "Return" << day << 10 << 6;
}

// A typed date taken by the window (a view button, its key, Return) is written out with the
// caret where the user left it, in the same part of the date.
void TestTodayWindow::caretStaysWhereItWasWhenTheDateIsTaken()
{
    QFETCH(QString, typed);
    QFETCH(QString, moves);
    QFETCH(QString, take);
    QFETCH(QDate, date);
    QFETCH(int, caret);
    QFETCH(int, anchor);
    Fixture f;
    TodayWindow *w = f.open(QDate(2025, 3, 5));
    QDateTimeEdit *edit = w->dateField()->editor();
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, typed);
    // Empty parts are skipped, so a row without moves sends no keys at all.
    for (const QString &move : moves.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // QKeySequence turns a text such as "Shift+Left" into a key and its modifiers, which are
        // then sent separately.
        const QKeySequence key(move);
        QTest::keyClick(edit, Qt::Key(key[0].key()), key[0].keyboardModifiers());
    }
    if (take == QLatin1String("Ctrl+W"))
        QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    else if (take == QLatin1String("Return"))
        QTest::keyClick(edit, Qt::Key_Return);
    else
        QTest::mouseClick(w->viewButton(take == QLatin1String("week")    ? AgendaView::Week
                                        : take == QLatin1String("month") ? AgendaView::Month
                                                                         : AgendaView::Day),
                          Qt::LeftButton);
    QCOMPARE(w->date(), date);
    // The focus must still be in the field, also after a click on a view button, or the caret
    // position would mean nothing to the user.
    QCOMPARE(QApplication::focusWidget(), edit);
    // The spin box keeps its line edit protected, so the test looks it up as a child to read the
    // caret.
    const QLineEdit *line = edit->findChild<QLineEdit *>();
    QCOMPARE(line->text(), date.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(line->cursorPosition(), caret);
    // QLineEdit reports the two ends of a selection but not which one is the anchor, so it is the
    // end where the caret is not. With a selection from 6 to 10, a caret at 6 gives 10 and a caret
    // at 10 gives 6. Without a selection both are the same.
    const int otherEnd = !line->hasSelectedText()                  ? line->cursorPosition()
        : line->selectionStart() == line->cursorPosition() ? line->selectionEnd()
                                                           : line->selectionStart();
    QCOMPARE(otherEnd, anchor);
    w->close();
}

// Widgets need a full QApplication, which QTEST_MAIN creates here.
QTEST_MAIN(TestTodayWindow)
#include "tst_todaywindow.moc"
