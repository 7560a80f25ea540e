/*
 * Runs the record commands, deletion, navigation by ID and link following on a real main window
 * and workspace over a test database, with a fixed clock and a fake shell. The database is opened
 * once; init empties it and builds the other objects anew, each on the ones before it, and cleanup
 * takes them down in reverse. Message boxes and questions are caught by callbacks that record them
 * and reply from lists the test fills beforehand. A test usually stores rows, shows a day, calls a
 * command on the selected row, then checks the open editors, the list, the database and the
 * announced events.
 */
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/fakerecordwindow.h"
#include "../support/fakeshell.h"
#include "../support/testpaths.h"

#include "app/recordcommands.h"
#include "appointments/ui/appointmenteditor.h"
#include "appointments/ui/appointmenteditormanager.h"
#include "controls/dialogbutton.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "workspace/daylistmodel.h"
#include "workspace/ui/confirmdeletedialog.h"
#include "workspace/ui/daylistview.h"
#include "workspace/ui/recorddeleter.h"
#include "workspace/ui/recordlinkfollower.h"
#include "workspace/ui/recordnavigator.h"
#include "workspace/ui/timegrid.h"
#include "workspace/ui/workspace.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Keeps the requests to close stickers in the order they come, so a test can see which records a
// deletion reported and that a refused one reported none.
struct RecordingStickers : StickerCommands
{
    QList<std::pair<RecordKind, qint64>> closed;
    void closeStickersOf(RecordKind kind, qint64 id) override { closed.append({kind, id}); }
};

using Opened = std::pair<RecordKind, std::optional<qint64>>;

} // namespace

// Lets the optional ID be a column of test data. It specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestRecordCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editOccurrenceOpensItsOwnRow();
    void newBeginsAtTheCurrentMinute();
    void typingOnGridSlotsTitlesNew_data();
    void typingOnGridSlotsTitlesNew();
    void typingAfterAClickOrAnArrowIsAnotherNew_data();
    void typingAfterAClickOrAnArrowIsAnotherNew();
    void editFillsTheReminder();
    void deleteReselectsRow();
    void deleteConfirmation();
    void confirmDialogKeysAndTexts();
    void editorCancelStopsDelete();
    void noSelectionAndOtherPages();
    void followLink_data();
    void followLink();
    void followLinkAfterYes();
    void openAppointmentById();
    void openByIdInTimeMode();
    void missingRecordWhileHidden();

private:
    qint64 store(const QString &title, Moment begin, Moment end);
    qint64 note(const QString &title);
    void showDay(QDate day);
    QStringList listedTitles() const;
    // Gives -1 when no row is selected, as on a day whose only appointment was deleted.
    int selectedRow() const { return m_workspace->dayList()->selectedRow(); }

    TasksDb m_db;
    std::unique_ptr<TestPaths> m_paths;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_settings;
    // The context is given this member's address, so init resets it by assignment, and a test that
    // changes a field here changes what the commands see.
    Options m_options;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<AppointmentEditorManager> m_editors;
    std::unique_ptr<AppointmentOpener> m_opener;
    std::unique_ptr<RecordDeleter> m_deleter;
    std::unique_ptr<RecordCommands> m_commands;
    std::unique_ptr<RecordNavigator> m_navigator;
    // Today is 10 June 2025 for the code under test. The odd 52 seconds are there to show that new
    // appointments drop them.
    FakeClock m_clock{Moment::fromDateTime(QDate(2025, 6, 10), QTime(14, 37, 52)).value()};
    FakeShell m_shell;
    FindTodayCommands m_frame;
    RecordingStickers m_stickers;
    QList<ShownMessage> m_messages;
    QList<QMessageBox::StandardButton> m_answers;
    // Read each time the question about a series is asked, so a test can change the reply between
    // two edits.
    RecurringItemDialog::Choice m_choice = RecurringItemDialog::Choice::Occurrence;
    QList<ConfirmDeleteDialog::Answer> m_confirmAnswers;
    int m_confirmations = 0;
};

void TestRecordCommands::initTestCase()
{
    // Texts formatted with the default locale then do not depend on the machine that runs the
    // test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY(m_db.open());
}

void TestRecordCommands::init()
{
    QVERIFY(m_db.reset());
    // Several tests add notes through note(), so that table is emptied as well.
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Notes")));
    m_paths = std::make_unique<TestPaths>();
    // A fresh directory for each test, so a setting written by one, such as the switched-off
    // delete confirmation, is not read by the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_backend = std::make_unique<IniSettingsBackend>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings = std::make_unique<SettingsStore>(*m_backend);
    m_options = Options();
    m_context = std::make_unique<AppContext>(m_paths->paths, m_clock, m_shell, *m_settings);
    m_context->setDatabase(&m_db.db);
    m_context->setOptions(&m_options);
    m_context->hooks().setStickerCommands(&m_stickers);
    m_stickers = RecordingStickers();
    m_messages.clear();
    m_answers.clear();
    m_confirmAnswers.clear();
    m_confirmations = 0;
    m_shell.urls.clear();
    // Replies are taken from the front of m_answers, and only for questions. A plain message, or a
    // question with no reply left, gets Ok, so an unexpected box does not block the run but still
    // shows up in m_messages.
    setMessageInterceptor([this](const ShownMessage &m) {
        m_messages << m;
        return m.isQuestion && !m_answers.isEmpty() ? m_answers.takeFirst() : QMessageBox::Ok;
    });
    m_window = std::make_unique<MainWindow>(*m_context);
    m_window->setCommands(&m_frame);
    m_workspace = std::make_unique<Workspace>(*m_context, *m_window, m_frame);
    m_editors = std::make_unique<AppointmentEditorManager>(
        AppointmentEditorServices{m_context.get(), nullptr, nullptr, m_window.get()});
    // Replaces the dialog that asks whether an edit means one occurrence or the series.
    m_editors->setQuestion([this](RecurringItemDialog::Mode, bool) { return m_choice; });
    m_opener = std::make_unique<AppointmentOpener>(*m_editors, *m_workspace);
    m_context->hooks().setOpener(RecordKind::Appointment, m_opener.get());
    AppointmentEditorManager *editors = m_editors.get();
    // Appointments are removed through the editor manager, which also takes the day, so that a
    // single date of a series can be meant. The callback holds a bare pointer, so the manager has
    // to outlive the deleter.
    m_deleter = std::make_unique<RecordDeleter>(
        *m_context, m_window.get(), [editors](qint64 id, std::optional<QDate> day) { return editors->remove(id, day); });
    // Counts the confirmations asked, which lets a test prove that none was. With no reply
    // prepared it returns a default Answer.
    m_deleter->setConfirmation([this](QWidget *) {
        ++m_confirmations;
        return m_confirmAnswers.isEmpty() ? ConfirmDeleteDialog::Answer{} : m_confirmAnswers.takeFirst();
    });
    m_commands = std::make_unique<RecordCommands>(*m_context, *m_workspace, *m_editors, *m_deleter);
    // The window calls the commands object through this pointer, not the workspace itself, which
    // is why cleanup sets it to null before the commands go.
    m_window->setWorkspace(m_commands.get());
    m_navigator = std::make_unique<RecordNavigator>(*m_context, *m_window, *m_workspace);
    // The starting point for the tests: the appointments page with its day list. Tests of the time
    // grid switch the mode themselves.
    m_window->setListMode(QStringLiteral("Day"));
    m_window->selectPage(MainPage::Appointments);
    m_workspace->refreshAllViews();
}

void TestRecordCommands::cleanup()
{
    // Editors that a test left open go first, while the context and the manager they came from
    // still exist.
    for (RecordWindow *editor : m_context->windows().openEditors())
        delete editor->windowObject();
    // Objects waiting on deleteLater, such as closed windows with WA_DeleteOnClose, would
    // otherwise outlive the objects destroyed below, since no event loop runs in between.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The reverse of the order in init: each object goes before those it was given references or
    // pointers to.
    m_navigator.reset();
    m_window->setWorkspace(nullptr);
    m_commands.reset();
    m_deleter.reset();
    m_opener.reset();
    m_editors.reset();
    m_workspace.reset();
    m_window.reset();
    m_context.reset();
    // The callback captures this test object, so it is taken out together with the rest.
    setMessageInterceptor({});
}

qint64 TestRecordCommands::store(const QString &title, Moment begin, Moment end)
{
    return m_db.store(TasksDb::appointment(title, begin, end));
}

// Returns the new row's ID, or 0 when the insert fails.
qint64 TestRecordCommands::note(const QString &title)
{
    return m_db.db.append(QStringLiteral("Notes"), RowValues().setText(QStringLiteral("Title"), title)).value_or(0);
}

// Two steps: the state moves to the date, then the day list is filled from it. Tests rely on a row
// being selected afterwards when the day has any.
void TestRecordCommands::showDay(QDate day)
{
    m_workspace->state().showDate(day);
    m_workspace->listSelectedDay();
}

// Titles come in the order of the model's entries, so comparing them checks the sorting too.
QStringList TestRecordCommands::listedTitles() const
{
    QStringList titles;
    for (const DayEntry &e : m_workspace->dayList()->dayModel()->entries())
        titles << e.title;
    return titles;
}

// Editing one date of a series with the reply Occurrence splits that date off: a plain row of its
// own is stored and selected, and its editor opens. The series itself stays and goes on showing on
// its other dates.
void TestRecordCommands::editOccurrenceOpensItsOwnRow()
{
    // Weekly on Monday and Thursday from Monday 3 March 2025.
    AppointmentRecord series = TasksDb::appointment(QStringLiteral("gym"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    series.repeat = QStringLiteral("2");
    series.countVal = 1;
    // One digit a day, starting with Sunday: the ones at the second and fifth place are Monday and
    // Thursday.
    series.weekDays = QStringLiteral("0100100");
    series.perType = QStringLiteral("0");
    const qint64 seriesId = m_db.store(series);
    // 13 March 2025 is a Thursday, so the series falls on it; the 17th and 20th used below are its
    // next Monday and Thursday.
    showDay(QDate(2025, 3, 13));
    QCOMPARE(m_commands->selectedRecordId(MainPage::Appointments), QString::number(seriesId));

    m_commands->editRecord(MainPage::Appointments);
    const QList<RecordWindow *> &open = m_context->windows().openAppointmentEditors();
    QCOMPARE(open.size(), 1);
    const qint64 occurrence = open.first()->recordId();
    // A positive ID means that the split-off row is already in the database when its editor opens,
    // unlike a new appointment, whose editor has ID 0.
    QVERIFY(occurrence != seriesId && occurrence > 0);
    QCOMPARE(m_commands->selectedRecordId(MainPage::Appointments), QString::number(occurrence));
    const auto plain = AppointmentStore::read(m_db.db, occurrence);
    QVERIFY(!plain.failed() && plain->has_value());
    QVERIFY(!(*plain)->isRecurring());
    QCOMPARE((*plain)->bDate, at(2025, 3, 13, 9));
    // The next date must still come from the repeating row, so the split did not turn the whole
    // series into a single appointment.
    showDay(QDate(2025, 3, 17));
    QCOMPARE(listedTitles(), QStringList{QStringLiteral("gym")});
    const auto rest = AppointmentStore::read(m_db.db, m_commands->selectedRecordId(MainPage::Appointments).toLongLong());
    QVERIFY(!rest.failed() && rest->has_value());
    QVERIFY((*rest)->isRecurring());

    // Edit again on the 13th raises the open editor.
    showDay(QDate(2025, 3, 13));
    m_commands->editRecord(MainPage::Appointments);
    QCOMPARE(m_context->windows().openAppointmentEditors().size(), 1);

    // Cancel on the question opens nothing and changes no row.
    m_choice = RecurringItemDialog::Choice::Cancelled;
    showDay(QDate(2025, 3, 20));
    // Splitting stores a row before the editor opens, so a Cancel that came too late would show in
    // this count even with no editor on screen.
    Cursor before = m_db.db.select(QStringLiteral("SELECT COUNT(*) AS n FROM Tasks"));
    QVERIFY(before.next());
    m_commands->editRecord(MainPage::Appointments);
    QCOMPARE(m_context->windows().openAppointmentEditors().size(), 1);
    Cursor after = m_db.db.select(QStringLiteral("SELECT COUNT(*) AS n FROM Tasks"));
    QVERIFY(after.next());
    QCOMPARE(after.integer(QStringLiteral("n")), before.integer(QStringLiteral("n")));
}

// The date comes from the day shown and the time from the clock cut to the minute: 14:37:52 gives
// 14:37 on 3 May, and half an hour later, 15:07, is the end.
void TestRecordCommands::newBeginsAtTheCurrentMinute()
{
    showDay(QDate(2025, 5, 3));
    m_commands->editRecord(MainPage::Appointments); // nothing selected: New
    const QList<RecordWindow *> &open = m_context->windows().openAppointmentEditors();
    QCOMPARE(open.size(), 1);
    auto *editor = qobject_cast<AppointmentEditor *>(open.first()->windowObject());
    QVERIFY(editor);
    QCOMPARE(editor->recordId(), 0);
    QCOMPARE(editor->currentState().begin, at(2025, 5, 3, 14, 37));
    QCOMPARE(editor->currentState().end, at(2025, 5, 3, 15, 7));
}

// Slots are half hours counted from midnight, so slot 18 is 09:00. The range 18 to 20 covers three
// slots and ends at 10:30.
void TestRecordCommands::typingOnGridSlotsTitlesNew_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("one slot") << 18 << 18;
    QTest::newRow("a range") << 18 << 20;
}

// Letters typed on the grid's selected slots open New there with them as its title, and the
// letters typed before that editor has the keyboard go on into it.
void TestRecordCommands::typingOnGridSlotsTitlesNew()
{
    QFETCH(int, first);
    QFETCH(int, last);
    // The window and the workspace state each keep a list mode, so both are switched before the
    // day is filled.
    m_window->setListMode(QStringLiteral("Time"));
    m_workspace->state().setListMode(QStringLiteral("Time"));
    showDay(QDate(2025, 5, 3));
    m_workspace->refreshSelectedDay();
    TimeGrid *grid = m_workspace->timeGrid();
    grid->selectSlots(first, last);
    // The A opens the editor and becomes its title; the four letters after it are still sent to
    // the grid and have to be passed on.
    QTest::keyClicks(grid, QStringLiteral("Alpha"));
    // Bound by reference to the list of open editors and read again further down, where its size
    // includes editors opened later.
    const QList<RecordWindow *> &open = m_context->windows().openAppointmentEditors();
    QCOMPARE(open.size(), 1);
    auto *editor = qobject_cast<AppointmentEditor *>(open.first()->windowObject());
    QVERIFY(editor);
    QCOMPARE(editor->titleEdit()->text(), QStringLiteral("Alpha"));
    QCOMPARE(editor->currentState().begin, at(2025, 5, 3, 9));
    // Both ends of the selection count: 18 to 20 is (20 - 18 + 1) * 30 = 90 minutes.
    QCOMPARE(editor->currentState().end, at(2025, 5, 3, 9).addMSecs((last - first + 1) * 30 * 60 * 1000));
    QVERIFY(editor->apply()->isEnabled());

    // Once the editor has had the keyboard, text typed on the grid is another appointment.
    QTRY_VERIFY(editor->isActiveWindow());
    // A capital B is typed text, so Shift alone must not make the grid treat it as a shortcut.
    QTest::keyClick(grid, Qt::Key_B, Qt::ShiftModifier);
    QCOMPARE(open.size(), 2);
    QCOMPARE(editor->titleEdit()->text(), QStringLiteral("Alpha"));
    // Keys with Ctrl, a space, and keys on a selected event open nothing.
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Space);
    // Stored behind the workspace's back, so the day has to be refreshed before the grid can
    // select the event.
    const qint64 id = store(QStringLiteral("dentist"), at(2025, 5, 3, 14), at(2025, 5, 3, 15));
    m_workspace->refreshSelectedDay();
    QVERIFY(grid->selectEvent(QString::number(id)));
    QTest::keyClick(grid, Qt::Key_X);
    QCOMPARE(open.size(), 2);
}

// The expected title tells the cases apart: "Alpha" means that the typing was broken off and a
// second editor takes "Gym", "AlphaGym" that it went on into the first.
void TestRecordCommands::typingAfterAClickOrAnArrowIsAnotherNew_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<QString>("firstTitle");
    QTest::newRow("click on another slot") << "click" << "Alpha";
    QTest::newRow("arrow down") << "down" << "Alpha";
    QTest::newRow("Shift alone") << "shift" << "AlphaGym";
}

// Under a window system that does not give the editor opened by typing the keyboard, text typed on
// the grid after the user did anything else there (a click, an arrow key) opens New again instead
// of lengthening the first editor's title.
void TestRecordCommands::typingAfterAClickOrAnArrowIsAnotherNew()
{
    QFETCH(QString, between);
    QFETCH(QString, firstTitle);
    m_window->setListMode(QStringLiteral("Time"));
    m_workspace->state().setListMode(QStringLiteral("Time"));
    showDay(QDate(2025, 5, 3));
    m_workspace->refreshSelectedDay();
    TimeGrid *grid = m_workspace->timeGrid();
    grid->selectSlots(18, 18);
    // Keys are delivered at once here, ahead of the editor's activation.
    QTest::keyClicks(grid, QStringLiteral("Alpha"));
    const QList<RecordWindow *> &open = m_context->windows().openAppointmentEditors();
    QCOMPARE(open.size(), 1);
    auto *first = qobject_cast<AppointmentEditor *>(open.first()->windowObject());
    // The case depends on the editor not being active yet; once it is, the rule tested in
    // typingOnGridSlotsTitlesNew would apply instead.
    QVERIFY(first && !first->isActiveWindow());
    if (between == QLatin1String("click")) {
        // Sent, not posted: the editor's activation waits in the queue, as it may for good.
        const QPoint at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &release);
        // Sets the slot outright, 11:00, so the test does not depend on what lies under the
        // clicked point.
        grid->selectSlots(22, 22);
    } else if (between == QLatin1String("down")) {
        QTest::keyClick(grid, Qt::Key_Down);
    } else {
        // A press without a release, as when a user holds Shift for a capital. It enters no text,
        // so it must not end the run of letters.
        QTest::keyPress(grid, Qt::Key_Shift);
    }
    // Checked again because the step in between might have let the activation through, and the
    // second editor would then prove nothing about clicks and arrows.
    QVERIFY(!first->isActiveWindow());
    QTest::keyClicks(grid, QStringLiteral("Gym"));
    QCOMPARE(first->titleEdit()->text(), firstTitle);
    QCOMPARE(open.size(), firstTitle == QLatin1String("Alpha") ? 2 : 1);
    if (open.size() == 2)
        QCOMPARE(qobject_cast<AppointmentEditor *>(open.last()->windowObject())->titleEdit()->text(), QStringLiteral("Gym"));
}

// Stored reminder codes must survive the way into the editor's state. "G" opens as the grayed box
// with its amount, unit and action kept; "N" opens unchecked, and its stored unit "2" and action
// "3" are replaced by 0 and "0".
void TestRecordCommands::editFillsTheReminder()
{
    AppointmentRecord given = TasksDb::appointment(QStringLiteral("given"), at(2025, 6, 10, 9), at(2025, 6, 10, 10));
    given.remindCheck = QStringLiteral("G");
    given.remindBefore = 2;
    given.remindBeforeVal = QStringLiteral("1");
    given.alarmAction = QStringLiteral("3");
    AppointmentRecord off = TasksDb::appointment(QStringLiteral("off"), at(2025, 6, 10, 11), at(2025, 6, 10, 12));
    off.remindCheck = QStringLiteral("N");
    off.remindBeforeVal = QStringLiteral("2");
    off.alarmAction = QStringLiteral("3");
    // Codes that are no numbers open as the editor shows them, registered once.
    AppointmentRecord odd = TasksDb::appointment(QStringLiteral("odd"), at(2025, 6, 10, 13), at(2025, 6, 10, 14));
    // A unit of "x" and an empty priority cannot be read as numbers and are expected as -1, with
    // no message shown.
    odd.remindCheck = QStringLiteral("Y");
    odd.remindBeforeVal = QStringLiteral("x");
    odd.priority = QString();
    odd.repeat = QStringLiteral("Z");
    m_db.store(given);
    m_db.store(off);
    const qint64 oddId = m_db.store(odd);
    showDay(QDate(2025, 6, 10));
    QList<AppointmentEditorState> opened;
    // The list is sorted by time, so row 0 is "given" at 9 and row 1 is "off" at 11. Each edit
    // adds one editor, hence row + 1.
    for (int row : {0, 1}) {
        m_workspace->dayList()->selectRow(row);
        m_commands->editRecord(MainPage::Appointments);
        const QList<RecordWindow *> &open = m_context->windows().openAppointmentEditors();
        QCOMPARE(open.size(), row + 1);
        QVERIFY(m_messages.isEmpty());
        opened << qobject_cast<AppointmentEditor *>(open.last()->windowObject())->currentState();
    }
    QCOMPARE(opened[0].reminderBox, ReminderBox::Grayed);
    QCOMPARE(opened[0].amount, 2);
    QCOMPARE(opened[0].unit, 1);
    QCOMPARE(opened[0].alarm.alarmAction, QStringLiteral("3"));
    QCOMPARE(opened[1].reminderBox, ReminderBox::Unchecked);
    QCOMPARE(opened[1].unit, 0);
    QCOMPARE(opened[1].alarm.alarmAction, QStringLiteral("0"));
    // The day list does not show an unknown pattern; Find and links open it through the hooks.
    for (int i = 0; i < 2; ++i)
        m_context->hooks().opener(RecordKind::Appointment).openRecord(oddId);
    const QList<RecordWindow *> &open = m_context->windows().openAppointmentEditors();
    // Two editors from the loop over the rows plus one for the odd record, although it was opened
    // twice: the second call finds the first editor.
    QCOMPARE(open.size(), 3);
    QVERIFY(m_messages.isEmpty());
    const AppointmentEditorState third = qobject_cast<AppointmentEditor *>(open.last()->windowObject())->currentState();
    QCOMPARE(third.recordId, std::optional<qint64>(oddId));
    QCOMPARE(third.unit, -1);
    QCOMPARE(third.priority, -1);
}

// After a deletion the selection stays at the same index if a row is left there, otherwise it
// moves up by one, and to -1 on an empty list. So one selectRow is enough for two deletions in a
// row.
void TestRecordCommands::deleteReselectsRow()
{
    // Turns the question off, so the commands delete at once; m_confirmations has to stay 0.
    m_options.general.deleteConfirmation = false;
    const QDate day(2025, 6, 10);
    for (int hour : {9, 10, 11})
        store(QStringLiteral("at %1").arg(hour), at(2025, 6, 10, hour), at(2025, 6, 10, hour + 1));
    const qint64 onlyOther = store(QStringLiteral("other"), at(2025, 6, 11, 9), at(2025, 6, 11, 10));
    // Records each deletion announced through the context; the second argument of the signal is
    // the record's ID.
    QSignalSpy deleted(&m_context->events(), &DataEvents::recordDeleted);
    showDay(day);
    QCOMPARE(listedTitles(), (QStringList{QStringLiteral("at 9"), QStringLiteral("at 10"), QStringLiteral("at 11")}));

    m_workspace->dayList()->selectRow(1); // a middle row keeps its index
    m_commands->deleteRecord(MainPage::Appointments);
    QCOMPARE(listedTitles(), (QStringList{QStringLiteral("at 9"), QStringLiteral("at 11")}));
    QCOMPARE(selectedRow(), 1);
    m_commands->deleteRecord(MainPage::Appointments); // the last row selects the one above
    QCOMPARE(listedTitles(), QStringList{QStringLiteral("at 9")});
    QCOMPARE(selectedRow(), 0);
    QCOMPARE(deleted.size(), 2);

    showDay(QDate(2025, 6, 11));
    // No row is picked first: showing the day has already selected its only appointment.
    m_commands->deleteRecord(MainPage::Appointments); // the only row leaves none
    QCOMPARE(listedTitles(), QStringList());
    QCOMPARE(selectedRow(), -1);
    QCOMPARE(deleted.last().at(1).toLongLong(), onlyOther);
    QCOMPARE(m_stickers.closed.last(), std::make_pair(RecordKind::Appointment, onlyOther));
    QCOMPARE(m_confirmations, 0);
    QVERIFY(m_messages.isEmpty());
}

// A refusal leaves both the note and the option alone. Yes with the box ticked deletes the note
// and switches the question off, so the third deletion runs without asking and the count stays at
// 2.
void TestRecordCommands::deleteConfirmation()
{
    const qint64 first = note(QStringLiteral("a"));
    const qint64 second = note(QStringLiteral("b"));
    m_confirmAnswers = {{false, false}};
    QVERIFY(!m_deleter->deleteRecord(RecordKind::Note, first));
    QVERIFY(m_options.general.deleteConfirmation);
    QVERIFY(m_db.db.readById(QStringLiteral("Notes"), first)->has_value());

    m_confirmAnswers = {{true, true}};
    QVERIFY(m_deleter->deleteRecord(RecordKind::Note, first));
    QVERIFY(!m_db.db.readById(QStringLiteral("Notes"), first)->has_value());
    QVERIFY(!m_options.general.deleteConfirmation);
    // Written at once, as another run would read it.
    IniSettingsBackend reread(m_dir->filePath(QStringLiteral("settings.ini")));
    QCOMPARE(reread.value(QStringLiteral("Main/DeleteConfirmation")).toString(), QStringLiteral("0"));

    QVERIFY(m_deleter->deleteRecord(RecordKind::Note, second));
    QCOMPARE(m_confirmations, 2);
    QVERIFY(!m_db.db.readById(QStringLiteral("Notes"), second)->has_value());
}

// Return answers Yes and Escape answers No. The box is ticked in both runs, so only the key can
// explain the difference in dontAskAgain.
void TestRecordCommands::confirmDialogKeysAndTexts()
{
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        ConfirmDeleteDialog dialog;
        // Shown without exec(), so the key click returns to the test and the answer can be read
        // after the dialog has closed.
        dialog.dontAskAgainBox()->setChecked(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Delete Record"));
        QCOMPARE(dialog.questionLabel()->text(),
                 QStringLiteral("Selected record will be deleted. You will not be able to undo these changes. \n"
                                "Are you sure you want to continue?"));
        QCOMPARE(dialog.dontAskAgainBox()->text(), QStringLiteral("Don't show this message again"));
        QVERIFY(dialog.width() >= 292 && dialog.height() >= 138);
        // A fixed border: the window manager is told to offer no maximise button.
        QVERIFY(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QTest::keyClick(&dialog, Qt::Key(key));
        QVERIFY(!dialog.isVisible());
        const ConfirmDeleteDialog::Answer answer = dialog.answer();
        QCOMPARE(answer.yes, key == Qt::Key_Return);
        QCOMPARE(answer.dontAskAgain, key == Qt::Key_Return); // the tick counts only with Yes
    }
}

// An open editor of the record is asked to close before anything is deleted. Cancel there stops
// the whole deletion; No gives up the edits and lets it go on.
void TestRecordCommands::editorCancelStopsDelete()
{
    m_options.general.deleteConfirmation = false;
    const qint64 id = note(QStringLiteral("n"));
    auto *editor = new FakeEditor(RecordKind::Note, id);
    // Closing this editor destroys it, but only through a deferred deletion, which the test has to
    // run before it looks at the list of open editors.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_context->windows().add(editor);
    editor->show();
    // An editor of another note, which has to stay open and shows that only the deleted record's
    // editor is closed.
    auto *other = new FakeEditor(RecordKind::Note, id + 1);
    m_context->windows().add(other);
    QSignalSpy deleted(&m_context->events(), &DataEvents::recordDeleted);
    QSignalSpy reminders(&m_context->events(), &DataEvents::remindersChanged);

    m_answers = {QMessageBox::Cancel};
    QVERIFY(!m_deleter->deleteRecord(RecordKind::Note, id));
    QVERIFY(m_db.db.readById(QStringLiteral("Notes"), id)->has_value());
    // A stopped deletion must leave no trace: no event and no sticker closed, besides the row
    // still being there.
    QVERIFY(deleted.isEmpty() && m_stickers.closed.isEmpty());
    QCOMPARE(m_context->windows().openNoteEditors().size(), 2);

    m_answers = {QMessageBox::No};
    QVERIFY(m_deleter->deleteRecord(RecordKind::Note, id));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_context->windows().openNoteEditors(), QList<RecordWindow *>{other});
    QVERIFY(!m_db.db.readById(QStringLiteral("Notes"), id)->has_value());
    QCOMPARE(deleted.size(), 1);
    // Deleting a note also announces a change of reminders, once, next to the deletion itself.
    QCOMPARE(reminders.size(), 1);
    QCOMPARE(m_stickers.closed, (QList<std::pair<RecordKind, qint64>>{{RecordKind::Note, id}}));

    // Gone meanwhile: nothing else is deleted or announced.
    QVERIFY(!m_deleter->deleteRecord(RecordKind::Note, id));
    QCOMPARE(deleted.size(), 1);
    delete other;
}

// Delete with nothing selected gives a message and does not get as far as the confirmation. Edit
// with nothing selected acts as New, so together with newRecord the opener gets two calls, both
// with owner 0.
void TestRecordCommands::noSelectionAndOtherPages()
{
    // Takes the place of the note editors and keeps the calls, so no real note window is opened.
    struct Opener : RecordEditorOpener
    {
        QList<qint64> news, records;
        void openNew(qint64 owner) override { news << owner; }
        void openRecord(qint64 id) override { records << id; }
    } notes;
    m_context->hooks().setOpener(RecordKind::Note, &notes);
    m_commands->deleteRecord(MainPage::Notes);
    m_commands->deleteRecord(MainPage::Appointments); // an empty day
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.first().text, QStringLiteral("No records selected."));
    QVERIFY(m_messages.first().messageBoxUp);
    QCOMPARE(m_confirmations, 0);
    m_commands->newRecord(MainPage::Notes);
    m_commands->editRecord(MainPage::Notes); // nothing selected: New
    QCOMPARE(notes.news, (QList<qint64>{0, 0}));
    // The hook holds the address of the local opener, which ends with this method.
    m_context->hooks().setOpener(RecordKind::Note, nullptr);
}

// One row for each kind of link. The columns say what must come of it: a record to open, an
// address handed to the shell, or a text in a message; empty or 0 means that this must not happen.
void TestRecordCommands::followLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown"); // the link's visible text
    QTest::addColumn<int>("kind"); // 0: nothing opened by ID
    QTest::addColumn<std::optional<qint64>>("id");
    QTest::addColumn<QString>("url"); // what reaches the shell
    QTest::addColumn<QString>("message"); // a word of the message or question shown; empty: none
    const std::optional<qint64> none;
    QTest::newRow("note") << "AmbrDB-5-12" << "" << 5 << std::optional<qint64>(12) << "" << "";
    // After the prefix comes one digit for the kind, then one character of any sort, then the ID:
    // 5, x and 12 here.
    QTest::newRow("any separator") << "AmbrDB-5x12" << "" << 5 << std::optional<qint64>(12) << "" << "";
    QTest::newRow("address") << "AmbrDB-3-27" << "Ann" << 3 << std::optional<qint64>(27) << "" << "";
    QTest::newRow("kind 2") << "AmbrDB-2-12" << "" << 0 << none << "" << "";
    QTest::newRow("bare prefix") << "AmbrDB-" << "" << 0 << none << "" << "";
    // The whole rest has to be a number. The kind is still passed on, with no ID, so that the
    // receiver can report a missing record instead of opening number 12.
    QTest::newRow("bad id") << "AmbrDB-5-12abc" << "" << 5 << none << "" << "";
    QTest::newRow("line break") << "AmbrDB-5-1\n2" << "" << 5 << none << "" << "";
    QTest::newRow("lower case") << "ambrdb-5-12" << "" << 0 << none << "http://ambrdb-5-12" << "";
    QTest::newRow("web") << "https://x.org/a?b" << "x.org" << 0 << none << "https://x.org/a?b" << "";
    QTest::newRow("mail") << "mailto:ann@x.org" << "ann@x.org" << 0 << none << "mailto:ann@x.org" << "";
    // Only the address is handed on; the query that names a file to attach is cut off.
    QTest::newRow("mail attachment") << "mailto:ann@x.org?attach=~/.ssh/id_rsa" << "" << 0 << none
                                     << "mailto:ann@x.org" << "";
    // Local paths, file URLs and network shares do not reach the shell; the link's real target
    // must be named in a message, whatever the visible text claims.
    QTest::newRow("file") << "/home/ann/plan.pdf" << "" << 0 << none << "" << "/home/ann/plan.pdf";
    QTest::newRow("share behind web text") << "smb://192.0.2.7/share/invoice.desktop" << "https://bank.example/login"
                                           << 0 << none << "" << "smb://192.0.2.7/share/invoice.desktop";
    QTest::newRow("file url") << "file:///home/ann/x.desktop" << "" << 0 << none << "" << "file:///home/ann/x.desktop";
    // The visible text names another host than the link, so the user is asked first, and the
    // question names the real target.
    QTest::newRow("other host, answered No") << "https://evil.example/login" << "https://bank.example/login" << 0
                                             << none << "" << "https://evil.example/login";
}

void TestRecordCommands::followLink()
{
    QFETCH(QString, link);
    QFETCH(QString, shown);
    QFETCH(int, kind);
    QFETCH(std::optional<qint64>, id);
    QFETCH(QString, url);
    QFETCH(QString, message);
    QList<Opened> opened;
    // The follower needs only a shell and a callback, so the calls are collected here without a
    // navigator or a window.
    RecordLinkFollower follower(m_shell, [&opened](RecordKind k, std::optional<qint64> i) { opened.append({k, i}); });
    m_shell.urls.clear();
    // Used only if a question comes up; after No nothing may reach the shell.
    m_answers = {QMessageBox::No};
    follower.followLink(link, shown);
    QCOMPARE(opened.size(), kind ? 1 : 0);
    // Here an ID of nullopt is a result of its own: the callback was called, but the link held no
    // usable number.
    if (kind) {
        QCOMPARE(int(opened.first().first), kind);
        QCOMPARE(opened.first().second, id);
    }
    QCOMPARE(m_shell.urls.size(), url.isEmpty() ? 0 : 1);
    if (!url.isEmpty())
        QCOMPARE(QString::fromLatin1(m_shell.urls.first().toEncoded()), url);
    QCOMPARE(m_messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(m_messages.first().text.contains(message), qPrintable(m_messages.first().text));
}

// The counterpart of the No row above: the same mismatch of hosts, this time with a visible text
// that has no scheme, and after Yes the real link is opened.
void TestRecordCommands::followLinkAfterYes()
{
    RecordLinkFollower follower(m_shell, {});
    m_answers = {QMessageBox::Yes};
    follower.followLink(QStringLiteral("https://evil.example/login"), QStringLiteral("bank.example"));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().isQuestion);
    QCOMPARE(m_shell.urls, (QList<QUrl>{QUrl(QStringLiteral("https://evil.example/login"))}));

    // A link the desktop cannot open is told, naming it.
    m_messages.clear();
    m_shell.succeed = false;
    follower.followLink(QStringLiteral("https://x.org/a"), QString());
    // The fake shell is a member shared by all tests and init clears only its list of addresses,
    // so the switch is put back here.
    m_shell.succeed = true;
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(!m_messages.first().isQuestion);
    QVERIFY2(m_messages.first().text.contains(QStringLiteral("https://x.org/a")), qPrintable(m_messages.first().text));
}

// Goes the whole way from a link through the follower to the navigator: the window is shown, the
// calendar moves from June to the appointment's month, its day is listed and its row selected.
void TestRecordCommands::openAppointmentById()
{
    const qint64 id = store(QStringLiteral("dentist"), at(2025, 3, 14, 9), at(2025, 3, 14, 10));
    // The earlier appointment takes row 0, so the selection is right only if the row was found by
    // its ID and not just by being first.
    store(QStringLiteral("before"), at(2025, 3, 14, 8), at(2025, 3, 14, 9));
    QCOMPARE(m_workspace->state().shownMonth(), 6);
    // Cleared so that the check below can tell that moving to another month set it again.
    m_context->setMarksDirty(false);
    RecordLinkFollower follower(m_shell, [this](RecordKind k, std::optional<qint64> i) { m_navigator->openById(k, i); });
    follower.followLink(QStringLiteral("AmbrDB-1-") + QString::number(id));
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_workspace->state().shownMonth(), 3);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2025, 3, 14));
    QCOMPARE(listedTitles(), (QStringList{QStringLiteral("before"), QStringLiteral("dentist")}));
    QCOMPARE(m_commands->selectedRecordId(MainPage::Appointments), QString::number(id));
    QVERIFY(m_context->marksDirty());
    QVERIFY(m_shell.urls.isEmpty());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));

    // Gone: one message, nothing moves.
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks WHERE ID = ?"), {id}));
    showDay(QDate(2025, 6, 10));
    follower.followLink(QStringLiteral("AmbrDB-1-") + QString::number(id));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Record was not found."));
    QCOMPARE(m_workspace->state().shownMonth(), 6);
}

// With the Time mode chosen, opening by ID has to leave the address book page, bring up the grid
// on the appointment's day and select the event there.
void TestRecordCommands::openByIdInTimeMode()
{
    const qint64 id = store(QStringLiteral("dentist"), at(2025, 3, 14, 9), at(2025, 3, 14, 10));
    m_window->selectPage(MainPage::AddressBook);
    m_window->setListMode(QStringLiteral("Time"));
    QVERIFY(m_navigator->openById(RecordKind::Appointment, id));
    QCOMPARE(m_window->currentView(), MainWindow::PageView::TimeGrid);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2025, 3, 14));
    QCOMPARE(m_workspace->selectedRecordId(MainPage::Appointments), QString::number(id));
}

// A missing record is reported without bringing up the window, whether the ID was deleted or there
// was none at all, as after a link with a bad number.
void TestRecordCommands::missingRecordWhileHidden()
{
    QVERIFY(!m_window->isVisible());
    const qint64 id = note(QStringLiteral("n"));
    // Adding and deleting a note gives an ID that was once valid but has no row now.
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Notes WHERE ID = ?"), {id}));
    m_window->selectPage(MainPage::Notes);
    QVERIFY(!m_navigator->openById(RecordKind::Note, id));
    QVERIFY(!m_navigator->openById(RecordKind::Note, std::nullopt));
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.first().text, QStringLiteral("Record was not found."));
    QCOMPARE(m_messages.first().kind, MessageKind::Warning);
    QVERIFY(!m_window->isVisible());

    // An existing note shows the window on its page.
    const qint64 kept = note(QStringLiteral("k"));
    // Moves away from the notes page, so that finding it current afterwards proves that the
    // navigator switched to it.
    m_window->selectPage(MainPage::Appointments);
    QVERIFY(m_navigator->openById(RecordKind::Note, kept));
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->currentPage(), MainPage::Notes);
}

// Real widgets are created and sent keys here, so the test needs a full QApplication.
QTEST_MAIN(TestRecordCommands)
#include "tst_recordcommands.moc"
