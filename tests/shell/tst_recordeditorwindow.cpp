/*
 * Checks the behaviour that RecordEditorWindow gives its subclasses: tracking changes, handling
 * keys, asking before closing, going from add to edit, and keeping the window's place. TestEditor
 * fills in the virtual steps with counters and a switch for failing saves, so a test sees what the
 * base class called and how often. Fixture supplies a context on temporary settings and answers
 * message boxes from a queue. Editors live on the heap and are deleted some time after closing,
 * which is why several steps flush deferred deletes by hand.
 */
#include "controls/dialogbutton.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "shell/appcontext.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/recordeditorwindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

RecordEditorSetup testSetup()
{
    // The tests repeat these values: 300 by 200 is the minimum and fallback size, Notes is the
    // prefix of the settings keys, and the two titles stand for adding and editing.
    return {RecordKind::Note, QStringLiteral("Notes"), 0, QSize(300, 200), QStringLiteral("Notes - add new record"),
            QStringLiteral("Notes - edit record")};
}

// An editor with a one-line field, a multi-line field that owns Enter and a tick box.
class TestEditor : public RecordEditorWindow
{
public:
    explicit TestEditor(const RecordEditorServices &services) : RecordEditorWindow(services, testSetup())
    {
        auto *box = new QVBoxLayout(contentArea());
        line = new QLineEdit;
        text = new QTextEdit;
        tick = new QCheckBox(QStringLiteral("tick"));
        box->addWidget(line);
        box->addWidget(text);
        box->addWidget(tick);
        // All three fields report through markChanged(), including changes made by code, so
        // filling a field looks like an edit unless the base class is told otherwise.
        connect(line, &QLineEdit::textChanged, this, [this] { markChanged(); });
        connect(text, &QTextEdit::textChanged, this, [this] { markChanged(); });
        connect(tick, &QCheckBox::toggled, this, [this] { markChanged(); });
    }
    void open(const QString &title)
    {
        {
            // setText() emits textChanged and so reaches markChanged(). The scope marks this as
            // filling, not editing, and ends before the editor is shown.
            FillScope fill(this);
            line->setText(title);
        }
        showEditor();
    }
    void translateTexts() override
    {
        // Counted so that a test can tell whether the texts were run again. The title comes from
        // modeText(), so it changes from add to edit only when this runs.
        ++translations;
        setWindowTitle(modeText());
    }

    QLineEdit *line;
    QTextEdit *text;
    QCheckBox *tick;
    int stores = 0;
    int translations = 0;
    bool failStore = false;

protected:
    void showing() override
    {
        translateTexts();
        // A showing step that changes a field still ends clean.
        tick->setChecked(true);
        line->setFocus();
    }
    bool storeRecord() override
    {
        // Returns before the counter moves, so a refused save shows up as stores staying at 0 and
        // the record id staying unset.
        if (failStore)
            return false;
        ++stores;
        // Gives every save its own id: 41 after the first, 42 after the second. A non-zero id is
        // what makes a new record an existing one.
        setRecordId(40 + stores);
        return true;
    }
    // Claims Enter for the multi-line field, where it must start a new line; in the other fields
    // it saves and closes.
    bool ownsEnter(const QWidget *focus) const override { return focus == text; }
};

struct Fixture
{
    QTemporaryDir dir;
    FakeClock clock;
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    AppContext context{AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.filePath(QStringLiteral("user"))),
                       clock, shell, settings};
    QStringList questions;
    QList<QMessageBox::StandardButton> answers;

    Fixture()
    {
        // Keeps each question's text and hands out the queued answers in order. With an empty
        // queue it answers Cancel, so an unexpected question leaves the window open and also shows
        // up in questions.
        setMessageInterceptor([this](const ShownMessage &m) {
            questions << m.text;
            return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
        });
    }
    ~Fixture()
    {
        // Comes first because the interceptor captures this, and deleting the editors must not
        // reach it any more.
        setMessageInterceptor({});
        // Members are still alive while the destructor body runs, so the editors left open go
        // while their context exists.
        for (RecordWindow *editor : context.windows().openNoteEditors())
            delete editor->windowObject();
        // Editors already closed are no longer in the open list and wait for a deferred delete. No
        // event loop follows to deliver it, so it is forced here, again before the context goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TestEditor *open()
    {
        // The caller does not own the result: closing schedules its deletion, and the Fixture's
        // destructor removes whatever is left.
        auto *editor = new TestEditor({&context, nullptr, nullptr});
        editor->open(QStringLiteral("title"));
        return editor;
    }
};

} // namespace

class TestRecordEditorWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsCleanAndTracksChanges()
    {
        Fixture f;
        TestEditor *e = f.open();
        QCOMPARE(e->windowTitle(), QStringLiteral("Notes - add new record"));
        // Clean although showing() ticked the box and open() filled the line.
        QVERIFY(!e->isDirty());
        QCOMPARE(e->recordId(), 0);
        QVERIFY(f.context.windows().openNoteEditors().contains(e));
        QCOMPARE(e->minimumSize(), QSize(300, 200));
        // The box was ticked while showing, so only unticking is a real change; setChecked(true)
        // would emit no toggled signal and leave the window clean.
        e->tick->setChecked(false);
        QVERIFY(e->isDirty());
    }

    // In each row dirty says whether a field is changed before the key press, while stores, closed
    // and lineText are what must hold after it.
    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("stores");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("lineText");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        // Enter saves even an unchanged record and then closes, while Ctrl+S on a clean one,
        // further down, stores nothing.
        QTest::newRow("enter in a line") << "line" << int(Qt::Key_Return) << none << false << 1 << true << "title";
        QTest::newRow("keypad enter on the tick") << "tick" << int(Qt::Key_Enter) << none << false << 1 << true << "title";
        // The focused button wins over the window's own Enter: Apply stores once and the window
        // stays. On Cancel the same key closes without storing.
        QTest::newRow("enter on apply: the button applies") << "apply" << int(Qt::Key_Return) << none << true << 1 << false << "title";
        QTest::newRow("enter in owning field") << "text" << int(Qt::Key_Return) << none << true << 0 << false << "title";
        QTest::newRow("enter on cancel: the button cancels") << "cancel" << int(Qt::Key_Return) << none << true << 0 << true << "title";
        QTest::newRow("ctrl+s dirty") << "line" << int(Qt::Key_S) << ctrl << true << 1 << false << "title";
        QTest::newRow("ctrl+s clean") << "line" << int(Qt::Key_S) << ctrl << false << 0 << false << "title";
        // Without Ctrl the letter reaches the line edit, whose cursor stands at the end after the
        // fill, so title becomes titles.
        QTest::newRow("plain s types") << "line" << int(Qt::Key_S) << none << false << 0 << false << "titles";
        QTest::newRow("esc clean") << "line" << int(Qt::Key_Escape) << none << false << 0 << true << "title";
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, dirty);
        QFETCH(int, stores);
        QFETCH(bool, closed);
        QFETCH(QString, lineText);
        Fixture f;
        TestEditor *e = f.open();
        QPointer<TestEditor> guard(e);
        // The casts give all branches one type; the conditional operator cannot join pointers to
        // different widget classes by itself.
        QWidget *target = focus == QLatin1String("line")     ? static_cast<QWidget *>(e->line)
                          : focus == QLatin1String("text")   ? static_cast<QWidget *>(e->text)
                          : focus == QLatin1String("tick")   ? static_cast<QWidget *>(e->tick)
                          : focus == QLatin1String("apply")  ? static_cast<QWidget *>(e->apply())
                                                             : static_cast<QWidget *>(e->cancel());
        if (dirty)
            e->tick->setChecked(false);
        target->setFocus();
        // Taken before the key press, so that the last check can show that Enter changed the text
        // and was not merely ignored.
        const QString before = e->text->toPlainText();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(e->stores, stores);
        // The editor can still be asked here, since closing hides it at once and deletes it later.
        QCOMPARE(e->isHidden(), closed);
        // Holds for the changed rows too: Enter on Cancel drops the edit without a question.
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(e->line->text(), lineText);
        if (focus == QLatin1String("text"))
            QVERIFY(e->text->toPlainText() != before); // the field took its Enter
    }

    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failStore");
        QTest::addColumn<int>("stores");
        QTest::addColumn<bool>("closed");
        QTest::newRow("yes saves and closes") << int(QMessageBox::Yes) << false << 1 << true;
        QTest::newRow("no discards") << int(QMessageBox::No) << false << 0 << true;
        QTest::newRow("cancel keeps edits") << int(QMessageBox::Cancel) << false << 0 << false;
        // The answer is Yes but the store refuses, so closing must be called off; otherwise the
        // edit would be lost.
        QTest::newRow("failed save stays open") << int(QMessageBox::Yes) << true << 0 << false;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, failStore);
        QFETCH(int, stores);
        QFETCH(bool, closed);
        Fixture f;
        TestEditor *e = f.open();
        e->failStore = failStore;
        e->line->setText(QStringLiteral("edited"));
        // Exactly one answer is queued. A second question would get Cancel and make the list
        // compared below too long.
        f.answers << QMessageBox::StandardButton(answer);
        QTest::keyClick(e->line, Qt::Key_Escape);
        QCOMPARE(f.questions, QStringList{QStringLiteral("Record was modified. Save changes?")});
        QCOMPARE(e->stores, stores);
        QCOMPARE(e->isHidden(), closed);
        // A closed editor leaves the open list immediately, ahead of its deletion.
        QCOMPARE(f.context.windows().openNoteEditors().contains(e), !closed);
        if (!closed) {
            QVERIFY(e->isDirty());
            QCOMPARE(e->line->text(), QStringLiteral("edited"));
        }
    }

    void applyTurnsAddIntoEdit()
    {
        Fixture f;
        TestEditor *e = f.open();
        QSignalSpy saved(e, &RecordEditorWindow::saved);
        // Showing has already run the texts, so only the difference from this value counts.
        const int translations = e->translations;
        e->line->setText(QStringLiteral("x"));
        QTest::mouseClick(e->apply(), Qt::LeftButton);
        QCOMPARE(e->stores, 1);
        QCOMPARE(e->recordId(), 41);
        QVERIFY(e->isEditMode());
        QCOMPARE(e->windowTitle(), QStringLiteral("Notes - edit record"));
        // The first save turns the record into an existing one, so the texts run once more to
        // change the title.
        QCOMPARE(e->translations, translations + 1);
        QVERIFY(!e->isDirty());
        QVERIFY(e->isVisible());
        // A second Apply keeps the mode and runs no texts.
        e->line->setText(QStringLiteral("y"));
        QTest::mouseClick(e->apply(), Qt::LeftButton);
        QCOMPARE(e->translations, translations + 1);
        QCOMPARE(saved.count(), 2);
        // Cancel after a change discards without asking.
        e->line->setText(QStringLiteral("z"));
        QTest::mouseClick(e->cancel(), Qt::LeftButton);
        QVERIFY(f.questions.isEmpty());
        // Still the two saves from Apply: Cancel stored nothing.
        QCOMPARE(e->stores, 2);
        QVERIFY(e->isHidden());
    }

    void closeWithQuestionReportsTheAnswer()
    {
        Fixture f;
        TestEditor *e = f.open();
        e->line->setText(QStringLiteral("edited"));
        // Cancel serves closeWithQuestion(), which then reports false and keeps the window. No
        // serves closeRecord(), which discards the edit and reports true.
        f.answers << QMessageBox::Cancel << QMessageBox::No;
        QVERIFY(!e->closeWithQuestion());
        QVERIFY(e->closeRecord());
        QCOMPARE(f.questions.size(), 2);
    }

    void placement()
    {
        Fixture f;
        // Written before the editor opens, because the saved place is applied on showing.
        f.settings.writeInt(QStringLiteral("Notes/Width"), 420);
        f.settings.writeInt(QStringLiteral("Notes/Height"), 330);
        f.settings.writeInt(QStringLiteral("Notes/Left"), 40);
        f.settings.writeInt(QStringLiteral("Notes/Top"), 50);
        TestEditor *e = f.open();
        QCOMPARE(e->size(), QSize(420, 330));
        e->showMaximized();
        QVERIFY(e->isMaximized());
        QVERIFY(e->close());
        QVERIFY(f.settings.readBool(QStringLiteral("Notes/Maximized"), false));
        // The width must still be 420 after closing maximized: the normal size is kept beside the
        // Maximized flag, not replaced by the size of the screen.
        QCOMPARE(f.settings.readInt(QStringLiteral("Notes/Width"), 0), 420);
        QCOMPARE(f.settings.readInt(QStringLiteral("Notes/Left"), 0), 40);

        // Left without Top, and a width below the minimum: the designed size, centred.
        Fixture g;
        g.settings.writeInt(QStringLiteral("Notes/Left"), 40);
        // 100 is below the minimum width of 300 and no height is stored, so the window opens at
        // 300 by 200.
        g.settings.writeInt(QStringLiteral("Notes/Width"), 100);
        TestEditor *second = g.open();
        QCOMPARE(second->size(), QSize(300, 200));
        QVERIFY(!second->isMaximized());
    }

    // A close or a deferred delete that comes after the run's context is gone (flushed at quit, a
    // teardown) touches nothing of it.
    void outlivesTheContext()
    {
        Fixture f;
        // A separate context that the test can end early. It borrows the clock, shell and settings
        // from f, which stay alive throughout.
        auto context = std::make_unique<AppContext>(
            AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), f.dir.filePath(QStringLiteral("user"))), f.clock,
            f.shell, f.settings);
        // QPointer turns null when its object is destroyed, which is how the deletions are seen
        // below.
        QPointer<TestEditor> closed = new TestEditor({context.get(), nullptr, nullptr});
        QPointer<TestEditor> open = new TestEditor({context.get(), nullptr, nullptr});
        closed->open(QStringLiteral("closed"));
        open->open(QStringLiteral("open"));
        QVERIFY(closed->close());
        // Closed but not yet deleted, so its deferred delete is still waiting when the context
        // goes.
        QVERIFY(closed);
        context.reset();

        // Runs the destructor of the closed editor after its context has ended; it must not reach
        // back into it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed);
        // The other order: this window was still open when the context ended, so closing it must
        // work without one as well.
        QVERIFY(open->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!open);
    }
};

// The editors are real widgets, so a full QApplication is needed.
QTEST_MAIN(TestRecordEditorWindow)
#include "tst_recordeditorwindow.moc"
