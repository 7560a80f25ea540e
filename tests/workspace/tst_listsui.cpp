/*
 * Drives a real main window and workspace over a test database and checks the record lists, the
 * day list and the preview pop-up through clicks, keys, toolbar actions and change events. init()
 * empties the tables and rebuilds settings and context before a test function runs; the test adds
 * its rows and then calls start(), which builds the window over them, and cleanup() takes it down
 * again. Rows written after start() reach a list only through an emitted event or an explicit
 * refresh. Opened links, stickers and message boxes end in fakes or an interceptor, so a test can
 * compare what was asked for. One test needs no window at all and works on a bare day list view.
 */
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/testpaths.h"

#include "richtext/storeddocument.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/ui/apphooks.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "workspace/daylistmodel.h"
#include "workspace/listroles.h"
#include "workspace/recordlistmodel.h"
#include "workspace/ui/daylistview.h"
#include "workspace/ui/previewpopup.h"
#include "workspace/ui/recordlinkfollower.h"
#include "workspace/ui/recordlistview.h"
#include "workspace/ui/workspace.h"
#include "workspace/ui/workspacelists.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace {

// Plays the sticker windows. raiseSticker() answers with `open` and logs a raise only when it
// succeeds, so the two logs together tell which way a request went: an entry in `raised` for a
// sticker already there, one in `opened` for a new one.
struct FakeStickers : StickerCommands
{
    bool open = false;
    QList<std::pair<RecordKind, qint64>> raised, opened;
    bool raiseSticker(RecordKind kind, qint64 id) override
    {
        if (open)
            raised.append({kind, id});
        return open;
    }
    void openSticker(RecordKind kind, qint64 id) override { opened.append({kind, id}); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() once and init()
// and cleanup() around each test. The members below are shared by all tests, so whatever a test
// changes in them must be undone in init(), cleanup() or the test itself.
class TestListsUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsHoldRecordsAndEmptyRows();
    void doubleClickEditsOrAddsNew();
    void refillsSelectChangedAndFollowDeletes();
    void hiddenListFillsWhenShown();
    void longListShowsRowsAsReached();
    void homeAndEndGoToTheFirstAndLastRecord();
    void layoutSurvivesRestart();
    void narrowDayListKeepsTitle();
    void dayListSpansFollowTheShownRows();
    void quickSearchField();
    void dialerGetsTheListedContacts();
    void addressPreview();
    void noPreviewWithoutText();
    void appointmentPreviewFromThePicture();
    void addressPreviewOpensAtTheTop();
    void pressOutsideOnlyCloses();
    void refusedLinkInThePreviewIsTold();
    void escapeAfterAnOpenedLinkGoesBackToTheList();
    void linkTipShowsTheTarget();

private:
    // Kept apart from init() because a test fills the tables first. It may run twice in one test
    // with stop() between, which plays a restart of the program with the same settings and
    // database.
    void start();
    void stop();
    qint64 addAddress(const QString &title, const QByteArray &description = {});
    // Usable only between start() and stop(), as m_workspace is null otherwise.
    RecordListView *list(RecordListKind kind) const { return m_workspace->lists().view(kind); }
    QStringList titles(RecordListKind kind) const;

    TasksDb m_db;
    // The pointers from here to m_workspace are declared in the order they are built, the later
    // ones taking references to the earlier: the store to its backend, the workspace to the
    // context and the window. Destruction runs the other way round, so a user goes before what it
    // uses.
    std::unique_ptr<TestPaths> m_paths;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Workspace> m_workspace;
    // Today stands still at 1 March 2006, 9:00, so appointments stored for that date appear on the
    // day list whenever the tests run.
    FakeClock m_clock{Moment::fromDateTime(QDate(2006, 3, 1), QTime(9, 0)).value()};
    FakeShell m_shell;
    FindTodayCommands m_frame;
    FakeStickers m_stickers;
};

void TestListsUi::initTestCase()
{
    // Fixed, so that text formatted or compared by locale does not depend on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A failure here makes Qt Test skip the test functions altogether, as none can work without
    // the database.
    QVERIFY(m_db.open());
}

void TestListsUi::init()
{
    QVERIFY(m_db.reset());
    // Tests count rows from 0 and compare whole lists of titles, so no record of an earlier test
    // may be left.
    QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM AddressBook")) && m_db.db.exec(QStringLiteral("DELETE FROM Notes"))
            && m_db.db.exec(QStringLiteral("DELETE FROM Passwords")));
    m_paths = std::make_unique<TestPaths>();
    m_dir = std::make_unique<QTemporaryDir>();
    // The settings file lies in a fresh temporary directory, so a sort order or column width saved
    // by one test does not reach the next.
    m_backend = std::make_unique<IniSettingsBackend>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings = std::make_unique<SettingsStore>(*m_backend);
    m_context = std::make_unique<AppContext>(m_paths->paths, m_clock, m_shell, *m_settings);
    m_context->setDatabase(&m_db.db);
    // Assigned in place: the logs start empty, and the address given to the hooks stays valid.
    m_stickers = FakeStickers();
    m_context->hooks().setStickerCommands(&m_stickers);
    // Messages are answered with OK at once; a real box would stop the test in its own event loop.
    setMessageInterceptor([](const ShownMessage &) { return QMessageBox::Ok; });
}

// Expects init() to have set up the context with its database, and the rows for the first fill to
// be in place. It ends with the address book on show and the notes page hidden, which the tests of
// hidden lists rely on.
void TestListsUi::start()
{
    m_window = std::make_unique<MainWindow>(*m_context);
    // The workspace takes the window by reference, so the window comes first; the window learns of
    // the workspace in the next step.
    m_workspace = std::make_unique<Workspace>(*m_context, *m_window, m_frame);
    m_window->setWorkspace(m_workspace.get());
    m_window->setListMode(QStringLiteral("Day"));
    m_window->resize(700, 500);
    m_window->show();
    m_window->selectPage(MainPage::AddressBook);
    m_workspace->refreshAllViews();
    // Checks of row positions, column widths and scrolling need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The workspace goes first, while the window it refers to still exists. Settings, context and
// database stay for a following start(). Resetting empty pointers does nothing, so cleanup() may
// call this after a test that never started or has already stopped.
void TestListsUi::stop()
{
    m_workspace.reset();
    m_window.reset();
}

// Qt Test calls this after a failed test too, so neither a window nor an interceptor stays behind
// for the next one.
void TestListsUi::cleanup()
{
    stop();
    setMessageInterceptor({});
}

// Writes to the table directly and tells no list. After start() the caller has to emit an event
// for the new row to appear. Gives the new record's id, or -1 when the row could not be added.
qint64 TestListsUi::addAddress(const QString &title, const QByteArray &description)
{
    RowValues values;
    values.setText("Type", "1").setText("Title", title);
    // Null and empty differ here: the default argument is null and leaves the column out, while an
    // empty but non-null description would be written.
    if (!description.isNull())
        values.setBlob("Description", description);
    return m_db.db.append(QStringLiteral("AddressBook"), values).value_or(-1);
}

// Reads the model and not the view, and stops at recordCount(), so the empty rows that pad a list
// are left out. The order is the list's current sort order, and a hidden list gives what it last
// read.
QStringList TestListsUi::titles(RecordListKind kind) const
{
    QStringList out;
    const RecordListModel *model = m_workspace->lists().model(kind);
    for (int r = 0; r < model->recordCount(); ++r)
        out << model->recordAt(r).title;
    return out;
}

void TestListsUi::listsHoldRecordsAndEmptyRows()
{
    // Added in reverse, so that "a" before "b" below shows the list sorting and not just the order
    // of insertion.
    addAddress(QStringLiteral("b"));
    addAddress(QStringLiteral("a"));
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "note"));
    start();
    QCOMPARE(titles(RecordListKind::Addresses), (QStringList{"a", "b"}));
    QCOMPARE(titles(RecordListKind::Notes), QStringList{"note"});
    QCOMPARE(titles(RecordListKind::Passwords), QStringList());
    RecordListView *addresses = list(RecordListKind::Addresses);
    // Empty rows fill the list down to the bottom of the viewport at least. With two records there
    // must be more than two rows.
    QVERIFY(addresses->model()->rowCount() >= addresses->viewport()->height() / RecordListView::RowHeight);
    QVERIFY(addresses->model()->rowCount() > 2);
    // The title column takes the width the others leave.
    int sum = 0;
    for (int c = 0; c <= RecordListModel::Details; ++c)
        sum += addresses->columnWidth(c);
    QCOMPARE(sum, addresses->viewport()->width());
    // A record is selected after the start without any click: value() throws if nothing is
    // selected.
    QCOMPARE(m_workspace->selectedRecordId(MainPage::AddressBook), QString::number(addresses->selectedId().value()));
}

void TestListsUi::doubleClickEditsOrAddsNew()
{
    addAddress(QStringLiteral("a"));
    start();
    RecordListView *addresses = list(RecordListKind::Addresses);
    // A double-click is observed through the toolbar actions it triggers, so the test does not
    // depend on what Edit and New go on to do.
    QSignalSpy edit(m_window->toolAction(MainWindow::PageView::AddressBook, MainWindow::Tool::Edit), &QAction::triggered);
    QSignalSpy add(m_window->toolAction(MainWindow::PageView::AddressBook, MainWindow::Tool::New), &QAction::triggered);
    const QRect first = addresses->visualRect(addresses->model()->index(0, 0));
    // The only record is in row 0, so row 2 is one of the empty rows, where a double-click means a
    // new record.
    const QRect empty = addresses->visualRect(addresses->model()->index(2, 0));
    QTest::mouseDClick(addresses->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(edit.size(), 1);
    QCOMPARE(add.size(), 0);
    QTest::mouseDClick(addresses->viewport(), Qt::LeftButton, {}, empty.center());
    QCOMPARE(add.size(), 1);
    // The header does nothing.
    QTest::mouseDClick(addresses->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Still the one edit and the one new record from the clicks above.
    QCOMPARE(edit.size() + add.size(), 2);
}

void TestListsUi::refillsSelectChangedAndFollowDeletes()
{
    for (const char *t : {"a", "b", "c"})
        addAddress(QString::fromLatin1(t));
    start();
    const qint64 d = addAddress(QStringLiteral("d"));
    // The address page is on show, so the list reads itself again at once and moves the selection
    // to the announced record.
    emit m_context->events().recordChanged(RecordKind::Address, d);
    QCOMPARE(titles(RecordListKind::Addresses), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(list(RecordListKind::Addresses)->selectedId(), std::optional<qint64>(d));

    // Deleting the last record selects the one before it; deleting another keeps the row.
    QVERIFY(m_db.db.deleteById(QStringLiteral("AddressBook"), d) == WriteResult::Ok);
    emit m_context->events().recordDeleted(RecordKind::Address, d);
    // "d" was in row 3 of rows 0 to 3. With three records left, the selection falls back to row 2,
    // the new last one.
    QCOMPARE(list(RecordListKind::Addresses)->selectedRow(), 2);
    list(RecordListKind::Addresses)->selectRow(1);
    const qint64 b = *list(RecordListKind::Addresses)->selectedId();
    QVERIFY(m_db.db.deleteById(QStringLiteral("AddressBook"), b) == WriteResult::Ok);
    emit m_context->events().recordDeleted(RecordKind::Address, b);
    QCOMPARE(titles(RecordListKind::Addresses), (QStringList{"a", "c"}));
    // "b" was in row 1; "c" moves up into that row and becomes the selected record.
    QCOMPARE(list(RecordListKind::Addresses)->selectedRow(), 1);

    QVERIFY(m_workspace->selectRecord(MainPage::AddressBook, *list(RecordListKind::Addresses)->access()->idAt(0)));
    QCOMPARE(list(RecordListKind::Addresses)->selectedRow(), 0);
    // An id that is in no row is refused with false.
    QVERIFY(!m_workspace->selectRecord(MainPage::AddressBook, 9999));
}

// A change to the records of a hidden page reads nothing until the page is shown; then the list
// fills once and selects the record announced meanwhile.
void TestListsUi::hiddenListFillsWhenShown()
{
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "first"));
    start();
    const RecordListModel *notes = m_workspace->lists().model(RecordListKind::Notes);
    // Attached after start(), so it counts only the refills caused by the events below and not the
    // first fill.
    QSignalSpy resets(notes, &QAbstractItemModel::modelReset);
    const qint64 added = m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "second")).value_or(-1);
    emit m_context->events().recordChanged(RecordKind::Note, added);
    // Two announcements for one change: the count must still be one when the page is shown, not
    // one for each event.
    emit m_context->events().recordsAdded(RecordKind::Note);
    QCOMPARE(resets.size(), 0);
    m_window->selectPage(MainPage::Notes);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(titles(RecordListKind::Notes), (QStringList{"first", "second"}));
    QCOMPARE(list(RecordListKind::Notes)->selectedId(), std::optional<qint64>(added));
    // Asking for a hidden list fills it as well.
    m_window->selectPage(MainPage::AddressBook);
    emit m_context->events().recordsAdded(RecordKind::Note);
    QCOMPARE(resets.size(), 1);
    // Merely asking for the selected id makes the stale list read itself, which takes the count
    // from 1 to 2 with the page still hidden. The selection survives that refill.
    QCOMPARE(m_workspace->selectedRecordId(MainPage::Notes), QString::number(added));
    QCOMPARE(resets.size(), 2);
}

// A long list reads its rows' cells as they are shown: rows far below the first screen, reached by
// Ctrl+End, by scrolling or by typing a title, show their pictures and reminder marks; a
// refill keeps the selection there.
void TestListsUi::longListShowsRowsAsReached()
{
    {
        // One transaction for all 400 rows. It is committed, and its scope closed, before start()
        // reads the table.
        Transaction writing(m_db.db);
        for (int i = 0; i < 400; ++i) {
            RowValues v;
            // Three digits with leading zeros make title order the same as number order: record i
            // stands in row i, from c000 to c399.
            v.setText("Type", "1").setText("Title", QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')));
            // Every third record has an address, which gives neighbouring rows different pictures:
            // 399 is 3 * 133 and has one, 398 has none.
            v.setText("Email", i % 3 == 0 ? "x@example.org" : "");
            // Both "L" and "Y" must show the reminder mark; row 5 is on the first screen, row 377
            // far below it.
            v.setText("Remind_Check", i == 377 ? "L" : i == 5 ? "Y" : "N");
            QVERIFY(m_db.db.append(QStringLiteral("AddressBook"), v));
        }
        QVERIFY(writing.commit());
    }
    start();
    RecordListView *view = list(RecordListKind::Addresses);
    const QAbstractItemModel *model = view->model();
    const auto picture = [model](int row, int column) { return model->index(row, column).data(ListRoles::Picture).toInt(); };
    QCOMPARE(picture(5, RecordListModel::Title), int(ListPicture::Reminder));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->selectedRow(), 399); // the last record, above the empty row
    // grab() paints the viewport right away, so the rows now in view are drawn without waiting for
    // a paint event.
    view->viewport()->grab();
    // One step short of the end is enough, since the last record has an empty row beneath it.
    QVERIFY(view->verticalScrollBar()->value() >= view->verticalScrollBar()->maximum() - 1);
    QCOMPARE(picture(399, RecordListModel::Email), int(ListPicture::Email));
    QCOMPARE(picture(398, RecordListModel::Email), int(ListPicture::None));

    view->verticalScrollBar()->setValue(200);
    view->viewport()->grab();
    // The scroll bar counts rows, not pixels, so the value 200 puts row 200 at the top. Of the
    // next two, 201 is 3 * 67 and has an address, 202 has none.
    QCOMPARE(view->rowAt(0), 200);
    QCOMPARE(picture(201, RecordListModel::Email), int(ListPicture::Email));
    QCOMPARE(picture(202, RecordListModel::Email), int(ListPicture::None));

    auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("quickSearch"));
    QVERIFY(field);
    field->setText(QStringLiteral("c377"));
    // The selection was still on row 399, as scrolling does not move it, so the search also has to
    // find titles above the selected row.
    QCOMPARE(view->selectedRow(), 377);
    const qint64 listed = *view->selectedId();
    QCOMPARE(picture(377, RecordListModel::Title), int(ListPicture::Reminder));
    QCOMPARE(picture(376, RecordListModel::Title), int(ListPicture::NoReminder));

    addAddress(QStringLiteral("b"));
    emit m_context->events().recordsAdded(RecordKind::Address);
    QCOMPARE(view->selectedId(), std::optional<qint64>(listed));
    // "b" sorts before "c000" and pushes each old row down by one: 377 becomes 378. The new row 0
    // has no address, and row 1 is now c000, which has one.
    QCOMPARE(view->selectedRow(), 378);
    QCOMPARE(picture(378, RecordListModel::Title), int(ListPicture::Reminder));
    QCOMPARE(picture(0, RecordListModel::Email), int(ListPicture::None));
    QCOMPARE(picture(1, RecordListModel::Email), int(ListPicture::Email));
}

// Home and End on a list, through the application's key hook as in the program: the first and the
// last record (not the empty rows under it), selected and scrolled into view, the columns as they
// were; no window shortcut takes the keys.
void TestListsUi::homeAndEndGoToTheFirstAndLastRecord()
{
    for (int i = 0; i < 60; ++i)
        addAddress(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')));
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "a"));
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "b"));
    start();
    // Local to the test, so the hooks are gone before cleanup() destroys the workspace they were
    // pointed at.
    ApplicationHooks hooks;
    hooks.install();
    hooks.setTargets(m_workspace.get());
    // A rival for the End key: if the key reached the window's shortcuts before the list, this
    // action would fire and the count below would not stay 0.
    QAction shortcut(m_window.get());
    shortcut.setShortcut(Qt::Key_End);
    QSignalSpy triggered(&shortcut, &QAction::triggered);
    m_window->QWidget::addAction(&shortcut);
    m_window->activateWindow();
    // Shortcuts work only in the active window; without this the zero count would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    RecordListView *view = list(RecordListKind::Addresses);
    // True only when the cell of column 0 is wholly inside the viewport; a row cut off at the edge
    // does not count as shown.
    const auto shown = [view](int row) {
        return view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)));
    };
    view->setFocus();
    // Makes sure that row 59 starts out of view, so that End has something to scroll to.
    QVERIFY(!shown(59));
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(view->selectedRow(), 59);
    QVERIFY(shown(59));
    // In a plain table view Home and End move between the columns of a row. The column staying at
    // 0 while the row changes shows that the list handles the keys its own way.
    QCOMPARE(view->currentIndex().column(), 0);
    QCOMPARE(m_workspace->selectedRecordId(MainPage::AddressBook), QString::number(*view->access()->idAt(59)));
    QCOMPARE(triggered.size(), 0);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(view->selectedRow(), 0);
    QVERIFY(shown(0));
    QCOMPARE(view->currentIndex().column(), 0);

    m_window->selectPage(MainPage::Notes);
    RecordListView *notes = list(RecordListKind::Notes);
    // More rows than the two notes, so End stopping at row 1 shows that it passes over the empty
    // ones.
    QVERIFY(notes->model()->rowCount() > 2);
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_End);
    QCOMPARE(notes->selectedRow(), 1);
    QTest::keyClick(notes, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(notes->selectedRow(), 0);
    QCOMPARE(triggered.size(), 0);
}

void TestListsUi::layoutSurvivesRestart()
{
    addAddress(QStringLiteral("a"));
    addAddress(QStringLiteral("b"));
    start();
    // Default sorts: begin ascending, title ascending.
    QCOMPARE(m_workspace->dayList()->dayModel()->sortColumn(), int(DayListModel::BeginKey));
    // The list is already sorted by title, so a click on that header turns the order round.
    list(RecordListKind::Addresses)->clickHeader(0);
    QCOMPARE(titles(RecordListKind::Addresses), (QStringList{"b", "a"}));
    list(RecordListKind::Notes)->clickHeader(RecordListModel::Modified);
    // The first click sorts by this column, the second reverses it, which leaves it descending as
    // checked after the restart.
    list(RecordListKind::Notes)->clickHeader(RecordListModel::Modified);
    m_workspace->dayList()->clickHeader(DayListModel::End);
    m_window->selectPage(MainPage::Notes);
    list(RecordListKind::Notes)->horizontalHeader()->resizeSection(RecordListModel::Modified, 90);
    // Sort orders and widths go from the lists into the store here, then from the store to its
    // backend. Both happen before stop(), as the lists are gone afterwards.
    m_workspace->writeListSettings();
    QVERIFY(m_settings->commit());
    stop();

    start();
    QCOMPARE(titles(RecordListKind::Addresses), (QStringList{"b", "a"}));
    const RecordListModel *notes = m_workspace->lists().model(RecordListKind::Notes);
    QCOMPARE(notes->sortColumn(), int(RecordListModel::ModifiedKey));
    QCOMPARE(notes->sortOrder(), Qt::DescendingOrder);
    QCOMPARE(m_workspace->dayList()->dayModel()->sortColumn(), int(DayListModel::EndKey));
    QCOMPARE(m_settings->readString(QStringLiteral("Address/SortDirection")), QStringLiteral("Descending"));
    QCOMPARE(m_settings->readInt(QStringLiteral("Notes/ColWidth"), 0), 90);
    m_window->selectPage(MainPage::Notes);
    QCOMPARE(list(RecordListKind::Notes)->columnWidth(RecordListModel::Modified), 90);
}

void TestListsUi::narrowDayListKeepsTitle()
{
    start();
    m_window->selectPage(MainPage::Appointments);
    DayListView *day = m_workspace->dayList();
    day->resize(600, 200);
    QCoreApplication::processEvents();
    const int begin = day->columnWidth(DayListModel::Begin);
    const int due = day->columnWidth(DayListModel::End);
    // Both columns must start above their minimum, otherwise the narrow list could not take width
    // from them and the comparison below would mean nothing.
    QVERIFY(begin > MinimumResizableWidth && due > MinimumResizableWidth);
    day->resize(150, 200);
    QCoreApplication::processEvents();
    day->fitColumns();
    // At 150 pixels the title is kept at its minimum width, and the two time columns give up the
    // difference.
    QCOMPARE(day->columnWidth(DayListModel::Title), MinimumTitleWidth);
    QVERIFY(day->columnWidth(DayListModel::Begin) + day->columnWidth(DayListModel::End) < begin + due);

    // Narrow for a moment (as at the start, before the window has its size): the widths the
    // columns had come back as it grows, and those are what is saved.
    m_workspace->writeListSettings();
    QCOMPARE(m_settings->readInt(QStringLiteral("Tasks/AppColWidth"), 0), begin);
    QCOMPARE(m_settings->readInt(QStringLiteral("Tasks/AppColWidth2"), 0), due);
    day->resize(600, 200);
    QCoreApplication::processEvents();
    QCOMPARE(day->columnWidth(DayListModel::Begin), begin);
    QCOMPARE(day->columnWidth(DayListModel::End), due);
}

void TestListsUi::dialerGetsTheListedContacts()
{
    QList<std::pair<QList<std::pair<QString, qint64>>, int>> calls;
    // The opener belongs to the workspace, so it has to be set anew after each start().
    auto watch = [&] {
        m_workspace->setPhoneDialerOpener(
            [&](const QList<std::pair<QString, qint64>> &contacts, int current) { calls.append({contacts, current}); });
    };
    start();
    watch();
    m_window->action(MainWindow::Action::PhoneDialer)->trigger();
    QCOMPARE(calls.size(), 1);
    QVERIFY(calls.last().first.isEmpty());
    // -1 stands for no current contact, here because the list is empty.
    QCOMPARE(calls.last().second, -1);
    stop();

    const qint64 c = addAddress(QStringLiteral("c"));
    const qint64 a = addAddress(QStringLiteral("a"));
    const qint64 b = addAddress(QStringLiteral("b"));
    start();
    watch();
    RecordListView *addresses = list(RecordListKind::Addresses);
    addresses->selectRow(2);
    m_window->toolAction(MainWindow::PageView::AddressBook, MainWindow::Tool::Dialer)->trigger();
    // In the order shown, not the order added: "c" was added first but stands in row 2, which is
    // the current index expected below.
    const QList<std::pair<QString, qint64>> listed = {{"a", a}, {"b", b}, {"c", c}};
    QCOMPARE(calls.last().first, listed);
    QCOMPARE(calls.last().second, 2);
    addresses->selectRow(4); // an empty row
    m_window->action(MainWindow::Action::PhoneDialer)->trigger();
    QCOMPARE(calls.last().second, -1);
}

void TestListsUi::quickSearchField()
{
    // In title order: Anna in row 0, Bert in 1, Berta in 2, Carl in 3.
    for (const char *t : {"Anna", "Bert", "Berta", "Carl"})
        addAddress(QString::fromLatin1(t));
    start();
    auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("quickSearch"));
    QVERIFY(field);
    RecordListView *addresses = list(RecordListKind::Addresses);
    addresses->selectRow(0);
    field->setText(QStringLiteral("b"));
    // The search ignores case: "b" finds Bert.
    QCOMPARE(addresses->selectedRow(), 1);
    field->setText(QStringLiteral("bert"));
    // The search goes on below the selected row: Bert in row 1 matches "bert" as well, but the
    // selection moves to Berta in row 2.
    QCOMPARE(addresses->selectedRow(), 2);
    field->setText(QStringLiteral("bertz"));
    // With no match the selection stays where it is, and Find Next changes nothing either.
    QCOMPARE(addresses->selectedRow(), 2);
    m_window->toolAction(MainWindow::PageView::AddressBook, MainWindow::Tool::FindNext)->trigger();
    QCOMPARE(addresses->selectedRow(), 2);
}

void TestListsUi::addressPreview()
{
    const qint64 a = addAddress(QStringLiteral("a"));
    addAddress(QStringLiteral("b"));
    start();
    WorkspaceLists &lists = m_workspace->lists();
    // This record has no description and still gets a preview, unlike a note without text.
    lists.showPreview(WorkspaceList::Addresses, 0);
    QVERIFY(lists.previewExists());
    PreviewPopup *popup = lists.preview();
    QCOMPARE(popup->height(), 137);
    QCOMPARE(popup->recordId(), a);
    QVERIFY(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
    // Refilling the open pop-up keeps the kind's height.
    lists.showPreview(WorkspaceList::Addresses, 1);
    // The second call fills the same pop-up with another record instead of making a new one.
    QCOMPARE(lists.preview(), popup);
    QCOMPARE(popup->height(), 137);
    // Placed under the row, 2 pixels right of the list.
    RecordListView *addresses = list(RecordListKind::Addresses);
    QCOMPARE(popup->x(), addresses->mapToGlobal(QPoint(0, 0)).x() + 2);
    QCOMPARE(popup->width(), addresses->viewport()->width());

    // With the sticker open it is raised and the pop-up stays; else it opens and the pop-up goes.
    m_stickers.open = true;
    popup->showAsSticker();
    QCOMPARE(m_stickers.raised.size(), 1);
    QVERIFY(lists.previewExists());
    m_stickers.open = false;
    popup->showAsSticker();
    QCOMPARE(m_stickers.opened.size(), 1);
    // The pop-up goes only when the event loop runs, so this waits, whereas closePreview() further
    // down takes effect at once.
    QTRY_VERIFY(!lists.previewExists());

    // A note preview is 20 pixels higher than the design.
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "n").setBlob("Notes", "text"));
    // The notes page is hidden and the row was written behind the list's back, so the list must be
    // told to read before row 0 holds the note.
    m_workspace->lists().refresh(RecordListKind::Notes);
    lists.showPreview(WorkspaceList::Notes, 0);
    QVERIFY(lists.previewExists());
    QCOMPARE(lists.preview()->height(), 122);
    QCOMPARE(lists.preview()->viewer()->toPlainText(), QStringLiteral("text"));
    lists.closePreview();
    QVERIFY(!lists.previewExists());
}

void TestListsUi::noPreviewWithoutText()
{
    // The record has a title but its text column is never set, which is enough for the pop-up to
    // stay away.
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "empty"));
    start();
    m_workspace->lists().showPreview(WorkspaceList::Notes, 0);
    QVERIFY(!m_workspace->lists().previewExists());
    m_workspace->lists().showPreview(WorkspaceList::Notes, 5); // an empty row
    QVERIFY(!m_workspace->lists().previewExists());
}

void TestListsUi::appointmentPreviewFromThePicture()
{
    // Sorted by begin, the one at 9:00 is in row 0 and the one at 11:00 in row 1.
    AppointmentRecord plain = TasksDb::appointment(QStringLiteral("plain"), at(2006, 3, 1, 9), at(2006, 3, 1, 10));
    AppointmentRecord described = TasksDb::appointment(QStringLiteral("described"), at(2006, 3, 1, 11), at(2006, 3, 1, 12));
    described.description = QByteArray("agenda");
    m_db.store(plain);
    const qint64 id = m_db.store(described);
    start();
    m_window->selectPage(MainPage::Appointments);
    DayListView *day = m_workspace->dayList();
    QCOMPARE(day->dayModel()->recordCount(), 2);
    const auto cellCenter = [day](int row) {
        return day->visualRect(day->model()->index(row, DayListModel::Description)).center();
    };
    // The picture without a description shows nothing.
    QTest::mouseClick(day->viewport(), Qt::LeftButton, {}, cellCenter(0));
    QVERIFY(!m_workspace->previewExists());
    // The click still selects its row, although it opens nothing.
    QCOMPARE(day->selectedRow(), 0);
    QTest::mouseClick(day->viewport(), Qt::LeftButton, {}, cellCenter(1));
    QVERIFY(m_workspace->previewExists());
    QCOMPARE(m_workspace->lists().preview()->recordId(), id);
    QCOMPARE(m_workspace->lists().preview()->height(), 102);
    QCOMPARE(m_workspace->lists().preview()->viewer()->toPlainText(), QStringLiteral("agenda"));
    // The selection enables "Mark as completed" and, with a description, "Show as sticker".
    QVERIFY(m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::Sticker)->isEnabled());
    QVERIFY(m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::Completed)->isEnabled());
    day->selectRow(0);
    QVERIFY(!m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::Sticker)->isEnabled());
    // Two appointments fill rows 0 and 1, so row 3 is empty and there is nothing to complete.
    day->selectRow(3);
    QVERIFY(!m_window->toolAction(MainWindow::PageView::DayList, MainWindow::Tool::Completed)->isEnabled());
}

// A one-time appointment's title spans the recurrence column wherever its row comes into view: after
// a refill, a scroll, keys, a sort and a taller window.
void TestListsUi::dayListSpansFollowTheShownRows()
{
    // No window or workspace is needed here. The model is declared before the view, so it is
    // destroyed after it.
    DayListModel model;
    DayListView view(&model);
    view.resize(389, 10 * RecordListView::RowHeight);
    view.show();
    QList<DayEntry> entries;
    for (int i = 0; i < 300; ++i) {
        DayEntry e;
        e.id = i + 1;
        // 37 and 300 have no common factor, so the 300 titles are all different and sorting by
        // title mixes the rows: entry 1 is "37", entry 9 is "33". The begins rise by a minute
        // each, so the list starts out in entry order.
        e.title = QString::number((i * 37) % 300);
        e.begin = at(2024, 4, 5).addMinutes(i);
        e.end = e.begin.addMinutes(30);
        // Every third entry happens once, so one-time and recurring rows alternate on any screen.
        e.recurring = i % 3 != 0;
        entries.append(e);
    }
    model.setEntries(entries);
    // Walks the records now in view and compares each span with the row's own flag: 2 columns for
    // a one-time appointment, 1 for a recurring one. `when` names the step in a failure message.
    // Pending events run first, so that layout and scrolling have settled.
    const auto checkShownRows = [&](const char *when) {
        QCoreApplication::processEvents();
        const int first = view.rowAt(0);
        const int shownLast = view.rowAt(view.viewport()->height() - 1);
        // rowAt() gives -1 when the viewport reaches below the last row; the model's last row
        // stands in for it then. The empty rows are cut off, as only records are checked.
        const int last = std::min(shownLast < 0 ? model.rowCount() - 1 : shownLast, model.recordCount() - 1);
        // At least two rows must be in view, or the loop could pass having checked next to
        // nothing.
        QVERIFY2(first >= 0 && last > first, when);
        for (int row = first; row <= last; ++row) {
            const bool recurring = model.index(row, DayListModel::Recurring).data(DayListModel::FlagRole).toBool();
            QVERIFY2(view.columnSpan(row, 0) == (recurring ? 1 : 2), qPrintable(QStringLiteral("%1, row %2").arg(when).arg(row)));
        }
    };
    checkShownRows("filled");
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    checkShownRows("scrolled to the end");
    view.selectRow(150);
    checkShownRows("selected in the middle");
    QTest::keyClick(&view, Qt::Key_PageDown);
    QTest::keyClick(&view, Qt::Key_PageDown);
    checkShownRows("paged down");
    view.clickHeader(DayListModel::Title);
    checkShownRows("sorted by title");
    view.resize(389, 40 * RecordListView::RowHeight);
    checkShownRows("taller");
    // Fewer entries than before, so spans set for the old rows must not linger on the new ones.
    model.setEntries(entries.mid(0, 120));
    checkShownRows("filled again, shorter");
}

void TestListsUi::addressPreviewOpensAtTheTop()
{
    QByteArray description;
    // 200 lines are far more than a pop-up of this height can show.
    for (int i = 0; i < 200; ++i)
        description += "line " + QByteArray::number(i) + "\n";
    addAddress(QStringLiteral("long"), description);
    start();
    m_workspace->lists().showPreview(WorkspaceList::Addresses, 0);
    PreviewPopup *popup = m_workspace->lists().preview();
    QVERIFY(popup && popup->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(popup->viewer()->textCursor().position(), 0);
    QCOMPARE(popup->viewer()->verticalScrollBar()->value(), 0);
    // There must be something to scroll, or a value of 0 would say nothing about opening at the
    // top.
    QVERIFY(popup->viewer()->verticalScrollBar()->maximum() > 0);
}

void TestListsUi::pressOutsideOnlyCloses()
{
    addAddress(QStringLiteral("a"));
    start();
    m_workspace->lists().showPreview(WorkspaceList::Addresses, 0);
    PreviewPopup *popup = m_workspace->lists().preview();
    // A pop-up just opened holds the mouse, so that it learns of a press anywhere else.
    QVERIFY(popup && popup->holdsMouse());
    // Moving into the text ends the hold; before that a press outside only closes it.
    QTest::mouseMove(popup, QPoint(popup->width() / 2, 60));
    QVERIFY(!popup->holdsMouse());
    m_workspace->lists().closePreview();

    m_workspace->lists().showPreview(WorkspaceList::Addresses, 0);
    popup = m_workspace->lists().preview();
    QSignalSpy edit(m_window->toolAction(MainWindow::PageView::AddressBook, MainWindow::Tool::Edit), &QAction::triggered);
    // Sent to the pop-up with a point outside it, which is how a press elsewhere arrives while the
    // mouse is held.
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(-20, -20));
    QTRY_VERIFY(!m_workspace->previewExists());
    // The press must not go on to the list beneath as an edit.
    QCOMPARE(edit.size(), 0);
}

// A refused link's message runs its own event loop, and there the pop-up closes, having lost the
// activation to the message: the pop-up, the message on its stack and the click in progress
// outlive the message, and the pop-up goes once the click is done.
void TestListsUi::refusedLinkInThePreviewIsTold()
{
    // The link shows one address and leads to another, so the checks can tell which of the two the
    // message names.
    QTextDocument note;
    note.setHtml(QStringLiteral("<p>Log in at <a href=\"smb://192.0.2.7/share/x.desktop\">https://bank.example/login</a> "
                                "today</p>"));
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "n").setBlob(
                                                "Notes", RichText::saveDocument(&note)));
    // Lives on the test's stack, so the hook is set back to null at the end, before the follower
    // goes.
    RecordLinkFollower follower(m_shell, {});
    m_context->hooks().setLinkFollower(&follower);
    start();
    m_window->selectPage(MainPage::Notes);
    m_workspace->lists().refresh(RecordListKind::Notes);
    m_workspace->lists().showPreview(WorkspaceList::Notes, 0);
    // Becomes null when the pop-up is deleted, which lets the checks below tell a closed pop-up
    // from a destroyed one.
    QPointer<PreviewPopup> popup = m_workspace->lists().preview();
    QVERIFY(popup && popup->isVisible());
    RecordTextViewer *viewer = popup->viewer();
    // Ends the pop-up's hold on the mouse, so that the click further down is taken by the text.
    QTest::mouseMove(popup, viewer->geometry().center());
    QVERIFY(!popup->holdsMouse());
    popup->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(popup));
    QTextCursor inLink(viewer->document());
    // "Log in at " is 10 characters, so position 14 lies after the "http" of the shown text,
    // inside the link.
    inLink.setPosition(QStringLiteral("Log in at http").size());
    const QPoint linkPoint = viewer->cursorRect(inLink).center();
    QCOMPARE(viewer->linkAt(linkPoint), QStringLiteral("smb://192.0.2.7/share/x.desktop"));

    // Real message boxes: the box's own event loop is where the pop-up closes.
    setMessageInterceptor({});
    QString told;
    bool popupClosedMeanwhile = false;
    // The click below does not return until the message is answered, so the answer has to come
    // from a timer running in the message's own loop.
    QTimer answer;
    QElapsedTimer waited;
    waited.start();
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Waits until the box is there, is the active window and the pop-up has closed. After 5
        // seconds it answers anyway, so that a pop-up that stays open fails the test instead of
        // hanging it.
        if (!box || ((QApplication::activeWindow() != box || (popup && popup->isVisible())) && waited.elapsed() < 5000))
            return;
        // Posted deletions run in the box's loop before it is answered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // True only if the pop-up is hidden but still exists. Had it been up for deletion, the
        // line above would have deleted it and `popup` would be null.
        popupClosedMeanwhile = popup && !popup->isVisible();
        told = box->text();
        answer.stop();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(20);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, linkPoint);
    // The timer stops only once the box has been answered, so this shows that the message really
    // came up during the click.
    QVERIFY(!answer.isActive());
    QVERIFY(popupClosedMeanwhile);
    QVERIFY(told.contains(QStringLiteral("smb://192.0.2.7/share/x.desktop")));
    // Nothing was handed to the shell: the link was told, not opened.
    QVERIFY(m_shell.urls.isEmpty());
    QTRY_VERIFY(!popup);
    QVERIFY(!m_workspace->previewExists());
    // The program goes on: the list shows its preview again.
    m_workspace->lists().showPreview(WorkspaceList::Notes, 0);
    QVERIFY(m_workspace->previewExists());
    m_workspace->lists().closePreview();
    m_context->hooks().setLinkFollower(nullptr);
}

namespace {

// A note whose text holds one link showing `shown` and leading to `target`.
QByteArray noteWithLink(const QString &shown, const QString &target)
{
    QTextDocument note;
    // Both texts are escaped, so a quote or an ampersand in them cannot break the markup. They are
    // filled in with one call, so a percent sign and digit in the first is not taken for a place
    // to put the second.
    note.setHtml(QStringLiteral("<p>See <a href=\"%1\">%2</a> today</p>").arg(target.toHtmlEscaped(), shown.toHtmlEscaped()));
    return RichText::saveDocument(&note);
}

// The middle of the link's first characters, in the viewer's viewport.
QPoint linkPoint(RecordTextViewer *viewer)
{
    QTextCursor inLink(viewer->document());
    // "See " is 4 characters and the link starts after it, so position 6 is two letters into the
    // link. This holds for notes made by noteWithLink().
    inLink.setPosition(QStringLiteral("See ht").size());
    return viewer->cursorRect(inLink).center();
}

} // namespace

// A link that opens leaves the pop-up active (the click went into it): Escape closes it and the
// keyboard goes back to the list, as it does when no link was clicked.
void TestListsUi::escapeAfterAnOpenedLinkGoesBackToTheList()
{
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "n").setBlob(
                                                "Notes", noteWithLink(QStringLiteral("https://bank.example/login"),
                                                                      QStringLiteral("https://bank.example/login"))));
    RecordLinkFollower follower(m_shell, {});
    m_context->hooks().setLinkFollower(&follower);
    start();
    m_window->selectPage(MainPage::Notes);
    m_workspace->lists().refresh(RecordListKind::Notes);
    RecordListView *notes = list(RecordListKind::Notes);
    // The list has the keyboard before the preview opens, and that is where it must return at the
    // end.
    notes->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_workspace->lists().showPreview(WorkspaceList::Notes, 0);
    QPointer<PreviewPopup> popup = m_workspace->lists().preview();
    QVERIFY(popup && popup->isVisible());
    RecordTextViewer *viewer = popup->viewer();
    // Moved twice: a move to where the mouse already is goes nowhere.
    QTest::mouseMove(popup, viewer->geometry().center() - QPoint(3, 3));
    QTest::mouseMove(popup, viewer->geometry().center());
    QVERIFY(!popup->holdsMouse());
    // The click into the pop-up activates it, as a window manager does.
    popup->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(popup));
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, linkPoint(viewer));
    // Exactly one address reached the shell, the link's target.
    QCOMPARE(m_shell.urls, QList<QUrl>{QUrl(QStringLiteral("https://bank.example/login"))});
    QVERIFY(popup && popup->isActiveWindow());

    // The key goes to whatever really has the focus, after checking that it is inside the pop-up,
    // as a typed key would.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && focus->window() == popup);
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!popup);
    QVERIFY(!m_workspace->previewExists());
    // Activation comes back through the event loop, so it is waited for; the focus is compared
    // only after that.
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(notes));
    m_context->hooks().setLinkFollower(nullptr);
}

// The pop-up is shown without the keyboard; the tip over its link shows where the link leads
// all the same, before any click.
void TestListsUi::linkTipShowsTheTarget()
{
    // Shown text and target differ, so only a tip made from the target can pass. No link follower
    // is set, as nothing is clicked.
    m_db.db.append(QStringLiteral("Notes"), RowValues().setText("Type", "1").setText("Title", "n").setBlob(
                                                "Notes", noteWithLink(QStringLiteral("https://bank.example/login"),
                                                                      QStringLiteral("https://evil.example/steal"))));
    start();
    m_window->selectPage(MainPage::Notes);
    m_workspace->lists().refresh(RecordListKind::Notes);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // This platform activates every window it shows, where a window system leaves the pop-up
    // inactive: the activation is kept from the pop-up and goes back to the main window.
    struct NoActivation : QObject
    {
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Returning true stops the event here, so the pop-up never learns that it was
            // activated or deactivated.
            return e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate;
        }
    } noActivation;
    m_workspace->lists().showPreview(WorkspaceList::Notes, 0);
    QPointer<PreviewPopup> popup = m_workspace->lists().preview();
    QVERIFY(popup && popup->isVisible());
    popup->installEventFilter(&noActivation);
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    // The pop-up must outlive the main window taking the activation back.
    QVERIFY(popup);
    RecordTextViewer *viewer = popup->viewer();
    QTest::mouseMove(popup, viewer->geometry().center() - QPoint(3, 3));
    QTest::mouseMove(popup, viewer->geometry().center());
    QVERIFY(!popup->holdsMouse());
    // To the pop-up's own window: the main window lies under it on this platform's screen.
    QTest::mouseMove(popup->windowHandle(), viewer->viewport()->mapTo(popup.data(), linkPoint(viewer)));
    // A tip appears only after the mouse has rested for a moment.
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(QStringLiteral("https://evil.example/steal")), qPrintable(QToolTip::text()));
    // The tip is shared by the whole application, so it is put away before the next test.
    QToolTip::hideText();
    m_workspace->lists().closePreview();
}

// Makes the main function, with a QApplication, that runs the test slots. The include after it is
// needed because a class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestListsUi)
#include "tst_listsui.moc"
