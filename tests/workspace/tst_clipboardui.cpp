/*
 * Exercises cut, copy, paste and the Find window with real widgets over a test database, while the
 * clock, the shell, the sticker commands and the message boxes are faked. Before each test init()
 * builds the chain from settings through context, window, workspace, editors and deleter to the
 * clipboard, and cleanup() takes it apart from the far end. A test stores rows, brings one into
 * view, acts through the clipboard object, a key press or the Find window, and then checks session
 * buffers, tables and selection. Recorded messages and a question counter show whether the user
 * would have been asked.
 */
#include "../appointments/tasksdb.h"
#include "../support/accessletters.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/tabwalk.h"
#include "../support/testpaths.h"

#include "appointments/ui/appointmenteditormanager.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "controls/dialogbutton.h"
#include "workspace/ui/clipboardcommands.h"
#include "workspace/ui/previewpopup.h"
#include "workspace/ui/daylistview.h"
#include "workspace/ui/findwindow.h"
#include "workspace/ui/recorddeleter.h"
#include "workspace/ui/recordlistview.h"
#include "workspace/ui/workspace.h"
#include "workspace/ui/workspacelists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

// Keeps the close requests in order, so a test can compare the whole list and notice a missing,
// doubled or misdirected call.
struct FakeStickers : StickerCommands
{
    QList<std::pair<RecordKind, qint64>> closed;
    void closeStickersOf(RecordKind kind, qint64 id) override { closed.append({kind, id}); }
};

// The record commands of the main window with only the clipboard's.
struct Commands : WorkspaceCommands
{
    // Both pointers are borrowed. init() sets them before the window gets this object, and
    // cleanup() takes the object away from the window before either target is destroyed.
    Workspace *workspace = nullptr;
    ClipboardCommands *clipboard = nullptr;
    void cutRecord(MainPage page) override { clipboard->cut(page); }
    void copyRecord(MainPage page) override { clipboard->copy(page); }
    void pasteRecord(MainPage page) override { clipboard->paste(page); }
    QString selectedRecordId(MainPage page) const override { return workspace->selectedRecordId(page); }
    bool clipboardHolds(MainPage page) const override { return clipboard->holds(page); }
    void pageSelected(MainPage page) override { workspace->pageSelected(page); }
};

} // namespace

// QtTest runs init() and cleanup() around every test slot and, for a slot with data, around every
// data row, so no row inherits another's buffers, messages or open editors.
class TestClipboardUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fixed before any window exists, so that texts depending on the locale do not vary with
        // the machine the tests run on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_db.open());
    }
    void init();
    void cleanup();
    void cutNoteAsksNothingAndKeepsTheSetting();
    void cutSeriesOccurrence();
    void cutTakesWhatTheOpenEditorSaves_data();
    void cutTakesWhatTheOpenEditorSaves();
    void keysPasteAndSelect();
    void quickSearchKeepsBuffers();
    void findWindow();
    void findWindowHitGone();
    void findWindowAccessLetters();

private:
    qint64 addNote(const QString &title);
    QList<qint64> dayIds() const;

    TasksDb m_db;
    // init() fills these in the order they are declared, because the later ones take references or
    // pointers to the earlier ones.
    std::unique_ptr<TestPaths> m_paths;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<AppointmentEditorManager> m_editors;
    std::unique_ptr<RecordDeleter> m_deleter;
    std::unique_ptr<ClipboardCommands> m_clipboard;
    // The context is given this object's address. init() therefore resets it by assignment, and a
    // test can read a setting here after a command has run.
    Options m_options;
    Commands m_commands;
    FakeClock m_clock{at(2025, 3, 13, 12)};
    FakeShell m_shell;
    FindTodayCommands m_frame;
    FakeStickers m_stickers;
    // Counts the editors' series question and the delete confirmation together. Message boxes are
    // not counted here; their texts land in m_messages.
    int m_questions = 0;
    QStringList m_messages;
    // The interceptor returns this for questions only; other messages are answered with Ok
    // whatever it holds.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

void TestClipboardUi::init()
{
    QVERIFY(m_db.reset());
    // The note and address tests select and compare rows of these tables, so leftovers of an
    // earlier test must not turn up in the lists.
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Notes")) && m_db.db.exec(QStringLiteral("DELETE FROM AddressBook")));
    m_paths = std::make_unique<TestPaths>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_backend = std::make_unique<IniSettingsBackend>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings = std::make_unique<SettingsStore>(*m_backend);
    m_context = std::make_unique<AppContext>(m_paths->paths, m_clock, m_shell, *m_settings);
    m_context->setDatabase(&m_db.db);
    m_options = Options();
    // Switched on so that a cut going through the confirmed delete would raise m_questions. With
    // the option off, a count of zero would prove little.
    m_options.general.deleteConfirmation = true;
    m_context->setOptions(&m_options);
    m_stickers = FakeStickers();
    m_context->hooks().setStickerCommands(&m_stickers);
    m_questions = 0;
    m_messages.clear();
    m_answer = QMessageBox::Ok;
    setMessageInterceptor([this](const ShownMessage &m) {
        m_messages << m.text;
        return m.isQuestion ? m_answer : QMessageBox::Ok;
    });

    m_window = std::make_unique<MainWindow>(*m_context);
    m_workspace = std::make_unique<Workspace>(*m_context, *m_window, m_frame);
    m_editors = std::make_unique<AppointmentEditorManager>(
        AppointmentEditorServices{m_context.get(), nullptr, nullptr, m_window.get()});
    m_editors->setQuestion([this](RecurringItemDialog::Mode, bool) {
        ++m_questions;
        return RecurringItemDialog::Choice::Cancelled;
    });
    AppointmentEditorManager *editors = m_editors.get();
    // The callback copies a raw pointer to the editors, which holds only because cleanup() resets
    // the clipboard and the deleter before the editors. The day is optional here, while the
    // clipboard's callback below names a definite occurrence.
    m_deleter = std::make_unique<RecordDeleter>(
        *m_context, m_window.get(), [editors](qint64 id, std::optional<QDate> day) { return editors->remove(id, day); });
    m_deleter->setConfirmation([this](QWidget *) {
        ++m_questions;
        return ConfirmDeleteDialog::Answer{false, false};
    });
    m_clipboard = std::make_unique<ClipboardCommands>(*m_context, *m_window, *m_workspace, *m_deleter,
                                                      [editors](qint64 id, QDate day) { return editors->removeOccurrence(id, day); });
    m_commands.workspace = m_workspace.get();
    m_commands.clipboard = m_clipboard.get();
    m_window->setWorkspace(&m_commands);
    m_window->setListMode(QStringLiteral("Day"));
    m_window->resize(700, 500);
    m_window->show();
    m_window->selectPage(MainPage::Appointments);
    // Focus and key events need an exposed and active window. Without these waits setFocus() in a
    // test might not give a list the keyboard.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestClipboardUi::cleanup()
{
    // The window lets go of m_commands first, since that object points at the workspace and the
    // clipboard. The resets then run from the most dependent object back to the context, so
    // nothing outlives what it refers to.
    m_window->setWorkspace(nullptr);
    m_clipboard.reset();
    m_deleter.reset();
    m_editors.reset();
    m_workspace.reset();
    m_window.reset();
    m_context.reset();
    // The interceptor captures this object, so it must not stay installed between tests.
    setMessageInterceptor({});
}

// Adds a note and returns its ID, or 0 if the insert failed. Type 1 makes it an ordinary note
// rather than a folder.
qint64 TestClipboardUi::addNote(const QString &title)
{
    RowValues v;
    v.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), title);
    return m_db.db.append(QStringLiteral("Notes"), v).value_or(0);
}

// Collects the IDs of the shown day by selecting row after row and asking for the selected ID;
// rows that give none are skipped. This moves the selection, so a test has to compare
// selectedRow() before calling it.
QList<qint64> TestClipboardUi::dayIds() const
{
    QList<qint64> ids;
    DayListView *list = m_workspace->dayList();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        list->selectRow(row);
        if (const auto id = list->selectedId())
            ids << *id;
    }
    return ids;
}

void TestClipboardUi::cutNoteAsksNothingAndKeepsTheSetting()
{
    const qint64 a = addNote(QStringLiteral("A"));
    const qint64 b = addNote(QStringLiteral("B"));
    addNote(QStringLiteral("C"));
    m_window->selectPage(MainPage::Notes);
    m_workspace->lists().refreshAll();
    QVERIFY(m_workspace->selectRecord(MainPage::Notes, b));
    QVERIFY(m_clipboard->cut(MainPage::Notes));
    QCOMPARE(m_questions, 0);
    QVERIFY(m_options.general.deleteConfirmation);
    QVERIFY(!m_db.db.readById(QStringLiteral("Notes"), b)->has_value());
    QCOMPARE(m_context->session().copiedNote.title, QStringLiteral("B"));
    // The row that took its place.
    QCOMPARE(m_workspace->selectedRecordId(MainPage::Notes).isEmpty(), false);
    // Only A and C are left, so a selection that is neither empty nor A has to be C, the note
    // after the cut one.
    QVERIFY(m_workspace->selectedRecordId(MainPage::Notes) != QString::number(a));
    // The ordinary Delete still asks.
    m_deleter->deleteRecord(RecordKind::Note, a);
    QCOMPARE(m_questions, 1);
}

void TestClipboardUi::cutSeriesOccurrence()
{
    AppointmentRecord series = TasksDb::appointment(QStringLiteral("Weekly"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    series.repeat = QStringLiteral("2");
    series.countVal = 1;
    // The string starts at Sunday, so the ones stand for Monday and Thursday. 3 March 2025 is a
    // Monday and 13 March a Thursday, which makes the 13th an occurrence.
    series.weekDays = QStringLiteral("0100100");
    const qint64 id = m_db.store(series);
    m_db.store(TasksDb::appointment(QStringLiteral("Early"), at(2025, 3, 13, 7), at(2025, 3, 13, 8)));
    m_db.store(TasksDb::appointment(QStringLiteral("Late"), at(2025, 3, 13, 15), at(2025, 3, 13, 16)));
    m_workspace->showAppointment(QDate(2025, 3, 13), id);
    // By begin time the day reads Early at 7:00, Weekly at 9:00 and Late at 15:00, so the series
    // is in row 1. Once it is cut, Late moves up into row 1, and the unchanged row number means
    // the follower was selected.
    const int row = m_workspace->dayList()->selectedRow();
    QCOMPARE(row, 1);
    QVERIFY(m_clipboard->cut(MainPage::Appointments));
    QCOMPARE(m_questions, 0);
    QCOMPARE(m_stickers.closed, (QList<std::pair<RecordKind, qint64>>{{RecordKind::Appointment, id}}));
    // The buffer holds the begin of the occurrence that was cut, not the series' first begin on 3
    // March.
    QCOMPARE(m_context->session().copiedAppointment.begin, at(2025, 3, 13, 9));
    QCOMPARE(m_workspace->dayList()->selectedRow(), row);
    QVERIFY(!dayIds().contains(id));
    // The series goes on either side of the day.
    m_workspace->showAppointment(QDate(2025, 3, 17), id);
    QVERIFY(!dayIds().isEmpty());
}

void TestClipboardUi::cutTakesWhatTheOpenEditorSaves_data()
{
    QTest::addColumn<bool>("series");
    QTest::addColumn<int>("answer");
    QTest::newRow("one-time, saved") << false << int(QMessageBox::Yes);
    QTest::newRow("series, saved") << true << int(QMessageBox::Yes);
    QTest::newRow("one-time, cancelled") << false << int(QMessageBox::Cancel);
    QTest::newRow("series, cancelled") << true << int(QMessageBox::Cancel);
}

// Cuts a record that is open in an editor with an unsaved title. The question about the changes is
// answered with m_answer: Yes saves first, so the buffer gets the new title, and Cancel calls off
// the whole cut.
void TestClipboardUi::cutTakesWhatTheOpenEditorSaves()
{
    QFETCH(bool, series);
    QFETCH(int, answer);
    AppointmentRecord row = TasksDb::appointment(QStringLiteral("Dentist"), at(2025, 3, 13, 9), at(2025, 3, 13, 10));
    if (series) {
        // The series starts on Monday 3 March but occurs on Thursday 13 March at 9:00 too, so both
        // kinds of row are cut from the same day and expect the same begin.
        row.bDate = at(2025, 3, 3, 9);
        row.endDate = at(2025, 3, 3, 10);
        row.repeat = QStringLiteral("2");
        row.countVal = 1;
        row.weekDays = QStringLiteral("0100100");
    }
    const qint64 id = m_db.store(row);
    const qint64 other = m_db.store(TasksDb::appointment(QStringLiteral("Earlier copy"), at(2025, 3, 13, 15), at(2025, 3, 13, 16)));
    m_workspace->showAppointment(QDate(2025, 3, 13), other);
    // Puts another record into the buffer first. A cancelled cut can then be seen to leave the
    // buffer alone, which an empty buffer would not show.
    QVERIFY(m_clipboard->copy(MainPage::Appointments));
    // Replaces the Cancelled reply set in init(), so that opening the series yields an editor for
    // the whole series.
    m_editors->setQuestion([](RecurringItemDialog::Mode, bool) { return RecurringItemDialog::Choice::Series; });
    QVERIFY(m_editors->open(id, QDate(2025, 3, 13)));
    AppointmentEditor *editor = m_editors->editorOf(id);
    QVERIFY(editor);
    // Changes the field only; the table still says "Dentist" until the editor saves, which the
    // cancelled rows check below.
    editor->titleEdit()->setText(QStringLiteral("Dentist - bring insurance card"));
    m_workspace->showAppointment(QDate(2025, 3, 13), id);
    m_answer = QMessageBox::StandardButton(answer);

    const bool cut = m_clipboard->cut(MainPage::Appointments);
    const CopiedAppointment &copied = m_context->session().copiedAppointment;
    if (answer == QMessageBox::Cancel) {
        // The editor stays with its changes, the row stays, the buffer keeps what it held.
        QVERIFY(!cut);
        QCOMPARE(m_editors->editorOf(id), editor);
        QCOMPARE(copied.task, QStringLiteral("Earlier copy"));
        QCOMPARE(m_db.read(id)->task.value_or(QString()), QStringLiteral("Dentist"));
        return;
    }
    QVERIFY(cut);
    QCOMPARE(copied.task, QStringLiteral("Dentist - bring insurance card"));
    QCOMPARE(copied.begin, at(2025, 3, 13, 9));
    QVERIFY(!dayIds().contains(id));
}

void TestClipboardUi::keysPasteAndSelect()
{
    const qint64 id = m_db.store(TasksDb::appointment(QStringLiteral("Meeting"), at(2025, 3, 13, 9), at(2025, 3, 13, 10)));
    m_workspace->showAppointment(QDate(2025, 3, 13), id);
    DayListView *list = m_workspace->dayList();
    list->setFocus();
    QAction *paste = m_window->action(MainWindow::Action::Paste);
    // Set while the clipboard was empty: the keys find their state anew.
    m_window->updateListMenu();
    QVERIFY(!paste->isEnabled());
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(m_context->session().copiedAppointment.full);
    // Only changes the shown day: the copied appointment is on the 13th and does not occur on the
    // 15th.
    m_workspace->showAppointment(QDate(2025, 3, 15), id);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(paste->isEnabled());
    const auto pasted = list->selectedId();
    QVERIFY(pasted && *pasted != id);
    // The copy takes the day shown and keeps the time of the original, so 13 March 9:00 becomes 15
    // March 9:00.
    QCOMPARE(m_db.read(*pasted)->bDate, at(2025, 3, 15, 9));
}

// While the quick search field has the focus, Ctrl+C belongs to its text. Even a direct copy()
// then returns false and leaves the address buffer empty; with the focus in the list the same call
// succeeds.
void TestClipboardUi::quickSearchKeepsBuffers()
{
    RowValues v;
    v.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), QStringLiteral("Ann"));
    const qint64 id = m_db.db.append(QStringLiteral("AddressBook"), v).value();
    m_window->selectPage(MainPage::AddressBook);
    m_workspace->lists().refreshAll();
    QVERIFY(m_workspace->selectRecord(MainPage::AddressBook, id));
    auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("quickSearch"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!m_clipboard->copy(MainPage::AddressBook));
    QVERIFY(!m_context->session().copiedAddress.full);
    m_workspace->lists().view(RecordListKind::Addresses)->setFocus();
    QVERIFY(m_clipboard->copy(MainPage::AddressBook));
    QCOMPARE(m_context->session().copiedAddress.title, QStringLiteral("Ann"));
}

void TestClipboardUi::findWindow()
{
    const qint64 meeting = m_db.store(TasksDb::appointment(QStringLiteral("Meeting"), at(2025, 3, 13, 9), at(2025, 3, 13, 10)));
    m_db.store(TasksDb::appointment(QStringLiteral("Lunch"), at(2025, 3, 13, 12), at(2025, 3, 13, 13)));
    // Declared before the windows object, whose callback writes to it by reference.
    QList<std::pair<RecordKind, qint64>> shown;
    FindWindows windows(*m_context, nullptr, m_window.get(),
                        [&shown](RecordKind kind, qint64 id) { shown.append({kind, id}); }, m_frame);
    windows.openFind(2);
    FindWindow *find = windows.window();
    QVERIFY(find);
    QCOMPARE(find->kindBox()->currentIndex(), 2);
    QVERIFY(!find->fieldsBox()->isEnabled());
    QCOMPARE(find->minimumSize(), QSize(357, 287));

    // An empty text is refused and joins no history.
    find->find();
    QCOMPARE(m_messages, QStringList{QStringLiteral("Text to find cannot be empty.")});
    QVERIFY(m_context->session().searchHistory.items().isEmpty());

    windows.openFind(0);
    QCOMPARE(windows.window(), find);
    QVERIFY(!find->fieldsBox()->isEnabled());
    find->textBox()->setEditText(QStringLiteral("meet"));
    // The spy has to exist before the search starts. wait() returns true only for a further
    // emission, so the search must finish from the event loop and not inside find().
    QSignalSpy finished(find, &FindWindow::searchFinished);
    find->find();
    QVERIFY(finished.wait());
    QCOMPARE(find->hitCount(), 1);
    QCOMPARE(find->results()->item(0, 0)->text(), QStringLiteral("Meeting"));
    QCOMPARE(find->resultLabel()->text(), QStringLiteral("Found 1 record(s)"));
    find->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(find));
    QCOMPARE(itemViewsHoldingTab(find), QStringList());
    find->showHit(0);
    QCOMPARE(shown, (QList<std::pair<RecordKind, qint64>>{{RecordKind::Appointment, meeting}}));

    // "meet" matched "Meeting" while case was ignored. With case respected the m and the M differ,
    // and the hit count falls from 1 to 0.
    find->caseBox()->setChecked(true);
    find->find();
    QVERIFY(finished.wait());
    QCOMPARE(find->hitCount(), 0);
    QCOMPARE(find->resultLabel()->text(), QStringLiteral("Found 0 record(s)"));

    // "Meet" after "meet" changes nothing; the next window offers the history, newest first.
    find->textBox()->setEditText(QStringLiteral("Meet"));
    find->find();
    QVERIFY(finished.wait());
    QCOMPARE(m_context->session().searchHistory.items(), QStringList{QStringLiteral("meet")});
    QCOMPARE(find->textBox()->count(), 0);
    find->close();
    // The window goes away through the event loop some time after close(), so the old pointer must
    // not be used from here on.
    QTRY_VERIFY(!windows.window());
    windows.openFind(-1);
    QCOMPARE(windows.window()->textBox()->count(), 1);
    QCOMPARE(windows.window()->textBox()->currentText(), QStringLiteral("meet"));
}

void TestClipboardUi::findWindowAccessLetters()
{
    FindWindows windows(*m_context, nullptr, m_window.get(), {}, m_frame);
    windows.openFind(1); // the address book: every check box takes part
    FindWindow *find = windows.window();
    QVERIFY(find);
    find->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(find));
    // Each caption has a letter of its own and Alt with it reaches its control; Find and Close
    // would act, so they are only checked for their letters.
    const AccessCheck check = checkAccessLetters(
        find, [](QWidget *) { return true; },
        [](QWidget *control) { return !qobject_cast<PaintedButton *>(control); });
    QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.join(QStringLiteral("; "))));
    // Guards against a check that reports no faults because it reached nothing. Adding or removing
    // a control with an access letter changes this sum.
    QCOMPARE(check.reached, 2 + 3);
}

void TestClipboardUi::findWindowHitGone()
{
    const qint64 id = m_db.store(TasksDb::appointment(QStringLiteral("Meeting"), at(2025, 3, 13, 9), at(2025, 3, 13, 10)));
    FindWindows windows(*m_context, nullptr, m_window.get(), {}, m_frame);
    windows.openFind(0);
    FindWindow *find = windows.window();
    find->textBox()->setEditText(QStringLiteral("meeting"));
    QSignalSpy finished(find, &FindWindow::searchFinished);
    find->find();
    QVERIFY(finished.wait());
    QCOMPARE(find->hitCount(), 1);
    // Deletes the row behind the window's back, so the result list still offers a hit whose record
    // no longer exists.
    QVERIFY(m_db.db.deleteById(QStringLiteral("Tasks"), id) == WriteResult::Ok);
    find->openHit(0);
    QCOMPARE(m_messages, QStringList{QStringLiteral("Record was not found.")});
    QCOMPARE(find->hitCount(), 1);
    // Closing in the middle of a search stops it.
    {
        // One transaction spares a commit for each of the 3000 rows. The number has to be large
        // enough for the search to be still running when find() returns.
        Transaction rows(m_db.db);
        for (int i = 0; i < 3000; ++i)
            m_db.store(TasksDb::appointment(QStringLiteral("Row %1").arg(i), at(2025, 3, 13, 9), at(2025, 3, 13, 10)));
        QVERIFY(rows.commit());
    }
    find->textBox()->setEditText(QStringLiteral("zzz"));
    find->find();
    // Must follow find() directly: any turn of the event loop in between could let the search
    // finish.
    QVERIFY(find->isSearching());
    QVERIFY(!find->findButton()->isEnabled());
    find->close();
    QTRY_VERIFY(!windows.window());
    // The spy has counted since the first search, so 1 means that the interrupted search never
    // announced a result.
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(TestClipboardUi)
#include "tst_clipboardui.moc"
