/*
 * Drives the appointment editor through its widgets and its manager and checks what ends up in the
 * task database, in the messages shown and in the change signals. A test builds its own Fixture,
 * which wires a fake clock, shell and dialogs to a database and a settings file in a temporary
 * folder. Editors come from the manager, either for a stored row or for a seeded new appointment;
 * the test then types, clicks or emits signals and reads the rows back. Questions are answered
 * from values the test sets beforehand, so these must be in place before the step that asks.
 * Message interceptor, text source and default locale are global to the process and are put back
 * after use.
 */
#include "appointments/ui/appointmenteditor.h"
#include "appointments/ui/appointmenteditordialogs.h"
#include "appointments/ui/appointmenteditormanager.h"
#include "controls/datefield.h"
#include "controls/linefield.h"
#include "controls/dialogbutton.h"
#include "controls/tabbutton.h"
#include "controls/typededit.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/faketranslations.h"
#include "../support/tabwalk.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "shell/appcontext.h"
#include "shell/databasemessages.h"
#include "shell/editrecovery.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/optionswidgets.h"
#include "tasksdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Takes the place of the recurrence window. It hands back exactly the pattern it was given, or
// nothing as if cancelled, so the pattern a test finds afterwards is the one the editor itself
// proposed.
struct FakeDialogs : AppointmentEditorDialogs
{
    bool saveRecurrence = false;
    // Stays empty until the window is asked for, which lets a test prove that a refused date kept
    // it from opening.
    std::optional<RecurrenceEdit> seen;
    std::optional<RecurrenceEdit> editRecurrence(QWidget *, const RecurrenceEdit &current) override
    {
        seen = current;
        return saveRecurrence ? std::optional<RecurrenceEdit>(current) : std::nullopt;
    }
};

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// The backend needs the folder, the context refers to clock, shell and settings, the manager
// refers to the context and the dialogs, and the spies listen to the context's events. Moving one
// above something it refers to would hand out a reference to an object not yet built.
struct Fixture
{
    QTemporaryDir dir;
    // Monday 3 March 2025, 09:00. Time stands still unless a test sets it, so the modified stamp
    // of a saved row can be compared exactly.
    FakeClock clock{at(2025, 3, 3, 9)};
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    Options options;
    TasksDb tasks;
    AppContext context{AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.filePath(QStringLiteral("user"))),
                       clock, shell, settings};
    FakeDialogs dialogs;
    AppointmentEditorManager manager{{&context, nullptr, &dialogs, nullptr}};
    QStringList messages;
    QList<QMessageBox::StandardButton> answers; // for questions, in order; No when empty
    // The mode and the "occurrence available" flag of each series question asked so far. Its size
    // also shows whether an action asked at all.
    QList<std::pair<RecurringItemDialog::Mode, bool>> questions;
    // Unlike the queued answers this is not used up: it answers each series question until the
    // test changes it.
    RecurringItemDialog::Choice choice = RecurringItemDialog::Choice::Series;
    QSignalSpy changed{&context.events(), &DataEvents::recordChanged};
    QSignalSpy deleted{&context.events(), &DataEvents::recordDeleted};
    QSignalSpy appointments{&context.events(), &DataEvents::appointmentsChanged};

    Fixture()
    {
        QVERIFY(tasks.open());
        context.setDatabase(&tasks.db);
        context.setOptions(&options);
        // Plain messages are answered with Ok and leave the queue alone; a question takes the
        // first queued answer. With {Cancel} queued, a second question in the same step would get
        // No, so a test must queue as many answers as it expects questions.
        setMessageInterceptor([this](const ShownMessage &m) {
            messages << m.text;
            if (!m.isQuestion)
                return QMessageBox::Ok;
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        });
        manager.setQuestion([this](RecurringItemDialog::Mode mode, bool available) {
            questions.append({mode, available});
            return choice;
        });
    }
    ~Fixture()
    {
        // The interceptor is global and holds this fixture's address, so it has to go before the
        // members it writes to.
        setMessageInterceptor({});
        // Held as a list of its own, since deleting an editor while walking the live set could
        // change that set. Deleting sends no close event, so editors with unsaved changes go
        // without a question.
        const QList<RecordWindow *> open = context.windows().openAppointmentEditors();
        for (RecordWindow *editor : open)
            delete editor->windowObject();
        // Closed editors are deleted later: before the context they refer to goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Stores the row first, because the manager opens by id. For a repeating row the manager asks
    // its series question, and the current choice decides what opens.
    AppointmentEditor *openRow(const AppointmentRecord &r)
    {
        const qint64 id = tasks.store(r);
        manager.open(id);
        return manager.editorOf(id);
    }
    // The stored row's editor, active, the keyboard in its title (null if it did not come up).
    AppointmentEditor *openRowAtTitle(const AppointmentRecord &r)
    {
        AppointmentEditor *e = openRow(r);
        if (!e)
            return nullptr;
        // A field holds the application's keyboard focus only while its window is active. Without
        // the wait, a Tab sent right afterwards could start from nowhere.
        e->activateWindow();
        if (!QTest::qWaitForWindowActive(e))
            return nullptr;
        e->titleEdit()->setFocus();
        return e;
    }
    // The seed gets its usual defaults from the rules for the day of begin; only the end is
    // replaced. An end equal to begin is possible, and endCheck uses that.
    AppointmentEditor *newEditor(Moment begin, Moment end)
    {
        AppointmentEditorState seed = AppointmentEditorRules::newOnDay(begin.date(), begin, {});
        seed.end = end;
        return manager.openNew(seed);
    }
};

// "11" every 7 days from Monday 3 Mar 2025 09:00-10:00.
AppointmentRecord weeklyByDays()
{
    // Counting 7 days on from the 3rd gives 3, 10, 17 and 24 March. The series tests rely on the
    // 17th being an occurrence and the 18th not being one.
    AppointmentRecord series = TasksDb::appointment(QStringLiteral("s"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    series.repeat = QStringLiteral("11");
    series.countVal = 7;
    return series;
}

} // namespace

class TestAppointmentEditor : public QObject
{
    Q_OBJECT

private slots:
    void newFromATimeRange()
    {
        // The time grid's New: its selected range, shown on another day, put on the calendar's day.
        Fixture f;
        // The range lies on the 7th and the calendar shows the 5th. Both dates must become the 5th
        // while 14:00 and 15:30 stay, so an editor that took the range as it is would fail here.
        AppointmentEditor *e =
            f.manager.openNewOnDay(QDate(2025, 3, 5), std::make_pair(at(2025, 3, 7, 14), at(2025, 3, 7, 15, 30)));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Appointments - add new appointment"));
        QCOMPARE(e->beginDate()->moment().date(), QDate(2025, 3, 5));
        QCOMPARE(e->beginTime()->time(), QTime(14, 0));
        QCOMPARE(e->endDate()->moment().date(), QDate(2025, 3, 5));
        QCOMPARE(e->endTime()->time(), QTime(15, 30));
    }

    void datesAndKindRefusal()
    {
        Fixture f;
        AppointmentEditor *e = f.openRow(TasksDb::appointment(QStringLiteral("a"), at(2025, 3, 3, 9), at(2025, 3, 3, 10)));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Appointments - edit appointment"));
        QVERIFY(!e->apply()->isEnabled());
        // Moving the begin carries the end along and keeps the length. One day later takes the end
        // from the 3rd to the 4th at 10:00; begin 09:30 instead of 09:00 then takes it to 10:30.
        e->beginDate()->setMoment(at(2025, 3, 4));
        QCOMPARE(e->endDate()->moment().date(), QDate(2025, 3, 4));
        QCOMPARE(e->endTime()->time(), QTime(10, 0));
        e->beginTime()->setTime(QTime(9, 30));
        QCOMPARE(e->endTime()->time(), QTime(10, 30));
        QVERIFY(e->apply()->isEnabled());

        // The begin is on the 4th by now, so an end on the 1st is too early. Choosing a repeating
        // kind must run into the same check as saving: one message, focus in the end date, the
        // kind still at the first entry, and the recurrence window not asked for.
        e->endDate()->setMoment(at(2025, 3, 1));
        emit e->kindBox()->activated(2);
        QCOMPARE(f.messages, QStringList{QStringLiteral("The End Date is earlier than the Start Date.")});
        QCOMPARE(e->focusWidget(), e->endDate()->editor());
        QCOMPARE(e->kindBox()->currentIndex(), 0);
        QCOMPARE(e->currentState().recurrence.repeat, RepeatCode::Once);
        QVERIFY(f.dialogs.seen == std::nullopt);
    }

    void presetThroughTheDialog()
    {
        Fixture f;
        AppointmentEditor *e = f.newEditor(at(2025, 3, 5, 9), at(2025, 3, 5, 10)); // a Wednesday
        f.dialogs.saveRecurrence = true;
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user. A real pick does both, so the test does both.
        e->kindBox()->setCurrentIndex(2);
        emit e->kindBox()->activated(2);
        AppointmentEditorState s = e->currentState();
        // The begin is a Wednesday and the fourth of seven places is set, so the text counts from
        // Sunday. The fake returned its input unchanged, so this day, the count of 1 and the open
        // end are the editor's own proposal.
        QCOMPARE(RecurrencePattern::weekDaysText(s.recurrence.weekDays), QStringLiteral("0001000"));
        QCOMPARE(s.recurrence.countVal, 1);
        QCOMPARE(s.recurrence.perType, SeriesEnd::Never);
        // Once a recurrence is set, the begin and end can no longer be edited in the main window.
        // The casts are needed because the braces hold different widget classes and the loop wants
        // one type.
        for (QWidget *w : {static_cast<QWidget *>(e->beginDate()), static_cast<QWidget *>(e->beginTime()),
                           static_cast<QWidget *>(e->endDate()), static_cast<QWidget *>(e->endTime())})
            QVERIFY(!w->isEnabled());
        QCOMPARE(e->kindBox()->currentIndex(), 2);

        // A cancelled dialog puts everything back, the kind box included.
        AppointmentEditor *other = f.newEditor(at(2025, 3, 5, 9), at(2025, 3, 5, 10));
        f.dialogs.saveRecurrence = false;
        // Taken before the kind box is touched. Comparing the whole state catches a leftover in a
        // field that the single checks below would not look at.
        const AppointmentEditorState before = other->currentState();
        other->kindBox()->setCurrentIndex(3);
        emit other->kindBox()->activated(3);
        QCOMPARE(other->currentState(), before);
        QCOMPARE(other->kindBox()->currentIndex(), 0);
        QVERIFY(other->beginDate()->isEnabled());
        // A choice that was cancelled must not count as a change, or closing would ask about
        // saving nothing.
        QVERIFY(!other->apply()->isEnabled());
    }

    void numbersAndCompletion()
    {
        Fixture f;
        AppointmentEditor *e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        QVERIFY(e->reminderBox()->checkState() == Qt::Checked);
        // 40 is accepted and becomes the value to fall back on. The blank text is then refused
        // with a message and the field returns to 40 rather than to 0 or to nothing.
        e->completionEdit()->edit()->setText(QStringLiteral("40"));
        e->completionEdit()->edit()->setText(QString());
        QCOMPARE(f.messages.value(0), QStringLiteral("Invalid input value. Please enter a value between 0 and 100."));
        QCOMPARE(e->completionEdit()->edit()->text(), QStringLiteral("40"));
        // A number above the range is brought down to its top: 150 becomes 100, both in the text
        // shown and in the value behind it.
        e->amountEdit()->edit()->setText(QStringLiteral("150"));
        QCOMPARE(e->amountEdit()->edit()->text(), QStringLiteral("100"));
        QCOMPARE(e->amountEdit()->position(), 100);

        // A finished appointment needs no reminder: reaching 100 unticks the box, and with it the
        // amount, the unit and the alarm button are disabled.
        e->completionEdit()->edit()->setText(QStringLiteral("100"));
        QCOMPARE(e->reminderBox()->checkState(), Qt::Unchecked);
        QVERIFY(!e->amountEdit()->isEnabled());
        QVERIFY(!e->unitBox()->isEnabled());
        QVERIFY(!e->alarmButton()->isEnabled());

        AppointmentRecord grayed = TasksDb::appointment(QStringLiteral("g"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        // A stored G shows as the half-ticked state. The lead cannot be edited then, and showing
        // the row must not by itself enable Apply.
        grayed.remindCheck = QStringLiteral("G");
        grayed.remindBefore = 15;
        grayed.remindBeforeVal = QStringLiteral("0");
        AppointmentEditor *g = f.openRow(grayed);
        QCOMPARE(g->reminderBox()->checkState(), Qt::PartiallyChecked);
        QVERIFY(!g->amountEdit()->isEnabled());
        QVERIFY(!g->apply()->isEnabled());
        // Completion unticks a ticked box, but a half-ticked one stays as it is. Otherwise the G
        // in the row would be lost on the next save.
        g->completionEdit()->edit()->setText(QStringLiteral("100"));
        QCOMPARE(g->reminderBox()->checkState(), Qt::PartiallyChecked);

        AppointmentEditor *m = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        m->completionEdit()->edit()->setText(QStringLiteral("40"));
        // The button must have the same effect as typing 100, including the unticked reminder,
        // although the field held 40 before.
        m->completedButton()->click();
        QCOMPARE(m->completionEdit()->position(), 100);
        QCOMPARE(m->reminderBox()->checkState(), Qt::Unchecked);
    }

    void calendarPickReachesItsOwnEditor()
    {
        Fixture f;
        AppointmentEditor *first = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        AppointmentEditor *second = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        // Both editors start from the same seed, so a date delivered to the wrong one would show.
        // The picked day replaces the date and keeps the time: the 8th at 10:00, while the first
        // editor stays on the 3rd and unchanged.
        second->endDate()->deliverPickedDate(QDate(2025, 3, 8));
        QCOMPARE(second->currentState().end, at(2025, 3, 8, 10));
        QCOMPARE(first->currentState().end, at(2025, 3, 3, 10));
        QVERIFY(!first->apply()->isEnabled());
    }

    void keys()
    {
        Fixture f;
        // Closing may delete the editor at once or later. The guarded pointer turns null when that
        // happens, which is why the checks after closing accept either a null pointer or a hidden
        // window.
        QPointer<AppointmentEditor> e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        QTest::keyClick(e->titleEdit(), Qt::Key_S, Qt::ControlModifier); // Apply disabled: nothing
        QCOMPARE(f.tasks.all().size(), 0);
        // The shortcut must be swallowed even while Apply is disabled, and not leave an "s" in the
        // title.
        QVERIFY(e->titleEdit()->text().isEmpty());

        // Enter in a description is a paragraph, not OK.
        RichTextView *view = e->richText()->view(RichTextEditor::Page::General);
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("x"));
        QTest::keyClick(view, Qt::Key_Return);
        // The paragraph with "x" and the empty one that Return began.
        QCOMPARE(e->richText()->document()->blockCount(), 2);
        QCOMPARE(f.tasks.all().size(), 0);

        // Esc asks; Cancel keeps, No closes without saving.
        f.answers = {QMessageBox::Cancel};
        QTest::keyClick(e->titleEdit(), Qt::Key_Escape);
        QCOMPARE(f.messages.last(), QStringLiteral("Record was modified. Save changes?"));
        QVERIFY(e->isVisible());
        f.answers = {QMessageBox::Cancel};
        QVERIFY(!e->closeRecord()); // what Exit does: Cancel keeps the editor (and Exit stops)
        QVERIFY(e->isVisible());
        f.answers = {QMessageBox::No};
        QTest::keyClick(e->titleEdit(), Qt::Key_Escape);
        QVERIFY(!e || !e->isVisible());
        QCOMPARE(f.tasks.all().size(), 0);

        // Enter in the title is OK.
        QPointer<AppointmentEditor> g = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        g->titleEdit()->setText(QStringLiteral("Dentist"));
        // The same key as in the description above, with the opposite result: from the title it
        // stores the row and closes the window.
        QTest::keyClick(g->titleEdit(), Qt::Key_Return);
        QCOMPARE(f.tasks.all().size(), 1);
        QVERIFY(!g || !g->isVisible());
    }

    void placement()
    {
        Fixture f;
        // Only the left edge is stored, with no width, height or top. Such an incomplete placement
        // must not shrink or stretch the window, so the designed size applies.
        f.settings.writeInt(QStringLiteral("Tasks/AppLeft"), 3);
        f.settings.commit();
        AppointmentEditor *e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        QVERIFY(e->pos().x() != 3 || e->size() == AppointmentEditor::designedSize());
        QCOMPARE(e->size(), AppointmentEditor::designedSize());

        // Written while the editor is already open, so they do not move it. They are there to show
        // whether closing overwrites them.
        f.settings.writeInt(QStringLiteral("Tasks/AppWidth"), 500);
        f.settings.writeInt(QStringLiteral("Tasks/AppHeight"), 400);
        f.settings.writeInt(QStringLiteral("Tasks/AppTop"), 7);
        f.settings.commit();
        // Closing a maximized window stores the flag but leaves the normal placement alone: the
        // width stays 500 and the left edge 3. Storing the maximized size instead would lose what
        // the window should return to.
        e->showMaximized();
        e->close();
        QCOMPARE(f.settings.readInt(QStringLiteral("Tasks/AppWidth"), 0), 500);
        QCOMPARE(f.settings.readInt(QStringLiteral("Tasks/AppLeft"), 0), 3);
        QVERIFY(f.settings.readBool(QStringLiteral("Tasks/AppMaximized"), false));
    }

    void texts()
    {
        Fixture f;
        FakeTranslations t;
        // Just two keys have a translation. "Low" is not among them and must come through
        // unchanged, and the window title is looked up by a key that differs from its English
        // text.
        t.texts.insert(QStringLiteral("Priority High"), QStringLiteral("Hoch"));
        t.texts.insert(QStringLiteral("TASKS LIST - add new appointment"), QStringLiteral("Neuer Termin"));
        AppointmentEditor *e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        QCOMPARE(e->windowTitle(), QStringLiteral("Appointments - add new appointment"));
        e->priorityBox()->setCurrentIndex(2);
        // Choosing a priority counts as an edit and may have enabled Apply. It is switched off
        // here so that the check further down shows that translating does not switch it on again.
        e->apply()->setEnabled(false);
        setActiveTextSource(&t);
        // Translating changes the entries of the boxes, yet the chosen priority must stay at the
        // third one and the change must not pass for an edit by the user.
        e->translateTexts();
        QCOMPARE(e->priorityBox()->currentIndex(), 2);
        QCOMPARE(e->priorityBox()->itemText(0), QStringLiteral("Hoch"));
        QCOMPARE(e->priorityBox()->itemText(2), QStringLiteral("Low"));
        QCOMPARE(e->windowTitle(), QStringLiteral("Neuer Termin"));
        QVERIFY(!e->apply()->isEnabled());
        // The state keeps the English caption whatever the window shows, so changing the language
        // does not alter the state.
        QCOMPARE(e->currentState().modeCaption, QStringLiteral("Appointments - add new appointment"));
        const QStringList before{e->windowTitle(), e->kindBox()->itemText(1), e->ok()->caption()};
        // A second run must give the same captions. If it looked up the text now shown instead of
        // the original key, "Neuer Termin" would have no entry.
        e->translateTexts();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{e->windowTitle(), e->kindBox()->itemText(1), e->ok()->caption()}), before);
        // The source is a local object and the pointer to it is global, so it is withdrawn before
        // the object goes.
        setActiveTextSource(nullptr);
    }

    // --- Save ---

    void applyThenOk()
    {
        Fixture f;
        AppointmentEditor *e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 9, 30));
        e->titleEdit()->setText(QStringLiteral("Dentist"));
        e->apply()->performClick();
        QList<AppointmentRecord> rows = f.tasks.all();
        QCOMPARE(rows.size(), 1);
        // A new editor has its reminder ticked with a lead of 15 minutes, so 09:00 gives 08:45.
        QCOMPARE(rows[0].remind, std::optional<Moment>(at(2025, 3, 3, 8, 45)));
        QCOMPARE(rows[0].remindCheck, std::optional<QString>(QStringLiteral("Y")));
        QCOMPARE(rows[0].modified, std::optional<Moment>(at(2025, 3, 3, 9)));
        // Applying turns the new appointment into an existing one: the caption changes and the
        // editor takes the row's id. Without that id the OK below would insert a second row
        // instead of updating the first.
        QCOMPARE(e->windowTitle(), QStringLiteral("Appointments - edit appointment"));
        QCOMPARE(e->recordId(), rows[0].id);
        QVERIFY(!e->apply()->isEnabled());
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(f.changed[0], (QVariantList{QVariant::fromValue(RecordKind::Appointment), *rows[0].id}));
        QCOMPARE(f.appointments.size(), 1);

        e->titleEdit()->setText(QStringLiteral("Dentist 2"));
        e->ok()->performClick();
        rows = f.tasks.all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].task, std::optional<QString>(QStringLiteral("Dentist 2")));
        // One more of each signal for the second save. A save that announced itself twice would
        // make listeners reload twice.
        QCOMPARE(f.changed.size(), 2);
        QCOMPARE(f.appointments.size(), 2);
        QVERIFY(f.context.windows().openAppointmentEditors().isEmpty());
    }

    void endCheck()
    {
        Fixture f;
        AppointmentEditor *e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 9));
        // One minute before the begin of 09:00 is refused, and the focus goes to the end date even
        // though the time was changed. At 09:00 the two are equal, which is allowed, so an
        // appointment of no length can be saved.
        e->endTime()->setTime(QTime(8, 59));
        e->ok()->performClick();
        QCOMPARE(f.messages, QStringList{QStringLiteral("The End Date is earlier than the Start Date.")});
        QCOMPARE(f.tasks.all().size(), 0);
        QCOMPARE(e->focusWidget(), e->endDate()->editor());
        e->endTime()->setTime(QTime(9, 0));
        e->apply()->performClick();
        QCOMPARE(f.tasks.all().size(), 1);
    }

    void reminderColumns()
    {
        Fixture f;
        // Ten minutes after midnight, so that the lead decides the day of the reminder: 15 minutes
        // lead to 23:55 on the day before, which a series refuses, and 10 minutes to 00:00 on the
        // same day, which is accepted.
        AppointmentRecord series = TasksDb::appointment(QStringLiteral("s"), at(2025, 3, 3, 0, 10), at(2025, 3, 3, 1));
        series.repeat = QStringLiteral("11");
        series.countVal = 1;
        series.remindCheck = QStringLiteral("Y");
        series.remindBefore = 15;
        series.remindBeforeVal = QStringLiteral("0");
        const qint64 id = f.tasks.store(series);
        f.choice = RecurringItemDialog::Choice::Series;
        f.manager.open(id);
        AppointmentEditor *e = f.manager.editorOf(id);
        QVERIFY(e);
        QVERIFY(!e->beginDate()->isEnabled());
        // The stored lead is already 15, so setting 15 directly would change no text. Going by way
        // of 16 makes it an edit while ending at the same number.
        e->amountEdit()->edit()->setText(QStringLiteral("16"));
        e->amountEdit()->edit()->setText(QStringLiteral("15"));
        e->ok()->performClick();
        QCOMPARE(f.messages.last().left(40), QStringLiteral("The reminder for an occurrence of the ta"));
        QCOMPARE(f.tasks.read(id)->modified, series.modified);
        e->amountEdit()->edit()->setText(QStringLiteral("10"));
        e->ok()->performClick();
        QCOMPARE(f.tasks.all().size(), 1);
        // 00:10 less 10 minutes is exactly midnight, the earliest moment still on the occurrence's
        // own day.
        QCOMPARE(f.tasks.read(id)->remind, std::optional<Moment>(at(2025, 3, 3, 0, 0)));

        AppointmentRecord grayed = TasksDb::appointment(QStringLiteral("g"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        grayed.remindCheck = QStringLiteral("G");
        // A moment of its own, set apart from the begin and the lead. Saving a new title must
        // write it back as it was and not work it out again while the box is half-ticked.
        grayed.remind = at(2025, 3, 1, 7);
        grayed.remindBefore = 5;
        grayed.remindBeforeVal = QStringLiteral("1");
        AppointmentEditor *g = f.openRow(grayed);
        g->titleEdit()->setText(QStringLiteral("g2"));
        g->ok()->performClick();
        AppointmentRecord stored = f.tasks.all().last();
        QCOMPARE(stored.remindCheck, std::optional<QString>(QStringLiteral("G")));
        QCOMPARE(stored.remind, grayed.remind);

        AppointmentEditor *u = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        u->reminderBox()->click();
        QCOMPARE(u->reminderBox()->checkState(), Qt::Unchecked);
        u->ok()->performClick();
        stored = f.tasks.all().last();
        // Unticking clears the moment to null, but the other columns get a value: N, a lead of 0,
        // "0" for the alarm action and empty texts. An empty text in an optional is not the same
        // as no value, so a null in those columns would fail here.
        QCOMPARE(stored.remind, std::nullopt);
        QCOMPARE(stored.remindCheck, std::optional<QString>(QStringLiteral("N")));
        QCOMPARE(stored.remindBefore, std::optional<qint64>(0));
        QCOMPARE(stored.remindBeforeVal, std::optional<QString>(QString()));
        QCOMPARE(stored.alarmAction, std::optional<QString>(QStringLiteral("0")));
        QCOMPARE(stored.alarmTasks, std::optional<QString>(QString()));
        QCOMPARE(stored.playSound, std::optional<QString>(QString()));
        QCOMPARE(stored.soundFile, std::optional<QString>(QString()));
    }

    void tabReachesEveryControlInReadingOrder()
    {
        Fixture f;
        QPointer<AppointmentEditor> e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QList<QWidget *> expected{e->titleEdit(), e->beginDate()->editor(), e->beginTime(), e->endDate()->editor(),
                                  e->endTime(), e->reminderBox(), e->amountEdit()->edit(), e->unitBox(),
                                  e->priorityBox(), e->completionEdit()->edit(), e->kindBox(),
                                  e->richText()->view(RichTextEditor::Page::General), e->ok(), e->cancel(),
                                  e->apply(), e->generalTab(), e->descriptionTab()};
        // Then the toolbar's pictures, after the buttons: Tab from a field still reaches the next field.
        for (QWidget *stop : e->richText()->compactToolbar()->tabStops())
            if (stop->isEnabled())
                expected << stop;
        // Apply is enabled once something changed; the walk is the same either way.
        e->titleEdit()->setText(QStringLiteral("Dentist"));
        const QList<QWidget *> walked = tabWalk(e->titleEdit());
        // The names come first because a failure then prints readable text. The pointers below
        // prove that these are the very same widgets and not others of the same name.
        QCOMPARE(namesOf(walked), namesOf(expected));
        QCOMPARE(walked, expected);
        // Backwards the same ring.
        e->titleEdit()->setFocus();
        // Going backwards from the first stop must wrap round to the last one, the end of the
        // toolbar, and then go to the one before it.
        QTest::keyClick(e->titleEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected.last());
        QTest::keyClick(expected.last(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected.at(expected.size() - 2));
        // Each date and time field takes one Tab, not one per section.
        QCOMPARE(dateTimeFieldsHoldingTab(e), QStringList());
    }

    // Keyboard only: a title, Tab to the begin time, a whole time typed, Enter.
    void typedBeginTimeIsStored()
    {
        Fixture f;
        QPointer<AppointmentEditor> e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        e->titleEdit()->setFocus();
        QTest::keyClicks(e->titleEdit(), QStringLiteral("Late call"));
        QTest::keyClick(e->titleEdit(), Qt::Key_Tab);
        // The first Tab goes from the title to the begin date, this one from there to the begin
        // time.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), e->beginTime());
        QTest::keyClicks(e->beginTime(), QStringLiteral("23"));
        // Shift arrives as a key of its own, as from a real keyboard. It must not end the typing
        // between the hours and the minutes.
        QTest::keyPress(e->beginTime(), Qt::Key_Shift);
        QTest::keyClick(e->beginTime(), ':', Qt::ShiftModifier);
        QTest::keyRelease(e->beginTime(), Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClicks(e->beginTime(), QStringLiteral("45"));
        QTest::keyClick(e->beginTime(), Qt::Key_Return);
        QCOMPARE(f.tasks.all().size(), 1);
        QCOMPARE(f.tasks.all().last().bDate, std::optional<Moment>(at(2025, 3, 3, 23, 45)));
        // The typed begin keeps the length of one hour: 23:45 plus an hour is 00:45 on the next
        // day, so the end date moves along as well.
        QCOMPARE(f.tasks.all().last().endDate, std::optional<Moment>(at(2025, 3, 4, 0, 45)));
    }

    // A date still being typed when a key or button saves: it is taken whole, or refused as
    // leaving the field refuses it, and then nothing is saved.
    void typedDateThenSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        // "return", "enter" (keypad), "ctrl+s", "ok" (a click), "esc yes" (Escape, then Yes).
        QTest::addColumn<QString>("save");
        // Invalid: nothing saved.
        QTest::addColumn<QDate>("saved");
        // An invalid date in this column marks the rows whose text must be refused.
        const QDate none;
        QTest::newRow("half-typed year, Return") << "begin" << "25/12/202" << "return" << none;
        QTest::newRow("half-typed year, keypad Enter") << "begin" << "25/12/202" << "enter" << none;
        QTest::newRow("half-typed year, Ctrl+S") << "begin" << "25/12/202" << "ctrl+s" << none;
        QTest::newRow("half-typed year, OK clicked") << "begin" << "25/12/202" << "ok" << none;
        QTest::newRow("half-typed year, Escape and Yes") << "begin" << "25/12/202" << "esc yes" << none;
        QTest::newRow("half-typed year in the end date, Return") << "end" << "25/12/202" << "return" << none;
        // Tab must not turn the unfinished year into a date. The refusal has to last past the
        // attempt to leave and stop the click on OK as well.
        QTest::newRow("half-typed year, Tab, OK clicked") << "begin" << "25/12/202" << "tab ok" << none;
        // The recurrence window starts from the begin typed: a refused one keeps it closed.
        QTest::newRow("half-typed year, Customize") << "begin" << "25/12/202" << "customize" << none;
        QTest::newRow("half-typed year in the end date, Customize") << "end" << "25/12/202" << "customize" << none;
        // Two digits are a complete year: 27 is taken as 2027 and 87 below as 1987, so the border
        // between the centuries lies somewhere between them. One digit or three are refused.
        QTest::newRow("two-digit year, Return") << "begin" << "25/12/27" << "return" << QDate(2027, 12, 25);
        QTest::newRow("two-digit year, Tab, OK clicked") << "begin" << "25/12/27" << "tab ok" << QDate(2027, 12, 25);
        QTest::newRow("a birth year's two digits, Return") << "begin" << "17/5/87" << "return" << QDate(1987, 5, 17);
        QTest::newRow("year of one digit, Return") << "begin" << "25/12/2" << "return" << none;
        QTest::newRow("whole date, Return") << "begin" << "25/12/2027" << "return" << QDate(2027, 12, 25);
        QTest::newRow("whole date, Ctrl+S") << "begin" << "25/12/2027" << "ctrl+s" << QDate(2027, 12, 25);
        QTest::newRow("whole date, OK clicked") << "begin" << "25/12/2027" << "ok" << QDate(2027, 12, 25);
        QTest::newRow("whole date in the end date, Return") << "end" << "26/12/2027" << "return" << QDate(2027, 12, 26);
    }

    void typedDateThenSave()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, save);
        QFETCH(QDate, saved);
        Fixture f;
        f.clock.set(at(2026, 3, 1, 9));
        QPointer<AppointmentEditor> e =
            f.openRow(TasksDb::appointment(QStringLiteral("Dentist"), at(2026, 3, 3, 10), at(2026, 3, 3, 11)));
        QVERIFY(e);
        const qint64 id = f.tasks.all().last().id.value();
        const bool begin = field == QLatin1String("begin");
        DateField *date = begin ? e->beginDate() : e->endDate();
        QDateTimeEdit *edit = date->editor();
        // The date as the user of the report saw it, whatever the machine's locale.
        edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        // Reached as the keyboard reaches it: Tab lands on its first section.
        QWidget *before = begin ? static_cast<QWidget *>(e->titleEdit()) : e->beginTime();
        // The field before it in the Tab order: the title for the begin date, the begin time for
        // the end date.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, keys);
        // What the field holds after typing and before saving. A refusal must leave it at that and
        // not jump back to the stored date or on to a guessed one.
        const QDate shown = edit->date();

        if (save == QLatin1String("return"))
            QTest::keyClick(edit, Qt::Key_Return);
        else if (save == QLatin1String("enter"))
            QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        else if (save == QLatin1String("ctrl+s"))
            QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        else if (save == QLatin1String("ok"))
            QTest::mouseClick(e->ok(), Qt::LeftButton);
        else if (save == QLatin1String("tab ok")) {
            QTest::keyClick(edit, Qt::Key_Tab);
            QTest::mouseClick(e->ok(), Qt::LeftButton);
        } else if (save == QLatin1String("customize")) {
            // Set so that an opened window would return a pattern and leave its mark. The window
            // must stay closed, and the OK after it must be refused too, since the unfinished date
            // still stands.
            f.dialogs.saveRecurrence = true;
            QTest::mouseClick(e->customizeButton(), Qt::LeftButton);
            QVERIFY(!f.dialogs.seen);
            QTest::mouseClick(e->ok(), Qt::LeftButton);
        }
        else {
            // Escape leads to the question about saving. Yes then takes the same path as OK and
            // has to respect the refusal.
            f.answers = {QMessageBox::Yes};
            QTest::keyClick(edit, Qt::Key_Escape);
        }

        const AppointmentRecord stored = f.tasks.read(id).value();
        if (saved.isValid()) {
            // Only the date was typed, so the time is the stored row's own: 10:00 for the begin,
            // 11:00 for the end.
            const Moment expected = begin ? at(saved.year(), saved.month(), saved.day(), 10)
                                          : at(saved.year(), saved.month(), saved.day(), 11);
            QCOMPARE(begin ? stored.bDate : stored.endDate, std::optional<Moment>(expected));
            QCOMPARE(f.changed.size(), 1);
            return;
        }
        // Refused where it was typed, visibly; the editor stays open with the date it shows.
        QCOMPARE(f.changed.size(), 0);
        QCOMPARE(stored.bDate, std::optional<Moment>(at(2026, 3, 3, 10)));
        QCOMPARE(stored.endDate, std::optional<Moment>(at(2026, 3, 3, 11)));
        QVERIFY(e && e->isVisible());
        QCOMPARE(QApplication::focusWidget(), edit);
        // The field hands out its editor as a plain QDateTimeEdit. The refused state belongs to
        // the derived class, hence the cast.
        const auto *typed = dynamic_cast<TypedEdit<QDateTimeEdit> *>(edit);
        QVERIFY(typed && typed->showsRefusal());
        QCOMPARE(edit->date(), shown);
        QCOMPARE(edit->findChild<QLineEdit *>()->palette().color(QPalette::Text), QColor(Qt::red));
        // Refused again on every Return and OK while the text typed stands; nothing saved.
        const QString typedText = edit->text();
        // The last part of the typed keys, "202" from "25/12/202", must still stand at the end of
        // the field, so the user can finish the year instead of starting over.
        QVERIFY(typedText.endsWith(keys.section(QLatin1Char('/'), -1)));
        // Two rounds of Return and OK make four more attempts. A field that complained once and
        // then let the text through, or tidied it up, would be caught here.
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::mouseClick(e->ok(), Qt::LeftButton);
        }
        QCOMPARE(f.changed.size(), 0);
        QCOMPARE(f.tasks.read(id)->bDate, std::optional<Moment>(at(2026, 3, 3, 10)));
        QVERIFY(e && e->isVisible());
        QCOMPARE(edit->text(), typedText);
        QVERIFY(typed->showsRefusal());
    }

    void typedDateInTheLocalesOrder_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("keys");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale british(QLocale::English, QLocale::UnitedKingdom);
        const QLocale german(QLocale::German, QLocale::Germany);
        // A 25 cannot be a month, so reading the parts in the wrong order cannot end in another
        // valid date unnoticed.
        QTest::newRow("month first") << us << "12/25/2027";
        QTest::newRow("day first") << german << "25.12.2027";
        // A two-digit year is the year it names.
        QTest::newRow("month first, two-digit year") << us << "12/25/27";
        QTest::newRow("day first, slashes, two-digit year") << british << "25/12/27";
        QTest::newRow("day first, two-digit year") << german << "25.12.27";
    }

    // Both locales show a two-digit year in their short format: a four-digit year typed is saved whole.
    void typedDateInTheLocalesOrder()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, keys);
        const QLocale before;
        // Set before the fixture exists, because widgets take the default locale when they are
        // created. The guard puts the old one back even when a failed check leaves the function
        // early.
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        Fixture f;
        f.clock.set(at(2026, 3, 1, 9));
        QPointer<AppointmentEditor> e =
            f.openRowAtTitle(TasksDb::appointment(QStringLiteral("Dentist"), at(2026, 3, 3, 10), at(2026, 3, 3, 11)));
        QVERIFY(e);
        const qint64 id = f.tasks.all().last().id.value();
        QTest::keyClick(e->titleEdit(), Qt::Key_Tab);
        QDateTimeEdit *edit = e->beginDate()->editor();
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, keys);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f.tasks.read(id)->bDate, std::optional<Moment>(at(2027, 12, 25, 10)));
    }

    void typedAmPmIsStored_data()
    {
        // "tab": Tab to the begin time, then the keys; "end": then End to the AM/PM part.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<Moment>("stored");
        // The row begins at 19:05, shown as 7:05 PM. An "a" makes that 07:05 with hour and minutes
        // untouched, while "9:30 p" gives 9 + 12, so 21:30.
        QTest::newRow("whole time with a") << "tab" << "7:05 a" << at(2026, 3, 3, 7, 5);
        QTest::newRow("a into the PM part") << "end" << "a" << at(2026, 3, 3, 7, 5);
        QTest::newRow("capital A into the PM part") << "end" << "A" << at(2026, 3, 3, 7, 5);
        QTest::newRow("whole time with p") << "tab" << "9:30 p" << at(2026, 3, 3, 21, 30);
    }

    // In a 12-hour time the letter typed into the AM/PM part chooses it; Return saves that.
    void typedAmPmIsStored()
    {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(Moment, stored);
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        Fixture f;
        f.clock.set(at(2026, 3, 1, 9));
        QPointer<AppointmentEditor> e =
            f.openRowAtTitle(TasksDb::appointment(QStringLiteral("Call"), at(2026, 3, 3, 19, 5), at(2026, 3, 3, 19, 35)));
        QVERIFY(e);
        const qint64 id = f.tasks.all().last().id.value();
        QTest::keyClick(e->titleEdit(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), e->beginTime());
        // Makes sure that the field really shows a 12-hour time; without an AM/PM part the letters
        // below would test nothing.
        QCOMPARE(e->beginTime()->text(), QStringLiteral("7:05 PM"));
        if (start == QLatin1String("end"))
            QTest::keyClick(e->beginTime(), Qt::Key_End);
        QTest::keyClicks(e->beginTime(), keys);
        QTest::keyClick(e->beginTime(), Qt::Key_Return);
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(f.tasks.read(id)->bDate, std::optional<Moment>(stored));
    }

    void saveAfterSnoozeKeepsTheSnooze_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<Moment>("remind");
        // The clock stands at 14:03, and an hour of snooze gives 15:03. A new title must leave
        // that moment alone. A new lead of 20 minutes replaces it: 14:10 less 20 is 13:50, even
        // though that has already passed.
        QTest::newRow("title only") << QString() << at(2025, 3, 3, 15, 3);
        QTest::newRow("lead changed") << QStringLiteral("20") << at(2025, 3, 3, 13, 50);
    }

    void saveAfterSnoozeKeepsTheSnooze()
    {
        QFETCH(QString, amount);
        QFETCH(Moment, remind);
        Fixture f;
        f.clock.set(at(2025, 3, 3, 14, 3));
        // Listed by the reminder window: given, no moment.
        AppointmentRecord listed = TasksDb::appointment(QStringLiteral("Dentist"), at(2025, 3, 3, 14, 10), at(2025, 3, 3, 15));
        listed.remindCheck = QStringLiteral("G");
        listed.remindBefore = 10;
        listed.remindBeforeVal = QStringLiteral("0");
        AppointmentEditor *e = f.openRow(listed);
        QVERIFY(e);
        const qint64 id = f.tasks.all().last().id.value();
        // Snoozed by an hour from the window, which ticks the open editor's box.
        QVERIFY(f.tasks.db.exec(QStringLiteral("UPDATE Tasks SET Remind = ?, Remind_Check = 'Y' WHERE ID = ?"),
                                {at(2025, 3, 3, 15, 3).toSerial(), id}));
        // Tells the editor that the reminder is on again. The save below must then write Y with
        // the snoozed moment and not the G without a moment that it had loaded.
        e->reminderSnoozed();
        e->titleEdit()->setText(QStringLiteral("Dentist at ten past"));
        if (!amount.isEmpty())
            e->amountEdit()->edit()->setText(amount);
        e->ok()->performClick();
        QCOMPARE(f.tasks.read(id)->task, std::optional<QString>(QStringLiteral("Dentist at ten past")));
        QCOMPARE(f.tasks.read(id)->remind, std::optional<Moment>(remind));
        QCOMPARE(f.tasks.read(id)->remindCheck, std::optional<QString>(QStringLiteral("Y")));
    }

    void descriptions()
    {
        Fixture f;
        AppointmentEditor *e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        RichTextView *general = e->richText()->view(RichTextEditor::Page::General);
        general->setFocus();
        // Two Returns leave nothing but empty paragraphs. That counts as no description: empty
        // bytes are stored, not a document made of blank lines.
        QTest::keyClick(general, Qt::Key_Return);
        QTest::keyClick(general, Qt::Key_Return);
        e->ok()->performClick();
        QCOMPARE(f.tasks.all().last().description, std::optional<QByteArray>(QByteArray()));

        AppointmentEditor *d = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        d->descriptionTab()->performClick();
        RichTextView *page = d->richText()->view(RichTextEditor::Page::Description);
        QTest::keyClicks(page, QStringLiteral("Bring the card"));
        d->ok()->performClick();
        QByteArray stored = f.tasks.all().last().description.value_or(QByteArray());
        QVERIFY(!stored.isEmpty());
        QTextDocument doc;
        e = f.newEditor(at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        // Loaded into a third editor, so the text must come from the stored bytes and not from a
        // view that still holds it.
        e->richText()->load(stored);
        QVERIFY(e->richText()->document()->toPlainText().contains(QStringLiteral("Bring the card")));

        // Foreign bytes go back as they were while nobody edits the description.
        AppointmentRecord foreign = TasksDb::appointment(QStringLiteral("f"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        foreign.description = QByteArray("{\\rtf1 not ours}");
        // Matches no entry of the box, so nothing is selected. An editor that saved the box's
        // choice regardless would overwrite the 7 although nobody touched it.
        foreign.priority = QStringLiteral("7");
        AppointmentEditor *x = f.openRow(foreign);
        QCOMPARE(x->priorityBox()->currentIndex(), -1);
        x->titleEdit()->setText(QStringLiteral("f2"));
        x->ok()->performClick();
        QCOMPARE(f.tasks.all().last().description, foreign.description);
        QCOMPARE(f.tasks.all().last().priority, foreign.priority);
    }

    void unsavedChangesComeBack()
    {
        Fixture f;
        const QString file = f.dir.filePath(QStringLiteral("kept.dat"));
        const QString db = f.dir.filePath(QStringLiteral("records.db"));
        EditRecovery recovery(f.context.windows(), file, [db] { return db; });

        const qint64 id = f.tasks.store(weeklyByDays());
        QCOMPARE(f.manager.open(id), std::optional<qint64>(id));
        AppointmentEditor *series = f.manager.editorOf(id);
        // Nothing has been edited yet, so there is nothing to keep and no write is reported.
        QVERIFY(!recovery.writeNow());
        series->titleEdit()->setText(QStringLiteral("Swimming"));
        series->priorityBox()->setCurrentIndex(0);
        QTextCursor(series->richText()->document()).insertText(QStringLiteral("Bring a towel"));
        AppointmentEditor *fresh = f.newEditor(at(2025, 3, 5, 14), at(2025, 3, 5, 15, 30));
        fresh->titleEdit()->setText(QStringLiteral("Dentist"));
        fresh->reminderBox()->setCheckState(Qt::Unchecked);

        QVERIFY(recovery.writeNow());
        // Deleted without closing, as when the program ends abruptly: no question is asked and
        // nothing is saved, so the kept file is the one source left.
        delete series;
        delete fresh;
        const QList<RecoveredEdit> kept = EditRecovery::takeKept(file, db);
        QCOMPARE(kept.size(), 2);
        // The count before reopening. The kept edit already belongs to the whole series, so the
        // question about series or occurrence must not come again.
        const int asked = f.questions.size();
        for (const RecoveredEdit &edit : kept)
            QVERIFY(f.manager.openRecovered(edit));
        QCOMPARE(f.questions.size(), asked); // the series opens as it was edited, without asking

        AppointmentEditor *again = f.manager.editorOf(id);
        QVERIFY(again);
        QVERIFY(again->isDirty());
        QCOMPARE(again->titleEdit()->text(), QStringLiteral("Swimming"));
        QCOMPARE(again->priorityBox()->currentIndex(), 0);
        QVERIFY(!again->beginDate()->isEnabled());
        QCOMPARE(again->richText()->document()->toPlainText(), QStringLiteral("Bring a towel"));
        // An appointment that has not been stored has no id yet, and the manager finds its editor
        // under 0.
        AppointmentEditor *freshAgain = f.manager.editorOf(0);
        QVERIFY(freshAgain);
        QVERIFY(freshAgain->isDirty());
        QCOMPARE(freshAgain->titleEdit()->text(), QStringLiteral("Dentist"));
        QCOMPARE(freshAgain->currentState().begin, at(2025, 3, 5, 14));
        QCOMPARE(freshAgain->currentState().end, at(2025, 3, 5, 15, 30));
        QCOMPARE(freshAgain->reminderBox()->checkState(), Qt::Unchecked);

        // Saved, the series row takes the kept changes and stays a series.
        again->ok()->performClick();
        const AppointmentRecord row = f.tasks.all().first();
        // One row: OK updated the series, and the other recovered editor is still open and
        // unsaved.
        QCOMPARE(f.tasks.all().size(), 1);
        QCOMPARE(row.task, std::optional<QString>(QStringLiteral("Swimming")));
        QCOMPARE(row.repeat, std::optional<QString>(QStringLiteral("11")));

        // A row deleted meanwhile comes back as a new appointment; a damaged state opens nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.tasks.db.exec(QStringLiteral("DELETE FROM Tasks")));
        // The order of the kept edits is not promised, so the series is found by its id.
        const RecoveredEdit &seriesEdit = kept.at(kept.at(0).recordId == id ? 0 : 1);
        QVERIFY(f.manager.openRecovered(seriesEdit));
        // The recovered series, whose row is gone, and the new appointment that stayed open.
        QCOMPARE(f.context.windows().openAppointmentEditors().size(), 2);
        RecoveredEdit damaged = seriesEdit;
        // Five bytes off the end leave a state that breaks off early. It must be refused as a
        // whole rather than taken up to the break.
        damaged.state.chop(5);
        QVERIFY(!freshAgain->applyRecovered(damaged.state));
    }

    void openSeries()
    {
        Fixture f;
        const qint64 id = f.tasks.store(weeklyByDays());

        f.choice = RecurringItemDialog::Choice::Cancelled;
        QCOMPARE(f.manager.open(id, QDate(2025, 3, 17)), std::nullopt);
        QVERIFY(f.context.windows().openAppointmentEditors().isEmpty());

        f.choice = RecurringItemDialog::Choice::Series;
        QCOMPARE(f.manager.open(id, QDate(2025, 3, 18)), std::optional<qint64>(id));
        QCOMPARE(f.questions.last().second, false); // no occurrence on the 18th
        QCOMPARE(f.tasks.all().size(), 1);
        AppointmentEditor *seriesEditor = f.manager.editorOf(id);
        QVERIFY(!seriesEditor->beginDate()->isEnabled());
        seriesEditor->close();

        f.choice = RecurringItemDialog::Choice::Occurrence;
        // The 17th is cut out of 3, 10, 17, 24 March. Three rows result: the old series now ending
        // on the 10th, a plain appointment on the 17th and a new series from the 24th. The id
        // returned is that of the plain one, which is the one opened.
        const std::optional<qint64> plain = f.manager.open(id, QDate(2025, 3, 17));
        QCOMPARE(f.questions.last().second, true);
        QVERIFY(plain && *plain != id);
        const QList<AppointmentRecord> rows = f.tasks.all();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].perDate, std::optional<Moment>(at(2025, 3, 10)));
        QCOMPARE(rows[0].perType, std::optional<QString>(QStringLiteral("2")));
        // Searched for among the rows, so the test does not depend on which of the two new ones
        // was inserted first.
        bool continuation = false;
        for (const AppointmentRecord &r : rows)
            continuation |= r.bDate == at(2025, 3, 24, 9) && r.repeat == QStringLiteral("11");
        QVERIFY(continuation);
        AppointmentEditor *plainEditor = f.manager.editorOf(*plain);
        QVERIFY(plainEditor);
        QCOMPARE(plainEditor->currentState().begin, at(2025, 3, 17, 9));
        QVERIFY(plainEditor->beginDate()->isEnabled());
        const int asked = f.questions.size();
        // The row no longer repeats, so there is nothing to ask, and the editor already open is
        // used instead of a second one.
        QCOMPARE(f.manager.open(*plain, QDate(2025, 3, 17)), plain);
        QCOMPARE(f.questions.size(), asked);
        QCOMPARE(f.context.windows().openAppointmentEditors().size(), 1);

        // An id without a row gives a message and no editor.
        QCOMPARE(f.manager.open(9999), std::nullopt);
        QCOMPARE(f.messages.last(), QStringLiteral("Record was not found."));
    }

    void deleteAsksBeforeClosing()
    {
        Fixture f;
        const qint64 id = f.tasks.store(weeklyByDays());
        f.choice = RecurringItemDialog::Choice::Series;
        f.manager.open(id, QDate(2025, 3, 3));
        QPointer<AppointmentEditor> e = f.manager.editorOf(id);
        e->titleEdit()->setText(QStringLiteral("changed"));

        f.choice = RecurringItemDialog::Choice::Cancelled;
        // The series question comes before the open editor is touched. Cancelling it must leave
        // the window, its unsaved title and the row as they were.
        QVERIFY(!f.manager.remove(id, QDate(2025, 3, 3)));
        QVERIFY(e && e->isVisible());
        QCOMPARE(f.tasks.all().size(), 1);

        f.choice = RecurringItemDialog::Choice::Occurrence;
        // Answers the question about the unsaved title. No discards it, which the stored title "s"
        // confirms further down.
        f.answers = {QMessageBox::No};
        QVERIFY(f.manager.remove(id, QDate(2025, 3, 3)));
        QVERIFY(!e || !e->isVisible());
        const QList<AppointmentRecord> rows = f.tasks.all();
        QCOMPARE(rows.size(), 1);
        // The first occurrence is removed, so no split is needed: the same row simply begins on
        // the 10th, seven days later.
        QCOMPARE(rows[0].bDate, std::optional<Moment>(at(2025, 3, 10, 9)));
        QCOMPARE(rows[0].task, std::optional<QString>(QStringLiteral("s")));

        const qint64 plain = f.tasks.store(TasksDb::appointment(QStringLiteral("p"), at(2025, 3, 4, 9), at(2025, 3, 4, 10)));
        QVERIFY(f.manager.remove(plain));
        // The deletion is announced with kind and id, so that listeners can tell which record
        // went. The series row is the one that remains.
        QCOMPARE(f.deleted.last(), (QVariantList{QVariant::fromValue(RecordKind::Appointment), plain}));
        QCOMPARE(f.tasks.all().size(), 1);
    }

    void damagedDatesKeptUntilEdited_data()
    {
        QTest::addColumn<QVariant>("begin");
        QTest::addColumn<QVariant>("end");
        // Dates are stored as numbers of days, with the time as the fraction: .375 is 09:00 and .5
        // is noon. The day count is far outside what the editor can show; the next rows try
        // numbers beyond any date and plain text.
        QTest::newRow("year 99,900") << QVariant(36500000.375) << QVariant(36500000.5);
        QTest::newRow("+-1e308") << QVariant(1e308) << QVariant(-1e308);
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("zz"));
    }

    void damagedDatesKeptUntilEdited()
    {
        QFETCH(QVariant, begin);
        QFETCH(QVariant, end);
        Fixture f;
        const qint64 id = f.tasks.store(TasksDb::appointment(QStringLiteral("a"), at(2025, 3, 3, 9), at(2025, 3, 3, 10)));
        // Written by SQL, because a Moment passed through the store function could not carry a
        // text or such numbers.
        QVERIFY(f.tasks.db.exec(QStringLiteral("UPDATE Tasks SET B_Date = ?, End_Date = ? WHERE ID = ?"), {begin, end, id}));
        f.manager.open(id);
        AppointmentEditor *e = f.manager.editorOf(id);
        QCOMPARE(f.messages, QStringList{storedDateDamagedMessage()});
        e->titleEdit()->setText(QStringLiteral("b"));
        // Only the title was edited, so the two damaged columns must come out exactly as they went
        // in. Saving the dates that the editor shows in their place would destroy the stored
        // values for good.
        e->apply()->performClick();
        // Reads the raw columns. The record reader would turn them into moments and hide what is
        // really stored.
        Cursor row = f.tasks.db.select(QStringLiteral("SELECT Task, B_Date, End_Date FROM Tasks WHERE ID = ?"), {id});
        QVERIFY(row.next());
        QCOMPARE(row.query().value(0).toString(), QStringLiteral("b"));
        QCOMPARE(row.query().value(1), begin);
        QCOMPARE(row.query().value(2), end);
    }

    void hugeTitleIsShownAndSavedCut()
    {
        Fixture f;
        // 5000 characters more than the field takes. Opening shows the first part and says
        // nothing, as nothing is lost yet.
        const QString huge(LineFieldLength + 5000, QLatin1Char('x'));
        AppointmentEditor *e = f.openRow(TasksDb::appointment(huge, at(2025, 3, 3, 9), at(2025, 3, 3, 10)));
        QCOMPARE(e->titleEdit()->text(), huge.left(LineFieldLength));
        QVERIFY(f.messages.isEmpty());
        // Replaces one character, so the title is edited and keeps its full length. Now the save
        // does cut the stored text, and this is when the message is due.
        e->titleEdit()->setText(e->titleEdit()->text().replace(0, 1, QLatin1Char('y')));
        e->apply()->performClick();
        QCOMPARE(f.messages, QStringList{storedValueCutMessage()});
        QCOMPARE(f.tasks.all()[0].task->size(), LineFieldLength);
        e->titleEdit()->setText(QStringLiteral("short"));
        e->apply()->performClick();
        QCOMPARE(f.messages.size(), 1); // said once
    }

    void rowGoneAndWriteFailure()
    {
        Fixture f;
        const qint64 id = f.tasks.store(TasksDb::appointment(QStringLiteral("a"), at(2025, 3, 3, 9), at(2025, 3, 3, 10)));
        f.manager.open(id);
        QPointer<AppointmentEditor> e = f.manager.editorOf(id);
        // Removed behind the editor's back, so the save finds no row to update.
        QVERIFY(f.tasks.db.exec(QStringLiteral("DELETE FROM Tasks WHERE ID = ?"), {id}));
        e->titleEdit()->setText(QStringLiteral("b"));
        f.answers = {QMessageBox::No};
        e->ok()->performClick();
        QCOMPARE(f.messages.last(), QStringLiteral("This appointment no longer exists. Save it as a new appointment?"));
        QVERIFY(e && e->isVisible());
        QCOMPARE(f.tasks.all().size(), 0);
        f.answers = {QMessageBox::Yes};
        // Yes stores the title as a new row, and the editor takes over its id. The next save is
        // therefore an update, which the trigger below depends on.
        e->apply()->performClick();
        QCOMPARE(f.tasks.all().size(), 1);
        QCOMPARE(e->recordId(), f.tasks.all()[0].id);

        // Makes an update of the table fail as a full disk would, while reading still works, so
        // the row can be checked afterwards.
        QVERIFY(f.tasks.db.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON Tasks BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        e->titleEdit()->setText(QStringLiteral("c"));
        e->ok()->performClick();
        QVERIFY(f.messages.last().startsWith(QStringLiteral("The change could not be saved to the database.")));
        // A failed OK must behave like a refused one: the window stays, Apply stays enabled for
        // another try, and the row still has the title "b".
        QVERIFY(e && e->isVisible());
        QVERIFY(e->apply()->isEnabled());
        QCOMPARE(f.tasks.all()[0].task, std::optional<QString>(QStringLiteral("b")));
    }
};

// Supplies main with the application object the widgets need. The include after it is required
// because a class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestAppointmentEditor)
#include "tst_appointmenteditor.moc"
