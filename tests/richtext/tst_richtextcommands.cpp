/*
 * Runs the editor's table, find, picture, line and date commands through a TestHost and checks
 * what reaches the document, its stored bytes, the apply button and the recorded messages. Most
 * tests load a record with showRecord(), turn to the description page and then run an
 * EditorCommand. Commands that open a modal dialog go through runWithDialog(), which queues the
 * user's part before the command starts, so it is played inside the dialog's own event loop. The
 * hosts share one Options object, and the picture tests write into one temporary folder. The
 * colour chooser and the default locale are global state, so cleanup() resets them after every
 * test.
 */
#include "controls/dialogbutton.h"
#include "controls/numericedit.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "richtext/tableediting.h"
#include "richtext/ui/colorlistbox.h"
#include "richtext/ui/horizontallinedialog.h"
#include "richtext/ui/insertcommands.h"
#include "richtext/ui/richtextfinddialog.h"
#include "richtext/ui/tabledialogs.h"
#include "shell/messageboxflag.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/optionswidgets.h"
#include "../support/testcontext.h"
#include "testhost.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextTable>
#include <QtTest>

#include <functional>

using namespace RichText;

// The table, find and insert commands through a test host: the dialogs as the user meets them,
// the enabling of the Table items, and what lands in the stored document.
class TestRichTextCommands : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls these slots in the order they are declared. A slot ending in _data is no test
    // itself: it supplies the rows, and the slot of the same name without the suffix runs once for
    // each row.
    void initTestCase();
    void cleanup();
    void insertTableDialog();
    void tableItemsFollowVisiblePage();
    void tableProperties();
    void cellColorRemembersLastColour();
    void readOnlyRunsNothing();
    void findSteps();
    void findHistoryAndOptions();
    void pictures_data();
    void pictures();
    void refusedPictures_data();
    void refusedPictures();
    void horizontalLine();
    void dateAndTime();

private:
    // Runs `command` while `answer` handles the dialog it opens.
    template <typename Dialog>
    void runWithDialog(TestHost &host, EditorCommand command, const std::function<void(Dialog *)> &answer)
    {
        // The zero timer cannot fire before an event loop runs, and the next one is the loop of
        // the dialog that run() opens. The lambda holds its variables by reference, so it relies
        // on run() not returning until that dialog has closed.
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            // A failing QVERIFY leaves only the lambda, not the test. `answered` then stays false,
            // and the check after run() reports that the expected kind of dialog did not come up.
            QVERIFY(dialog);
            answer(dialog);
            answered = true;
            // An answer that accepted the dialog has hidden it already. One that did not is ended
            // here with reject(), so the modal loop stops and run() can return; leaving out
            // accept() is therefore how a test plays Cancel.
            if (dialog->isVisible())
                dialog->reject();
        });
        // The result must be true for a cancelled dialog as well: it tells that the command ran,
        // not that the document changed.
        QVERIFY(host.editor->commands()->run(command));
        QVERIFY(answered);
    }
    // Looks only at the first child frame of the root frame and gives null if there is none or it
    // is no table. A nested table is a child of its outer table's frame, so it is not found here.
    static QTextTable *firstTable(QTextDocument *doc)
    {
        const QList<QTextFrame *> frames = doc->rootFrame()->childFrames();
        return frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.first());
    }
    // Gives the stored form of a "foo bar" paragraph followed by a 3 by 3 table. A new document is
    // built on each call, so tests may change their copy freely.
    static QByteArray documentWithTable()
    {
        QTextDocument doc;
        prepareDocument(&doc);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("foo bar"));
        c.insertBlock();
        insertStandardTable(c, 3, 3);
        return saveDocument(&doc);
    }
    // Row and column count from 0, and the view's document must already hold a table, since the
    // result of firstTable() is used directly. Setting a fresh cursor also drops any selection.
    static void setCellCaret(RichTextView *view, int row, int column)
    {
        view->setTextCursor(firstTable(view->document())->cellAt(row, column).firstCursorPosition());
    }

    // Passed by address to every host, so it has to outlive them; as a member it lasts for the
    // whole run.
    Options m_options;
    // The folder and the picture files written to it are deleted along with the test object.
    QTemporaryDir m_dir;
};

void TestRichTextCommands::initTestCase()
{
    installMenuStyle();
}

// Qt Test calls this after each test function and each data row, failed ones included. The chooser
// set in cellColorRemembersLastColour() refers to that test's local variables and must not survive
// it, and the German locale of dateAndTime() would change how later tests format their text.
void TestRichTextCommands::cleanup()
{
    setColorChooser({});
    QLocale::setDefault(QLocale::c());
}

void TestRichTextCommands::insertTableDialog()
{
    MessageRecorder messages;
    TestHost host(&m_options);
    host.showRecord({});
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    // The caret's text is bold; the cells are not.
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    view->mergeCurrentCharFormat(bold);

    runWithDialog<InsertTableDialog>(host, EditorCommand::InsertTable, [&](InsertTableDialog *d) {
        QCOMPARE(d->columnsField()->edit()->text(), QStringLiteral("3"));
        QCOMPARE(d->rowsField()->edit()->text(), QStringLiteral("3"));
        // The flag covers the command's own dialog, not just message boxes; it has to be down
        // again once the command has returned.
        QVERIFY(isMessageBoxUp());
        // A number outside 1 to 100 is moved to the nearer limit as soon as the text is set: 250
        // becomes 100 and 0 becomes 1.
        d->rowsField()->edit()->setText(QStringLiteral("250"));
        QCOMPARE(d->rows(), 100);
        QCOMPARE(d->rowsField()->edit()->text(), QStringLiteral("100"));
        d->rowsField()->edit()->setText(QStringLiteral("0"));
        QCOMPARE(d->rowsField()->edit()->text(), QStringLiteral("1"));
        // The focus is put in the other field on purpose, so that the check after the loop can
        // tell whether a refused entry in the columns field pulls it away.
        d->rowsField()->edit()->setFocus();
        // None of the three can be read as a number, so they are not moved to a limit: the message
        // appears and the field returns to its last good value, 3.
        for (const QString &bad : {QString(), QStringLiteral("abc"), QStringLiteral("-")}) {
            d->columnsField()->edit()->setText(bad);
            QCOMPARE(messages.texts().constLast(),
                     QStringLiteral("Invalid input value. Please enter a value between 1 and 100."));
            QCOMPARE(d->columnsField()->edit()->text(), QStringLiteral("3"));
        }
        // The focus stays where it was.
        QCOMPARE(d->focusWidget(), d->rowsField()->edit());
        d->rowsField()->edit()->setText(QStringLiteral("2"));
        d->columnsField()->edit()->setText(QStringLiteral("4"));
        d->accept();
    });
    QVERIFY(!isMessageBoxUp());
    QTextTable *table = firstTable(host.editor->document());
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 4);
    QCOMPARE(tableLook(table), TableLook());
    // Rows and columns count from 0, so (1, 3) is the last cell of the 2 by 4 table.
    const QTextCharFormat cell = table->cellAt(1, 3).firstCursorPosition().charFormat();
    QCOMPARE(textStyleNumber(cell), int(NormalText));
    QCOMPARE(cell.fontWeight(), int(QFont::Normal));
    QVERIFY(host.apply->isEnabled());

    // In a cell the next table nests; 100 by 100 goes in.
    runWithDialog<InsertTableDialog>(host, EditorCommand::InsertTable, [](InsertTableDialog *d) {
        // The dialog opens with 3 again although the table before it was given 2 rows, so the
        // entries are not carried over.
        QCOMPARE(d->rows(), 3);
        d->rowsField()->edit()->setText(QStringLiteral("100"));
        d->columnsField()->edit()->setText(QStringLiteral("100"));
        d->accept();
    });
    // currentTable() gives the innermost table around the caret, so this also shows that the caret
    // was moved into the new table.
    QTextTable *inner = view->textCursor().currentTable();
    QCOMPARE(inner->parentFrame(), table);
    QCOMPARE(inner->rows(), 100);
    QCOMPARE(inner->columns(), 100);
    // The row goes to the inner table alone: 100 rows become 101 while the outer table keeps its
    // 2. The dialog's limit of 100 does not hold for this command.
    QVERIFY(host.editor->commands()->run(EditorCommand::InsertRow));
    QCOMPARE(inner->rows(), 101);
    QCOMPARE(table->rows(), 2);
}

void TestRichTextCommands::tableItemsFollowVisiblePage()
{
    TestHost host(&m_options);
    host.showRecord(documentWithTable());
    host.showDescription();
    setCellCaret(host.editor->view(RichTextEditor::Page::Description), 1, 1);
    EditorMenu *menu = host.editor->contextMenu();
    using C = EditorCommand;
    const QList<C> twelve = {C::InsertRow, C::InsertColumn, C::DeleteRows, C::DeleteColumns, C::MergeCells,
                             C::SplitVertically, C::SplitHorizontally, C::CellAlignTop, C::CellAlignMiddle,
                             C::CellAlignBottom, C::CellColor, C::TableProperties};
    // prepare() brings the items up to date with the page and the selection, so it is called again
    // after each change before the actions are read.
    menu->prepare();
    // A bare caret in an unmerged cell is enough for eleven of the items. Merging needs more than
    // one cell, so that item alone is off.
    for (C command : twelve)
        QCOMPARE(menu->action(command)->isEnabled(), command != C::MergeCells);
    QVERIFY(menu->action(C::InsertTable)->isEnabled());

    // The description's caret is still in its table, but another page is now in front and the
    // table items go by that one.
    host.pages->setCurrentIndex(0);
    menu->prepare();
    for (C command : twelve)
        QVERIFY(!menu->action(command)->isEnabled());
    QVERIFY(menu->action(C::InsertTable)->isEnabled());
    // The command is refused by run() itself, not just greyed in the menu, so a call that bypasses
    // the menu has no effect either.
    QVERIFY(!host.editor->commands()->run(C::DeleteRows));

    // Two cells selected: Merge Cells too.
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    QTextCursor two = view->textCursor();
    // The anchor stays in cell (1, 1), where setCellCaret() put it, and the position moves to (1,
    // 2). That selects two cells side by side, which is why the merged cell spans 2 columns.
    two.setPosition(firstTable(view->document())->cellAt(1, 2).firstPosition(), QTextCursor::KeepAnchor);
    view->setTextCursor(two);
    menu->prepare();
    QVERIFY(menu->action(C::MergeCells)->isEnabled());
    QVERIFY(host.editor->commands()->run(C::MergeCells));
    QCOMPARE(firstTable(view->document())->cellAt(1, 1).columnSpan(), 2);
}

void TestRichTextCommands::tableProperties()
{
    MessageRecorder messages;
    TestHost host(&m_options);
    host.showRecord(documentWithTable());
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    setCellCaret(view, 0, 0);
    TableLook look;
    look.borderWidth = 4;
    look.cellHSpacing = 7;
    look.borderColor = QColor(12, 34, 56);
    look.color = QColor();
    setTableLook(firstTable(view->document()), look);
    // Clears any change mark left by setting up the look, so that the later checks of the button
    // speak only for the dialog.
    host.apply->setEnabled(false);
    const QByteArray before = host.editor->store();

    runWithDialog<TablePropertiesDialog>(host, EditorCommand::TableProperties, [&](TablePropertiesDialog *d) {
        using F = TablePropertiesDialog;
        QCOMPARE(d->field(F::TableBorderWidth)->edit()->text(), QStringLiteral("4"));
        QCOMPARE(d->field(F::CellHSpacing)->edit()->text(), QStringLiteral("7"));
        QCOMPARE(d->borderColorBox()->color(), QColor(12, 34, 56));
        QCOMPARE(d->tableColorBox()->currentText(), QStringLiteral("White"));   // unset shows white
        // The box shows White, yet its colour stays invalid. Without that difference, OK on an
        // untouched dialog would turn an unset colour into a real white and alter the stored
        // bytes.
        QVERIFY(!d->tableColorBox()->color().isValid());
        QCOMPARE(d->cellBorderColorBox()->currentText(), QStringLiteral("Silver"));
        NumericEdit *field = d->field(F::CellVSpacing);
        // Spacing may be 0, unlike the row and column counts, whose lower limit is 1. The upper
        // limit is 100 here too.
        field->edit()->setText(QStringLiteral("0"));
        QCOMPARE(field->edit()->text(), QStringLiteral("0"));
        field->edit()->setText(QStringLiteral("250"));
        QCOMPARE(field->edit()->text(), QStringLiteral("100"));
        // With the focus on OK, the refused entry must bring it back to the field. This is the
        // opposite of the insert dialog, where the focus stays put.
        d->okButton()->setFocus();
        field->edit()->setText(QString());
        QCOMPARE(messages.texts().constLast(),
                 QStringLiteral("Invalid input value. Please enter a value between 0 and 100."));
        QCOMPARE(field->edit()->text(), QStringLiteral("100"));
        QCOMPARE(d->focusWidget(), field->edit());
        // The header bar: white at the left, RGB(231,231,231) in its last column.
        const QImage bar = d->tableHeader()->grab().toImage();
        // Both samples are taken one pixel in from the edge at half height: a bar 200 pixels wide
        // is read at x = 1 and x = 198.
        QCOMPARE(QColor(bar.pixel(1, bar.height() / 2)), QColor(255, 255, 255));
        QCOMPARE(QColor(bar.pixel(bar.width() - 2, bar.height() / 2)), QColor(231, 231, 231));
    });
    // Cancel changes nothing.
    QCOMPARE(host.editor->store(), before);
    QVERIFY(!host.apply->isEnabled());

    // OK without a change writes the same values back and counts as a change.
    runWithDialog<TablePropertiesDialog>(host, EditorCommand::TableProperties, [](TablePropertiesDialog *d) { d->accept(); });
    QCOMPARE(host.editor->store(), before);
    QVERIFY(host.apply->isEnabled());

    runWithDialog<TablePropertiesDialog>(host, EditorCommand::TableProperties, [](TablePropertiesDialog *d) {
        d->field(TablePropertiesDialog::CellBorderWidth)->edit()->setText(QStringLiteral("3"));
        d->accept();
    });
    QCOMPARE(tableLook(firstTable(view->document())).cellBorderWidth, 3);
    // A single Undo has to take back everything that OK wrote, down to identical stored bytes.
    host.editor->commands()->run(EditorCommand::Undo);
    QCOMPARE(host.editor->store(), before);
}

void TestRichTextCommands::cellColorRemembersLastColour()
{
    QList<QColor> offered;
    QColor answer = Qt::red;
    bool flagUp = true;
    // Takes the place of the colour dialog: it notes the colour offered at opening and returns
    // `answer`, where an invalid colour means cancelled. flagUp is and-ed on each call, so one
    // call with the flag down leaves it false for good.
    setColorChooser([&](QWidget *, const QColor &initial) -> QColor {
        offered << initial;
        flagUp = flagUp && isMessageBoxUp();
        return answer;
    });
    TestHost host(&m_options);
    host.showRecord(documentWithTable());
    host.showDescription();
    setCellCaret(host.editor->activeView(), 2, 1);
    QVERIFY(host.editor->commands()->run(EditorCommand::CellColor));
    QCOMPARE(cellColor(firstTable(host.editor->document()), 2, 1), QColor(Qt::red));
    answer = QColor();   // cancelled
    QVERIFY(host.editor->commands()->run(EditorCommand::CellColor));
    QCOMPARE(cellColor(firstTable(host.editor->document()), 2, 1), QColor(Qt::red));
    // The first run offers silver because nothing has been chosen yet, and the second offers the
    // red from the first. The cancelled run leaves the cell red.
    QCOMPARE(offered, (QList<QColor>{QColor(192, 192, 192), QColor(Qt::red)}));
    QVERIFY(flagUp);
    QVERIFY(!isMessageBoxUp());

    // The remembered colour belongs to one host: a second one is offered silver again, although
    // red was chosen in the first.
    TestHost other(&m_options);
    other.showRecord(documentWithTable());
    other.showDescription();
    setCellCaret(other.editor->activeView(), 0, 0);
    other.editor->commands()->run(EditorCommand::CellColor);
    QCOMPARE(offered.constLast(), QColor(192, 192, 192));
}

void TestRichTextCommands::readOnlyRunsNothing()
{
    TestHost host(&m_options);
    host.showRecord(documentWithTable());
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    setCellCaret(view, 0, 0);
    view->setReadOnly(true);
    const QByteArray before = host.editor->store();
    // The caret is in a cell, so the table commands would otherwise have something to work on.
    // Their results are not looked at; the test is that the stored bytes stay the same.
    for (EditorCommand command : {EditorCommand::DeleteRows, EditorCommand::InsertColumn,
                                  EditorCommand::SplitVertically, EditorCommand::CellAlignBottom,
                                  EditorCommand::InsertDate, EditorCommand::CellColor})
        host.editor->commands()->run(command);
    QCOMPARE(host.editor->store(), before);
}

void TestRichTextCommands::findSteps()
{
    MessageRecorder messages;
    TestHost host(&m_options);
    QTextDocument doc;
    // Counted in characters, with the line break as one, "foo" is at 0, "Foo" at 8, "foo" at 16,
    // and the run of three spaces starts at 19. The positions checked below rest on this text.
    setPlainTextDocument(&doc, QStringLiteral("foo one Foo\ntwo foo   x"));
    host.showRecord(saveDocument(&doc));
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    // A null string keeps the text the dialog offers, while any other string replaces it.
    auto find = [&](const QString &text) {
        runWithDialog<RichTextFindDialog>(host, EditorCommand::Find, [&](RichTextFindDialog *d) {
            if (!text.isNull())
                d->textBox()->setEditText(text);
            d->findButton()->performClick();
        });
    };
    view->moveCursor(QTextCursor::End);
    // The search runs from the caret to the end and does not wrap round, so from the end of the
    // text it finds nothing.
    find(QStringLiteral("foo"));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The search text was not found.")});
    QVERIFY(!view->textCursor().hasSelection());

    view->moveCursor(QTextCursor::Start);
    QList<int> hits;
    // The first round has no selection and uses "foo" from the failed search above. Each hit is
    // then selected, offered again and searched for from its end: 0, then 8 because case is
    // ignored by default, then 16.
    for (int i = 0; i < 4; ++i) {
        find(QString());   // the selection, else the newest search, is offered again
        hits << view->textCursor().selectionStart();
    }
    // The last search finds nothing after the third and leaves the selection.
    QCOMPARE(hits, (QList<int>{0, 8, 16, 16}));
    QCOMPARE(messages.messages.size(), 2);

    view->moveCursor(QTextCursor::Start);
    // Blanks alone are valid search text and are not trimmed, unlike the empty string tried next.
    find(QStringLiteral("   "));
    QCOMPARE(view->textCursor().selectionStart(), 19);

    // Empty: a warning, and the dialog stays.
    runWithDialog<RichTextFindDialog>(host, EditorCommand::Find, [&](RichTextFindDialog *d) {
        d->textBox()->setEditText(QString());
        d->findButton()->performClick();
        QCOMPARE(messages.texts().constLast(), QStringLiteral("Text to find cannot be empty."));
        QCOMPARE(messages.messages.constLast().kind, MessageKind::Warning);
        QVERIFY(d->isVisible());
    });
    QVERIFY(!isMessageBoxUp());
}

void TestRichTextCommands::findHistoryAndOptions()
{
    MessageRecorder messages;
    FakeClock clock;
    TestContext services(clock);
    RecentList &history = services.context.session().searchHistory;
    // These ten fill the list, newest first. The later search for "line" keeps the size at 10 by
    // pushing out "text 1", the oldest.
    for (int i = 1; i <= 10; ++i)
        history.add(QStringLiteral("text %1").arg(i));
    TestHost host(&m_options);
    // Ties the host to the session that `history` refers to, so searches made in the dialog show
    // up in that list.
    host.context = &services.context;
    QTextDocument doc;
    setPlainTextDocument(&doc, QStringLiteral("First line\nsecond line"));
    host.showRecord(saveDocument(&doc));
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    view->selectAll();

    runWithDialog<RichTextFindDialog>(host, EditorCommand::Find, [&](RichTextFindDialog *d) {
        // With both lines selected, only the first is offered, and it goes before the newest entry
        // of the history, "text 10".
        QCOMPARE(d->text(), QStringLiteral("First line"));
        QCOMPARE(d->textBox()->count(), 10);
        QCOMPARE(d->textBox()->itemText(0), QStringLiteral("text 10"));
        QVERIFY(!d->caseSensitive() && !d->wholeWords());
        d->textBox()->setEditText(QStringLiteral("line"));
        d->setOptions(true, true);
        d->findButton()->performClick();
    });
    QCOMPARE(history.items().size(), 10);
    QCOMPARE(history.items().constFirst(), QStringLiteral("line"));
    QVERIFY(!history.contains(QStringLiteral("text 1")));
    // The search started at the selection's end: nothing after it.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(view->textCursor().hasSelection());

    view->moveCursor(QTextCursor::Start);
    runWithDialog<RichTextFindDialog>(host, EditorCommand::Find, [&](RichTextFindDialog *d) {
        QCOMPARE(d->text(), QStringLiteral("line"));
        // Both options were set in the previous dialog, so the host keeps them from one dialog to
        // the next.
        QVERIFY(d->caseSensitive() && d->wholeWords());
        d->textBox()->setEditText(QStringLiteral("LINE"));
        d->findButton()->performClick();
    });
    // Searching for "LINE" leaves the list as it was: "line" is still the newest entry and the
    // count is still 10.
    QCOMPARE(history.items().constFirst(), QStringLiteral("line"));
    QCOMPARE(history.items().size(), 10);
    // Case sensitive: "LINE" is not there.
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(messages.texts().constLast(), QStringLiteral("The search text was not found."));

    // Another host window starts with both options off.
    TestHost other(&m_options);
    // The history reaches this host through the shared context, so "line" is offered here too,
    // while the two options stay with the first host.
    other.context = &services.context;
    other.showRecord({});
    runWithDialog<RichTextFindDialog>(other, EditorCommand::Find, [](RichTextFindDialog *d) {
        QCOMPARE(d->text(), QStringLiteral("line"));
        QVERIFY(!d->caseSensitive() && !d->wholeWords());
    });
}

void TestRichTextCommands::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    // One half-transparent pixel away from the centre makes a lost alpha channel or a flipped
    // image show up in the comparison.
    image.setPixelColor(1, 2, QColor(250, 0, 0, 128));
    auto encoded = [&image](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    QTest::newRow("png") << "a.png" << encoded("png");
    QTest::newRow("jpeg") << "a.jpg" << encoded("jpg");
    QTest::newRow("bmp") << "a.bmp" << encoded("bmp");
    QTest::newRow("icon") << "a.ico" << encoded("ico");
    // A 1 x 1 GIF.
    QTest::newRow("gif") << "a.gif"
                         << QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c000000000100"
                                                "01000002024401003b");
}

void TestRichTextCommands::pictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QImage expected;
    // The expected picture is decoded from the encoded bytes, not taken from the source image.
    // What a format drops, such as transparency in JPEG, then does not count as a difference.
    QVERIFY(expected.loadFromData(bytes));

    MessageRecorder messages;
    TestHost host(&m_options);
    host.showRecord({});
    host.showDescription();
    auto *commands = host.editor->findChild<InsertCommands *>();
    QVERIFY(commands->insertPictureFile(path));
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(host.apply->isEnabled());

    // Loading the stored bytes into a fresh document checks what was really written, not what the
    // live editor still holds.
    QTextDocument reloaded;
    QCOMPARE(loadDocument(host.editor->store(), &reloaded), LoadResult::Document);
    QTextBlock block = reloaded.begin();
    QTextImageFormat picture;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            picture = it.fragment().charFormat().toImageFormat();
    QVERIFY(picture.isValid());
    QCOMPARE(picture.verticalAlignment(), QTextCharFormat::AlignBaseline);
    // The file's own bytes where the format is kept; an icon as PNG.
    QCOMPARE(pictureBytes(&reloaded, picture.name()) == bytes, !name.endsWith(QLatin1String(".ico")));
    const QByteArray png = picturePng(&reloaded, picture.name());
    QVERIFY(PictureStore::isPng(png));
    QImage stored;
    QVERIFY(stored.loadFromData(png, "png"));
    // QImage's comparison also looks at the pixel format, and decoders may return different ones,
    // so both sides are converted first.
    QCOMPARE(stored.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

void TestRichTextCommands::refusedPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(&buffer, "png");
    // A bitmap header claiming 50000 x 50000 pixels, nothing after it.
    QByteArray huge = QByteArray::fromHex("424d36000000000000003600000028000000");
    huge += QByteArray::fromHex("50c30000" "50c30000" "0100" "1800" "00000000" "00000000" "130b0000" "130b0000"
                                "00000000" "00000000");
    QTest::newRow("metafile") << "drawing.emf" << QByteArray::fromHex("0100000084000000000000000000000020454d46");
    QTest::newRow("windows metafile") << "drawing.wmf" << QByteArray::fromHex("d7cdc69a0000");
    // Half the file still starts with the PNG signature, so a look at the signature alone would
    // let it through.
    QTest::newRow("cut short") << "short.png" << png.left(png.size() / 2);
    // 50000 x 50000 is 2,500,000,000 pixels, about 10 GB at 4 bytes each, claimed by a file of 54
    // bytes.
    QTest::newRow("too many pixels") << "huge.bmp" << huge;
    // Empty bytes tell refusedPictures() to write no file, so the path leads nowhere.
    QTest::newRow("missing") << "missing.png" << QByteArray();
}

void TestRichTextCommands::refusedPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    if (!bytes.isEmpty()) {
        // The QFile is local to this block, so it is flushed and closed before the picture is read
        // from the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    MessageRecorder messages;
    TestHost host(&m_options);
    host.showRecord({});
    QVERIFY(!host.editor->findChild<InsertCommands *>()->insertPictureFile(path));
    // The message gives the bare file name, not the full path, as in "The picture short.png could
    // not be inserted."
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The picture %1 could not be inserted.").arg(name)});
    QVERIFY(messages.messages.constFirst().messageBoxUp);
    QVERIFY(!isMessageBoxUp());
    // A refused picture leaves no trace: the empty record is still stored as no bytes at all, and
    // nothing counts as a change.
    QVERIFY(host.editor->store().isEmpty());
    QVERIFY(!host.apply->isEnabled());
}

void TestRichTextCommands::horizontalLine()
{
    TestHost host(&m_options);
    host.showRecord({});
    host.showDescription();
    // Round 0 accepts, while round 1 makes the same choices and is rejected by runWithDialog().
    // The second dialog must open with grey and width 1 again, and the single line counted below
    // shows that the cancelled one inserted nothing.
    for (int round = 0; round < 2; ++round) {
        runWithDialog<HorizontalLineDialog>(host, EditorCommand::InsertHorizontalLine, [&](HorizontalLineDialog *d) {
            QCOMPARE(d->color(), QColor(128, 128, 128));
            QCOMPARE(d->lineWidth(), 1);
            QCOMPARE(d->widthBox()->count(), 5);
            QVERIFY(isMessageBoxUp());
            d->colorBox()->setColor(Qt::red);
            // The entries count from 0, so index 4 is the last of the five and stands for width 5,
            // the value later read from the stored line.
            d->widthBox()->setCurrentIndex(4);
            if (round == 0)
                d->accept();
        });
    }
    QVERIFY(!isMessageBoxUp());
    QTextDocument reloaded;
    QCOMPARE(loadDocument(host.editor->store(), &reloaded), LoadResult::Document);
    int lines = 0;
    for (QTextBlock b = reloaded.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // A line is stored as an object with its own type, and its width and colour are
            // properties of the character format; ordinary text is passed over.
            if (f.objectType() != HorizontalLineObject)
                continue;
            ++lines;
            QCOMPARE(f.intProperty(LineWidth), 5);
            QCOMPARE(f.colorProperty(LineColor), QColor(Qt::red));
        }
    }
    QCOMPARE(lines, 1);

    // The sample of width 5 is a bar 5 pixels thick inside a 3-pixel highlight frame.
    QImage item(60, 15, QImage::Format_RGB32);
    QPainter p(&item);
    LineWidthBox::paintItem(p, item.rect(), 4, true, Qt::blue);
    p.end();
    int thickness = 0;
    // Walks down the middle column of the sample and adds 1 for each black pixel, which gives the
    // thickness of the bar.
    for (int y = 0; y < 15; ++y)
        thickness += QColor(item.pixel(30, y)) == QColor(Qt::black);
    QCOMPARE(thickness, 5);
    // The frame covers pixels 0 to 2, so x = 2 is still highlight blue, and (3, 3) is the first
    // pixel inside it.
    QCOMPARE(QColor(item.pixel(2, 7)), QColor(Qt::blue));
    QCOMPARE(QColor(item.pixel(3, 3)), QColor(Qt::white));
}

void TestRichTextCommands::dateAndTime()
{
    // Single-digit values for day, month, minute and second make the padding visible: 04.03.25 and
    // 14:05:09.
    FakeClock clock(Moment::fromDateTime(QDate(2025, 3, 4), QTime(14, 5, 9)).value());
    TestContext services(clock);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestHost host(&m_options);
    host.context = &services.context;
    host.showRecord({});
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    host.editor->commands()->run(EditorCommand::InsertDate);
    QCOMPARE(view->toPlainText(), QStringLiteral("04.03.25"));
    // The view is emptied between commands so that each comparison sees only the newest insertion.
    view->clear();
    host.editor->commands()->run(EditorCommand::InsertTime);
    QCOMPARE(view->toPlainText(), QStringLiteral("14:05:09"));
    view->clear();
    host.editor->commands()->run(EditorCommand::InsertDateAndTime);
    QCOMPARE(view->toPlainText(), QStringLiteral("04.03.25 14:05:09"));
    view->clear();
    // This moment has a date but no time of day, so the combined command inserts the date alone,
    // without a trailing blank. The new date also shows that the clock is read anew for each
    // command.
    clock.set(Moment::fromDate(QDate(2025, 3, 5)).value());
    host.editor->commands()->run(EditorCommand::InsertDateAndTime);
    QCOMPARE(view->toPlainText(), QStringLiteral("05.03.25"));

    // The text goes in the caret's format; the shortcut keys reach it from the view.
    view->clear();
    QTextCharFormat italic;
    italic.setFontItalic(true);
    view->mergeCurrentCharFormat(italic);
    // Shortcuts are delivered only in an active window with the focus in the right place, so both
    // are settled before the key is sent.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), QStringLiteral("05.03.25"));
    QTextCursor inserted(view->document());
    // charFormat() describes the character before the position, so 2 reads the second character of
    // the inserted date.
    inserted.setPosition(2);
    QVERIFY(inserted.charFormat().fontItalic());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRichTextCommands)
#include "tst_richtextcommands.moc"
