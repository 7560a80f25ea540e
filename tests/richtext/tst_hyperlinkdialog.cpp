/*
 * Exercises the link dialog on its own, then through the editor's command, and finally the links
 * in a view as they are typed, clicked and hovered over. Tests of the dialog alone load it with
 * setLinkText and setLink before showing it, then read back link, linkText and result. The
 * editor's command runs the dialog modally, so the answer has to be queued with answerLinkDialog
 * before the command starts. Key tests wait for an active window first, because keyboard focus is
 * not settled until then.
 */
#include "testhost.h"

#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"

#include "controls/dialogbutton.h"
#include "richtext/richdocument.h"
#include "richtext/ui/horizontallinedialog.h"
#include "richtext/ui/hyperlinkdialog.h"
#include "richtext/ui/richtextfinddialog.h"
#include "richtext/ui/tabledialogs.h"
#include "shell/recentlist.h"
#include "shell/recordhooks.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <memory>

namespace {

// Records the targets in the order they are followed, so a test can tell a click that followed a
// link from one that did not. The second argument is ignored.
struct Followed : LinkFollower
{
    QStringList targets;
    void followLink(const QString &text, const QString &) override { targets << text; }
};

// Keeps only the tagged items marked as jumps, so that tests can count the links and read their
// text and target.
QList<RichText::TextItem> linksOf(const QTextDocument *document)
{
    QList<RichText::TextItem> out;
    for (const RichText::TextItem &item : RichText::taggedItems(document))
        if (item.jump)
            out << item;
    return out;
}

// Answers the next modal link dialog.
void answerLinkDialog(std::function<void(HyperlinkDialog *)> answer)
{
    // The zero timer fires once an event loop runs, which here is the dialog's own, so this must
    // be called before the command that opens it. The answer has to close the dialog, or the
    // command would go on waiting. A failed check leaves only the lambda, not the test around it.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<HyperlinkDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
    });
}

} // namespace

// The class holds no data: dialogs, hosts and recorders are locals of the test that uses them.
class TestHyperlinkDialog : public QObject
{
    Q_OBJECT
private slots:
    void newLinkTextFollowsLink()
    {
        // Text and link start out equal, which marks the text as not yet the user's own, so it
        // copies each change of the link.
        HyperlinkDialog d(nullptr, {});
        d.setLinkText(QStringLiteral("http://"));
        d.setLink(QStringLiteral("http://"));
        d.show();
        QVERIFY(!d.removeLinkItem()->isEnabled());
        // The prefix is 7 characters long, so the caret stands right behind it, ready for the rest
        // of the address.
        QCOMPARE(d.linkEdit()->cursorPosition(), 7);
        d.linkEdit()->setText(QStringLiteral("http://x.org"));
        QCOMPARE(d.linkText(), QStringLiteral("http://x.org"));
        // Once the text is the user's own it stays.
        d.textEdit()->setText(QStringLiteral("Mine"));
        d.linkEdit()->setText(QStringLiteral("http://y.org"));
        QCOMPARE(d.linkText(), QStringLiteral("Mine"));

        HyperlinkDialog selected(nullptr, {});
        // Here the text differs from the link from the start, as with words selected in the
        // editor, so a change of the link leaves it alone.
        selected.setLinkText(QStringLiteral("Click here"));
        selected.setLink(QStringLiteral("http://"));
        selected.show();
        selected.linkEdit()->setText(QStringLiteral("http://x"));
        QCOMPARE(selected.linkText(), QStringLiteral("Click here"));
    }

    void okRefusesBareTargets_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("valid");
        QTest::newRow("http") << "http://" << false;
        QTest::newRow("mailto") << "mailto:" << false;
        QTest::newRow("internal prefix") << "AmbrDB-" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("control characters") << "\t\n" << false;
        // One leading blank is enough to pass, since the value is then no longer exactly the bare
        // prefix. The blank is kept in the link that comes back, as the comparison at the end of
        // the test shows.
        QTest::newRow("blank before http") << " http://" << true;
        QTest::newRow("address") << "www.x.org" << true;
    }
    void okRefusesBareTargets()
    {
        QFETCH(QString, link);
        QFETCH(bool, valid);
        MessageRecorder messages;
        HyperlinkDialog d(nullptr, {});
        d.setLinkText(QString());
        d.setLink(link);
        d.show();
        // Emptied again after the link is loaded and the dialog shown, so that the text is surely
        // empty when OK is pressed.
        d.textEdit()->clear();
        d.okButton()->performClick();
        // A refused OK leaves the dialog open with exactly one message; an accepted one closes it
        // with none.
        QCOMPARE(d.isVisible(), !valid);
        QCOMPARE(messages.texts(), valid ? QStringList() : QStringList{"The 'Link' value is not valid."});
        // An empty text takes the link, unchanged.
        if (valid) {
            QCOMPARE(d.link(), link);
            QCOMPARE(d.linkText(), link);
        }
    }

    void internalLinkIsReplacedOnlyThroughTheMenu()
    {
        HyperlinkDialog d(nullptr, {});
        d.setLinkText(QStringLiteral("Plan"));
        d.setLink(QStringLiteral("AmbrDB-5-12"));
        d.show();
        // An internal link handed to setLink locks the field, so it cannot be altered by typing.
        // The menu's web address item unlocks it and puts the bare prefix in place of the old
        // target.
        QVERIFY(!d.linkEdit()->isEnabled());
        // Without an active window no widget has the focus, so that case passes as well.
        QVERIFY(d.textEdit()->hasFocus() || !QApplication::focusWidget());
        QVERIFY(d.removeLinkItem()->isEnabled());
        d.webAddressItem()->trigger();
        QVERIFY(d.linkEdit()->isEnabled());
        QCOMPARE(d.link(), QStringLiteral("http://"));
        // Remove Link empties the target and closes with OK.
        d.removeLinkItem()->trigger();
        // Removal ends like OK; the empty target is what tells it from an ordinary change.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.link().isEmpty());
    }

    // Enter presses the button that has the focus: on Cancel it cancels, never runs OK's check.
    void enterOnFocusedCancelCancels()
    {
        MessageRecorder messages;
        HyperlinkDialog d(nullptr, {});
        d.setLinkText(QStringLiteral("http://"));
        d.setLink(QStringLiteral("http://"));
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCoreApplication::processEvents(); // the caret's placement after the showing
        d.linkEdit()->setFocus(Qt::TabFocusReason);
        // From Text backwards: Cancel.
        d.textEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d.textEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
        auto *cancel = qobject_cast<DialogButton *>(QApplication::focusWidget());
        // The cast gives null when the focus is not on a dialog button, and the second test rules
        // out OK, so Enter cannot reach the wrong button unnoticed.
        QVERIFY(cancel && cancel != d.okButton());
        QTest::keyClick(cancel, Qt::Key_Return);
        // The link is still the bare prefix, which OK refuses with a message. An empty list
        // therefore shows that OK's check did not run.
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // The link-kind menu by keys: its button stands between the Text and Link fields on the Tab
    // walk, and Space or Enter there opens the menu (the only way to a link to a record).
    void linkKindButtonByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }

    void linkKindButtonByKeys()
    {
        QFETCH(int, key);
        MessageRecorder messages;
        HyperlinkDialog d(nullptr, {});
        d.setLinkText(QStringLiteral("http://"));
        d.setLink(QStringLiteral("http://"));
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCoreApplication::processEvents(); // the caret's placement after the showing
        d.textEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d.textEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.kindButton());
        QTest::keyClick(d.kindButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.linkEdit());
        QTest::keyClick(d.linkEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), d.kindButton());
        QTest::keyClick(d.kindButton(), Qt::Key(key));
        // The menu may open only after further events, so the check is repeated until it shows or
        // the time runs out.
        QTRY_VERIFY(d.kindMenu()->isVisible());
        d.kindMenu()->close();
        // Had Enter also reached OK, the bare prefix in the link field would have produced a
        // message here.
        QVERIFY(d.isVisible());
        QVERIFY(messages.texts().isEmpty());
    }

    // An internal link typed by hand is read whole: the field stays open after "AmbrDB-".
    void internalLinkTypedByHand()
    {
        HyperlinkDialog d(nullptr, {});
        d.setLinkText(QStringLiteral("http://"));
        d.setLink(QStringLiteral("http://"));
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.linkEdit()->setFocus();
        // With everything selected, the first key replaces the prefix that is already there.
        d.linkEdit()->selectAll();
        QTest::keyClicks(d.linkEdit(), QStringLiteral("AmbrDB-5-1"));
        QCOMPARE(d.link(), QStringLiteral("AmbrDB-5-1"));
        // The same kind of link locks the field when it comes through setLink. While it is being
        // typed the field must stay open, or the digits after the prefix would be lost.
        QVERIFY(d.linkEdit()->isEnabled());
        d.okButton()->performClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.link(), QStringLiteral("AmbrDB-5-1"));
    }

    // The editor's other dialogs built on modal results end on Cancel and on Esc.
    void editorDialogsEndOnCancel_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("byEscape");
        // The index into this list is the "which" of each row, so the order has to match the
        // switch in the test below. The loop gives two rows for each dialog, eight in all.
        const char *names[] = {"Insert Table", "Table Properties", "Horizontal Line", "Find"};
        for (int i = 0; i < 4; ++i) {
            QTest::addRow("%s, Cancel", names[i]) << i << false;
            QTest::addRow("%s, Esc", names[i]) << i << true;
        }
    }

    void editorDialogsEndOnCancel()
    {
        QFETCH(int, which);
        QFETCH(bool, byEscape);
        // Declared before the dialog so that it is destroyed after it; the find dialog is built on
        // it.
        RecentList history;
        std::unique_ptr<QDialog> dialog;
        switch (which) {
        case 0: dialog = std::make_unique<InsertTableDialog>(nullptr); break;
        case 1: dialog = std::make_unique<TablePropertiesDialog>(nullptr); break;
        case 2: dialog = std::make_unique<HorizontalLineDialog>(nullptr); break;
        default: dialog = std::make_unique<RichTextFindDialog>(history); break;
        }
        DialogButton *cancel = nullptr;
        for (DialogButton *b : dialog->findChildren<DialogButton *>())
            if (b->isCancel())
                cancel = b;
        QVERIFY(cancel);
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // A fresh QDialog already has the result 0, which equals Rejected. With -1 in its place,
        // the last check passes only if closing really set the result.
        dialog->setResult(-1);
        // Esc goes to the widget with the focus, as from a keyboard, and to the dialog itself only
        // when nothing has it.
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void editorMakesEditsAndRemovesLinks()
    {
        TestHost host(nullptr, RichTextEditor::Layout::OnePage);
        host.show();
        RichTextView *view = host.editor->activeView();
        QTextCursor c = view->textCursor();
        c.insertText(QStringLiteral("Click here"));
        // Moving back to the start with the anchor kept selects all ten characters, which the
        // dialog then offers as the link's text.
        c.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        view->setTextCursor(c);
        answerLinkDialog([](HyperlinkDialog *d) {
            QCOMPARE(d->linkText(), QStringLiteral("Click here"));
            d->linkEdit()->setText(QStringLiteral("http://x.org"));
            d->okButton()->performClick();
        });
        QVERIFY(host.editor->commands()->run(EditorCommand::InsertHyperlink));
        QTextDocument *doc = host.editor->document();
        // The command adds one blank behind the new link, so the text grows from 10 to 11
        // characters while the link covers the first 10.
        QCOMPARE(doc->toPlainText(), QStringLiteral("Click here "));
        QCOMPARE(linksOf(doc).size(), 1);
        QCOMPARE(linksOf(doc).first().tag, QStringLiteral("http://x.org"));

        // Opened on the link, its address changed, twice: the text around it stays as it was.
        for (const QString &address : {QStringLiteral("http://y.org"), QStringLiteral("http://z.org")}) {
            // A caret inside the link with nothing selected is enough: the command takes the whole
            // link. The second round would show any further blank or duplicate link that a change
            // left behind.
            c.setPosition(2);
            view->setTextCursor(c);
            answerLinkDialog([address](HyperlinkDialog *d) {
                d->linkEdit()->setText(address);
                d->okButton()->performClick();
            });
            QVERIFY(host.editor->commands()->run(EditorCommand::InsertHyperlink));
            QCOMPARE(doc->toPlainText(), QStringLiteral("Click here "));
            QCOMPARE(linksOf(doc).size(), 1);
            QCOMPARE(linksOf(doc).first().tag, address);
        }
        // Position 10 lies between the link and the blank. The caret's format must not be the
        // link's, or text typed there would become part of it.
        QCOMPARE(view->textCursor().position(), 10);
        QVERIFY(!view->textCursor().charFormat().isAnchor());

        // Opened on the link: its text and target, then Remove Link.
        c.setPosition(2);
        view->setTextCursor(c);
        answerLinkDialog([](HyperlinkDialog *d) {
            QCOMPARE(d->linkText(), QStringLiteral("Click here"));
            QCOMPARE(d->link(), QStringLiteral("http://z.org"));
            d->removeLinkItem()->trigger();
        });
        QVERIFY(host.editor->commands()->run(EditorCommand::InsertHyperlink));
        QVERIFY(linksOf(doc).isEmpty());
        QCOMPARE(doc->toPlainText(), QStringLiteral("Click here "));

        // A read-only view runs nothing.
        view->setReadOnly(true);
        // No answer is queued this time, so the command has to return false without opening a
        // dialog.
        QVERIFY(!host.editor->commands()->run(EditorCommand::InsertHyperlink));
    }

    void ctrlClickFollowsAndSpaceLinks()
    {
        FakeClock clock{Moment::fromDateTime(QDate(2025, 3, 3), QTime(9, 0)).value()};
        TestContext services(clock);
        Followed followed;
        // The follower has to be in place before the clicks, and the host gets the same context,
        // so that a followed link ends up in this list.
        services.context.hooks().setLinkFollower(&followed);
        TestHost host(nullptr, RichTextEditor::Layout::OnePage);
        host.context = &services.context;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        RichTextView *view = host.editor->activeView();
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("www.x.org"));
        // The space finishes the word and turns the address before it into a link, while the space
        // itself and "next" stay outside.
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClicks(view, QStringLiteral("next"));
        QTextDocument *doc = view->document();
        QCOMPARE(doc->toPlainText(), QStringLiteral("www.x.org next"));
        QCOMPARE(linksOf(doc).size(), 1);
        QCOMPARE(linksOf(doc).first().text, QStringLiteral("www.x.org"));

        // A point inside the link's first characters.
        QTextCursor inside(doc);
        inside.setPosition(2);
        // The rectangle is in viewport coordinates, so the clicks below go to the viewport and not
        // to the view.
        const QPoint point = view->cursorRect(inside).center();
        QCOMPARE(view->linkAt(point), QStringLiteral("www.x.org"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        // The plain click comes first, while the list is still empty; only the one with Ctrl may
        // add to it.
        QVERIFY(followed.targets.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
        QCOMPARE(followed.targets, QStringList{"www.x.org"});
    }

    // Resting the mouse on a link shows where it leads, before any click.
    void linkTipShowsTheTarget()
    {
        FakeClock clock{Moment::fromDateTime(QDate(2025, 3, 3), QTime(9, 0)).value()};
        TestContext services(clock);
        TestHost host(nullptr);
        host.context = &services.context;
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        RichTextView *view = host.editor->view(RichTextEditor::Page::General);
        QVERIFY(view->isVisible());
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("see www.x.org"));
        QTest::keyClick(view, Qt::Key_Space);
        QTextCursor inside(view->document());
        // "see " takes up positions 0 to 3, so 6 falls inside the link.
        inside.setPosition(6);
        const QPoint point = view->cursorRect(inside).center();
        QCOMPARE(view->linkAt(point), QStringLiteral("www.x.org"));
        // Two moves one pixel apart make sure that the pointer really travels over the link, even
        // if it already rested at that point.
        QTest::mouseMove(view->viewport(), point - QPoint(0, 1));
        QTest::mouseMove(view->viewport(), point);
        // A tip appears only after a delay, so this waits for it instead of checking once.
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("www.x.org")), qPrintable(QToolTip::text()));
        // The tip belongs to the whole application and not to this host, so it is taken down
        // before the test ends.
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestHyperlinkDialog)
#include "tst_hyperlinkdialog.moc"
