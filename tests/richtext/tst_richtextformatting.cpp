/*
 * Drives the rich text editor's formatting commands through a TestHost window with simulated keys,
 * clicks and drags, then checks both the resulting document formats and what the toolbar, palette,
 * boxes and ruler show. Each test builds its own host, and open() loads it with a stored document
 * and selects everything in the active view, so that a command acts on the text firstFormat()
 * reads back. Tests that touch dialogs plug in FakeDialogs through setDialogs() before running a
 * command. The colour palette is reached through one static instance, which is fetched again after
 * each opening.
 */
#include "controls/imagebutton.h"
#include "richtext/paragraphformatting.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/colorpalettepopup.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/richtextformatting.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "richtext/ui/ruler.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/optionswindow.h"
#include "testdocument.h"
#include "testhost.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextTable>
#include <QtTest>

using namespace RichText;

namespace {
// Answers the font and colour dialogs and remembers what they were preset with.
class FakeDialogs : public OptionsDialogs
{
public:
    // Left empty, this makes chooseFont() return nullopt, which stands for Cancel; a test sets it
    // before running the command it should answer.
    std::optional<FontSetting> font;
    std::optional<QColor> color;
    FontSetting fontPreset;
    QColor colorPreset;
    // Lets a test tell that the dialog was really asked, and exactly once, apart from what it
    // answered.
    int colorCalls = 0;
    std::optional<FontSetting> chooseFont(QWidget *, const FontSetting &preset) override
    {
        fontPreset = preset;
        return font;
    }
    std::optional<QColor> chooseColor(QWidget *, const QColor &preset) override
    {
        ++colorCalls;
        colorPreset = preset;
        return color;
    }
};

// showRecord() is fed saved bytes, not plain text, so the text goes through a temporary document
// and saveDocument() first.
QByteArray storedText(const QString &text)
{
    QTextDocument doc;
    setPlainTextDocument(&doc, text);
    return saveDocument(&doc);
}
} // namespace

// The formatting commands inside the test host: keys, latches, boxes, dialogs, the palette,
// alignment, lists and the ruler.
class TestRichTextFormatting : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the first test, so every host is built with the menu
    // style already installed.
    void initTestCase() { installMenuStyle(); }
    void boldAlternates_data();
    void boldAlternates();
    void palette();
    void paletteMoreColorsAndReadOnly();
    void sizeBox_data();
    void sizeBox();
    void fontNameBoxAndDialog();
    void alignmentAndLists();
    void rulerTabMenuAndDrags();
    void rulerShowsALongParagraphsOwnIndents();
    void rulerColumnBorders();

private:
    // A host showing `text` on the page, everything selected in the active view.
    static void open(TestHost &host, const QString &text, bool description)
    {
        host.showRecord(storedText(text));
        // QVERIFY returns from the function it stands in, so this helper has to return void. Focus
        // checks in the tests depend on the window being active.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        if (description)
            host.showDescription();
        // Asked for only after showDescription(), so that the focus and the selection land in the
        // page now showing.
        host.editor->activeView()->setFocus();
        host.editor->activeView()->selectAll();
    }
    // Reads the first fragment of the first block, so the document must begin with a non-empty
    // paragraph. The format is returned by value and stays a valid snapshot after later edits.
    static QTextCharFormat firstFormat(TestHost &host)
    {
        return host.editor->document()->begin().begin().fragment().charFormat();
    }
    // Every host gets a pointer to this one object; the hosts are locals of the test functions and
    // so are gone before it.
    Options m_options;
};

void TestRichTextFormatting::boldAlternates_data()
{
    // The layout travels as a plain int, a type Qt Test columns accept without registration, and
    // is cast back to the enum when the host is built.
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("description");
    QTest::newRow("two pages, General") << int(RichTextEditor::Layout::TwoPage) << false;
    QTest::newRow("two pages, Description") << int(RichTextEditor::Layout::TwoPage) << true;
    QTest::newRow("one page") << int(RichTextEditor::Layout::OnePage) << true;
}

void TestRichTextFormatting::boldAlternates()
{
    QFETCH(int, layout);
    QFETCH(bool, description);
    TestHost host(&m_options, RichTextEditor::Layout(layout));
    open(host, QStringLiteral("some text"), description);
    RichTextView *view = host.editor->activeView();
    // Null on the General page, where the test has no full toolbar button to look at; the latch
    // checks are then skipped and the key does the second toggle.
    ImageButton *button = description ? host.editor->fullToolbar()->button(EditorCommand::Bold) : nullptr;
    const QTextCharFormat before = firstFormat(host);

    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(firstFormat(host).font().bold());
    if (button)
        QVERIFY(button->isLatched());
    // The button where there is one, else the key again.
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    // Format equality covers all properties, so anything extra left behind by switching bold off
    // fails here even if the text looks the same.
    QCOMPARE(firstFormat(host), before);
    if (button)
        QVERIFY(!button->isLatched());
    // Bold goes on a third time because the letters typed at the end are expected to inherit it.
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(firstFormat(host).font().bold());
    QVERIFY(host.apply->isEnabled());

    // Without a selection the caret's format changes for what is typed next.
    QTextCursor caret = view->textCursor();
    // textCursor() returns a copy, so the view's own caret changes only with the setTextCursor()
    // that follows. Dropping the selection also keeps the typed letters from replacing the text.
    caret.clearSelection();
    view->setTextCursor(caret);
    QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("xy"));
    const QTextBlock block = host.editor->document()->begin();
    QVERIFY(block.text().endsWith(QStringLiteral("xy")));
    QTextCursor typed(block);
    // charFormat() describes the character before the cursor, so at the end of the block it gives
    // the format of the typed "y".
    typed.movePosition(QTextCursor::EndOfBlock);
    QVERIFY(typed.charFormat().fontItalic());
    QVERIFY(typed.charFormat().font().bold());
}

void TestRichTextFormatting::palette()
{
    // Declared before the host so that it is destroyed after it, since the host's formatting
    // object is handed its address.
    FakeDialogs dialogs;
    TestHost host(&m_options);
    host.editor->formatting()->setDialogs(&dialogs);
    open(host, QStringLiteral("coloured"), true);
    RichTextToolbar *full = host.editor->fullToolbar();
    ImageButton *fontColor = full->button(EditorCommand::FontColor);
    ImageButton *highlight = full->button(EditorCommand::Highlight);

    // A new host starts on "Automatic"; the palette hangs 1 pixel below the button, right edges level.
    QTest::mouseClick(fontColor, Qt::LeftButton);
    ColorPalettePopup *palette = ColorPalettePopup::instance();
    QVERIFY(palette);
    QVERIFY(fontColor->isLatched());
    QCOMPARE(palette->size(), QSize(160, 157));
    QCOMPARE(palette->selectedRow(), 0);
    // The palette's x and y are compared in screen coordinates, so the button's corner is mapped
    // to them. Width and height give the point just past the last pixel, matching x() + width() on
    // the palette's side.
    const QPoint buttonBottomRight = fontColor->mapToGlobal(QPoint(fontColor->width(), fontColor->height()));
    QCOMPARE(palette->x() + palette->width(), buttonBottomRight.x());
    QCOMPARE(palette->y(), buttonBottomRight.y() + 1);
    // Row 4's top is the sum of what lies above it: 4 + 23 + 4 + 19 + 19 = 69. The cell itself is
    // 19 by 19.
    QCOMPARE(palette->cellRect(4, 0), QRect(4, 4 + 23 + 4 + 19 + 19, 19, 19));
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->cellRect(4, 0).center());
    QVERIFY(!ColorPalettePopup::instance());
    QVERIFY(!fontColor->isLatched());
    // The choice has two effects: it is remembered as the current text colour and applied to the
    // selection.
    QCOMPARE(host.editor->formatting()->textColor(), QColor(255, 0, 0));
    QCOMPARE(firstFormat(host).foreground().color(), QColor(255, 0, 0));

    // The last colour is preselected; rows 1 and 7 never take the selection.
    QTest::mouseClick(fontColor, Qt::LeftButton);
    palette = ColorPalettePopup::instance();
    QCOMPARE(palette->selectedRow(), 4);
    QCOMPARE(palette->selectedColumn(), 0);
    // Aims at row 1 while row 4 is selected; the selection must stay put and the palette must stay
    // open for the next press.
    QTest::mousePress(palette, Qt::LeftButton, {}, palette->cellRect(1, 3).center());
    QCOMPARE(palette->selectedRow(), 4);
    // A press outside closes it without a choice.
    QTest::mousePress(palette, Qt::LeftButton, {}, QPoint(-20, -20));
    QTRY_VERIFY(!ColorPalettePopup::instance());
    QVERIFY(!fontColor->isLatched() && !highlight->isLatched());
    QCOMPARE(host.editor->formatting()->textColor(), QColor(255, 0, 0));

    // Highlight starts on "None"; "None" and "Automatic" clear the two colours.
    QTest::mouseClick(highlight, Qt::LeftButton);
    palette = ColorPalettePopup::instance();
    QCOMPARE(palette->mode(), ColorPalettePopup::Mode::Highlight);
    QCOMPARE(palette->selectedRow(), 0);
    // choose() takes a row and column directly, so this step doesn't depend on pixel geometry as
    // the click above does.
    palette->choose(6, 2);
    QCOMPARE(firstFormat(host).background().color(), QColor(255, 255, 153));
    QTest::mouseClick(highlight, Qt::LeftButton);
    ColorPalettePopup::instance()->choose(0, 0);
    // Tests for the property and not for a colour: a missing brush still reports black, so only
    // its absence proves that the highlight was cleared.
    QVERIFY(!firstFormat(host).hasProperty(QTextFormat::BackgroundBrush));
    // "None" is remembered as an invalid QColor, not as white or a transparent colour.
    QVERIFY(!host.editor->formatting()->highlightColor().isValid());
    QTest::mouseClick(fontColor, Qt::LeftButton);
    ColorPalettePopup::instance()->choose(0, 0);
    QVERIFY(!firstFormat(host).hasProperty(QTextFormat::ForegroundBrush));

    // A host closed while its palette is open is skipped.
    {
        TestHost other(&m_options);
        other.showRecord({});
        other.showDescription();
        QTest::mouseClick(other.editor->fullToolbar()->button(EditorCommand::FontColor), Qt::LeftButton);
        QVERIFY(ColorPalettePopup::instance());
    }
    // The palette is still there although the host that opened it was destroyed at the end of the
    // block. Choosing now has no editor to act on and must simply close the palette.
    ColorPalettePopup::instance()->choose(2, 0);
    QVERIFY(!ColorPalettePopup::instance());
}

void TestRichTextFormatting::paletteMoreColorsAndReadOnly()
{
    FakeDialogs dialogs;
    TestHost host(&m_options);
    host.editor->formatting()->setDialogs(&dialogs);
    open(host, QStringLiteral("coloured"), true);
    ImageButton *fontColor = host.editor->fullToolbar()->button(EditorCommand::FontColor);

    // Must be set before the row is chosen, because the fake answers at once from inside choose().
    dialogs.color = QColor(1, 2, 3);
    QTest::mouseClick(fontColor, Qt::LeftButton);
    ColorPalettePopup::instance()->choose(ColorPalettePopup::MoreColorsRow, 0);
    QCOMPARE(dialogs.colorCalls, 1);
    QVERIFY(!ColorPalettePopup::instance());
    QVERIFY(!fontColor->isLatched());
    QCOMPARE(firstFormat(host).foreground().color(), QColor(1, 2, 3));
    // A colour outside the 40 opens on "More Colors..."; the dialog starts on it; Cancel changes nothing.
    QTest::mouseClick(fontColor, Qt::LeftButton);
    QCOMPARE(ColorPalettePopup::instance()->selectedRow(), ColorPalettePopup::MoreColorsRow);
    // An empty answer plays Cancel. The preset is recorded all the same, which lets the test check
    // the colour the dialog started on.
    dialogs.color.reset();
    ColorPalettePopup::instance()->choose(ColorPalettePopup::MoreColorsRow, 0);
    QCOMPARE(dialogs.colorPreset, QColor(1, 2, 3));
    QVERIFY(!ColorPalettePopup::instance());
    QVERIFY(!fontColor->isLatched());
    QCOMPARE(host.editor->formatting()->textColor(), QColor(1, 2, 3));

    // A read-only view takes no colour: the buttons are disabled and nothing is applied.
    RichTextView *view = host.editor->view(RichTextEditor::Page::Description);
    // The button state is checked straight away, without running the event loop, so it has to
    // follow the view's read-only flag directly.
    view->setReadOnly(true);
    QVERIFY(!fontColor->isEnabled());
    // run() reports false for a command that is not carried out, and the refused command must not
    // lift the read-only state either.
    QVERIFY(!host.editor->commands()->run(EditorCommand::Highlight));
    QVERIFY(view->isReadOnly());
    view->setReadOnly(false);
    QVERIFY(fontColor->isEnabled());
}

// Each row pairs typed text with the size it must become: text that is no number gives 10, "0" is
// raised to 1, "5000" is cut to 1638, and "14" is taken as it is.
void TestRichTextFormatting::sizeBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qreal>("size");
    QTest::newRow("letters") << QStringLiteral("abc") << qreal(10);
    QTest::newRow("zero") << QStringLiteral("0") << qreal(1);
    QTest::newRow("too large") << QStringLiteral("5000") << qreal(1638);
    QTest::newRow("listed") << QStringLiteral("14") << qreal(14);
}

void TestRichTextFormatting::sizeBox()
{
    QFETCH(QString, typed);
    QFETCH(qreal, size);
    TestHost host(&m_options);
    open(host, QStringLiteral("sized"), true);
    QComboBox *box = host.editor->fullToolbar()->fontSizeBox();
    box->setFocus();
    // Selecting the old text makes the typed digits replace it; otherwise they would be added to
    // the size already shown.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), typed);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(firstFormat(host).fontPointSize(), size);
    // Return hands the focus back to the text, possibly only after the event loop has run, hence
    // the retrying check.
    QTRY_VERIFY(host.editor->activeView()->hasFocus());
    QVERIFY(host.isVisible());
    QCOMPARE(host.saves, 0);   // Enter there is never OK
    // The box shows the size really applied, not what was typed: after "5000" it reads "1638".
    QCOMPARE(box->currentText(), QString::number(int(size)));

    // An empty box applies nothing, and leaving it still lands in the editor.
    box->setFocus();
    // Moving the focus away is what makes the box act, so emptying it and then leaving tests that
    // blank text is ignored instead of being turned into a fallback size.
    box->setEditText(QString());
    host.editor->activeView()->setFocus();
    QCOMPARE(firstFormat(host).fontPointSize(), size);

    // Left for another control, the box applies its size and the focus stays where it was put:
    // the keys typed next belong there, not in the text.
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("31"));
    // Here the focus goes to the OK button and not to the view, so the box must apply 31 without
    // pulling the focus into the text as Return does.
    host.ok->setFocus(Qt::MouseFocusReason);
    QCOMPARE(firstFormat(host).fontPointSize(), qreal(31));
    QVERIFY(host.ok->hasFocus());
    QVERIFY(!host.editor->activeView()->hasFocus());
}

void TestRichTextFormatting::fontNameBoxAndDialog()
{
    FakeDialogs dialogs;
    TestHost host(&m_options);
    host.editor->formatting()->setDialogs(&dialogs);
    open(host, QStringLiteral("fonts"), true);
    RichTextView *view = host.editor->activeView();
    QComboBox *name = host.editor->fullToolbar()->fontNameBox();
    QComboBox *size = host.editor->fullToolbar()->fontSizeBox();
    // Entry 1 is used below, so the list needs at least two entries.
    QVERIFY(name->count() > 1);

    // An entry applies its family.
    const QString family = name->itemText(1);
    name->setCurrentIndex(1);
    // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
    // signal is sent by hand.
    emit name->activated(1);
    QCOMPARE(firstFormat(host).fontFamilies().toStringList(), QStringList{family});
    QVERIFY(view->hasFocus());

    // A family that is not installed shows the family drawn in its place, never a blank box; its
    // size still shows.
    QTextCursor cursor = view->textCursor();
    QTextCharFormat missing;
    missing.setFontFamilies(QStringList{QStringLiteral("No Such Family Here")});
    missing.setFontPointSize(22);
    // Merged while the text is still selected, so it changes the document. Without a selection
    // only the cursor's own format would change, which is why clearSelection() comes after.
    cursor.mergeCharFormat(missing);
    cursor.clearSelection();
    view->setTextCursor(cursor);
    host.editor->formatting()->followCaret();
    QCOMPARE(name->currentText(), QFontInfo(QFont(QStringLiteral("No Such Family Here"))).family());
    // The substitute must be a real entry of the list, not just text put into the box.
    QVERIFY(name->currentIndex() >= 1);
    QCOMPARE(size->currentText(), QStringLiteral("22"));

    // The font dialog starts from the caret's format; Cancel applies nothing.
    view->selectAll();
    // Taken before the first run, in which dialogs.font is still empty, so that Cancel can be
    // checked against the whole format.
    const QTextCharFormat before = firstFormat(host);
    host.editor->commands()->run(EditorCommand::Font);
    QCOMPARE(dialogs.fontPreset.name, QStringLiteral("No Such Family Here"));
    QCOMPARE(dialogs.fontPreset.pointSize, 22);
    // The text has no colour of its own here, and the dialog is preset with the window text colour
    // in that case.
    QCOMPARE(dialogs.fontPreset.color, ColorValues::WindowText);
    QCOMPARE(firstFormat(host), before);
    // The same command now gets an answer, and all four values set here must reach the selected
    // text together.
    FontSetting chosen;
    chosen.name = family;
    chosen.pointSize = 17;
    chosen.color = ColorValues::rgb(10, 20, 30);
    chosen.italic = true;
    dialogs.font = chosen;
    host.editor->commands()->run(EditorCommand::Font);
    const QTextCharFormat after = firstFormat(host);
    QCOMPARE(after.fontFamilies().toStringList(), QStringList{family});
    QCOMPARE(after.fontPointSize(), 17.0);
    QCOMPARE(after.foreground().color(), QColor(10, 20, 30));
    QVERIFY(after.fontItalic());
}

void TestRichTextFormatting::alignmentAndLists()
{
    TestHost host(&m_options);
    // The three lines become three paragraphs; the middle one is changed below, leaving the first
    // as a neighbour without a list.
    open(host, QStringLiteral("one\ntwo\nthree"), false);
    RichTextToolbar *compact = host.editor->compactToolbar();
    // A fresh host shows Align Left.
    QVERIFY(compact->button(EditorCommand::AlignLeft)->isLatched());
    QVERIFY(!compact->button(EditorCommand::Center)->isLatched());

    host.showDescription();
    RichTextToolbar *full = host.editor->fullToolbar();
    RichTextView *view = host.editor->activeView();
    view->setTextCursor(QTextCursor(host.editor->document()->findBlockByNumber(1)));
    // Kept to show that Center followed by Align Left, and later the removal of the list, bring
    // back exactly the same block format with no leftover properties.
    const QTextBlockFormat before = view->textCursor().blockFormat();
    QTest::mouseClick(full->button(EditorCommand::Center), Qt::LeftButton);
    QVERIFY(full->button(EditorCommand::Center)->isLatched());
    QVERIFY(!full->button(EditorCommand::AlignLeft)->isLatched());
    QCOMPARE(paragraphAlignment(view->textCursor().blockFormat()), ParagraphAlignment::Center);
    QTest::mouseClick(full->button(EditorCommand::AlignLeft), Qt::LeftButton);
    QCOMPARE(view->textCursor().blockFormat(), before);

    // Numbering, then Bullets on the numbered paragraph, then Bullets again removes the list.
    ImageButton *bullets = full->button(EditorCommand::Bullets);
    ImageButton *numbering = full->button(EditorCommand::Numbering);
    QTest::mouseClick(numbering, Qt::LeftButton);
    QCOMPARE(listKindAt(view->textCursor()), ListKind::Numbering);
    QVERIFY(numbering->isLatched() && !bullets->isLatched());
    // Pressing the other list button converts the paragraph's list in one step; the two kinds
    // exclude each other, and so do their latches.
    QTest::mouseClick(bullets, Qt::LeftButton);
    QCOMPARE(listKindAt(view->textCursor()), ListKind::Bullets);
    QVERIFY(!numbering->isLatched() && bullets->isLatched());
    // The buttons follow the caret.
    view->moveCursor(QTextCursor::Start);
    QVERIFY(!numbering->isLatched() && !bullets->isLatched());
    view->setTextCursor(QTextCursor(host.editor->document()->findBlockByNumber(1)));
    QVERIFY(bullets->isLatched());
    QTest::mouseClick(bullets, Qt::LeftButton);
    QCOMPARE(listKindAt(view->textCursor()), ListKind::None);
    QCOMPARE(view->textCursor().blockFormat(), before);
}

// In every piece of a long paragraph the ruler shows the paragraph's first-line indent.
void TestRichTextFormatting::rulerShowsALongParagraphsOwnIndents()
{
    TestHost host(&m_options);
    // The long text is held as several blocks. "before" takes block 0, so the long paragraph
    // starts at the second block.
    open(host, QStringLiteral("before\n") + TestDocument::words(3 * PieceLength), true);
    Ruler *ruler = host.editor->formatting()->ruler();
    QVERIFY(ruler);
    RichTextView *view = host.editor->activeView();
    QTextDocument *doc = view->document();
    QTextCursor caret(doc);
    caret.setPosition(doc->firstBlock().next().position() + 2);
    view->setTextCursor(caret);
    QVERIFY(changeParagraphs(caret, [](QTextBlockFormat &f) { f.setTextIndent(60); }));
    // Searches the ruler by hit testing, column by column from the left, and returns the x of the
    // first pixel that belongs to the first-line indent marker, or -1 if there is none.
    const auto firstIndentAt = [ruler] {
        for (int x = 0; x < ruler->width(); ++x)
            for (int y = 0; y < ruler->height(); ++y)
                if (ruler->partAt(QPoint(x, y)) == Ruler::Part::FirstIndent)
                    return x;
        return -1;
    };
    const int inFirst = firstIndentAt();
    QVERIFY(inFirst >= 0);
    caret.setPosition(doc->lastBlock().position() + 2);
    // Guards the test itself: if the last block were a paragraph of its own, comparing its indent
    // with the first piece would prove nothing.
    QVERIFY(continuesParagraph(caret.block()));
    view->setTextCursor(caret);
    QCOMPARE(firstIndentAt(), inFirst);
}

void TestRichTextFormatting::rulerTabMenuAndDrags()
{
    TestHost host(&m_options);
    open(host, QStringLiteral("a\tb\tc"), true);
    Ruler *ruler = host.editor->formatting()->ruler();
    QVERIFY(ruler);
    QCOMPARE(ruler->height(), 23);
    RichTextView *view = host.editor->activeView();
    view->moveCursor(QTextCursor::Start);
    // Sets stops at 40 and 100; the ruler must pick them up from the paragraph at once, as no
    // event loop runs before the check.
    changeParagraphs(view->textCursor(), [](QTextBlockFormat &f) {
        setRulerTabs(f, {{40, TabAlign::Left}, {100, TabAlign::Left}});
    });
    QCOMPARE(ruler->tabs().size(), 2);

    QSignalSpy menuAsked(ruler, &Ruler::tabMenuRequested);
    // The two releases below pin the right edge of the stop's hit area: 6 pixels from its left
    // edge misses, 5 still hits. The signal carries the index of the stop, here 1.
    const int left = ruler->tabStopLeft(1);
    QTest::mouseRelease(ruler, Qt::RightButton, {}, QPoint(left + 6, 15));
    QCOMPARE(menuAsked.count(), 0);
    QTest::mouseRelease(ruler, Qt::RightButton, {}, QPoint(left + 5, 15));
    QCOMPARE(menuAsked.count(), 1);
    QCOMPARE(menuAsked.at(0).at(0).toInt(), 1);
    QTRY_VERIFY(host.editor->rulerMenu()->isVisible());
    // The menu's commands act on the stop it was asked for. That stop stays the target after
    // close(), as the word bar and delete actions triggered later still change the stop at 100.
    host.editor->rulerMenu()->action(EditorCommand::RulerTabRight)->trigger();
    host.editor->rulerMenu()->close();
    QCOMPARE(ruler->tabs().at(1).align, TabAlign::Right);
    QCOMPARE(view->textCursor().blockFormat().tabPositions().at(1).type, QTextOption::RightTab);
    host.editor->rulerMenu()->action(EditorCommand::RulerTabWordBar)->trigger();
    // A word bar is read back through its own position list; deleting it below leaves only the
    // stop at 40.
    QCOMPARE(wordBarPositions(view->textCursor().blockFormat()), QList<qreal>{100});
    // Grabbing forces a paint, so the bar's drawing code runs; the image itself is not checked.
    view->viewport()->grab();   // the bar is drawn over the text
    host.editor->rulerMenu()->action(EditorCommand::RulerTabDelete)->trigger();
    QCOMPARE(ruler->tabs(), (QList<RulerTab>{{40, TabAlign::Left}}));

    // Dragging the left indent moves the paragraph's left margin; a drag beyond the text width
    // stops at it.
    const int hanging = ruler->xOf(0);
    // The height picks the part: y 19 takes hold of the left indent, while y 15 is used for tab
    // stops. Moving 30 pixels gives a margin of 30, so ruler pixels and document units match one
    // to one.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(hanging, 19));
    QTest::mouseMove(ruler, QPoint(hanging + 30, 19));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(hanging + 30, 19));
    QCOMPARE(view->textCursor().blockFormat().leftMargin(), 30.0);
    // Worked out again after the indent has moved, so that the press meets the stop where it is
    // now.
    const int stop = ruler->xOf(40);
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(stop, 15));
    QTest::mouseMove(ruler, QPoint(ruler->width() + 500, 15));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(ruler->width() + 500, 15));
    // The usable width is the text width less the document margin on both sides. The stop may be
    // one unit off, which allows for whole-pixel mouse positions.
    const qreal width = host.editor->document()->textWidth() - 2 * host.editor->document()->documentMargin();
    QVERIFY(qAbs(ruler->tabs().at(0).position - width) <= 1);
    // A click on the face adds a left stop there.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(ruler->xOf(70), 8));
    QCOMPARE(ruler->tabs().size(), 2);
    QCOMPARE(ruler->tabs().at(0).align, TabAlign::Left);
    QVERIFY(host.apply->isEnabled());
}

void TestRichTextFormatting::rulerColumnBorders()
{
    TestHost host(&m_options);
    open(host, QStringLiteral("table below"), true);
    RichTextView *view = host.editor->activeView();
    QTextCursor end(host.editor->document());
    end.movePosition(QTextCursor::End);
    QTextTable *table = insertStandardTable(end, 1, 3);
    // The caret has to be inside the table for the ruler to offer its column borders; pending
    // events then run so that the layout is settled before the ruler is probed.
    view->setTextCursor(table->cellAt(0, 1).firstCursorPosition());
    QCoreApplication::processEvents();
    Ruler *ruler = host.editor->formatting()->ruler();
    // The left end of each border's grip.
    auto grips = [ruler] {
        QList<int> out;
        for (int x = 0; x < ruler->width(); ++x)
            if (ruler->partAt(QPoint(x, 9)) == Ruler::Part::Column && (out.isEmpty() || x > out.last() + 7))
                out.append(x);
        return out;
    };
    const QList<int> borders = grips();
    QCOMPARE(borders.size(), 2);   // the two inner borders
    QCOMPARE(ruler->hintAt(QPoint(borders.first() + 3, 9)), QStringLiteral("Move Table Column"));
    // Three pixels in from the left end, so the press falls inside the grip and not on its edge.
    const int x = borders.first() + 3;
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(x, 9));
    QTest::mouseMove(ruler, QPoint(x + 40, 9));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(x + 40, 9));
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 3);
    QCOMPARE(widths.at(0).type(), QTextLength::FixedLength);
    // Dragging the first border 40 to the right moves width from column 0 to column 1's loss and
    // leaves column 2 alone. From equal widths w that gives w + 40, w - 40 and w; the checks ask
    // for a difference of 30 to leave room for rounding.
    QVERIFY(widths.at(0).rawValue() > widths.at(2).rawValue() + 30);
    QVERIFY(widths.at(1).rawValue() < widths.at(2).rawValue() - 30);
    // The border is drawn where it was dropped; the next one stays.
    QCoreApplication::processEvents();
    // Probed again after the events have run, to compare the drawn borders with the stored widths:
    // the first has moved by 40 and the second has not, each within 3 pixels.
    const QList<int> moved = grips();
    QCOMPARE(moved.size(), 2);
    QVERIFY2(qAbs(moved.at(0) - (borders.at(0) + 40)) <= 3, qPrintable(QStringLiteral("%1 %2").arg(moved.at(0)).arg(borders.at(0))));
    QVERIFY2(qAbs(moved.at(1) - borders.at(1)) <= 3, qPrintable(QStringLiteral("%1 %2").arg(moved.at(1)).arg(borders.at(1))));
}

// Supplies main() with the application object the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRichTextFormatting)
#include "tst_richtextformatting.moc"
