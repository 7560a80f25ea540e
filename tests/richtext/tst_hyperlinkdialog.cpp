#include "testhost.h"

#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"

#include "controls/dialogbutton.h"
#include "richtext/richdocument.h"
#include "richtext/ui/hyperlinkdialog.h"
#include "shell/recordhooks.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>

namespace {

struct Followed : LinkFollower
{
    QStringList targets;
    void followLink(const QString &text, const QString &) override { targets << text; }
};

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
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<HyperlinkDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
    });
}

} // namespace

class TestHyperlinkDialog : public QObject
{
    Q_OBJECT
private slots:
    void newLinkTextFollowsLink()
    {
        HyperlinkDialog d(nullptr, {});
        d.setLinkText(QStringLiteral("http://"));
        d.setLink(QStringLiteral("http://"));
        d.show();
        QVERIFY(!d.removeLinkItem()->isEnabled());
        QCOMPARE(d.linkEdit()->cursorPosition(), 7);
        d.linkEdit()->setText(QStringLiteral("http://x.org"));
        QCOMPARE(d.linkText(), QStringLiteral("http://x.org"));
        // Once the text is the user's own it stays.
        d.textEdit()->setText(QStringLiteral("Mine"));
        d.linkEdit()->setText(QStringLiteral("http://y.org"));
        QCOMPARE(d.linkText(), QStringLiteral("Mine"));

        HyperlinkDialog selected(nullptr, {});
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
        d.textEdit()->clear();
        d.okButton()->performClick();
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
        QVERIFY(!d.linkEdit()->isEnabled());
        QVERIFY(d.textEdit()->hasFocus() || !QApplication::focusWidget());
        QVERIFY(d.removeLinkItem()->isEnabled());
        d.webAddressItem()->trigger();
        QVERIFY(d.linkEdit()->isEnabled());
        QCOMPARE(d.link(), QStringLiteral("http://"));
        // Remove Link empties the target and closes with OK.
        d.removeLinkItem()->trigger();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.link().isEmpty());
    }

    void editorMakesEditsAndRemovesLinks()
    {
        TestHost host(nullptr, RichTextEditor::Layout::OnePage);
        host.show();
        RichTextView *view = host.editor->activeView();
        QTextCursor c = view->textCursor();
        c.insertText(QStringLiteral("Click here"));
        c.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        view->setTextCursor(c);
        answerLinkDialog([](HyperlinkDialog *d) {
            QCOMPARE(d->linkText(), QStringLiteral("Click here"));
            d->linkEdit()->setText(QStringLiteral("http://x.org"));
            d->okButton()->performClick();
        });
        QVERIFY(host.editor->commands()->run(EditorCommand::InsertHyperlink));
        QTextDocument *doc = host.editor->document();
        QCOMPARE(doc->toPlainText(), QStringLiteral("Click here "));
        QCOMPARE(linksOf(doc).size(), 1);
        QCOMPARE(linksOf(doc).first().tag, QStringLiteral("http://x.org"));

        // Opened on the link, its address changed, twice: the text around it stays as it was.
        for (const QString &address : {QStringLiteral("http://y.org"), QStringLiteral("http://z.org")}) {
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
        QVERIFY(!host.editor->commands()->run(EditorCommand::InsertHyperlink));
    }

    void ctrlClickFollowsAndSpaceLinks()
    {
        FakeClock clock{Moment::fromDateTime(QDate(2025, 3, 3), QTime(9, 0)).value()};
        TestContext services(clock);
        Followed followed;
        services.context.hooks().setLinkFollower(&followed);
        TestHost host(nullptr, RichTextEditor::Layout::OnePage);
        host.context = &services.context;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        RichTextView *view = host.editor->activeView();
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("www.x.org"));
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClicks(view, QStringLiteral("next"));
        QTextDocument *doc = view->document();
        QCOMPARE(doc->toPlainText(), QStringLiteral("www.x.org next"));
        QCOMPARE(linksOf(doc).size(), 1);
        QCOMPARE(linksOf(doc).first().text, QStringLiteral("www.x.org"));

        // A point inside the link's first characters.
        QTextCursor inside(doc);
        inside.setPosition(2);
        const QPoint point = view->cursorRect(inside).center();
        QCOMPARE(view->linkAt(point), QStringLiteral("www.x.org"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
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
        inside.setPosition(6);
        const QPoint point = view->cursorRect(inside).center();
        QCOMPARE(view->linkAt(point), QStringLiteral("www.x.org"));
        QTest::mouseMove(view->viewport(), point - QPoint(0, 1));
        QTest::mouseMove(view->viewport(), point);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("www.x.org")), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestHyperlinkDialog)
#include "tst_hyperlinkdialog.moc"
