/*
 * Tests the birthday reminder window from the due records it lists to the values it writes back.
 * Each test builds a Fixture with its own database, fake clock, shell and sound player, stores
 * contacts whose reminders are armed, and calls fire() to show the window. It then dismisses,
 * snoozes or closes the window, or sends record events to it, and reads the outcome from the
 * database or the window. The window deletes itself once it has nothing left to show, so tests
 * that reach this point hold it in a QPointer and wait for that to become null.
 */
#include "addressrows.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/testpaths.h"
#include "platform/weburls.h"
#include "reminders/ui/addressreminderwindow.h"
#include "reminders/ui/reminderservices.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QTableView>
#include <QTextTable>

namespace {

// Everything a window needs, new for each test. The members are declared in the order they depend
// on each other: the settings need their backend, the context needs paths, clock, shell and
// settings, and the services need the context.
struct Fixture
{
    TasksDb m;
    TestPaths paths;
    // A fixed Saturday morning, just under an hour after the 08:00:00.546 at which dueContact arms
    // its reminders, so they are due. Snooze times and ages in the tests are counted from here.
    FakeClock clock{*Moment::fromDateTime(QDate(2025, 6, 7), QTime(9, 0))};
    FakeShell shell;
    FakeSoundPlayer sound;
    IniSettingsBackend backend{paths.userDir.filePath(QStringLiteral("s.ini"))};
    SettingsStore settings{backend};
    Options options;
    AppContext context{paths.paths, clock, shell, settings};
    ReminderServices services{context, sound};
    QList<qint64> snoozedEditors;

    Fixture()
    {
        if (!m.open())
            qFatal("no database");
        context.setDatabase(&m.db);
        context.setOptions(&options);
        ReminderWindowCommands commands;
        // Stands for the editor of a snoozed record and keeps the IDs it is told about.
        commands.reminderSnoozed = [this](qint64 id) { snoozedEditors.append(id); };
        services.setAddressCommands(commands);
    }

    // Stores a contact whose reminder is due on the fixture's day with a lead of three days,
    // whatever the birthday is. The lead matters once the reminder is moved on to the next year.
    // Values in `extra` are laid over the row as text, so they can add columns or replace those
    // set before.
    qint64 dueContact(const QString &title, QDate birthday, const RowValues &extra = {})
    {
        RowValues row = contactRow(title, birthday, reminderOn(2025, 6, 7), 3);
        for (const auto &[column, value] : extra.entries())
            row.setText(column, value.value.toString());
        return storeContact(m.db, row);
    }

    // Asks for the due reminders directly, so no test has to wait for a timer.
    AddressReminderWindow *fire()
    {
        services.showDueReminders(ReminderKind::Addresses);
        return services.addressWindow();
    }

    // The result is unwrapped twice without a check, so the ID has to be that of a stored record.
    Row row(qint64 id) { return **m.db.readById(QStringLiteral("AddressBook"), id); }
};

// Looks just at the direct children of the root frame and returns the first table there, or null
// if there is none.
QTextTable *tableOf(AddressReminderWindow *w)
{
    for (QTextFrame *frame : w->details()->document()->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    return nullptr;
}

// Selects from the first to the last cursor position of the cell, since a table cell has no call
// for its plain text. An empty cell gives an empty string.
QString cellText(QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

// The buffer writes into `bytes`, so after the save it holds a whole PNG that can be stored as a
// photo.
QByteArray pngPhoto()
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestAddressReminderWindow : public QObject
{
    Q_OBJECT

private slots:
    void dueBirthdaysAreListedAndMovedOn();
    void snoozeArmsAgainAndTellsTheEditor();
    void closeSnoozesAllDismissNone();
    void detailsTable_data();
    void detailsTable();
    void linesMenusOpenTheStoredAddresses();
    void changedAndDeletedRecordsLeaveTheList();
};

void TestAddressReminderWindow::dueBirthdaysAreListedAndMovedOn()
{
    Fixture f;
    const qint64 ann = f.dueContact(QStringLiteral("Ann"), QDate(1980, 6, 10));
    const qint64 bob = f.dueContact(QStringLiteral("Bob"), QDate(1975, 6, 7));
    AddressReminderWindow *w = f.fire();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Address Book - Reminder"));
    QCOMPARE(w->reminderCount(), 2);
    QCOMPARE(w->positionText(), QStringLiteral("1 of 2"));
    QVERIFY(w->minimumWidth() == 407 && w->minimumHeight() == 324);
    // "L" marks a reminder that is now in the window. It has to be read before the dismissal,
    // which sets "Y" again.
    QCOMPARE(f.row(ann).text(QStringLiteral("Remind_Check")), QStringLiteral("L"));
    QPointer<AddressReminderWindow> closing = w;
    w->dismiss();
    QTRY_VERIFY(!closing);
    QCOMPARE(f.row(ann).text(QStringLiteral("Remind_Check")), QStringLiteral("Y"));
    QCOMPARE(f.row(ann).text(QStringLiteral("Remind_Again")), QStringLiteral("N"));
    // Ann's birthday is still ahead, so her next reminder falls on the day itself, 10 June.
    QCOMPARE(f.row(ann).moment(QStringLiteral("Remind")), reminderOn(2025, 6, 10));
    // Bob's birthday is today, so his reminder goes to next year: 7 June 2026 less three days is 4
    // June.
    QCOMPARE(f.row(bob).moment(QStringLiteral("Remind")), reminderOn(2026, 6, 4));
}

void TestAddressReminderWindow::snoozeArmsAgainAndTellsTheEditor()
{
    Fixture f;
    const qint64 ann = f.dueContact(QStringLiteral("Ann"), QDate(1980, 6, 10));
    QPointer<AddressReminderWindow> w = f.fire();
    // Ten of the first unit, which is minutes: 9:00 becomes 9:10.
    w->setSnooze(10, 0);
    w->snoozeSelected();
    QTRY_VERIFY(!w);
    QCOMPARE(f.row(ann).moment(QStringLiteral("Remind")), at(2025, 6, 7, 9, 10));
    QCOMPARE(f.row(ann).text(QStringLiteral("Remind_Check")), QStringLiteral("Y"));
    // This tells a snoozed reminder from one that was moved on by a dismissal, which leaves "N".
    QCOMPARE(f.row(ann).text(QStringLiteral("Remind_Again")), QStringLiteral("Y"));
    QCOMPARE(f.snoozedEditors, QList<qint64>{ann});
}

void TestAddressReminderWindow::closeSnoozesAllDismissNone()
{
    for (const bool dismiss : {false, true}) {
        Fixture f;
        const qint64 ann = f.dueContact(QStringLiteral("Ann"), QDate(1980, 6, 10));
        const qint64 bob = f.dueContact(QStringLiteral("Bob"), QDate(1980, 6, 20));
        QPointer<AddressReminderWindow> w = f.fire();
        // One of the second unit, hours, so the snoozed reminders are expected at 10:00.
        w->setSnooze(1, 1);
        // The cast gives both branches the type void, as close() returns a bool.
        dismiss ? w->dismiss() : void(w->close());
        QTRY_VERIFY(!w);
        const Moment snoozed = at(2025, 6, 7, 10);
        // Closing has to snooze every listed contact, not just the selected one; after a dismissal
        // neither may have the snoozed time.
        QCOMPARE(f.row(ann).moment(QStringLiteral("Remind")) == snoozed, !dismiss);
        QCOMPARE(f.row(bob).moment(QStringLiteral("Remind")) == snoozed, !dismiss);
        QCOMPARE(f.snoozedEditors.size(), dismiss ? 0 : 2);
    }
}

void TestAddressReminderWindow::detailsTable_data()
{
    QTest::addColumn<bool>("photo");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("ageCaption");
    QTest::addColumn<QString>("age");
    // Two rows for birth date and age and two for the filled-in fields make four; the photo adds a
    // fifth. The age is the one reached this year, 2025 - 1980 = 45, and "will be" is used while
    // the birthday is still ahead.
    QTest::newRow("photo, birthday ahead") << true << QDate(1980, 6, 10) << 5 << "Age will be:" << "45";
    QTest::newRow("no photo, birthday passed") << false << QDate(1990, 6, 1) << 4 << "Age:" << "35";
    // A birthday on the day itself counts as reached, so the caption is "Age:".
    QTest::newRow("born today") << false << QDate(2000, 6, 7) << 4 << "Age:" << "25";
}

void TestAddressReminderWindow::detailsTable()
{
    QFETCH(bool, photo);
    QFETCH(QDate, birthday);
    QFETCH(int, rows);
    QFETCH(QString, ageCaption);
    QFETCH(QString, age);
    Fixture f;
    const qint64 id = f.dueContact(QStringLiteral("Ann"), birthday);
    if (photo) {
        RowValues picture;
        picture.setBlob(QStringLiteral("Photo"), pngPhoto());
        QVERIFY(f.m.db.updateById(QStringLiteral("AddressBook"), id, picture) == WriteResult::Ok);
    }
    // The field without contents gets no row, which is why "City" is expected right after "Phone"
    // although its number is 3.
    for (const auto &[number, name, contents] : {std::tuple{1, "Phone", "555-1234"}, std::tuple{2, "Empty", ""},
                                                 std::tuple{3, "City", "Springfield"}}) {
        RowValues field;
        field.setText(QStringLiteral("OwnerID"), QString::number(id)).setInt(QStringLiteral("RNo"), number);
        field.setText(QStringLiteral("FieldName"), QString::fromLatin1(name));
        field.setText(QStringLiteral("Contents"), QString::fromLatin1(contents));
        QVERIFY(f.m.db.append(QStringLiteral("AddressBookFields"), field));
    }
    AddressReminderWindow *w = f.fire();
    QTextTable *table = tableOf(w);
    QVERIFY(table);
    QCOMPARE(table->rows(), rows);
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Date of Birth:"));
    QCOMPARE(cellText(table, 0, 2), QLocale().toString(birthday, QLocale::ShortFormat));
    QCOMPARE(cellText(table, 1, 1), ageCaption);
    QCOMPARE(cellText(table, 1, 2), age);
    QCOMPARE(cellText(table, 2, 1), QStringLiteral("Phone"));
    QCOMPARE(cellText(table, 3, 1), QStringLiteral("City"));
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    // The first column is for the photo; without one it shrinks to a width of 1, while captions
    // and values keep their columns.
    QCOMPARE(widths.at(0).rawValue(), photo ? 80.0 : 1.0);
    // The contact has no mail or web lines, so neither picture may show.
    QVERIFY(!w->showsMailPicture() && !w->showsWebPicture());
    // The reminder is neither dismissed nor snoozed, so the window is still open and is deleted
    // while the fixture it works with exists.
    delete w;
}

void TestAddressReminderWindow::linesMenusOpenTheStoredAddresses()
{
    Fixture f;
    RowValues lines;
    // Each line of these columns becomes one menu item.
    lines.setText(QStringLiteral("Email"), QStringLiteral("a@x.org\r\nb&c@x.org\r\nd@x.org"));
    lines.setText(QStringLiteral("Internet"), QStringLiteral("www.x.org\r\nhttps://x.org\r\nHTTP://y.org"));
    f.dueContact(QStringLiteral("Ann"), QDate(1980, 6, 10), lines);
    AddressReminderWindow *w = f.fire();
    QVERIFY(w->showsMailPicture() && w->showsWebPicture());

    QMenu *mail = w->openMailMenu();
    QVERIFY(mail);
    QCOMPARE(mail->actions().size(), 3);
    // The second address holds an "&", which menus take as the mark of a shortcut key. The URL has
    // to come from the stored line, with the "&" in place.
    mail->actions().at(1)->trigger();
    QCOMPARE(f.shell.urls.size(), 1);
    QCOMPARE(f.shell.urls[0], *mailAddressUrl(QStringLiteral("b&c@x.org")));
    mail->close();

    QMenu *web = w->openWebMenu();
    QVERIFY(web);
    for (QAction *item : web->actions())
        item->trigger();
    // The first recorded URL is the mail address opened above, so the web addresses start at index
    // 1. The last one matches in spite of its upper-case scheme, as QUrl lowers it on both sides.
    QCOMPARE(f.shell.urls.mid(1), (QList<QUrl>{QUrl(QStringLiteral("http://www.x.org")), QUrl(QStringLiteral("https://x.org")),
                                               QUrl(QStringLiteral("HTTP://y.org"))}));
    web->close();
    delete w;
}

void TestAddressReminderWindow::changedAndDeletedRecordsLeaveTheList()
{
    Fixture f;
    const qint64 ann = f.dueContact(QStringLiteral("Ann"), QDate(1980, 6, 10));
    const qint64 bob = f.dueContact(QStringLiteral("Bob"), QDate(1980, 6, 20));
    const qint64 cid = f.dueContact(QStringLiteral("Cid"), QDate(1980, 6, 21));
    QPointer<AddressReminderWindow> w = f.fire();
    QCOMPARE(w->reminderCount(), 3);

    // Saved with the reminder unticked: the row stays with the new title.
    RowValues unticked;
    unticked.setText(QStringLiteral("Remind_Check"), QStringLiteral("N")).setText(QStringLiteral("Title"), QStringLiteral("Ann B"));
    QVERIFY(f.m.db.updateById(QStringLiteral("AddressBook"), ann, unticked) == WriteResult::Ok);
    // Sent after the write, so that the window finds the new values when it reads the record
    // again.
    emit f.context.events().recordChanged(RecordKind::Address, ann);
    QCOMPARE(w->reminderCount(), 3);
    QCOMPARE(w->list()->model()->index(0, 0).data().toString(), QStringLiteral("Ann B"));

    // Saved with the reminder ticked ("Y"): it leaves the list.
    RowValues ticked;
    ticked.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
    QVERIFY(f.m.db.updateById(QStringLiteral("AddressBook"), bob, ticked) == WriteResult::Ok);
    emit f.context.events().recordChanged(RecordKind::Address, bob);
    QCOMPARE(w->reminderCount(), 2);
    // An appointment of the same ID is another record.
    emit f.context.events().recordDeleted(RecordKind::Appointment, cid);
    QCOMPARE(w->reminderCount(), 2);
    QVERIFY(f.m.db.deleteById(QStringLiteral("AddressBook"), cid) == WriteResult::Ok);
    emit f.context.events().recordDeleted(RecordKind::Address, cid);
    QCOMPARE(w->reminderCount(), 1);
    // Ann's record is still stored; the event alone takes the last row away, and the empty window
    // then closes and deletes itself.
    emit f.context.events().recordDeleted(RecordKind::Address, ann);
    QTRY_VERIFY(!w);
}

QTEST_MAIN(TestAddressReminderWindow)
#include "tst_addressreminderwindow.moc"
