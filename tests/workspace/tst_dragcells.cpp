/*
 * Drives a real main window and workspace against a test database with a fixed clock, and checks
 * what drags, cell clicks, toolbar actions and print commands do. Input goes in as synthetic mouse
 * and drag events, triggered actions or direct calls such as dropRecord. Results are read back
 * from stored rows, the workspace state and the doubles that stand in for editor, print dialogs
 * and shell. The database opens once for the run, while context, window and workspace are built
 * anew before a test and torn down after it in reverse order.
 */
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"

#include "appointments/appointmenteditorstate.h"
#include "data/passwordvault.h"
#include "platform/keystore.h"
#include "platform/weburls.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/printdialogs.h"
#include "workspace/daylistmodel.h"
#include "workspace/recorddrag.h"
#include "workspace/recordlistmodel.h"
#include "workspace/ui/daylistview.h"
#include "workspace/ui/listcellcommands.h"
#include "workspace/ui/monthcalendar.h"
#include "workspace/ui/previewpopup.h"
#include "workspace/ui/recordlistview.h"
#include "workspace/ui/timegrid.h"
#include "workspace/ui/workspace.h"
#include "workspace/ui/workspacelists.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

namespace {

// Records presets in the order they are requested instead of opening a dialog, so a test can
// compare the last one and count the calls.
struct FakePrintDialogs : PrintDialogs
{
    QList<PrintPreset> shown;
    void showPrintDialog(QWidget *, const PrintPreset &preset) override { shown << preset; }
};

// Hidden actions and separators are left out, so an index into the result counts only entries a
// user could pick. QAction::isVisible is the action's own flag and does not depend on the menu
// being open.
QList<QAction *> visibleActions(QMenu *menu)
{
    QList<QAction *> out;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a;
    return out;
}

} // namespace

class TestDragCells : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void completionFromToolbarCellAndGrid();
    void dropMovesAndTheCalendarFollows();
    void calendarFramesAndTakesOnlyOurDrags();
    void recordDropOpensALinkedAppointment();
    void listDragStartsAfterTenPixels();
    void printPresetsAndRefusal();
    void addressCellMenus();
    void passwordCellCommands();

private:
    void clickCell(RecordListView *view, int row, int column);
    qint64 addRecord(const QString &table, RowValues values);
    QStringList listedTitles() const;

    // Lives for the whole run; the members rebuilt by init reach it through the context.
    TasksDb m_db;
    std::unique_ptr<TestContext> m_services;
    // Points into m_services and owns nothing, so it is valid only from init until cleanup.
    AppContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Workspace> m_workspace;
    // A fixed time of day, because the record drop test derives its expected begin and end from
    // it. It is declared after m_services and so destroyed before it, which is why cleanup empties
    // m_services first.
    FakeClock m_clock{Moment::fromDateTime(QDate(2024, 4, 10), QTime(14, 37, 25)).value()};
    FindTodayCommands m_frame;
    // Seeds caught by the opener that init installs; no appointment editor comes up for them.
    QList<AppointmentEditorState> m_opened;
};

void TestDragCells::initTestCase()
{
    // QLocale objects made by default later on take this setting, so it has to come before any
    // window or calendar is built.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); // weeks from Monday
    // A failure here makes Qt Test skip all the test functions, so none runs without a database.
    QVERIFY(m_db.open());
}

void TestDragCells::init()
{
    QVERIFY(m_db.reset());
    // Clears the record tables as well, so a test sees only the contacts, passwords and notes it
    // added itself. The print test counts on this when it expects an empty address list. A failed
    // check in init keeps the test function from running.
    for (const char *table : {"AddressBook", "Passwords", "Notes"})
        QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    m_services = std::make_unique<TestContext>(m_clock);
    m_context = &m_services->context;
    // The database is set before the window and workspace exist, because both are constructed on
    // this context.
    m_context->setDatabase(&m_db.db);
    m_opened.clear();
    // Answers messages with Ok, so no modal box can stop an unattended run.
    setMessageInterceptor([](const ShownMessage &) { return QMessageBox::Ok; });
    m_window = std::make_unique<MainWindow>(*m_context);
    m_workspace = std::make_unique<Workspace>(*m_context, *m_window, m_frame);
    // Linked appointments end up in m_opened, where a test can inspect the seed before anything is
    // saved.
    m_workspace->setLinkedAppointmentOpener([this](const AppointmentEditorState &seed) { m_opened << seed; });
    // The window gets a plain pointer; ownership stays with m_workspace.
    m_window->setWorkspace(m_workspace.get());
    m_window->setListMode(QStringLiteral("Day"));
    m_window->resize(800, 600);
    m_window->selectPage(MainPage::Appointments);
    m_workspace->refreshAllViews();
    m_window->show();
    // Tests click at cell positions and grab pixels, which needs a window that is laid out and on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDragCells::cleanup()
{
    // The workspace was built on references to the window and the context, and the window on the
    // context, so they go in this order.
    m_workspace.reset();
    m_window.reset();
    m_services.reset();
    setMessageInterceptor({});
}

// Sends a real click through the view's own mouse handling. visualRect gives viewport coordinates,
// so the event has to go to the viewport and not to the view.
void TestDragCells::clickCell(RecordListView *view, int row, int column)
{
    const QRect r = view->visualRect(view->model()->index(row, column));
    QVERIFY(r.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// Takes the values by copy so that it can add the Type without changing the caller's row. A failed
// append comes back as -1.
qint64 TestDragCells::addRecord(const QString &table, RowValues values)
{
    values.setText("Type", "1");
    return m_db.db.append(table, values).value_or(-1);
}

QStringList TestDragCells::listedTitles() const
{
    QStringList titles;
    for (const DayEntry &e : m_workspace->dayList()->dayModel()->entries())
        titles << e.title;
    return titles;
}

void TestDragCells::completionFromToolbarCellAndGrid()
{
    AppointmentRecord row = TasksDb::appointment(QStringLiteral("report"), at(2024, 4, 10, 9), at(2024, 4, 10, 10));
    // 40 is neither end of the scale, so each step can be told apart: the toolbar takes it to 100,
    // the cell click to 0, and the grid's action to 100 again.
    row.completion = 40;
    const qint64 id = m_db.store(row);
    // A second row on the same day, so keeping the selection on the right id means something.
    m_db.store(TasksDb::appointment(QStringLiteral("lunch"), at(2024, 4, 10, 12), at(2024, 4, 10, 13)));
    m_workspace->refreshSelectedDay();
    DayListView *list = m_workspace->dayList();
    QVERIFY(list->selectId(id));
    QAction *completed = m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::Completed);
    completed->trigger();
    QCOMPARE(m_db.read(id)->completion, std::optional<qint64>(100));
    // The change makes the list show new data, yet the same record has to stay selected, because
    // the click below uses selectedRow.
    QCOMPARE(list->selectedId(), std::optional(id));
    QVERIFY(list->model()->index(list->selectedRow(), 0).data(ListRoles::Struck).toBool());

    // A click on the completion cell toggles back to 0, not 40.
    clickCell(list, list->selectedRow(), DayListModel::Completion);
    QCOMPARE(m_db.read(id)->completion, std::optional<qint64>(0));
    QCOMPARE(list->selectedId(), std::optional(id));

    // The time grid acts on its selected event only.
    m_window->setListMode(QStringLiteral("Time"));
    m_window->selectPage(MainPage::Appointments);
    // The mode is set on the window and on the workspace state separately, and both must agree
    // before the day is refreshed.
    m_workspace->state().setListMode(QStringLiteral("Time"));
    m_workspace->refreshSelectedDay();
    TimeGrid *grid = m_workspace->timeGrid();
    // With nothing selected the first trigger must leave the value at 0. After selectEvent the
    // same action takes it to 100, so the selection alone makes the difference.
    grid->clearEventSelection();
    QAction *gridCompleted = m_window->toolAction(MainWindow::PageView::TimeGrid, MainWindow::Tool::Completed);
    gridCompleted->trigger();
    QCOMPARE(m_db.read(id)->completion, std::optional<qint64>(0));
    // The grid looks events up by the id as text, unlike the day list, which takes the number.
    QVERIFY(grid->selectEvent(QString::number(id)));
    gridCompleted->trigger();
    QCOMPARE(m_db.read(id)->completion, std::optional<qint64>(100));
    QVERIFY(grid->selectedEvent());
    QCOMPARE(grid->selectedEvent()->id(), id);
}

void TestDragCells::dropMovesAndTheCalendarFollows()
{
    // The reminder lies 15 minutes before the begin. Moving from 10 April to 2 May must shift
    // begin, end and reminder alike by 22 days and keep their times of day.
    AppointmentRecord row = TasksDb::appointment(QStringLiteral("dentist"), at(2024, 4, 10, 9, 30), at(2024, 4, 10, 11));
    row.remind = at(2024, 4, 10, 9, 15);
    row.remindCheck = QStringLiteral("Y");
    const qint64 id = m_db.store(row);
    m_workspace->refreshSelectedDay();
    // Created after the row is stored and shown, so it counts only signals that come from the
    // drops.
    QSignalSpy changed(&m_context->events(), &DataEvents::appointmentsChanged);

    // On the shown day nothing happens.
    m_workspace->dropRecord(QDate(2024, 4, 10), RecordDrag{DragSource::DayList, id});
    QCOMPARE(m_db.read(id)->bDate, row.bDate);
    // No signal either, so other views are not made to reload for a drop that changes nothing.
    QCOMPARE(changed.size(), 0);

    // A grey day of May: the calendar goes there and the moved row is selected.
    m_workspace->dropRecord(QDate(2024, 5, 2), RecordDrag{DragSource::DayList, id});
    const auto moved = m_db.read(id);
    QCOMPARE(moved->bDate, std::optional(at(2024, 5, 2, 9, 30)));
    QCOMPARE(moved->endDate, std::optional(at(2024, 5, 2, 11)));
    QCOMPARE(moved->remind, std::optional(at(2024, 5, 2, 9, 15)));
    QCOMPARE(m_workspace->state().shownMonth(), 5);
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 5, 2));
    QCOMPARE(m_workspace->state().shownDay(), QDate(2024, 5, 2));
    // The list already shows the new day when dropRecord returns; no separate refresh is called
    // here.
    QCOMPARE(listedTitles(), QStringList{QStringLiteral("dentist")});
    QCOMPARE(m_workspace->dayList()->selectedId(), std::optional(id));
    QVERIFY(m_context->marksDirty());

    // A row gone meanwhile: nothing.
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM Tasks")));
    m_workspace->dropRecord(QDate(2024, 5, 3), RecordDrag{DragSource::TimeGrid, id});
    // The drag still carries the old id, but without a row the calendar must not move on to 3 May.
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 5, 2));
    QVERIFY(!m_workspace->dayList()->acceptDrops());
}

void TestDragCells::calendarFramesAndTakesOnlyOurDrags()
{
    const qint64 id =
        m_db.store(TasksDb::appointment(QStringLiteral("dentist"), at(2024, 4, 10, 9), at(2024, 4, 10, 10)));
    m_workspace->refreshSelectedDay();
    MonthCalendar *calendar = m_workspace->calendar();
    // Gives column and row as x and y, in the order cellRect takes them. The result is
    // dereferenced unchecked, so use it only for dates the shown grid contains.
    const auto cellOf = [this](QDate d) { return *m_workspace->state().grid().cellOf(d); };
    const QPoint target = cellOf(QDate(2024, 4, 12));
    const QRect targetRect = calendar->cellRect(target.x(), target.y());

    // The events below only borrow this pointer, so the data has to outlive all of them, including
    // the drop at the end.
    std::unique_ptr<QMimeData> ours(RecordDrag{DragSource::DayList, id}.toMimeData());
    // A widget must accept the enter event before Qt delivers moves and the drop to it, so this
    // one comes first.
    QDragEnterEvent enter(targetRect.center(), Qt::MoveAction, ours.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(calendar, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent over(targetRect.center(), Qt::MoveAction, ours.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(calendar, &over);
    QVERIFY(over.isAccepted());
    QCOMPARE(calendar->dragHoverCell(), std::optional(target));
    // grab renders the widget at once, so there is no need to wait for a paint event before
    // reading pixels.
    QImage image = calendar->grab().toImage();
    // The frame runs along the cell's edge, so its top left pixel is enough to tell its colour:
    // grey for the hovered cell, red for the selected one.
    QCOMPARE(image.pixelColor(targetRect.topLeft()), QColor(128, 128, 128));

    // Over the selected day the frame stays red.
    const QPoint selected = cellOf(QDate(2024, 4, 10));
    const QRect selectedRect = calendar->cellRect(selected.x(), selected.y());
    QDragMoveEvent onSelected(selectedRect.center(), Qt::MoveAction, ours.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(calendar, &onSelected);
    image = calendar->grab().toImage();
    QCOMPARE(image.pixelColor(selectedRect.topLeft()), QColor(255, 0, 0));
    QVERIFY(image.pixelColor(targetRect.topLeft()) != QColor(128, 128, 128)); // the last frame is gone

    // A drag of another process (another token), or of another type, is refused.
    QMimeData foreign;
    // Same MIME type and same record id as our own drag; only the content can lead to the refusal,
    // not the format.
    foreign.setData(RecordDrag::MimeType, "00000000-0000-0000-0000-000000000000 0 " + QByteArray::number(id));
    QDragMoveEvent other(targetRect.center(), Qt::MoveAction, &foreign, Qt::LeftButton, {});
    QCoreApplication::sendEvent(calendar, &other);
    QVERIFY(!other.isAccepted());
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent textEnter(targetRect.center(), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(calendar, &textEnter);
    QVERIFY(!textEnter.isAccepted());

    QDropEvent drop(targetRect.center(), Qt::MoveAction, ours.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(calendar, &drop);
    // The drop has to clear the hover cell itself, since no drag leave event follows a drop.
    QVERIFY(!calendar->dragHoverCell());
    // Polls, because the move need not be stored yet when the drop event returns. The time of 9:00
    // is kept while the day changes to the 12th.
    QTRY_COMPARE(m_db.read(id)->bDate, std::optional(at(2024, 4, 12, 9)));
    QCOMPARE(m_workspace->state().selectedDate(), QDate(2024, 4, 12));
}

void TestDragCells::recordDropOpensALinkedAppointment()
{
    RowValues note;
    note.setText("Title", QStringLiteral("Budget"));
    const qint64 id = addRecord(QStringLiteral("Notes"), note);
    m_workspace->dropRecord(QDate(2024, 4, 12), RecordDrag{DragSource::NoteList, id});
    QCOMPARE(m_opened.size(), 1);
    const AppointmentEditorState &seed = m_opened.first();
    QCOMPARE(seed.title, QStringLiteral("Budget"));
    // The begin joins the day dropped on with the clock's time of day, 14:37. The end is 30
    // minutes later, 15:07, and the reminder is set to 15 minutes.
    QCOMPARE(seed.begin, at(2024, 4, 12, 14, 37));
    QCOMPARE(seed.end, at(2024, 4, 12, 15, 7));
    QCOMPARE(seed.reminderBox, ReminderBox::Checked);
    QCOMPARE(seed.amount, 15);
    QCOMPARE(seed.unit, int(ReminderUnit::Minutes));
    QCOMPARE(seed.completion, 0);
    QCOMPARE(seed.priority, 1);
    QCOMPARE(seed.kind(), 0);
    // No record id, so saving this seed would not overwrite an existing appointment.
    QVERIFY(!seed.recordId);
    QCOMPARE(seed.alarm.alarmAction, QStringLiteral("0"));
    QTextDocument document;
    // The description arrives in stored form, so it must load as a rich text document before its
    // text and links can be checked.
    QCOMPARE(RichText::loadDocument(seed.description, &document), RichText::LoadResult::Document);
    QCOMPARE(document.toPlainText(), QStringLiteral("This record is linked to: Budget."));
    const QList<RichText::TextItem> links = RichText::taggedItems(&document);
    QCOMPARE(links.size(), 1);
    QCOMPARE(links[0].text, QStringLiteral("Budget"));
    // The tag ends in the record's id, which ties the link to this note and not to its title; id
    // 12 would give AmbrDB-5-12.
    QCOMPARE(links[0].tag, QStringLiteral("AmbrDB-5-%1").arg(id));
    QVERIFY(links[0].jump);
    QVERIFY(m_db.all().isEmpty()); // nothing stored until saved

    // A contact shown by its custom title still gives its title; a vanished record nothing.
    RowValues contact;
    contact.setText("Title", QStringLiteral("Ann")).setText("CustomTitle", QStringLiteral("Mrs A"));
    const qint64 ann = addRecord(QStringLiteral("AddressBook"), contact);
    // This is the day already shown. A dragged appointment would be ignored here, but another kind
    // of record still opens a new one.
    m_workspace->dropRecord(QDate(2024, 4, 10), RecordDrag{DragSource::AddressList, ann});
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened.last().title, QStringLiteral("Ann"));
    QCOMPARE(m_opened.last().begin, at(2024, 4, 10, 14, 37));
    // init emptied the password table, so id 999 finds nothing and the count of opened seeds stays
    // at 2.
    m_workspace->dropRecord(QDate(2024, 4, 10), RecordDrag{DragSource::PasswordList, 999});
    QCOMPARE(m_opened.size(), 2);
}

void TestDragCells::listDragStartsAfterTenPixels()
{
    // Model and view stand alone here, without the workspace. The model is declared first so that
    // it outlives the view that points to it.
    RecordListModel model(RecordListKind::Notes);
    model.setRows({RecordListRow{7, {}, QStringLiteral("a")}});
    ListViewLayout layout;
    layout.lastColumn = RecordListModel::Body;
    // The widths add up to 280 and fit the 300 pixel view, so the cells pressed below are not
    // scrolled out of sight.
    layout.widths = {200, 60, 20};
    // Only a press in this column may start a drag.
    layout.dragColumns = {RecordListModel::Title};
    RecordListView view(&model, &model, layout);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy drags(&view, &RecordListView::dragRequested);
    // The event is built by hand so that it reports the left button as held during the move. As in
    // a real move, the button that caused the event is none.
    const auto moveTo = [&view](QPoint pos) {
        QMouseEvent move(QEvent::MouseMove, pos, view.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &move);
    };
    const QPoint title = view.visualRect(model.index(0, 0)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, title);
    // Both moves are measured from the press point: 9 pixels are too few, and 10 in another
    // direction are enough.
    moveTo(title + QPoint(9, 0));
    QCOMPARE(drags.size(), 0);
    moveTo(title + QPoint(0, 10));
    QCOMPARE(drags.size(), 1);
    // The signal carries the row, 0, and not the record's id, 7.
    QCOMPARE(drags[0][0].toInt(), 0);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, title);

    // Not from another column, nor from an empty row.
    for (const QModelIndex &from : {model.index(0, RecordListModel::Modified), model.index(2, 0)}) {
        const QPoint at = view.visualRect(from).center();
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
        // 15 pixels exceed the limit, so distance cannot be what holds the drag back.
        moveTo(at + QPoint(0, 15));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at + QPoint(0, 15));
    }
    QCOMPARE(drags.size(), 1);
}

void TestDragCells::printPresetsAndRefusal()
{
    FakePrintDialogs dialogs;
    m_workspace->setPrintDialogs(&dialogs);
    // A date far from the clock's 10 April shows that the preset takes its day from the workspace
    // state and not from the current time.
    m_workspace->state().showDate(QDate(2024, 6, 12));
    m_workspace->printPage(MainPage::Appointments);
    // The whole preset is compared, so fields not set here must keep their defaults in the
    // workspace's preset too.
    PrintPreset day;
    day.page = MainPage::Appointments;
    day.day = QDate(2024, 6, 12);
    // The day list's sort column goes along, as the list reports it.
    auto *dayModel = qobject_cast<DayListModel *>(m_workspace->dayList()->model());
    QVERIFY(dayModel);
    day.sortColumn = dayModel->sortColumn();
    QCOMPARE(dialogs.shown, QList<PrintPreset>{day});

    // The list menu's Print on the time grid page prints appointments.
    m_window->setListMode(QStringLiteral("Time"));
    m_window->selectPage(MainPage::Appointments);
    // Goes through the window's action and not through printPage, so the wiring between the two is
    // covered as well.
    m_window->action(MainWindow::Action::Print)->trigger();
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.last().page, MainPage::Appointments);

    // An empty address list prints all; a selected record the current one.
    m_window->selectPage(MainPage::AddressBook);
    m_workspace->printPage(MainPage::AddressBook);
    QCOMPARE(dialogs.shown.last().page, MainPage::AddressBook);
    QVERIFY(!dialogs.shown.last().currentRecord);
    RowValues contact;
    contact.setText("Title", QStringLiteral("Ann"));
    const qint64 ann = addRecord(QStringLiteral("AddressBook"), contact);
    // Passing the id selects the new contact while the list reloads; without a selected record the
    // preset would not ask for the current one.
    m_workspace->lists().refresh(RecordListKind::Addresses, ann);
    m_workspace->printPage(MainPage::AddressBook);
    QVERIFY(dialogs.shown.last().currentRecord);
    QCOMPARE(dialogs.shown.last().recordId, std::optional<qint64>(ann));
    // The note list's sort column goes with the preset (3: by the date modified).
    m_workspace->lists().model(RecordListKind::Notes)->sort(RecordListModel::ModifiedKey, Qt::DescendingOrder);
    m_workspace->printPage(MainPage::Notes);
    QCOMPARE(dialogs.shown.last().sortColumn, int(RecordListModel::ModifiedKey));

    // While the report window is open: the message, the window restored, no dialog.
    MessageRecorder messages;
    auto report = std::make_unique<QWidget>();
    // Starts minimized, so the check below can see that the refused print brings it back.
    report->showMinimized();
    ReportWindowRegistry::setCurrent(report.get());
    // Taken just before the refused call, so the checks below do not depend on how many presets
    // came earlier.
    const int before = dialogs.shown.size();
    m_workspace->printPage(MainPage::Notes);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Please close the print preview window.")});
    QCOMPARE(messages.messages.first().kind, MessageKind::Warning);
    QVERIFY(messages.messages.first().messageBoxUp);
    QVERIFY(!report->isMinimized());
    QCOMPARE(dialogs.shown.size(), before);
    // Destroying the window is enough to clear the registry, with no explicit call. Printing then
    // works again, which the count of before + 1 shows.
    report.reset();
    QVERIFY(!ReportWindowRegistry::current());
    m_workspace->printPage(MainPage::Notes);
    QCOMPARE(dialogs.shown.size(), before + 1);
    // The dialogs object is local to this test while the workspace lives until cleanup, so the
    // pointer must be taken back before returning.
    m_workspace->setPrintDialogs(nullptr);
}

void TestDragCells::addressCellMenus()
{
    RowValues contact;
    // One field holds several entries separated by CR LF, and each line becomes its own menu item.
    contact.setText("Title", QStringLiteral("Ann"))
        .setText("Email", QStringLiteral("a@x.org\r\nb@y.org\r\nc@z.org"))
        .setText("Internet", QStringLiteral("www.x.org\r\nHTTPS://x.org\r\nR&D"));
    const qint64 id = addRecord(QStringLiteral("AddressBook"), contact);
    m_window->selectPage(MainPage::AddressBook);
    m_workspace->lists().refresh(RecordListKind::Addresses, id);
    RecordListView *list = m_workspace->lists().view(RecordListKind::Addresses);
    ListCellCommands &cells = m_workspace->lists().cells();
    FakeShell &shell = m_services->shell;

    clickCell(list, 0, RecordListModel::Email);
    QMenu *menu = cells.linesMenu();
    // The click has already returned while the menu is open, so the menu must be shown without an
    // event loop of its own; otherwise the test would hang in clickCell.
    QVERIFY(menu && menu->isVisible());
    QList<QAction *> items = visibleActions(menu);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[1]->text(), QStringLiteral("b@y.org"));
    // Only the chosen line is opened, so the shell holds one address although the field has three.
    items[1]->trigger();
    QCOMPARE(shell.urls, QList<QUrl>{*mailAddressUrl(QStringLiteral("b@y.org"))});
    QCOMPARE(shell.urls.first().toString(), QStringLiteral("mailto:b@y.org"));
    // Triggering an action from code does not close its menu, and an open popup would get in the
    // way of the next cell click.
    menu->hide();

    clickCell(list, 0, RecordListModel::Web);
    items = visibleActions(cells.linesMenu());
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[2]->text(), QStringLiteral("R&&D")); // shown as "R&D", no access key
    items[0]->trigger();
    items[1]->trigger();
    QCOMPARE(shell.urls.mid(1), (QList<QUrl>{QUrl(QStringLiteral("http://www.x.org")), QUrl(QStringLiteral("HTTPS://x.org"))}));
    cells.linesMenu()->hide();
}

void TestDragCells::passwordCellCommands()
{
    PasswordVault &vault = m_context->passwords();
    // Keeps the key in memory, so the test does not touch the user's own key store. It has to be
    // in place before check, which leaves the vault unlocked here.
    vault.setKeyStore(std::make_shared<MemoryKeyStore>());
    vault.check(m_db.db);
    QCOMPARE(vault.state(), PasswordVault::State::Unlocked);
    RowValues onlyPassword;
    // The password is stored in protected form, so the plain text found on the clipboard later
    // shows that the copy command unprotects it.
    onlyPassword.setText("Title", QStringLiteral("bank")).setText("Passwords", *vault.protect(QStringLiteral("s3cret")));
    const qint64 bank = addRecord(QStringLiteral("Passwords"), onlyPassword);
    // The counterpart of the first record: it has the other login fields and no password, so the
    // two menus must have no entry in common.
    RowValues all;
    all.setText("Title", QStringLiteral("mail"))
        .setText("UserNames", QStringLiteral("ann"))
        .setText("AccountID", QStringLiteral("42"))
        .setText("Location", QStringLiteral("https://mail.example.org/"));
    const qint64 mail = addRecord(QStringLiteral("Passwords"), all);
    m_window->selectPage(MainPage::Passwords);
    m_workspace->lists().refresh(RecordListKind::Passwords);
    RecordListView *list = m_workspace->lists().view(RecordListKind::Passwords);
    ListCellCommands &cells = m_workspace->lists().cells();
    // Rows are looked up by id because their position depends on the list's sorting and not on the
    // order of adding.
    const int bankRow = list->access()->rowOfId(bank);
    const int mailRow = list->access()->rowOfId(mail);

    clickCell(list, bankRow, RecordListModel::Login);
    QList<QAction *> items = visibleActions(cells.copyMenu());
    // Empty fields get no visible entry: this record has a password only, so one item remains, and
    // the other record shows two.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->text(), QStringLiteral("Copy Password to Clipboard"));
    items[0]->trigger();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(copied->text(), QStringLiteral("s3cret"));
    // Clipboard managers that know this hint leave the content out of their history, so the
    // password does not linger there.
    QCOMPARE(copied->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    cells.copyMenu()->hide();

    clickCell(list, mailRow, RecordListModel::Login);
    items = visibleActions(cells.copyMenu());
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("Copy User Name to Clipboard"));
    QCOMPARE(items[1]->text(), QStringLiteral("Copy Account ID to Clipboard"));
    items[1]->trigger();
    // The clipboard owns its data and replaces it with each copy, so the pointer is fetched again
    // and the earlier one must not be used any more.
    copied = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(copied->text(), QStringLiteral("42"));
    // The hint belongs to the password alone; an account ID is copied as ordinary text.
    QVERIFY(!copied->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
    cells.copyMenu()->hide();

    clickCell(list, mailRow, RecordListModel::Location);
    // A click on the location opens it directly, with no menu between. It is the only address in
    // the shell, so the copy commands opened none.
    QCOMPARE(m_services->shell.urls, QList<QUrl>{QUrl(QStringLiteral("https://mail.example.org/"))});
}

// Supplies a main that creates the application object the widgets need. The moc include after it
// is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDragCells)
#include "tst_dragcells.moc"
