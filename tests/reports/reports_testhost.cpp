// Shows a filled report window and saves pictures of it: reports_testhost <folder> [edit]
// writes <folder>/report.png and <folder>/filemenu.png; reports_testhost <folder> typing types
// into the edit mode, inserts a table through its dialog and opens the colour palette
// (typing.png, tabledialog.png, palette.png); reports_testhost <folder> spelling shows edit mode
// with live spelling on, prints where the words "teh" and "cat" stand on the screen and then the
// menu that is up, every 250 ms, for clicks from outside (xdotool); spelling.png shows the marks.
#include "reportsample.h"

#include "../support/fakeclock.h"
#include "controls/imagebutton.h"
#include "reports/ui/reportwindow.h"
#include "richtext/ui/colorpalettepopup.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtextview.h"
#include "richtext/ui/editorspelling.h"
#include "richtext/ui/spellingservice.h"
#include "shell/settingsstore.h"
#include "shell/ui/menustyle.h"
#include "../richtext/spellingfixture.h"
#include "../support/testcontext.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// The mode word is looked for anywhere in the argument list. Typing is tried before spelling, and
// each of them returns from its own app.exec(); without either, the window and its menus are
// pictured, and "edit" only changes the view mode of that last run.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installMenuStyle();
    const QStringList args = app.arguments();
    const QDir out(args.value(1, QDir::currentPath()));
    FakeClock clock;
    TestContext run(clock);
    // Live spelling needs its service before the window's editor is made.
    QTemporaryDir dir;
    // Declared at this level so the service lasts as long as the event loops below; it stays empty
    // in the other modes.
    std::unique_ptr<SpellingService> spelling;
    if (args.contains(QStringLiteral("spelling"))) {
        // The dictionary is written to the settings before the service that receives them is made.
        run.context.settings().writeString(QStringLiteral("SpellCheck/Dictionary"), QStringLiteral("test"));
        // Both paths are the temporary directory, which QTemporaryDir removes at the end of the
        // run.
        spelling = std::make_unique<SpellingService>(run.context.settings(), dir.path(), dir.path(),
                                                     spellingFixtureFolders());
        SpellingService::setActive(spelling.get());
        spelling->startUp();
    }
    ReportWindow *window = ReportWindow::create(&run.context, nullptr);
    QTextCursor cursor = window->beginReport();
    buildSampleReport(cursor, 40);
    window->finishReport();
    if (args.contains(QStringLiteral("typing"))) {
        window->setViewMode(false);
        QTimer::singleShot(500, &app, [&] {
            RichTextView *view = window->editor()->activeView();
            view->setFocus();
            // The text is typed ahead of the report's title.
            view->moveCursor(QTextCursor::Start);
            // The sample has a web address ended by a space, a mail address in brackets and a
            // final Return, so whatever the editor does at the end of a word or line is exercised.
            for (const QChar c : QStringLiteral("Typed here, see www.x.org and (a@b.cz)\r")) {
                // Return is sent as its key code with empty text and a space as its key code with
                // its text. Other characters go with key 0 and only their text, so "T" arrives as
                // key 0 and text "T".
                const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return) : c == QLatin1Char(' ') ? int(Qt::Key_Space) : 0;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == QLatin1Char('\r') ? QString() : QString(c));
                // sendEvent() delivers at once and takes no ownership, so the event can be a local
                // of the loop.
                QApplication::sendEvent(view, &press);
            }
            // The table dialog is modal: picture it, then take its defaults.
            QTimer::singleShot(400, &app, [&] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    dialog->grab().save(out.filePath(QStringLiteral("tabledialog.png")));
                    dialog->accept();
                }
            });
            // The timer above must already be set here, because the dialog opened by this command
            // takes over until it is accepted.
            window->editor()->commands()->run(EditorCommand::InsertTable);
            window->grab().save(out.filePath(QStringLiteral("typing.png")));
            emit window->toolButton(ReportWindow::Tool::FontColor)->clicked();
            // The palette needs a moment to appear. It is pictured only if there is one, while the
            // picture of the window is saved either way.
            QTimer::singleShot(300, &app, [&] {
                if (ColorPalettePopup *palette = ColorPalettePopup::instance())
                    palette->grab().save(out.filePath(QStringLiteral("palette.png")));
                window->grab().save(out.filePath(QStringLiteral("palettewindow.png")));
                app.quit();
            });
        });
        return app.exec();
    }
    if (args.contains(QStringLiteral("spelling"))) {
        window->setViewMode(false);
        // A new cursor stands at position 0, so the words become a paragraph of their own before
        // the title.
        QTextCursor(window->document()).insertText(QStringLiteral("teh cat xqzj\n"));
        QAction *automatic = window->menuItem(EditorCommand::AutomaticSpellCheck);
        automatic->trigger();
        // The menu item is a toggle. If marking was off, one trigger turns it on; if it was
        // already on, the first trigger turned it off and the second restores it.
        if (!window->editor()->spelling()->isMarking())
            automatic->trigger();
        // The wait gives the marks time to appear before the positions are printed and the picture
        // is taken.
        QTimer::singleShot(500, &app, [&] {
            RichTextView *view = window->editor()->activeView();
            for (const QString &word : {QStringLiteral("teh"), QStringLiteral("cat")}) {
                QTextCursor at(window->document());
                // One past the first letter, so the point lies inside the word: "teh" starts at 0
                // and gives 1, "cat" starts at 4 and gives 5.
                at.setPosition(window->document()->toPlainText().indexOf(word) + 1);
                // cursorRect() is in viewport coordinates, so the mapping has to go through the
                // viewport and not the view.
                const QPoint global = view->viewport()->mapToGlobal(view->cursorRect(at).center());
                std::printf("%s %d %d\n", qPrintable(word), global.x(), global.y());
            }
            // Output to a pipe is buffered, and the outside program needs the positions while this
            // one is still running.
            std::fflush(stdout);
            window->grab().save(out.filePath(QStringLiteral("spelling.png")));
        });
        auto *watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, [] {
            QWidget *popup = QApplication::activePopupWidget();
            // Prints "none" without a popup, "menu" for a popup with no object name, and otherwise
            // the name.
            std::printf("popup %s\n", popup ? qPrintable(popup->objectName().isEmpty() ? QStringLiteral("menu")
                                                                                        : popup->objectName())
                                             : "none");
            std::fflush(stdout);
        });
        watch->start(250);
        // Ends the run by itself after 20 seconds, or about 80 popup lines at one every 250 ms.
        QTimer::singleShot(20000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    if (args.contains(QStringLiteral("edit")))
        window->setViewMode(false);
    QTimer::singleShot(500, &app, [&] {
        window->grab().save(out.filePath(QStringLiteral("report.png")));
        QMenu *file = window->menu(ReportWindow::Menu::File);
        // popup() returns at once, unlike exec(), so the next timer can be set. The point is the
        // window's left edge just below the menu bar, in screen coordinates.
        file->popup(window->mapToGlobal(QPoint(0, window->menuBar()->height())));
        QTimer::singleShot(300, &app, [&, file] {
            file->grab().save(out.filePath(QStringLiteral("filemenu.png")));
            QMenu *edit = window->menu(ReportWindow::Menu::Edit);
            // The first menu is hidden before the second opens, so only one popup is up for the
            // next picture.
            file->hide();
            edit->popup(window->mapToGlobal(QPoint(40, window->menuBar()->height())));
            QTimer::singleShot(300, &app, [&, edit] {
                edit->grab().save(out.filePath(QStringLiteral("editmenu.png")));
                app.quit();
            });
        });
    });
    return app.exec();
}
