/*
 * Drives the real main window and workspace with simulated clicks and drags, over a test database
 * and a clock that stands at 10 April 2024, 9:00. Each test starts from an emptied database and
 * newly built windows. The usual path is to store rows, make the views read them by a click or by
 * emitting the data events, and then compare the list, the grid, the calendar's state and the
 * database. Marks are computed later through the event loop, so tests wait for them, while the
 * lists are compared at once.
 */
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/fakerecordwindow.h"
#include "../support/testcontext.h"

#include "controls/imagebutton.h"
#include "data/rowappender.h"
#include "shell/appcontext.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "workspace/daylistmodel.h"
#include "workspace/ui/daylistview.h"
#include "workspace/ui/monthcalendar.h"
#include "workspace/ui/timegrid.h"
#include "workspace/ui/workspace.h"

#include <QLabel>
#include <QSignalSpy>
#include <QAction>
#include <QtTest>

namespace {

// Takes the place of the frame that opens the Today window and only notes the days asked for. The
// window and the workspace are both given this one object.
struct FakeFrame : FindTodayCommands
{
    QList<QDate> todayAt;
    void openTodayAt(const QDate &day) override { todayAt << day; }
};

// Records what the page's Edit command would act on.
struct RecordingCommands : WorkspaceCommands
{
    // Not owned, and needed before the window sends a command, since both methods use it
    // unchecked.
    Workspace *workspace = nullptr;
    QStringList editedIds;
    QList<std::optional<std::pair<Moment, Moment>>> ranges;
    void editRecord(MainPage page) override
    {
        editedIds << workspace->selectedRecordId(page);
        ranges << workspace->selectedTimeRange();
    }
    // Passed on, so that page changes still reach the real workspace while this object stands in
    // for it.
    void pageSelected(MainPage page) override { workspace->pageSelected(page); }
};

} // namespace

class TestWorkspaceUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickListsTheDayArrowsKeepIt();
    void greyDayBringsItsMonth();
    void timeModeLeavesTheListAlone();
    void doubleClickOpensTodayOnTheDay();
    void savedRecordIsSelected();
    void busyDaysAreMarked();
    void gridSelectionDrivesShowAsSticker();
    void gridDoubleClickRunsEdit();
    void gridMoveWritesAndFlagsTheMarks();
    void gridResizeWithTheEditorOpenSnapsBack();
    void hiddenSwitchToTheGridTakesNoFocus();
    void refillKeepsTheSelectedRecord();
    void calendarFrameHoldsTheTodayRow();
    void arrowsAnswerAnyButton();
    void bulkInsertRefillsTheViewsOnce();

private:
    // The date must be in the grid shown now, grey days included; otherwise the check inside fails
    // and no click is sent.
    void click(QDate date, bool doubleClick = false);
    QStringList listedTitles() const;
    TimeGrid *showGrid();
    void dragInGrid(QPoint from, QPoint to);

    // Opened once for the whole run and emptied before each test.
    TasksDb m_db;
    std::unique_ptr<TestContext> m_services;
    // Points into m_services, so init sets it again whenever that is rebuilt.
    AppContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Workspace> m_workspace;
    FakeClock m_clock{Moment::fromDateTime(QDate(2024, 4, 10), QTime(9, 0)).value()};
    FakeFrame m_frame;
};

void TestWorkspaceUi::initTestCase()
{
    // Fixed here so that the calendar's layout does not depend on the regional settings of the
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); // weeks from Monday
    QVERIFY(m_db.open());
}

void TestWorkspaceUi::init()
{
    QVERIFY(m_db.reset());
    m_services = std::make_unique<TestContext>(m_clock);
    m_context = &m_services->context;
    m_context->setDatabase(&m_db.db);
    // Assigned rather than replaced by another object: the days noted by the last test go, and the
    // address handed out below stays the same.
    m_frame = FakeFrame();
    // Answers each message with OK, so that no test waits for a user.
    setMessageInterceptor([](const ShownMessage &) { return QMessageBox::Ok; });
    m_window = std::make_unique<MainWindow>(*m_context);
    m_window->setCommands(&m_frame);
    m_workspace = std::make_unique<Workspace>(*m_context, *m_window, m_frame);
    m_window->setWorkspace(m_workspace.get());
    // Each test starts in the day list; those that need the time grid switch to it themselves.
    m_window->setListMode(QStringLiteral("Day"));
    m_window->selectPage(MainPage::Appointments);
    m_workspace->refreshAllViews();
    m_window->show();
}

void TestWorkspaceUi::cleanup()
{
    // The workspace was built on the window, so it goes first.
    m_workspace.reset();
    m_window.reset();
    setMessageInterceptor({});
}

void TestWorkspaceUi::click(QDate date, bool doubleClick)
{
    MonthCalendar *calendar = m_workspace->calendar();
    const auto cell = m_workspace->state().grid().cellOf(date);
    QVERIFY(cell);
    // The state gives the cell of the date and the calendar its pixels, so the click takes the
    // same way as a user's.
    const QPoint at = calendar->cellRect(cell->x(), cell->y()).center();
    if (doubleClick)
        QTest::mouseDClick(calendar, Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(calendar, Qt::LeftButton, {}, at);
}

QStringList TestWorkspaceUi::listedTitles() const
{
    QStringList titles;
    for (const DayEntry &e : m_workspace->dayList()->dayModel()->entries())
        titles << e.title;
    return titles;
}

void TestWorkspaceUi::clickListsTheDayArrowsKeepIt()
{
    m_db.store(TasksDb::appointment(QStringLiteral("dentist"), at(2024, 4, 12, 9), at(2024, 4, 12, 10)));
    QCOMPARE(listedTitles(), QStringList()); // today, 10 April
    click(QDate(2024, 4, 12));
    QCOMPARE(listedTitles(), QStringList{QStringLiteral("dentist")});
    QCOMPARE(m_workspace->state().shownDay(), QDate(2024, 4, 12));

    // The arrows move the selection; the list stays on the day it shows.
    QTest::mouseClick(m_workspace->calendar()->findChild<ImageButton *>(QStringLiteral("nextMonth")), Qt::LeftButton);
    // From here the selected day and the listed day differ: 12 May is selected while 12 April is
    // still listed.
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 5, 12));
    QCOMPARE(listedTitles(), QStringList{QStringLiteral("dentist")});
    QCOMPARE(m_workspace->state().shownDay(), QDate(2024, 4, 12));

    m_workspace->goToToday();
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 4, 10));
    // The 10th has no appointment, so an empty list proves that the list went back to today along
    // with the selection.
    QCOMPARE(listedTitles(), QStringList());
}

void TestWorkspaceUi::greyDayBringsItsMonth()
{
    QTest::mouseClick(m_workspace->calendar()->findChild<ImageButton *>(QStringLiteral("nextMonth")), Qt::LeftButton);
    click(QDate(2024, 4, 29)); // a grey day in May's first row
    QCOMPARE(m_workspace->state().shownMonth(), 4);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 4, 29));
    QCOMPARE(m_workspace->state().shownDay(), QDate(2024, 4, 29));
}

void TestWorkspaceUi::timeModeLeavesTheListAlone()
{
    m_db.store(TasksDb::appointment(QStringLiteral("dentist"), at(2024, 4, 12, 9), at(2024, 4, 12, 10)));
    click(QDate(2024, 4, 12));
    m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::TimeGrid)->trigger();
    QCOMPARE(m_window->listMode(), QStringLiteral("Time"));
    QCOMPARE(m_window->currentView(), MainWindow::PageView::TimeGrid);
    // In Time mode a click on a day feeds the grid only, and the hidden list keeps the 12th.
    click(QDate(2024, 4, 15));
    QCOMPARE(listedTitles(), QStringList{QStringLiteral("dentist")});
    QCOMPARE(m_workspace->timeGrid()->day(), QDate(2024, 4, 15));
    QVERIFY(m_workspace->timeGrid()->events().isEmpty());

    // The same tool on the grid's own bar switches back. The list then reads the selected day, the
    // 15th, which is empty.
    m_window->toolAction(MainWindow::PageView::TimeGrid, MainWindow::Tool::TimeGrid)->trigger();
    QCOMPARE(m_window->currentView(), MainWindow::PageView::DayList);
    QCOMPARE(listedTitles(), QStringList());
    QCOMPARE(m_workspace->state().shownDay(), QDate(2024, 4, 15));
}

void TestWorkspaceUi::doubleClickOpensTodayOnTheDay()
{
    click(QDate(2024, 4, 18), true);
    // Comparing the whole list also catches a double click that opens the window twice.
    QCOMPARE(m_frame.todayAt, QList<QDate>{QDate(2024, 4, 18)});
}

void TestWorkspaceUi::savedRecordIsSelected()
{
    m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 8), at(2024, 4, 10, 9)));
    // Placed between two others, so that a selection falling back to the first or last row would
    // not pass.
    const qint64 b = m_db.store(TasksDb::appointment(QStringLiteral("b"), at(2024, 4, 10, 10), at(2024, 4, 10, 11)));
    m_db.store(TasksDb::appointment(QStringLiteral("c"), at(2024, 4, 10, 12), at(2024, 4, 10, 13)));
    // The record is named first and the refill follows; the refill then selects the record that
    // was named.
    emit m_context->events().recordChanged(RecordKind::Appointment, b);
    emit m_context->events().appointmentsChanged();
    QCOMPARE(listedTitles(), (QStringList{"a", "b", "c"}));
    QCOMPARE(m_workspace->dayList()->selectedId(), std::optional<qint64>(b));
    QVERIFY(m_context->marksDirty());
}

void TestWorkspaceUi::busyDaysAreMarked()
{
    m_db.store(TasksDb::appointment(QStringLiteral("dentist"), at(2024, 4, 12, 9), at(2024, 4, 12, 10)));
    // Set up before the event is emitted, so that no signal is missed.
    QSignalSpy ready(&m_workspace->marks(), &MonthMarks::marksReady);
    emit m_context->events().appointmentsChanged();
    QVERIFY(m_context->marksDirty());
    QTRY_VERIFY(!ready.isEmpty());
    QVERIFY(!m_context->marksDirty());
    const auto cell = m_workspace->state().grid().cellOf(QDate(2024, 4, 12));
    QVERIFY(m_workspace->state().isMarked(cell->x(), cell->y()));
    // Exactly one bit is set, so no other day was marked by mistake.
    QCOMPARE(qPopulationCount(m_workspace->state().marks()), 1);
}

// Must be called while the day list is the current view, because it triggers that view's tool.
TimeGrid *TestWorkspaceUi::showGrid()
{
    m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::TimeGrid)->trigger();
    TimeGrid *grid = m_workspace->timeGrid();
    // Scrolled to midnight and made tall, so that the slots the tests use lie inside the viewport,
    // where simulated clicks can reach them.
    grid->scrollToTime(0);
    m_window->resize(900, 1300);
    return grid;
}

void TestWorkspaceUi::dragInGrid(QPoint from, QPoint to)
{
    // A scroll area gets its mouse events through the viewport, and the rectangles of events and
    // slots are in its coordinates.
    QWidget *vp = m_workspace->timeGrid()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // The pointer moves in stages, a few pixels, then halfway, then to the end, so the grid sees a
    // drag under way and not one jump.
    QTest::mouseMove(vp, from + QPoint(0, 3));
    QTest::mouseMove(vp, (from + to) / 2);
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
}

void TestWorkspaceUi::gridSelectionDrivesShowAsSticker()
{
    AppointmentRecord described = TasksDb::appointment(QStringLiteral("b"), at(2024, 4, 10, 11), at(2024, 4, 10, 12));
    // Only this appointment is given notes, and the test expects the Sticker tool to be enabled
    // for it alone.
    described.description = QByteArray("{\\rtf1 notes}");
    const qint64 a = m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 9), at(2024, 4, 10, 10)));
    const qint64 b = m_db.store(described);
    TimeGrid *grid = showGrid();
    QCOMPARE(grid->events().size(), 2);
    QAction *sticker = m_window->toolAction(MainWindow::PageView::TimeGrid, MainWindow::Tool::Sticker);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->eventRect(0).center());
    QCOMPARE(m_workspace->selectedRecordId(MainPage::Appointments), QString::number(a));
    QVERIFY(!sticker->isEnabled());
    // Even with Ctrl held, the record reported afterwards is the one just clicked.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->eventRect(1).center());
    QCOMPARE(m_workspace->selectedRecordId(MainPage::Appointments), QString::number(b));
    QVERIFY(sticker->isEnabled());
    // Slot 40 begins at 20:00, where there is no event, so the click clears the selection.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->slotRect(40).center());
    QCOMPARE(m_workspace->selectedRecordId(MainPage::Appointments), QString());
    QVERIFY(!sticker->isEnabled());

    // A save reselects its record by ID.
    emit m_context->events().recordChanged(RecordKind::Appointment, a);
    emit m_context->events().appointmentsChanged();
    QCOMPARE(m_workspace->selectedRecordId(MainPage::Appointments), QString::number(a));
}

void TestWorkspaceUi::gridDoubleClickRunsEdit()
{
    RecordingCommands commands;
    commands.workspace = m_workspace.get();
    // The window's commands now go to the recorder, while the real workspace still serves the
    // views.
    m_window->setWorkspace(&commands);
    const qint64 a = m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 12, 9), at(2024, 4, 12, 10)));
    click(QDate(2024, 4, 12));
    TimeGrid *grid = showGrid();
    // The drag below ends in slot 30, so that slot has to be in view.
    QVERIFY(grid->viewport()->rect().contains(grid->slotRect(30)));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->eventRect(0).center());
    QCOMPARE(commands.editedIds, QStringList{QString::number(a)});

    // From slot 28 to slot 30 selects both end slots too: 14:00 to 15:30, not 15:00.
    dragInGrid(grid->slotRect(28).center(), grid->slotRect(30).center());
    // The calendar's arrows move the selection to another day than the grid shows.
    QTest::mouseClick(m_workspace->calendar()->findChild<ImageButton *>(QStringLiteral("nextMonth")), Qt::LeftButton);
    // Slot 29 lies inside the selected range, and the double click must leave that range whole.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->slotRect(29).center());
    QCOMPARE(commands.editedIds.last(), QString());
    // The range as the grid shows it; New puts it on the calendar's day.
    const std::optional<std::pair<Moment, Moment>> range = commands.ranges.last();
    QVERIFY(range);
    QCOMPARE(range->first, at(2024, 4, 12, 14));
    QCOMPARE(range->second, at(2024, 4, 12, 15, 30));
    QCOMPARE(m_workspace->state().dayOfSelection(), QDate(2024, 5, 12));
    // The recorder lives on the stack, so the window is given the real workspace again before it
    // goes.
    m_window->setWorkspace(m_workspace.get());
}

void TestWorkspaceUi::gridMoveWritesAndFlagsTheMarks()
{
    const qint64 a = m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 23), at(2024, 4, 11, 1)));
    TimeGrid *grid = showGrid();
    // Waits for the first marks, which cover both 10 and 11 April, so that the comparison at the
    // end starts from finished ones.
    QTRY_VERIFY(!m_context->marksDirty());
    const quint64 marksBefore = m_workspace->state().marks();
    // Moved back within the day, it no longer reaches 11 April.
    dragInGrid(grid->eventRect(0).center(), grid->eventRect(0).center() - QPoint(0, 4 * grid->layout().slotHeight()));
    QCOMPARE(m_db.read(a)->bDate, std::optional(at(2024, 4, 10, 21)));
    QCOMPARE(grid->events()[0].start, at(2024, 4, 10, 21));
    // The flag is set at once, but the marks are worked out later, hence the wait on the next
    // line.
    QVERIFY(m_context->marksDirty());
    QTRY_VERIFY(!m_context->marksDirty());
    QVERIFY(m_workspace->state().marks() != marksBefore);
}

void TestWorkspaceUi::gridResizeWithTheEditorOpenSnapsBack()
{
    const qint64 a = m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 9), at(2024, 4, 10, 10)));
    TimeGrid *grid = showGrid();
    FakeEditor editor(RecordKind::Appointment, a);
    // Nothing is unsaved in the editor, yet its being open is enough to stop the resize.
    editor.dirty = false;
    m_context->windows().add(&editor);
    // Minimized, so that the test can tell whether the refused drag brings the editor up.
    editor.showMinimized();
    const QRect r = grid->eventRect(0);
    // Takes hold just inside the bottom edge and pulls it to the top of slot 22, which would have
    // made the finish 11:00.
    dragInGrid(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), grid->slotRect(22).top()));
    QCOMPARE(grid->events()[0].finish, at(2024, 4, 10, 10));
    // The box on screen returns as well, and the row in the database keeps its finish.
    QCOMPARE(grid->eventRect(0), r);
    QCOMPARE(m_db.read(a)->endDate, std::optional(at(2024, 4, 10, 10)));
    QVERIFY(!editor.isMinimized());
    QVERIFY(editor.isVisible());
    // The list of windows was given a plain pointer, so the editor is taken out before it goes out
    // of scope.
    m_context->windows().remove(&editor);
}

void TestWorkspaceUi::hiddenSwitchToTheGridTakesNoFocus()
{
    m_window->hide();
    // Compared with whatever had the focus before, which may be no widget at all.
    QWidget *focused = QApplication::focusWidget();
    m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::TimeGrid)->trigger();
    QCOMPARE(m_window->listMode(), QStringLiteral("Time"));
    QCOMPARE(m_window->currentView(), MainWindow::PageView::TimeGrid);
    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(!m_workspace->timeGrid()->hasFocus());
}

void TestWorkspaceUi::refillKeepsTheSelectedRecord()
{
    // A refill without an announced record (the reminder wave, another window's change) keeps
    // the selected record, also when a new row sorts before it.
    m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 8), at(2024, 4, 10, 9)));
    const qint64 b = m_db.store(TasksDb::appointment(QStringLiteral("b"), at(2024, 4, 10, 10), at(2024, 4, 10, 11)));
    emit m_context->events().appointmentsChanged();
    // Row 1 is b now, but once "early" is added row 1 is a, so keeping the row number instead of
    // the ID would fail.
    m_workspace->dayList()->selectRow(1);
    QCOMPARE(m_workspace->dayList()->selectedId(), std::optional<qint64>(b));
    m_db.store(TasksDb::appointment(QStringLiteral("early"), at(2024, 4, 10, 6), at(2024, 4, 10, 7)));
    emit m_context->events().appointmentsChanged();
    QCOMPARE(listedTitles(), (QStringList{"early", "a", "b"}));
    QCOMPARE(m_workspace->dayList()->selectedId(), std::optional<qint64>(b));

    // On another page nothing is read; coming back lists the day again.
    m_window->selectPage(MainPage::Notes);
    m_db.store(TasksDb::appointment(QStringLiteral("late"), at(2024, 4, 10, 20), at(2024, 4, 10, 21)));
    emit m_context->events().appointmentsChanged();
    // Four appointments are stored by now, but the hidden list still holds the three it read
    // before.
    QCOMPARE(listedTitles().size(), 3);
    m_window->selectPage(MainPage::Appointments);
    QCOMPARE(listedTitles().size(), 4);
}

void TestWorkspaceUi::calendarFrameHoldsTheTodayRow()
{
    // The today label sits inside the calendar's frame, under the days; the panel reaches 25
    // pixels below the frame (211 x 197 with a frame of 172 at the design font).
    MonthCalendar *calendar = m_workspace->calendar();
    auto *today = m_window->findChild<QLabel *>(QStringLiteral("todayLabel"));
    QVERIFY(today && calendar->isAncestorOf(today));
    QWidget *row = m_window->todayRow();
    QCOMPARE(row->parentWidget(), calendar);
    QCOMPARE(row->geometry().topLeft(), QPoint(6, 156));
    // The frame's last pixel line is at frameHeight() - 1, and the row has to end above it.
    QVERIFY(row->geometry().bottom() < calendar->frameHeight() - 1);
    // Row 5 is the sixth and last week, so the label cannot cover any day.
    QVERIFY(row->geometry().top() > calendar->cellRect(0, 5).bottom());
    QCOMPARE(calendar->sizeHint().height(), calendar->frameHeight() + 25);
    // A lower limit only, as a larger font may make the frame higher; the width check allows for
    // this through extraWidth().
    QVERIFY(calendar->frameHeight() >= 172);
    QCOMPARE(calendar->sizeHint().width(), 211 + calendar->extraWidth());
    QVERIFY(today->isVisible());
    QCOMPARE(today->font().bold(), true);

    // A click on it goes to today.
    QTest::mouseClick(m_workspace->calendar()->findChild<ImageButton *>(QStringLiteral("nextMonth")), Qt::LeftButton);
    QTest::mouseClick(today, Qt::LeftButton);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 4, 10));
}

void TestWorkspaceUi::arrowsAnswerAnyButton()
{
    auto *next = m_workspace->calendar()->findChild<ImageButton *>(QStringLiteral("nextMonth"));
    auto *previousYear = m_workspace->calendar()->findChild<ImageButton *>(QStringLiteral("previousYear"));
    // Kept to show that neither a press nor the change of month shifts the button.
    const QPoint place = next->pos();
    QTest::mouseClick(next, Qt::RightButton);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 5, 10));
    // Steps on from the month the first click reached, so 10 May 2024 becomes 10 May 2023.
    QTest::mouseClick(previousYear, Qt::MiddleButton);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2023, 5, 10));
    QCOMPARE(next->pos(), place);
    QCOMPARE(previousYear->width(), 22);
}

void TestWorkspaceUi::bulkInsertRefillsTheViewsOnce()
{
    // An import of 20,000 appointments: written in one transaction through one prepared
    // statement, announced once after the commit. The day list is read once and shows the new
    // rows; the marks are flagged.
    QSignalSpy resets(m_workspace->dayList()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&m_context->events(), &DataEvents::appointmentsChanged);
    // Cleared first, so that the flag checked at the end can only come from this import.
    m_context->setMarksDirty(false);
    {
        Transaction transaction(m_db.db);
        RowAppender appender(m_db.db, QStringLiteral("Tasks"));
        for (int i = 0; i < 20000; ++i) {
            // The start days repeat every 400, so 20,000 rows put 50 on each day.
            const Moment begin = at(2024, 1, 1, 9).addDays(i % 400);
            const AppointmentRecord r =
                TasksDb::appointment(QStringLiteral("imported %1").arg(i), begin, begin.addMSecs(3600 * 1000));
            QVERIFY(AppointmentStore::insert(appender, r));
        }
        // The rows have to be committed before the announcement, which makes the views read them.
        QVERIFY(transaction.commit());
    }
    QCOMPARE(resets.size(), 0); // nothing announced per row
    emit m_context->events().recordsAdded(RecordKind::Appointment);
    QCOMPARE(resets.size(), 1);
    // The one refill came from recordsAdded alone; an appointmentsChanged on top would read the
    // list a second time.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(listedTitles().size(), 50); // 2024-04-10 is day 100 of the 400
    QVERIFY(m_context->marksDirty());
}

// These tests show real widgets and ask for the focus, so they need the full application object.
QTEST_MAIN(TestWorkspaceUi)
#include "tst_workspaceui.moc"
