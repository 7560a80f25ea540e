// Shows the two-page test host for a look at the editor: `richtext_testhost <general|description|menu> <out.png>`
// puts the host in that state and writes a picture of the whole screen. The states
// `inserttable`, `tableproperties`, `find` and `line` open that dialog from the context menu (find from
// its toolbar picture).
#include "controls/imagebutton.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "shell/ui/menustyle.h"
#include "testdocument.h"
#include "testhost.h"

#include "richtext/picturestore.h"
#include "richtext/ui/editorpictures.h"
#include "richtext/ui/insertcommands.h"

#include <QApplication>
#include <QTextImageFormat>
#include <QTextTable>
#include <QPainter>
#include <QScreen>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installMenuStyle();
    const QString state = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("general");
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    if (state == QLatin1String("pictures")) {
        // Every toolbar picture (rows of normal, held, pressed) and menu picture, four times enlarged.
        QImage sheet(49 * 22 * 2, 22 * 4 * 2, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        p.scale(2, 2);
        for (int i = 0; i < ToolbarPictures::Count; ++i)
            p.drawPixmap((i % 25) * 22, (i / 25) * 22, ToolbarPictures::picture(i));
        for (int i = 0; i < EditorMenuPictures::Count; ++i)
            p.drawPixmap(i * 22, 2 * 22 + 4, EditorMenuPictures::picture(i).pixmap(20, 20));
        p.end();
        return sheet.copy(0, 0, 25 * 22 * 2, 4 * 22 * 2).save(out) ? 0 : 1;
    }

    QTextDocument sample;
    if (state == QLatin1String("photos")) {
        // Six pictures of 16 million pixels each, shown small, all in view: the decoding budget
        // of the document takes four, the other two show as placeholders.
        RichText::prepareDocument(&sample);
        QTextCursor c(&sample);
        c.insertText(QStringLiteral("Six large pictures, shown 110 pixels wide:"));
        c.insertBlock();
        for (int i = 0; i < 6; ++i) {
            QImage big(4000, 4000, QImage::Format_RGB32);
            big.fill(QColor::fromHsv(i * 50, 160, 220));
            QTextImageFormat format;
            format.setName(RichText::addPicturePng(&sample, PictureStore::encodePng(big)));
            format.setWidth(110);
            format.setHeight(110);
            c.insertImage(format);
            c.insertText(QStringLiteral(" "));
        }
        c.insertBlock();
        c.insertText(QStringLiteral("A camera photo inserted from its JPEG file:"));
        c.insertBlock();
    } else {
        TestDocument::fill(&sample);
    }
    Options options;
    TestHost host(&options);
    host.editor->commands()->setHandler(EditorCommand::Bold, [] {});
    host.move(20, 20);
    host.resize(640, 520);
    host.showRecord(RichText::saveDocument(&sample));
    host.editor->fullToolbar()->button(EditorCommand::Bold)->setLatched(true);
    if (state != QLatin1String("general"))
        host.showDescription();

    const QHash<QString, EditorCommand> dialogs = {
        {QStringLiteral("inserttable"), EditorCommand::InsertTable},
        {QStringLiteral("tableproperties"), EditorCommand::TableProperties},
        {QStringLiteral("find"), EditorCommand::Find},
        {QStringLiteral("line"), EditorCommand::InsertHorizontalLine},
    };
    if (dialogs.contains(state)) {
        // The sample's table holds the caret; the menu opens over it and its item is chosen.
        RichTextView *view = host.editor->activeView();
        QTextCursor cursor(view->document());
        for (QTextFrame *frame : view->document()->rootFrame()->childFrames())
            if (auto *table = qobject_cast<QTextTable *>(frame)) {
                cursor = table->cellAt(0, 0).firstCursorPosition();
                break;
            }
        view->setTextCursor(cursor);
        QTimer::singleShot(300, [&, view, state] {
            EditorMenu *menu = host.editor->contextMenu();
            menu->popup(view->mapToGlobal(QPoint(60, 60)));
            QTimer::singleShot(200, [&, menu, state] {
                QTimer::singleShot(700, [&] {
                    if (!out.isEmpty())
                        QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 820, 600).save(out);
                    app.quit();
                });
                menu->close();
                // Find has no menu item: its toolbar picture opens it.
                if (QAction *item = menu->action(dialogs.value(state)))
                    item->trigger();
                else
                    emit host.editor->fullToolbar()->button(dialogs.value(state))->clicked();
            });
        });
        return app.exec();
    }

    QTimer::singleShot(300, [&] {
        if (state == QLatin1String("photos") && argc > 3) {
            RichTextView *view = host.editor->activeView();
            QTextCursor end(view->document());
            end.movePosition(QTextCursor::End);
            view->setTextCursor(end);
            host.editor->findChild<InsertCommands *>()->insertPictureFile(QString::fromLocal8Bit(argv[3]));
            // A fifth argument shows the end of the note, where the photo is the only picture.
            QTextCursor shown(view->document());
            if (argc > 4)
                shown.movePosition(QTextCursor::End);
            view->setTextCursor(shown);
            view->ensureCursorVisible();
            qInfo() << "stored bytes of the photo" << RichText::pictureBytes(view->document(), QStringLiteral("ambrell-picture:6")).size();
        }
        if (state == QLatin1String("menu")) {
            EditorMenu *menu = host.editor->contextMenu();
            RichTextView *view = host.editor->activeView();
            menu->popup(view->mapToGlobal(QPoint(60, 60)));
            QMenu *table = menu->submenuOf(EditorCommand::InsertTable);
            menu->setActiveAction(table->menuAction());
            table->popup(menu->mapToGlobal(menu->actionGeometry(table->menuAction()).topRight()));
            QMenu *insert = menu->submenuOf(EditorCommand::InsertRow);
            table->setActiveAction(insert->menuAction());
            insert->popup(table->mapToGlobal(table->actionGeometry(insert->menuAction()).topRight()));
            insert->setActiveAction(menu->action(EditorCommand::InsertRow));
        }
    });
    QTimer::singleShot(1100, [&] {
        if (qEnvironmentVariableIsSet("RT_DEBUG")) {
            RichTextView *v = host.editor->activeView();
            qInfo() << "textWidth" << v->document()->textWidth() << "size" << v->document()->size()
                    << "viewport" << v->viewport()->size() << "pageSize" << v->document()->pageSize();
        }
    });
    QTimer::singleShot(1200, [&] {
        if (!out.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 820, 600).save(out);
        app.quit();
    });
    return app.exec();
}
