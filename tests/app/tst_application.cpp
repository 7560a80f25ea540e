/*
 * Runs the composed program over a fresh user folder, with fakes for the desktop shell, the clock,
 * the sound and the hot key. The tests cover the order of the start-up steps, the menu commands as
 * they reach the exchange, database and shell windows, the recovery of unsaved edits, and the
 * making of pages only when needed. A Fixture supplies the platform and collects the messages; a
 * second Application on the same Fixture acts as the next run of the same user. Commands that open
 * a modal window block, so the code that answers the window is queued before the command is
 * triggered.
 */
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/messagerecorder.h"
#include "../support/tabwalk.h"
#include "../support/testpaths.h"

#include "addressbook/ui/addresseditor.h"
#include "app/application.h"
#include "appointments/ui/appointmenteditor.h"
#include "passwords_notes/ui/noteeditor.h"
#include "reminders/ui/recordsticker.h"
#include "reminders/ui/todaywindow.h"
#include "shell/ui/tipwindow.h"
#include "shell/ui/restorewindow.h"
#include "shell/databasebackup.h"
#include "shell/editrecovery.h"
#include "controls/dialogbutton.h"
#include "controls/imagebutton.h"
#include "exchange/ui/exportwindow.h"
#include "exchange/ui/importwizard.h"
#include "shell/appcontext.h"
#include "shell/databasemessages.h"
#include "shell/settingsstore.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/shellwindows.h"
#include "shell/windowregistry.h"
#include "data/internallink.h"
#include "workspace/ui/recordlistview.h"
#include "workspace/ui/timegrid.h"
#include "workspace/ui/monthcalendar.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QSettings>
#include <QTimer>
#include <QFileDialog>
#include <QLayout>
#include <QLineEdit>
#include <QtTest>

namespace {

// Accepts every key without registering it, so that tests do not depend on what the desktop has
// already taken.
class NoHotKey final : public GlobalHotKey
{
public:
    bool registerKey(QKeyCombination) override { return true; }
    void unregisterKey() override {}
};

// The real start-up, each step noted as it runs.
class TracingApplication final : public Application
{
public:
    using Application::Application;
    // The names of the steps in the order they ran, compared with the whole expected list.
    QStringList steps;
    // Set in locateDatabase(), the first step after the splash; stays false if that step is never
    // reached.
    bool contextSettled = false;

    // The step is noted before the real one runs, so one that fails still appears in the list.
    void showSplash() override { note("splash"), Application::showSplash(); }
    void closeSplash() override { note("closeSplash"), Application::closeSplash(); }
    void loadLanguage() override { note("language"), Application::loadLanguage(); }
    QString locateDatabase() override
    {
        note("locate");
        // What the windows share is settled before the main window's creation asks for anything.
        const AppContext &c = context();
        // The options, the database object and all seven short day names must be there at this
        // point, though the database is not open yet.
        contextSettled = c.options() && c.database() && c.localeValues().shortDayNames.size() == 7;
        return Application::locateDatabase();
    }
    void runAutoBackupIfDue(const QString &path) override { note("backup"), Application::runAutoBackupIfDue(path); }
    bool openDatabase(const QString &path) override { return note("open"), Application::openDatabase(path); }
    void deleteOldAppointments() override { note("deleteOld"), Application::deleteOldAppointments(); }
    void refreshAllViews() override { note("refresh"), Application::refreshAllViews(); }
    void addTrayIcon() override { note("tray"), Application::addTrayIcon(); }
    // Only noted and not passed on, so a traced start opens no stickers. The tests on stickers use
    // the plain Application.
    void reopenStickers() override { note("stickers"); }
    void offerOldVersionImport() override { note("offer"), Application::offerOldVersionImport(); }
    void showMainWindowAtStart() override { note("show"), Application::showMainWindowAtStart(); }
    void openToday() override { note("today"), Application::openToday(); }
    void showTipOfTheDay() override { note("tips"), Application::showTipOfTheDay(); }

private:
    void note(const char *step) { steps << QLatin1String(step); }
};

// Notes, in order, the first paint of the main window and the showing of the other windows.
class ShowingOrder final : public QObject
{
public:
    QStringList seen;
    // Null until the test sets it after start(). Until then no paint is noted, whichever window it
    // belongs to.
    QWidget *mainWindow = nullptr;

protected:
    // Installed on the application, so it sees the events of every object. It only watches:
    // returning false lets each event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events also come for objects that are not widgets, and the cast below is valid for
        // widgets only.
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // A paint of any child counts as a paint of the main window, and only the first one is
        // noted.
        if (event->type() == QEvent::Paint && mainWindow && widget->window() == mainWindow
            && !seen.contains(QLatin1String("main painted")))
            seen << QStringLiteral("main painted");
        // Child widgets get show events as well; only real windows matter for the order.
        if (event->type() == QEvent::Show && widget->isWindow()) {
            if (qobject_cast<RecordSticker *>(widget))
                seen << QStringLiteral("sticker");
            else if (qobject_cast<TodayWindow *>(widget))
                seen << QStringLiteral("today");
            else if (qobject_cast<TipWindow *>(widget))
                seen << QStringLiteral("tip");
        }
        return false;
    }
};

// The user folder, the settings file and the recorded messages of one test. It must outlive the
// applications started on it, because they work in its folder.
struct Fixture : MessageRecorder
{
    TestPaths paths;
    // Built from paths, which therefore has to stay declared above it.
    QString settingsFile = paths.userDir.filePath(QStringLiteral("settings.ini"));
    // Not owned: it points to the shell inside the platform made last, and is valid only as long
    // as the application that took that platform.
    FakeShell *shell = nullptr;

    // Makes a new platform on each call but over the same folder and settings file, which is how a
    // test starts the program a second time.
    Platform platform(bool trayAvailable)
    {
        Platform p(paths.paths);
        p.programFile = paths.userDir.filePath(QStringLiteral("bin/ambrell"));
        p.settingsFile = std::make_unique<IniSettingsBackend>(settingsFile);
        auto fakeShell = std::make_unique<FakeShell>();
        // The address is kept before the ownership moves on, as the unique_ptr is empty
        // afterwards.
        shell = fakeShell.get();
        p.shell = std::move(fakeShell);
        p.clock = std::make_unique<FakeClock>(Moment::fromDateTime(QDate(2027, 3, 5), QTime(9, 0)).value());
        p.sound = std::make_unique<FakeSoundPlayer>();
        p.hotKey = std::make_unique<NoHotKey>();
        p.trayAvailable = [trayAvailable] { return trayAvailable; };
        return p;
    }
    // The next start shows the main window, Today and the tip, without the splash.
    void storeStartWindows()
    {
        // A local object, so its destructor writes the values out before the next application
        // reads the file.
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Main/Splash"), false);
        settings.setValue(QStringLiteral("Main/OpenToday"), true);
        settings.setValue(QStringLiteral("Main/ShowTips"), true);
        settings.setValue(QStringLiteral("Main/Open"), true);
    }
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void startUpOrder_data();
    void startUpOrder();
    void missingDatabaseEndsTheStart();
    void commandsReachTheirSubsystems();
    void databaseFileThroughTheMenus();
    void keptChangesAreOfferedAtTheNextStart();
    void stickersOfARestoredDatabaseShow();
    void otherWindowsWaitForTheMainWindowsFirstPaint();
    void startWindowsLeaveTheKeyboardToTheUser_data();
    void startWindowsLeaveTheKeyboardToTheUser();
    void startMakesOnlyTheShownPage_data();
    void startMakesOnlyTheShownPage();
    void everyWayInReachesItsPage_data();
    void everyWayInReachesItsPage();
    void pagesKeepTheirTabOrder_data();
    void pagesKeepTheirTabOrder();
};

void TestApplication::startUpOrder_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("shown");
    // The steps that every successful start shares; the rows add what comes before and after them.
    const QStringList creation{"locate", "language", "backup", "open", "deleteOld", "refresh", "tray", "stickers", "offer"};
    // Nothing is stored, so the defaults apply: splash, main window and tip, but no Today window.
    QTest::newRow("first start") << QVariantMap{} << true
                                 << QStringList{"splash"} + creation + QStringList{"show", "closeSplash", "tips"} << true;
    // Turns off the splash, the tip and the opening of the main window, and turns on Today.
    const QVariantMap quiet{{"Main/Splash", false}, {"Main/ShowTips", false}, {"Main/Open", false}, {"Main/OpenToday", true}};
    // The show step runs here too. With a tray and Main/Open off it leaves the window hidden.
    QTest::newRow("tray only, Today") << quiet << true << creation + QStringList{"show", "closeSplash", "today"}
                                      << false;
    // The same settings without a tray: a hidden window would leave nothing to click, so it is
    // shown all the same.
    QTest::newRow("no tray: shown") << quiet << false << creation + QStringList{"show", "closeSplash", "today"}
                                    << true;
}

void TestApplication::startUpOrder()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, tray);
    QFETCH(QStringList, steps);
    QFETCH(bool, shown);
    Fixture f;
    {
        // The inner block ends before the application is made, so the stored values are in the
        // file by then.
        QSettings settings(f.settingsFile, QSettings::IniFormat);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    TracingApplication application(f.platform(tray));
    QVERIFY(application.start());
    QCOMPARE(application.steps, steps);
    QVERIFY(application.contextSettled);
    QCOMPARE(application.mainWindow()->isVisible(), shown);
    // A normal start must not put any message before the user.
    QVERIFY(f.messages.isEmpty());
    // The default database was made at the first start and is the one open.
    const QString database = f.paths.paths.user(QStringLiteral("ambrell.abx"));
    QCOMPARE(application.context().databasePath(), database);
    QVERIFY(application.context().database()->isOpen());
}

void TestApplication::missingDatabaseEndsTheStart()
{
    Fixture f;
    {
        QSettings settings(f.settingsFile, QSettings::IniFormat);
        // The default database is named Work, and its entry points to a file that was never made.
        settings.setValue(QStringLiteral("Databases/DefaultDatabase"), QStringLiteral("Work"));
        settings.setValue(QStringLiteral("Databases/Work"), f.paths.userDir.filePath(QStringLiteral("gone.abx")));
    }
    TracingApplication application(f.platform(true));
    QVERIFY(!application.start());
    // The start ends after the backup step: open is not reached, but the splash is still closed so
    // that it does not stay behind the message.
    QCOMPARE(application.steps, (QStringList{"splash", "locate", "language", "backup", "closeSplash"}));
    QCOMPARE(f.texts(), QStringList{databaseNotFoundMessage(f.paths.userDir.filePath(QStringLiteral("gone.abx")))});
    // The main window exists even after a failed start, but has not been shown.
    QVERIFY(!application.mainWindow()->isVisible());
}

void TestApplication::commandsReachTheirSubsystems()
{
    Fixture f;
    Application application(f.platform(true));
    QVERIFY(application.start());
    MainWindow *window = application.mainWindow();

    // The database subsystem's Pack.
    window->action(MainWindow::Action::Pack)->trigger();
    QCOMPARE(f.texts(), QStringList{"Database was packed successfully."});

    // The shell's own windows.
    QStringList dialogs;
    // Replaces the running of the dialogs, which would block. It notes the class name and answers
    // as if the user had cancelled.
    application.shellWindows().setDialogRunner([&](QDialog &dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    window->action(MainWindow::Action::About)->trigger();
    window->action(MainWindow::Action::Updates)->trigger();
    QCOMPARE(dialogs, (QStringList{"AboutWindow", "NewsletterDialog"}));
    window->action(MainWindow::Action::Homepage)->trigger();
    // The address goes to the fake shell, so no browser is started.
    QCOMPARE(f.shell->urls.size(), 1);

    // File > Export opens the export window modally on the current page.
    window->selectPage(MainPage::Notes);
    QString exportCaption;
    // Queued before the trigger: the export window runs its own event loop inside trigger(), and
    // that loop calls this. If no window came up, the caption would stay empty and the comparison
    // below would fail.
    QTimer::singleShot(0, window, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            exportCaption = modal->windowTitle();
            modal->close();
        }
    });
    window->action(MainWindow::Action::Export)->trigger();
    QCOMPARE(exportCaption, QStringLiteral("Export - Notes"));

    // The exchange subsystem's import wizard, modal over the main window.
    QString modal;
    // The same way of answering a modal window; here the class name tells which one it was.
    QTimer::singleShot(0, [&modal] {
        if (QWidget *shown = QApplication::activeModalWidget()) {
            modal = QString::fromLatin1(shown->metaObject()->className());
            shown->close();
        }
    });
    window->action(MainWindow::Action::Import)->trigger();
    QCOMPARE(modal, QStringLiteral("ImportWizard"));

    // File > Add from: the chosen file's entry opens in a new editor that counts as changed.
    const QString cardFile = f.paths.userDir.filePath(QStringLiteral("card.vcf"));
    const QString eventFile = f.paths.userDir.filePath(QStringLiteral("event.vcs"));
    // The file object lives for one turn of the loop, so each file is closed and complete before
    // the menu command reads it.
    for (const auto &[path, text] : {std::pair{cardFile, QByteArray("BEGIN:VCARD\r\nFN:Jane Roe\r\nEND:VCARD\r\n")},
                                     std::pair{eventFile, QByteArray("BEGIN:VCALENDAR\r\nDTSTART:20270305T100000\r\n"
                                                                     "DTEND:20270305T110000\r\nSUMMARY:Lunch\r\n"
                                                                     "END:VCALENDAR\r\n")}}) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    // Chooses the path in the file dialog that the action opens. The call returns only after the
    // dialog has closed, so the editor can be checked right away.
    const auto addFrom = [&](MainWindow::Action action, const QString &path) {
        QTimer::singleShot(0, window, [path] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialog->selectFile(path);
                // Called by name because QFileDialog keeps its accept() protected.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        window->action(action)->trigger();
    };
    const WindowRegistry &windows = application.context().windows();
    addFrom(MainWindow::Action::VCardFile, cardFile);
    QCOMPARE(windows.openAddressEditors().size(), 1);
    addFrom(MainWindow::Action::VCalendarFile, eventFile);
    QCOMPARE(windows.openAppointmentEditors().size(), 1);
    auto *card = dynamic_cast<AddressEditor *>(windows.openAddressEditors().first());
    auto *event = dynamic_cast<AppointmentEditor *>(windows.openAppointmentEditors().first());
    QVERIFY(card && event);
    QCOMPARE(card->titleEdit()->text(), QStringLiteral("Jane Roe"));
    QCOMPARE(event->titleEdit()->text(), QStringLiteral("Lunch"));
    // Drops the messages of the earlier steps, so that only the two questions from closing are
    // compared.
    f.messages.clear();
    // Answering No lets both editors close without saving. Two questions prove that entries taken
    // from a file count as changed before the user has typed anything.
    f.answer = QMessageBox::No;
    card->close();
    event->close();
    QCOMPARE(f.texts(), (QStringList{"Record was modified. Save changes?", "Record was modified. Save changes?"}));
    QVERIFY(windows.openAddressEditors().isEmpty() && windows.openAppointmentEditors().isEmpty());
}

// File > Export as an Ambrell file and File > Import of that file, through the real menus.
void TestApplication::databaseFileThroughTheMenus()
{
    Fixture f;
    Application application(f.platform(true));
    QVERIFY(application.start());
    MainWindow *window = application.mainWindow();
    Database &db = *application.context().database();
    // The record that travels out to the file and back. Its title is what the count at the end
    // looks for.
    RowValues note;
    note.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("OwnerID"), QStringLiteral("0"))
        .setText(QStringLiteral("Title"), QStringLiteral("Carried"));
    QVERIFY(db.append(QStringLiteral("Notes"), note));
    const QString file = f.paths.userDir.filePath(QStringLiteral("notes.abx"));

    window->selectPage(MainPage::Notes);
    // Plays the user in the export window: format first, then the file, then Export. It runs
    // inside the trigger() call below.
    QTimer::singleShot(0, window, [&] {
        auto *w = qobject_cast<ExportWindow *>(QApplication::activeModalWidget());
        QVERIFY(w);
        w->setFormat(ExportFormat::Database);
        // Accepts the save dialog with the chosen file without ever showing it.
        w->setSaveDialogRunner([&](ExportSaveDialog &dialog) {
            dialog.selectFile(file);
            dialog.accept();
            return dialog.result();
        });
        w->browse();
        emit w->exportButton()->clicked();
    });
    window->action(MainWindow::Action::Export)->trigger();
    // The trigger returns only when the export window has closed, so the file must exist here.
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(f.texts(), QStringList{"Export completed."});

    QTimer::singleShot(0, window, [&] {
        auto *w = qobject_cast<ImportWizard *>(QApplication::activeModalWidget());
        QVERIFY(w);
        // The format is set before the file is chosen, and the wizard is moved on only when both
        // are given.
        w->formatBox()->setCurrentIndex(ImportWizard::DatabaseFile);
        // Answers the request for a file directly, so no file dialog opens.
        w->setFileChooser([&](const QString &, const QString &) { return file; });
        emit w->browseButton()->clicked();
        emit w->nextButton()->clicked();
        // Waits with the event loop running until the message has come, and only then closes the
        // wizard.
        QTRY_VERIFY(f.texts().contains(QStringLiteral("Import completed.")));
        w->close();
    });
    window->action(MainWindow::Action::Import)->trigger();
    Cursor c = db.select(QStringLiteral("SELECT count(*) FROM Notes WHERE Title = 'Carried'"));
    QVERIFY(c.next());
    // Two, because the import adds the record beside the original and does not replace it.
    QCOMPARE(c.query().value(0).toInt(), 2);
}


// A run ended by a bare signal keeps the unsaved note; the next start asks and opens it again.
void TestApplication::keptChangesAreOfferedAtTheNextStart()
{
    Fixture f;
    // Kept outside the block, as the path is still needed after the first application has gone.
    QString keptFile;
    {
        Application first(f.platform(true));
        QVERIFY(first.start());
        // With no editor open there is nothing to keep, and the answer is false.
        QVERIFY(!first.keepUnsavedEdits());
        first.context().hooks().opener(RecordKind::Note).openNew(0);
        const QList<RecordWindow *> open = first.context().windows().openNoteEditors();
        QCOMPARE(open.size(), 1);
        auto *note = qobject_cast<NoteEditor *>(open.first()->windowObject());
        // Changing the title makes the new note unsaved; the next call then has something to keep
        // and returns true.
        note->titleEdit()->setText(QStringLiteral("Typed before log off"));
        QVERIFY(first.keepUnsavedEdits());
        keptFile = first.editRecovery()->filePath();
        QVERIFY(QFile::exists(keptFile));
        // Deleted and not closed, since closing would ask about saving. The note is lost just as
        // when the process ends, and only the kept file remains.
        delete note;
    }
    f.messages.clear();
    // The answer to the question that the second start will ask.
    f.answer = QMessageBox::Yes;
    Application second(f.platform(true));
    QVERIFY(second.start());
    // All kept edits are offered in one question, and nothing else is reported.
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.messages.first().isQuestion);
    QVERIFY(f.messages.first().text.contains(QStringLiteral("Note: Typed before log off")));
    // What ends the program here: not only a log off or shut down, a lost display too.
    QVERIFY2(f.messages.first().text.contains(QStringLiteral("the display was lost")), qPrintable(f.messages.first().text));
    // The file goes away once its contents are open again, so a third start would not offer them a
    // second time.
    QVERIFY(!QFile::exists(keptFile));
    const QList<RecordWindow *> open = second.context().windows().openNoteEditors();
    QCOMPARE(open.size(), 1);
    auto *note = qobject_cast<NoteEditor *>(open.first()->windowObject());
    QCOMPARE(note->titleEdit()->text(), QStringLiteral("Typed before log off"));
    // The note has never been saved to the database, so it must still count as changed.
    QVERIFY(note->isDirty());
    // Removed without closing, which would ask about saving.
    delete note;
}

// Restore wants every sticker closed; the stickers the restored database keeps open show once it
// is back, as at a start, not only at the next start.
void TestApplication::stickersOfARestoredDatabaseShow()
{
    Fixture f;
    // Adds a note whose S_Visible is Y, the mark by which a start finds the stickers to open.
    // Writing the row opens no sticker by itself.
    const auto pin = [](Database &db, const QString &title) {
        RowValues note;
        note.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("OwnerID"), QStringLiteral("0"))
            .setText(QStringLiteral("Title"), title).setText(QStringLiteral("S_Visible"), QStringLiteral("Y"));
        return db.append(QStringLiteral("Notes"), note);
    };
    {
        // This first run only prepares the database: its own start is over before the note is
        // added.
        Application first(f.platform(true));
        QVERIFY(first.start());
        QVERIFY(pin(*first.context().database(), QStringLiteral("Early")));
    }
    // The titles of the visible stickers. Qt gives top-level windows in no fixed order, so it is
    // compared only where a single sticker is expected.
    const auto stickers = [] {
        QStringList titles;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *sticker = qobject_cast<RecordSticker *>(window); sticker && sticker->isVisible())
                titles << sticker->windowTitle();
        return titles;
    };
    // The second start finds Early marked as visible and has to show its sticker.
    Application application(f.platform(true));
    QVERIFY(application.start());
    // The start's own reopening is done.
    QTRY_COMPARE(stickers(), QStringList{QStringLiteral("Notes - Early")});
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *sticker = qobject_cast<RecordSticker *>(window); sticker && sticker->isVisible())
            sticker->close();
    // Closing finishes in the event loop, so the test waits until the registry holds no sticker
    // before it goes on to the restore.
    QTRY_VERIFY(application.context().windows().openStickers().isEmpty());
    Database &db = *application.context().database();
    // Added while the program runs, so it has a mark in the database but no window yet.
    QVERIFY(pin(db, QStringLiteral("Pinned")));
    const QString cab = f.paths.userDir.filePath(QStringLiteral("pinned.cab"));
    // The backup is made while Pinned is still marked visible.
    QVERIFY(backupDatabase({db, nullptr}, db.path(), cab).ok);
    // Clears the mark in the live database after the backup. If a sticker shows later, it can only
    // come from the restored data.
    QVERIFY(db.exec(QStringLiteral("UPDATE Notes SET S_Visible = 'N'")));

    MainWindow *window = application.mainWindow();
    bool restored = false;
    // Queued before the Restore command, whose modal window runs the loop that calls this.
    QTimer::singleShot(0, window, [&] {
        auto *w = qobject_cast<RestoreWindow *>(QApplication::activeModalWidget());
        QVERIFY(w);
        w->setRestoreFile(cab);
        w->runRestore();
        restored = w->result() == QDialog::Accepted;
        // After a failed restore the window is still open; rejecting it lets trigger() return, so
        // the test fails with the messages and does not hang.
        if (!restored)
            w->reject();
    });
    window->action(MainWindow::Action::Restore)->trigger();
    QVERIFY2(restored, qPrintable(f.texts().join(QLatin1Char('|'))));
    QVERIFY(f.texts().contains(QStringLiteral("Current database was restored successfully.")));
    // Compared at once and not retried: the sticker must be there when the command returns. Early
    // stays away, as it had been closed before the backup.
    QCOMPARE(stickers(), QStringList{QStringLiteral("Notes - Pinned")});
}

// Stickers, Today and the tip are neither read nor built before the main window has painted.
void TestApplication::otherWindowsWaitForTheMainWindowsFirstPaint()
{
    Fixture f;
    {
        // Makes the database with one pinned note, so that the second start has a sticker to show.
        Application first(f.platform(true));
        QVERIFY(first.start());
        RowValues note;
        note.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("OwnerID"), QStringLiteral("0"))
            .setText(QStringLiteral("Title"), QStringLiteral("Pinned")).setText(QStringLiteral("S_Visible"), QStringLiteral("Y"));
        QVERIFY(first.context().database()->append(QStringLiteral("Notes"), note));
        // One turn of the event loop, so that work queued by the first start runs while its
        // application still exists.
        QTest::qWait(0);
    }
    // Removes windows left over from the first run, so that the filter notes only those of the
    // second. The list is a copy, so deleting while going through it is fine.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<RecordSticker *>(window) || qobject_cast<TodayWindow *>(window) || qobject_cast<TipWindow *>(window))
            delete window;
    f.storeStartWindows();
    ShowingOrder order;
    // Installed before the start, so that a window shown too early is noted as well.
    qApp->installEventFilter(&order);
    Application second(f.platform(true));
    QVERIFY(second.start());
    // The main window is known only now. No paint is missed, as the event loop has not run since
    // it was shown.
    order.mainWindow = second.mainWindow();
    QVERIFY(second.mainWindow()->isVisible());
    // start() has returned with the main window visible, and none of the other windows may have
    // come up during it.
    QVERIFY2(order.seen.isEmpty(), qPrintable(order.seen.join(QLatin1Char(','))));
    // Runs the event loop until the whole order is there. A window shown before the paint would
    // give another list and fail.
    QTRY_COMPARE(order.seen, (QStringList{"main painted", "sticker", "today", "tip"}));
    qApp->removeEventFilter(&order);
}

void TestApplication::startWindowsLeaveTheKeyboardToTheUser_data()
{
    QTest::addColumn<bool>("insertAtOnce");
    QTest::newRow("quiet start") << false;
    QTest::newRow("Insert before the first paint") << true;
}

// Today and the tip come after the main window's first paint, on a loaded machine after the
// user has pressed Insert: then the new editor keeps the keyboard.
void TestApplication::startWindowsLeaveTheKeyboardToTheUser()
{
    QFETCH(bool, insertAtOnce);
    Fixture f;
    f.storeStartWindows();
    Application application(f.platform(true));
    QVERIFY(application.start());
    QWidget *editor = nullptr;
    if (insertAtOnce) {
        // Sent directly after start(), with no turn of the event loop between, so the new editor
        // is open before the main window's first paint.
        QTest::keyClick(application.mainWindow(), Qt::Key_Insert);
        const QList<RecordWindow *> editors = application.context().windows().openEditors();
        QCOMPARE(editors.size(), 1);
        editor = qobject_cast<QWidget *>(editors.first()->windowObject());
        QVERIFY(editor && editor->isVisible());
    }
    // Finds the visible window of a given class. The argument is a null pointer that only carries
    // the type.
    const auto shown = [](auto *type) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<decltype(type)>(window) && window->isVisible())
                return window;
        return static_cast<QWidget *>(nullptr);
    };
    QTRY_VERIFY(shown(static_cast<TipWindow *>(nullptr)) && shown(static_cast<TodayWindow *>(nullptr)));
    QWidget *tip = shown(static_cast<TipWindow *>(nullptr));
    QWidget *today = shown(static_cast<TodayWindow *>(nullptr));
    // This platform activates every window it shows; a window system takes the attribute.
    QCOMPARE(tip->testAttribute(Qt::WA_ShowWithoutActivating), insertAtOnce);
    QCOMPARE(today->testAttribute(Qt::WA_ShowWithoutActivating), insertAtOnce);
    // Tried only in the quiet start, where the tip comes last and takes the activation.
    if (!insertAtOnce)
        QTRY_COMPARE(QApplication::activeWindow(), tip);
    // Deleted directly, so that no question about saving appears; in the quiet start the pointer
    // is null, which delete accepts.
    delete editor;
    delete tip;
    delete today;
}

namespace {

// A started program with its main window shown and active, on `page` in list `mode`.
struct ShownStart
{
    // Declared before the application, so the folder and the recorder are destroyed after it.
    Fixture f;
    std::unique_ptr<Application> application;
    MainWindow *window = nullptr;

    // Stores the page and the mode, starts the program and waits for its window. Returns false if
    // the start fails or the window does not become active; callers must check this, because
    // window may still be null.
    bool start(int page, const QString &mode)
    {
        {
            QSettings settings(f.settingsFile, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Main/Splash"), false);
            settings.setValue(QStringLiteral("Main/ShowTips"), false);
            settings.setValue(QStringLiteral("Main/Open"), true);
            settings.setValue(QStringLiteral("Main/Page"), page);
            // An empty mode leaves the key unset, so pages without list modes start with the
            // default.
            if (!mode.isEmpty())
                settings.setValue(QStringLiteral("Tasks/Mode"), mode);
        }
        application = std::make_unique<Application>(f.platform(true));
        if (!application->start())
            return false;
        window = application->mainWindow();
        window->showMainWindow();
        // Focus and key presses work only in an active window, and activation comes through the
        // event loop.
        return QTest::qWaitForWindowActive(window);
    }
};

using View = MainWindow::PageView;

// Counts the views that exist already, asking about each one without making it.
int madePages(MainWindow *window)
{
    int made = 0;
    for (int view = 0; view < int(View::Count); ++view)
        made += window->isPageMade(View(view)) ? 1 : 0;
    return made;
}

// Every list and grid of the program, with or without a parent.
int madeLists()
{
    // Looks at all widgets of the process, so one left over from an earlier test would be counted
    // too. That is why the tests have to clear their windows away.
    int lists = 0;
    for (QWidget *widget : QApplication::allWidgets())
        if (qobject_cast<RecordListView *>(widget) || qobject_cast<TimeGrid *>(widget))
            ++lists;
    return lists;
}

} // namespace

void TestApplication::startMakesOnlyTheShownPage_data()
{
    // page and mode go into the settings, and view is what must then be shown. Appointments needs
    // two rows because its mode chooses between two views.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("view");
    QTest::newRow("time grid") << int(MainPage::Appointments) << QStringLiteral("Time") << int(View::TimeGrid);
    QTest::newRow("day list") << int(MainPage::Appointments) << QStringLiteral("Day") << int(View::DayList);
    QTest::newRow("address book") << int(MainPage::AddressBook) << QString() << int(View::AddressBook);
    QTest::newRow("passwords") << int(MainPage::Passwords) << QString() << int(View::Passwords);
    QTest::newRow("notes") << int(MainPage::Notes) << QString() << int(View::Notes);
}

// The start makes the page it shows and no other: no hidden page, toolbar, list or grid.
void TestApplication::startMakesOnlyTheShownPage()
{
    QFETCH(int, page);
    QFETCH(QString, mode);
    QFETCH(int, view);
    ShownStart run;
    QVERIFY(run.start(page, mode));
    QCOMPARE(int(run.window->currentView()), view);
    QCOMPARE(madePages(run.window), 1);
    QVERIFY(run.window->isPageMade(View(view)));
    // A toolbar belongs to each page, so a second one would reveal a hidden page even if the count
    // of pages missed it.
    QCOMPARE(run.window->findChildren<QWidget *>(QStringLiteral("toolbar")).size(), 1);
    // One list or grid in the whole process, which also finds one made without a parent.
    QCOMPARE(madeLists(), 1);
    QVERIFY(run.window->pageList(View(view))->isVisible());
}

void TestApplication::everyWayInReachesItsPage_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("page");
    // Four ways into four pages make sixteen rows, each named after both.
    for (const char *way : {"menu", "key", "section button", "link"}) {
        QTest::addRow("%s, appointments", way) << QString::fromLatin1(way) << int(MainPage::Appointments);
        QTest::addRow("%s, address book", way) << QString::fromLatin1(way) << int(MainPage::AddressBook);
        QTest::addRow("%s, passwords", way) << QString::fromLatin1(way) << int(MainPage::Passwords);
        QTest::addRow("%s, notes", way) << QString::fromLatin1(way) << int(MainPage::Notes);
    }
}

// Each way into a page not made at the start makes it and shows it; a link (as Find, Today and
// the reminder windows, which open records the same way) also selects its record there.
void TestApplication::everyWayInReachesItsPage()
{
    QFETCH(QString, way);
    QFETCH(int, page);
    const MainPage target = MainPage(page);
    ShownStart run;
    // The start page must differ from the target, or the target would already be made. Passwords
    // serves for all but itself, where Notes takes its place.
    const MainPage startPage = target == MainPage::Passwords ? MainPage::Notes : MainPage::Passwords;
    QVERIFY(run.start(int(startPage), QStringLiteral("Time")));
    MainWindow *window = run.window;
    QCOMPARE(madePages(window), 1);

    // Three records of the kind, added while its page is hidden; the link names the second.
    const RecordKind kind = *recordKindOfPage(target);
    Database &db = *run.application->context().database();
    QList<qint64> ids;
    // Written straight to the database, past the editors, so no view hears of them until the event
    // below.
    for (const QString &title : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
        RowValues row;
        if (kind == RecordKind::Appointment) {
            // The hour comes from the count of ids so far: 10, 11 and 12 o'clock. Each lasts one
            // hour, so they do not overlap in the grid.
            const Moment begin = Moment::fromDateTime(QDate(2027, 3, 5), QTime(10 + int(ids.size()), 0)).value();
            row = TasksDb::appointment(title, begin, begin.addMSecs(3600 * 1000)).toRowValues();
        } else {
            row.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), title);
            if (kind == RecordKind::Note)
                row.setText(QStringLiteral("OwnerID"), QStringLiteral("0"));
        }
        const std::optional<qint64> id = db.append(QLatin1String(recordTableName(kind)), row);
        QVERIFY(id);
        ids << *id;
    }
    // Announces the new records as the program would. The hidden page must not be made just to
    // take note of them.
    emit run.application->context().events().recordsAdded(kind);
    QCOMPARE(madePages(window), 1);

    // The pages count from 1, in the order of the arrays below. Notes, the fourth, gives index 3
    // and so Ctrl+4.
    const int index = int(target) - 1;
    if (way == QLatin1String("menu")) {
        const MainWindow::Action items[] = {MainWindow::Action::Appointments, MainWindow::Action::AddressBook,
                                            MainWindow::Action::Passwords, MainWindow::Action::Notes};
        window->action(items[index])->trigger();
    } else if (way == QLatin1String("key")) {
        // Needs the window to be active, which ShownStart has waited for.
        QTest::keyClick(window, Qt::Key(Qt::Key_1 + index), Qt::ControlModifier);
    } else if (way == QLatin1String("section button")) {
        const char *const names[] = {"appointmentsButton", "addressBookButton", "passwordsButton", "notesButton"};
        QTest::mouseClick(window->findChild<QWidget *>(QLatin1String(names[index])), Qt::LeftButton);
    } else {
        // The second of three records, so a page that simply selects its first or last row does
        // not pass by chance.
        run.application->context().hooks().links().followLink(InternalLink::make(kind, ids.at(1)));
    }

    QCOMPARE(window->currentPage(), target);
    // The start page and the target, nothing more; the two lists below say the same.
    QCOMPARE(madePages(window), 2);
    QCOMPARE(madeLists(), 2);
    QWidget *list = window->pageList(window->currentView());
    QVERIFY(list->isVisible());
    // Every way in must also put the keyboard into the page's list.
    QCOMPARE(QApplication::focusWidget(), list);
    // The other ways name no record, so there is no selection to check.
    if (way != QLatin1String("link"))
        return;
    // Appointments shown by time use a grid and the other pages a list, and each tells its
    // selection in its own way.
    if (auto *grid = qobject_cast<TimeGrid *>(list)) {
        QVERIFY(grid->selectedEvent());
        QCOMPARE(grid->selectedEvent()->id(), ids.at(1));
    } else {
        auto *records = qobject_cast<RecordListView *>(list);
        QVERIFY(records);
        QCOMPARE(records->selectedId(), std::optional<qint64>(ids.at(1)));
    }
}

void TestApplication::pagesKeepTheirTabOrder_data()
{
    // The mode is left empty where the page has no list modes.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("mode");
    QTest::newRow("day list") << int(MainPage::Appointments) << QStringLiteral("Day");
    QTest::newRow("time grid") << int(MainPage::Appointments) << QStringLiteral("Time");
    QTest::newRow("address book") << int(MainPage::AddressBook) << QString();
    QTest::newRow("passwords") << int(MainPage::Passwords) << QString();
    QTest::newRow("notes") << int(MainPage::Notes) << QString();
}

// Tab runs through the section buttons, the shown page's toolbar, the month calendar and the
// page's list, in that order, however late the page was made.
void TestApplication::pagesKeepTheirTabOrder()
{
    QFETCH(int, page);
    QFETCH(QString, mode);
    ShownStart run;
    // Every row starts on the time grid, so the other pages are made later, when the other widgets
    // already have their places in the tab order.
    QVERIFY(run.start(int(MainPage::Appointments), QStringLiteral("Time")));
    MainWindow *window = run.window;
    // Set while Appointments is still shown, before the page is chosen.
    if (!mode.isEmpty())
        window->setListMode(mode);
    window->selectPage(MainPage(page));

    QList<QWidget *> expected;
    for (const char *name : {"appointmentsButton", "addressBookButton", "passwordsButton", "notesButton"})
        expected << window->findChild<QWidget *>(QLatin1String(name));
    QWidget *bar = nullptr;
    // There may be two toolbars by now, one for each page made. Only that of the shown page is
    // visible.
    for (QWidget *candidate : window->findChildren<QWidget *>(QStringLiteral("toolbar")))
        if (candidate->isVisible())
            bar = candidate;
    QVERIFY(bar);
    for (int i = 0; i < bar->layout()->count(); ++i) {
        // Spacers in the layout have no widget. Tools that are disabled or refuse the Tab key are
        // no stops either, so they are left out of the expected order.
        QWidget *tool = bar->layout()->itemAt(i)->widget();
        if (tool && tool->isEnabled() && (tool->focusPolicy() & Qt::TabFocus))
            expected << tool;
    }
    expected << window->findChild<MonthCalendar *>() << window->pageList(window->currentView());
    // The walk may go two stops further than expected, so a stray widget shows up as an extra
    // name. Names are compared because a failure then prints something readable.
    QCOMPARE(namesOf(tabWalk(expected.first(), int(expected.size()) + 2)), namesOf(expected));
}

// These tests show real widgets, so a full QApplication is made here.
QTEST_MAIN(TestApplication)
#include "tst_application.moc"
