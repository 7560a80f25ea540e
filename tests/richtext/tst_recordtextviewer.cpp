/*
 * Drives the read-only viewer for stored record text as a user would: it loads saved documents,
 * clicks and drags over a link, watches when the text is laid out, and uses the context menu.
 * Links go from the viewer through RecordHooks to a follower, which here just notes what it is
 * given. Layout and scrolling happen partly after loadStored returns, so those tests first check
 * the state right after the call and then let the event loop run until the rest has followed.
 */
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/readonlytextmenu.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/recordhooks.h"
#include "shell/ui/menustyle.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QtTest>

namespace {

// Stands in for the program's link handling. The first argument of followLink is kept, which the
// click test expects to be the stored target and not the visible words "the record".
struct RecordingFollower : LinkFollower
{
    QStringList followed;
    void followLink(const QString &text, const QString &) override { followed << text; }
};

// "see " then a link to a record, stored.
QByteArray storedWithLink(const QString &target)
{
    // The text is "see the record", with the link from position 4 to 14. The tests pick their
    // cursor positions from this: 1 is plain text, while 5, 6 and 12 lie on the link.
    QTextDocument doc;
    RichText::prepareDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("see "), RichText::standardTextStyle(RichText::NormalText));
    RichText::insertTaggedText(c, QStringLiteral("the record"), target,
                               RichText::linkVariant(RichText::standardTextStyle(RichText::NormalText)));
    return RichText::saveDocument(&doc);
}

// Gives the viewer a fixed size and waits until its window is really on screen, since mouse
// positions and line breaks depend on the final geometry. Returns false if it does not appear in
// time.
bool shown(RecordTextViewer &viewer)
{
    viewer.resize(300, 100);
    viewer.show();
    return QTest::qWaitForWindowExposed(&viewer);
}

} // namespace

class TestRecordTextViewer : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other tests. The menu test that reads pixels depends on this style.
    void initTestCase() { installMenuStyle(); }
    void clickOnLinkFollowsItsTarget();
    void dragOverLinkOnlySelects();
    void damagedAndEmptyLoadQuietly();
    void longTextLaidOutAsShown();
    void longWordLaidOutOnlyAtTheShownWidth();
    void menuStatesAndCopy();
    void disabledCutIsSilverWithColouredPicture();
};

void TestRecordTextViewer::clickOnLinkFollowsItsTarget()
{
    RecordHooks hooks;
    RecordingFollower follower;
    // The hooks get a pointer to a local object, so the follower is declared before the viewer and
    // outlives it when the test ends.
    hooks.setLinkFollower(&follower);
    RecordTextViewer viewer(hooks);
    QVERIFY(shown(viewer));
    // A target with blanks and a colon stays as stored (no URL rewriting).
    const QString target = QStringLiteral("AmbrDB-3-42 c:\\My Files\\a b.txt");
    viewer.loadStored(storedWithLink(target));

    QTextCursor c(viewer.document());
    c.setPosition(6);
    // cursorRect is in viewport coordinates, which is why linkAt gets this point and the clicks go
    // to the viewport, not to the viewer itself.
    const QPoint onLink = viewer.cursorRect(c).center();
    QCOMPARE(viewer.linkAt(onLink), target);
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, onLink);
    QCOMPARE(follower.followed, QStringList{target});

    c.setPosition(1);
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, viewer.cursorRect(c).center());
    // Still 1 after a click on "see": plain text follows nothing.
    QCOMPARE(follower.followed.size(), 1);
}

void TestRecordTextViewer::dragOverLinkOnlySelects()
{
    RecordHooks hooks;
    RecordingFollower follower;
    hooks.setLinkFollower(&follower);
    RecordTextViewer viewer(hooks);
    QVERIFY(shown(viewer));
    viewer.loadStored(storedWithLink(QStringLiteral("https://example.org")));
    QTextCursor c(viewer.document());
    c.setPosition(5);
    const QPoint from = viewer.cursorRect(c).center();
    c.setPosition(12);
    const QPoint to = viewer.cursorRect(c).center();
    QTest::mousePress(viewer.viewport(), Qt::LeftButton, {}, from);
    // Built by hand so that it says the left button is held, which makes the move a drag that
    // extends the selection. The button field stays NoButton, as the move itself presses nothing.
    // Both ends lie on the link, so the release must be told from a click by the drag before it.
    QMouseEvent move(QEvent::MouseMove, to, viewer.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewer.viewport(), &move);
    QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, {}, to);
    QVERIFY(viewer.textCursor().hasSelection());
    QVERIFY(follower.followed.isEmpty());
}

void TestRecordTextViewer::damagedAndEmptyLoadQuietly()
{
    RecordHooks hooks;
    RecordTextViewer viewer(hooks);
    viewer.loadStored(storedWithLink(QStringLiteral("x")));
    // Loading empty bytes after a document must clear the earlier text, not leave it standing.
    viewer.loadStored({});
    QVERIFY(viewer.document()->isEmpty());
    viewer.loadStored(QByteArray("plain words"));
    QCOMPARE(viewer.toPlainText(), QStringLiteral("plain words"));
    // A stored document cut short loads what can be read, without failing.
    const QByteArray stored = storedWithLink(QStringLiteral("x"));
    // Half of the stored bytes. No particular text is expected, just that the call returns and the
    // viewer is still read-only.
    viewer.loadStored(stored.left(stored.size() / 2));
    QVERIFY(viewer.isReadOnly());
}

void TestRecordTextViewer::longTextLaidOutAsShown()
{
    QTextDocument doc;
    RichText::prepareDocument(&doc);
    QTextCursor c(&doc);
    for (int p = 0; p < 300; ++p) {
        // 300 characters per paragraph, each wrapping over several lines at a width of 300, so the
        // last block lies far below the visible part.
        c.insertText(QStringLiteral("word ").repeated(60));
        c.insertBlock();
    }
    c.insertText(QStringLiteral("last"));
    RecordHooks hooks;
    RecordTextViewer viewer(hooks);
    QVERIFY(shown(viewer));
    viewer.loadStored(RichText::saveDocument(&doc));
    // Nothing far from the start is laid out by loading; the viewer opens at the top and the rest
    // follows with the whole scroll range.
    QCOMPARE(viewer.document()->lastBlock().layout()->lineCount(), 0);
    // These checks come before the event loop runs again. The QTRY checks after them process
    // events while they wait, and the remaining layout happens then.
    QCOMPARE(viewer.textCursor().position(), 0);
    QCOMPARE(viewer.verticalScrollBar()->value(), 0);
    QTRY_VERIFY(viewer.document()->lastBlock().layout()->lineCount() > 0);
    // The range must reach the end of the document: its height less one screenful, with 1 allowed
    // for rounding.
    QTRY_VERIFY(viewer.verticalScrollBar()->maximum()
                >= int(viewer.document()->size().height()) - viewer.viewport()->height() - 1);
}

// A stored word of a million letters loaded into a hidden viewer (a sticker, the preview) was
// laid out at the hidden viewer's narrow width, at a cost growing with the lines, and again when
// shown. Loaded hidden, nothing is laid out until the viewer shows, also at its old size.
void TestRecordTextViewer::longWordLaidOutOnlyAtTheShownWidth()
{
    QTextDocument doc;
    RichText::setPlainTextDocument(&doc, QString(50'000, QLatin1Char('a')));
    const QByteArray stored = RichText::saveDocument(&doc);
    RecordHooks hooks;
    RecordTextViewer viewer(hooks);
    // The first round loads into a viewer that was never shown, the second into one that was shown
    // and hidden again at the same size, where no resize could set off the layout.
    for (int load = 0; load < 2; ++load) {
        viewer.loadStored(stored);
        const QTextBlock block = viewer.document()->firstBlock();
        QCOMPARE(block.layout()->lineCount(), 0);
        QVERIFY(shown(viewer));
        QTRY_VERIFY(block.layout()->lineCount() > 1);
        // The page is as wide as the visible viewport, so the lines were broken at the shown width
        // and not at an earlier one.
        QCOMPARE(viewer.document()->pageSize().width(), qreal(viewer.viewport()->width()));
        viewer.hide();
    }
    // Loaded while shown, it is laid out as before.
    QVERIFY(shown(viewer));
    viewer.loadStored(stored);
    QTRY_VERIFY(viewer.document()->firstBlock().layout()->lineCount() > 1);
}

void TestRecordTextViewer::menuStatesAndCopy()
{
    RecordHooks hooks;
    RecordTextViewer viewer(hooks);
    viewer.loadStored(storedWithLink(QStringLiteral("x")));
    ReadOnlyTextMenu *menu = viewer.textMenu();
    // Brings the entries up to date for the viewer's present state. Copy is enabled here although
    // nothing has been selected yet.
    menu->prepare();
    QVERIFY(!menu->item(ReadOnlyTextMenu::Undo)->isEnabled());
    QVERIFY(!menu->item(ReadOnlyTextMenu::Cut)->isEnabled());
    QVERIFY(!menu->item(ReadOnlyTextMenu::Paste)->isEnabled());
    QVERIFY(menu->item(ReadOnlyTextMenu::Copy)->isEnabled());
    // The part behind the tab is what a menu shows in its shortcut column.
    QVERIFY(menu->item(ReadOnlyTextMenu::Cut)->text().endsWith(QLatin1String("\tCtrl+X")));
    QVERIFY(menu->item(ReadOnlyTextMenu::SelectAll)->text().endsWith(QLatin1String("\tCtrl+A")));

    // Triggering the entries runs their actions without opening the menu. Select all has to come
    // first, as the copy is then expected to hold the whole text.
    menu->item(ReadOnlyTextMenu::SelectAll)->trigger();
    QCOMPARE(viewer.textCursor().selectedText(), QStringLiteral("see the record"));
    menu->item(ReadOnlyTextMenu::Copy)->trigger();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text(), QStringLiteral("see the record"));
    QVERIFY(copied->formats().size() > 1); // more than plain text
}

void TestRecordTextViewer::disabledCutIsSilverWithColouredPicture()
{
    RecordHooks hooks;
    RecordTextViewer viewer(hooks);
    ReadOnlyTextMenu *menu = viewer.textMenu();
    menu->prepare();
    menu->popup(QPoint(10, 10));
    // The menu must be on screen before its geometry and pixels are read.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QRect cut = menu->actionGeometry(menu->item(ReadOnlyTextMenu::Cut));
    const QImage shot = menu->grab().toImage();
    bool silverText = false;
    bool blackText = false;
    for (int y = cut.top(); y <= cut.bottom(); ++y) {
        // Starts where the captions begin, so dark pixels of the picture are not taken for black
        // text. The mask drops the alpha byte, which leaves plain RGB to compare.
        for (int x = cut.left() + MenuStyle::CaptionLeft; x < cut.right(); ++x) {
            const QRgb px = shot.pixel(x, y) & 0xffffff;
            silverText |= px == 0xc0c0c0;
            blackText |= px == 0;
        }
    }
    QVERIFY(silverText);
    QVERIFY(!blackText);
    // The picture is drawn in its normal rendering, not greyed out.
    const QImage normal = menu->item(ReadOnlyTextMenu::Cut)->icon().pixmap(20, 20).toImage();
    int opaque = 0;
    int same = 0;
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            // Pixels that are partly transparent mix with the menu's background and could not
            // match the icon's own colour, so they are left out.
            if (qAlpha(normal.pixel(x, y)) < 255)
                continue;
            ++opaque;
            // The picture sits 2 pixels in from the left and top of the entry, so each icon pixel
            // is compared with the screen pixel at that offset.
            same += (shot.pixel(cut.left() + 2 + x, cut.top() + 2 + y) & 0xffffff) == (normal.pixel(x, y) & 0xffffff);
        }
    }
    QVERIFY(opaque > 10);
    // At least nine in ten must match, in whole numbers: of 200 opaque pixels, 180 are enough. The
    // check for more than 10 opaque ones keeps an empty icon from passing.
    QVERIFY2(same * 10 >= opaque * 9, qPrintable(QStringLiteral("%1 of %2").arg(same).arg(opaque)));
    menu->close();
}

QTEST_MAIN(TestRecordTextViewer)
#include "tst_recordtextviewer.moc"
