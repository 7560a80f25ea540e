#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/testpaths.h"

#include "controls/imagebutton.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "workspace/daylistmodel.h"
#include "workspace/ui/daylistview.h"
#include "workspace/ui/monthcalendar.h"
#include "workspace/ui/workspace.h"

#include <QLabel>
#include <QSignalSpy>
#include <QAction>
#include <QtTest>

namespace {

struct FakeFrame : FindTodayCommands
{
    QList<QDate> todayAt;
    void openTodayAt(const QDate &day) override { todayAt << day; }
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
    void refillKeepsTheSelectedRecord();
    void calendarFrameHoldsTheTodayRow();
    void arrowsAnswerAnyButton();

private:
    void click(QDate date, bool doubleClick = false);
    QStringList listedTitles() const;

    TasksDb m_db;
    std::unique_ptr<TestPaths> m_paths;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Workspace> m_workspace;
    FakeClock m_clock{Moment::fromDateTime(QDate(2024, 4, 10), QTime(9, 0)).value()};
    FakeShell m_shell;
    FakeFrame m_frame;
};

void TestWorkspaceUi::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); // weeks from Monday
    QVERIFY(m_db.open());
}

void TestWorkspaceUi::init()
{
    QVERIFY(m_db.reset());
    m_paths = std::make_unique<TestPaths>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_backend = std::make_unique<IniSettingsBackend>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings = std::make_unique<SettingsStore>(*m_backend);
    m_context = std::make_unique<AppContext>(m_paths->paths, m_clock, m_shell, *m_settings);
    m_context->setDatabase(&m_db.db);
    m_frame = FakeFrame();
    setMessageInterceptor([](const ShownMessage &) { return QMessageBox::Ok; });
    m_window = std::make_unique<MainWindow>(*m_context);
    m_window->setCommands(&m_frame);
    m_workspace = std::make_unique<Workspace>(*m_context, *m_window, m_frame);
    m_window->setWorkspace(m_workspace.get());
    m_window->setListMode(QStringLiteral("Day"));
    m_window->selectPage(MainPage::Appointments);
    m_workspace->refreshAllViews();
    m_window->show();
}

void TestWorkspaceUi::cleanup()
{
    m_workspace.reset();
    m_window.reset();
    setMessageInterceptor({});
}

void TestWorkspaceUi::click(QDate date, bool doubleClick)
{
    MonthCalendar *calendar = m_workspace->calendar();
    const auto cell = m_workspace->state().grid().cellOf(date);
    QVERIFY(cell);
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
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 5, 12));
    QCOMPARE(listedTitles(), QStringList{QStringLiteral("dentist")});
    QCOMPARE(m_workspace->state().shownDay(), QDate(2024, 4, 12));

    m_workspace->goToToday();
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 4, 10));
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
    click(QDate(2024, 4, 15));
    QCOMPARE(listedTitles(), QStringList{QStringLiteral("dentist")});
    QCOMPARE(m_workspace->state().shownDay(), QDate(2024, 4, 12));

    m_window->toolAction(MainWindow::PageView::TimeGrid, MainWindow::Tool::TimeGrid)->trigger();
    QCOMPARE(m_window->currentView(), MainWindow::PageView::DayList);
    QCOMPARE(listedTitles(), QStringList());
    QCOMPARE(m_workspace->state().shownDay(), QDate(2024, 4, 15));
}

void TestWorkspaceUi::doubleClickOpensTodayOnTheDay()
{
    click(QDate(2024, 4, 18), true);
    QCOMPARE(m_frame.todayAt, QList<QDate>{QDate(2024, 4, 18)});
}

void TestWorkspaceUi::savedRecordIsSelected()
{
    m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 8), at(2024, 4, 10, 9)));
    const qint64 b = m_db.store(TasksDb::appointment(QStringLiteral("b"), at(2024, 4, 10, 10), at(2024, 4, 10, 11)));
    m_db.store(TasksDb::appointment(QStringLiteral("c"), at(2024, 4, 10, 12), at(2024, 4, 10, 13)));
    emit m_context->events().recordChanged(RecordKind::Appointment, b);
    emit m_context->events().appointmentsChanged();
    QCOMPARE(listedTitles(), (QStringList{"a", "b", "c"}));
    QCOMPARE(m_workspace->dayList()->selectedId(), std::optional<qint64>(b));
    QVERIFY(m_context->marksDirty());
}

void TestWorkspaceUi::busyDaysAreMarked()
{
    m_db.store(TasksDb::appointment(QStringLiteral("dentist"), at(2024, 4, 12, 9), at(2024, 4, 12, 10)));
    QSignalSpy ready(&m_workspace->marks(), &MonthMarks::marksReady);
    emit m_context->events().appointmentsChanged();
    QVERIFY(m_context->marksDirty());
    QTRY_VERIFY(!ready.isEmpty());
    QVERIFY(!m_context->marksDirty());
    const auto cell = m_workspace->state().grid().cellOf(QDate(2024, 4, 12));
    QVERIFY(m_workspace->state().isMarked(cell->x(), cell->y()));
    QCOMPARE(qPopulationCount(m_workspace->state().marks()), 1);
}

void TestWorkspaceUi::refillKeepsTheSelectedRecord()
{
    // A refill without an announced record (the reminder wave, another window's change) keeps
    // the selected record, also when a new row sorts before it.
    m_db.store(TasksDb::appointment(QStringLiteral("a"), at(2024, 4, 10, 8), at(2024, 4, 10, 9)));
    const qint64 b = m_db.store(TasksDb::appointment(QStringLiteral("b"), at(2024, 4, 10, 10), at(2024, 4, 10, 11)));
    emit m_context->events().appointmentsChanged();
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
    QVERIFY(row->geometry().bottom() < calendar->frameHeight() - 1);
    QVERIFY(row->geometry().top() > calendar->cellRect(0, 5).bottom());
    QCOMPARE(calendar->sizeHint().height(), calendar->frameHeight() + 25);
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
    const QPoint place = next->pos();
    QTest::mouseClick(next, Qt::RightButton);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 5, 10));
    QTest::mouseClick(previousYear, Qt::MiddleButton);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2023, 5, 10));
    QCOMPARE(next->pos(), place);
    QCOMPARE(previousYear->width(), 22);
}

QTEST_MAIN(TestWorkspaceUi)
#include "tst_workspaceui.moc"
