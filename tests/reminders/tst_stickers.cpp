#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/messagerecorder.h"
#include "../support/testpaths.h"
#include "data/database.h"
#include "data/schema.h"
#include "platform/windowopacity.h"
#include "reminders/stickerstate.h"
#include "reminders/ui/recordsticker.h"
#include "reminders/ui/stickermanager.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/helpservice.h"
#include "shell/notecolors.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menustyle.h"
#include "workspace/addressdetailsdocument.h"
#include "workspace/ui/recordlinkfollower.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <map>

namespace {

// Builds the blob a record's text column holds. With a link, the words "the note" follow the text
// and carry the link as their target. The document is prepared before the cursor is placed in it.
QByteArray storedText(const QString &text, const QString &link = {})
{
    QTextDocument doc;
    RichText::prepareDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(text, RichText::standardTextStyle(RichText::NormalText));
    if (!link.isEmpty())
        RichText::insertTaggedText(c, QStringLiteral("the note"), link,
                                   RichText::linkVariant(RichText::standardTextStyle(RichText::NormalText)));
    return RichText::saveDocument(&doc);
}

// A small picture encoded in memory, so the photo tests need no file. The buffer must be open for
// writing before the image is saved to it.
QByteArray pngPhoto()
{
    QImage image(79, 93, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The order of the members matters: the context keeps references to those above it, so they must
// be built first, and C++ destroys members in reverse. The manager stands last because it uses the
// context and the database.
struct Fixture
{
    TestPaths paths;
    // A fixed 1 March 2026, so ages worked out from a birthday do not change with the day the
    // tests run.
    FakeClock clock{Moment::fromDateTime(QDate(2026, 3, 1), QTime(10, 0)).value()};
    FakeShell shell;
    IniSettingsBackend backend{paths.userDir.filePath(QStringLiteral("s.ini"))};
    SettingsStore settings{backend};
    Options options;
    AppContext context{paths.paths, clock, shell, settings};
    // Declared before the database, so the database object is gone before the directory with its
    // file is removed.
    QTemporaryDir dir;
    Database db;
    std::unique_ptr<StickerManager> manager;

    explicit Fixture(bool opacity = false)
    {
        // This override is global, not part of the fixture. It is set before a sticker is created,
        // and the destructor lifts it so that the next test starts from the platform's own answer.
        overrideWindowOpacitySupport(opacity);
        const QString path = dir.filePath(QStringLiteral("t.abx"));
        // QVERIFY would only leave the constructor and let the test run on without a database, so
        // a failure here ends the whole run.
        if (!createEmptyDatabase(path) || !db.open(path, false).ok())
            qFatal("no database");
        context.setDatabase(&db);
        context.setOptions(&options);
        // Random is the default choice. A fixed index makes the first colour of a new sticker
        // predictable: NoteColors[4].
        options.stickers.randomColor = false;
        options.stickers.selectedColor = true;
        options.stickers.colorIndex = 4;
        // Created after the context knows the database and the options. The empty services give it
        // no help, no way to a record and no list of screens of its own. Tests that need these
        // replace the manager.
        manager = std::make_unique<StickerManager>(context, StickerServices{});
    }
    ~Fixture()
    {
        // The manager goes first, and the deferred deletions are delivered at once, while the
        // database and the context still exist. Left pending, they would run after the fixture is
        // gone.
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        overrideWindowOpacitySupport(std::nullopt);
    }

    // Type and Title are set after the caller's values. A failed append is not handled, since the
    // id is taken directly.
    qint64 note(const QString &title, RowValues values = {})
    {
        values.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), title);
        return db.append(QStringLiteral("Notes"), values).value();
    }
    // For rows that exist only. A test for a deleted row calls readById itself and looks at the
    // inner value.
    Row row(const QString &table, qint64 id) { return db.readById(table, id).value().value(); }
    Row noteRow(qint64 id) { return row(QStringLiteral("Notes"), id); }
    // With storeVisible the record is also stored as open, as when a user asks for the sticker.
    // Without it, showing leaves S_Visible as it was.
    RecordSticker *open(RecordKind kind, qint64 id, bool storeVisible = true)
    {
        return manager->showSticker(kind, id, storeVisible);
    }
    // Deferred deletions are not delivered until control returns to an event loop, so they are
    // sent by hand. Do not use the pointer after this call.
    static void closeAndDelete(RecordSticker *sticker)
    {
        sticker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Answers with the selection a test has put in the map. A page without an entry gives an empty
// string, which stands for nothing selected.
struct RecordingWorkspace : WorkspaceCommands
{
    std::map<MainPage, QString> selected;
    QString selectedRecordId(MainPage page) const override
    {
        const auto it = selected.find(page);
        return it == selected.end() ? QString() : it->second;
    }
};

// Looks only at the frames directly below the root, so a table nested in another is not found.
// Returns null when there is none.
QTextTable *firstTable(QTextDocument *doc)
{
    for (QTextFrame *frame : doc->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    return nullptr;
}

// Each line of a cell's paragraphs starts at a word: no word is broken across lines.
bool wordsWhole(QTextTableCell cell)
{
    for (QTextBlock block = cell.firstCursorPosition().block();
         block.isValid() && block.position() <= cell.lastCursorPosition().position(); block = block.next()) {
        const QString text = block.text();
        QTextLayout *layout = block.layout();
        // A paragraph that is empty or not laid out fails, as it would otherwise pass without a
        // single line having been checked.
        if (text.isEmpty() || !layout || layout->lineCount() == 0)
            return false;
        // The first line starts at a word by nature, so the check begins with the second. In "born
        // 29" a line starting at 5 is good, because character 4 is the space. One starting at 3
        // would split the word.
        for (int i = 1; i < layout->lineCount(); ++i) {
            const int start = layout->lineAt(i).textStart();
            if (start <= 0 || !text.at(start - 1).isSpace())
                return false;
        }
    }
    return true;
}

} // namespace

class TestStickers : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the menus are built with the style installed.
    void initTestCase() { installMenuStyle(); }
    void emptyColumnsOpenAtTheDesignPlace();
    void storedColumnsOpenAsStored();
    void unsupportedTranslucencyHasNoMenuAndWritesNone();
    void everyChangeIsWrittenOnClose();
    void deletedRecordTakesNothing();
    void cancelledCustomColorKeepsTheColourAndMarks();
    void deactivationWritesEveryChangedSticker();
    void quitKeepsThemOpenForTheNextStart();
    void placeOnNoScreenMovesWithoutMarking();
    void failedWriteIsReportedOnce();
    void recordChangesShowAndDeletesClose();
    void addressContentMatchesThePreview();
    void titleIsShortenedAndGrowsBack();
    void leftBorderStopsAtTheMinimumWidth();
    void linkOpensTheNoteAndF1TheHelp();
    void toolbarButtonsOpenTheSelectedRecord();
    void menuHoldsTheItemsInOrder();
};

// Covers a record that was never a sticker: the design place, on top, no translucency and the
// colour from the options. Opening it stores the colour and the open state, yet does not mark the
// sticker, because nothing remains to be written.
void TestStickers::emptyColumnsOpenAtTheDesignPlace()
{
    Fixture f;
    const qint64 id = f.note(QStringLiteral("Shopping"), RowValues().setBlob(QStringLiteral("Notes"), storedText("milk")));
    RecordSticker *s = f.open(RecordKind::Note, id);
    QVERIFY(s);
    QCOMPARE(s->geometry(), QRect(209, 167, 261, 166));
    QVERIFY(s->staysOnTop());
    // The state and the window flag are separate, so both are checked: the menu reads one and the
    // window system obeys the other.
    QVERIFY(s->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!s->alpha());
    QCOMPARE(s->stickerColor(), NoteColors[4]);
    QCOMPARE(s->windowTitle(), QStringLiteral("Notes - Shopping"));
    QCOMPARE(s->titleLabel()->text(), QStringLiteral("Shopping"));
    QCOMPARE(s->viewer()->toPlainText(), QStringLiteral("milk"));
    QCOMPARE(f.noteRow(id).text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
    QVERIFY(!s->isMarked());
    // The colour chosen at the first showing is stored: the next start shows the same.
    QCOMPARE(f.noteRow(id).optionalInteger(QStringLiteral("S_Color")), std::optional<qint64>(storedColorValue(NoteColors[4])));
    // A second "Show as sticker" raises the open one and reads nothing.
    f.db.exec(QStringLiteral("UPDATE Notes SET S_Color = 0 WHERE ID = ?"), {id});
    QCOMPARE(f.open(RecordKind::Note, id), s);
    QCOMPARE(f.context.windows().openStickers().size(), 1);
    QCOMPARE(s->stickerColor(), NoteColors[4]);
    QVERIFY(f.manager->raiseSticker(RecordKind::Note, id));
    // A sticker is found by kind and id together, as the ids of different tables can be equal.
    QVERIFY(!f.manager->raiseSticker(RecordKind::Appointment, id));
    // No such row: nothing.
    QVERIFY(!f.open(RecordKind::Note, id + 100));
    QCOMPARE(f.context.windows().openStickers().size(), 1);
}

void TestStickers::storedColumnsOpenAsStored()
{
    Fixture f(true);
    const qint64 id = f.note(QStringLiteral("Stored"), RowValues()
                                                         .setInt(QStringLiteral("S_Color"), 0)
                                                         .setInt(QStringLiteral("S_Left"), 30)
                                                         .setInt(QStringLiteral("S_Top"), 40)
                                                         .setInt(QStringLiteral("S_Width"), 300)
                                                         .setInt(QStringLiteral("S_Height"), 200)
                                                         .setText(QStringLiteral("S_OnTop"), QStringLiteral("N"))
                                                         .setInt(QStringLiteral("S_Transparency"), 153));
    RecordSticker *s = f.open(RecordKind::Note, id, false);
    QVERIFY(s);
    QCOMPARE(s->stickerColor(), ColorValues::Black);
    QCOMPARE(s->geometry(), QRect(30, 40, 300, 200));
    QVERIFY(!s->staysOnTop());
    QVERIFY(!(s->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(s->alpha(), std::optional<int>(153));
    // Qt takes the opacity as a fraction, so the stored 153 becomes 153 / 255 = 0.6.
    QCOMPARE(s->windowOpacity(), 153 / 255.0);
    QVERIFY(s->transparencyItem()->isVisible());
    QVERIFY(s->transparencyLevelItem(153)->isChecked());
    // 255 is the item for no translucency, so it must not be checked together with a level.
    QVERIFY(!s->transparencyLevelItem(255)->isChecked());
    QVERIFY(!s->onTopItem()->isChecked());
    // Not asked to store it as open.
    QVERIFY(f.noteRow(id).isNull(QStringLiteral("S_Visible")));
}

// The stored 153 is not applied and must survive the closing: writing 0 here would lose a setting
// that still holds where translucency is supported. The width shows that the other columns were
// written.
void TestStickers::unsupportedTranslucencyHasNoMenuAndWritesNone()
{
    Fixture f(false);
    const qint64 id = f.note(QStringLiteral("Plain"), RowValues().setInt(QStringLiteral("S_Transparency"), 153));
    RecordSticker *s = f.open(RecordKind::Note, id);
    QVERIFY(!s->transparencyItem()->isVisible());
    QVERIFY(!s->alpha());
    QCOMPARE(s->windowOpacity(), 1.0);
    f.closeAndDelete(s);
    const Row r = f.noteRow(id);
    QCOMPARE(r.text(QStringLiteral("S_Visible")), QStringLiteral("N"));
    QCOMPARE(r.integer(QStringLiteral("S_Transparency")), 153);
    QCOMPARE(r.integer(QStringLiteral("S_Width")), 261);
}

void TestStickers::everyChangeIsWrittenOnClose()
{
    Fixture f(true);
    const qint64 id = f.note(QStringLiteral("Changes"));
    RecordSticker *s = f.open(RecordKind::Note, id);
    // Waits for the window to be on the screen, so that the changes and the geometry read later
    // belong to a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(s));
    s->colorItem(2)->trigger();
    QCOMPARE(s->stickerColor(), NoteColors[2]);
    QVERIFY(s->isMarked());
    s->resize(320, 220);
    // Triggering the item switches on top off. Qt hides a widget whose window flags change, so the
    // sticker has to be shown again, which is why its visibility is checked.
    s->onTopItem()->trigger();
    QVERIFY(!s->staysOnTop());
    QVERIFY(!(s->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(s->isVisible());
    s->transparencyLevelItem(153)->trigger();
    QCOMPARE(s->windowOpacity(), 153 / 255.0);
    // Taken before closing, since the sticker is gone afterwards. The place is read and not
    // assumed, as the platform may choose where a window lands.
    const QRect bounds = s->geometry();
    f.closeAndDelete(s);
    QVERIFY(f.context.windows().openStickers().isEmpty());
    const Row r = f.noteRow(id);
    QCOMPARE(r.text(QStringLiteral("S_Visible")), QStringLiteral("N"));
    QCOMPARE(r.integer(QStringLiteral("S_Color")), qint64(0x00FFFF));
    QCOMPARE(r.integer(QStringLiteral("S_Left")), bounds.left());
    QCOMPARE(r.integer(QStringLiteral("S_Top")), bounds.top());
    QCOMPARE(r.integer(QStringLiteral("S_Width")), 320);
    QCOMPARE(r.integer(QStringLiteral("S_Height")), 220);
    QCOMPARE(r.text(QStringLiteral("S_OnTop")), QStringLiteral("N"));
    QCOMPARE(r.integer(QStringLiteral("S_Transparency")), 153);

    // Reopened, it is as it was left; "None" writes 0.
    s = f.open(RecordKind::Note, id);
    QCOMPARE(s->geometry(), bounds);
    QCOMPARE(s->alpha(), std::optional<int>(153));
    QVERIFY(s->transparencyLevelItem(153)->isChecked());
    // The item at 255 means fully opaque. It is stored as 0 and not as 255, and both read back as
    // no translucency.
    s->transparencyLevelItem(255)->trigger();
    QCOMPARE(s->windowOpacity(), 1.0);
    f.closeAndDelete(s);
    QCOMPARE(f.noteRow(id).integer(QStringLiteral("S_Transparency")), 0);
}

void TestStickers::deletedRecordTakesNothing()
{
    Fixture f;
    MessageRecorder recorder;
    const qint64 id = f.note(QStringLiteral("Gone"));
    RecordSticker *s = f.open(RecordKind::Note, id);
    // Deleted directly, without the event, so the sticker stays open and meets the missing row
    // only when it closes.
    QCOMPARE(f.db.deleteById(QStringLiteral("Notes"), id), WriteResult::Ok);
    s->resize(300, 300);
    f.closeAndDelete(s);
    QVERIFY(f.context.windows().openStickers().isEmpty());
    // A missing row is no error for the user, unlike a write that fails. The save must not bring
    // the record back either.
    QVERIFY(recorder.messages.isEmpty());
    QVERIFY(!f.db.readById(QStringLiteral("Notes"), id).value());
}

// Even a cancelled choice marks the sticker, so its next save happens although the colour is the
// same.
void TestStickers::cancelledCustomColorKeepsTheColourAndMarks()
{
    Fixture f;
    const qint64 id = f.note(QStringLiteral("Custom"));
    RecordSticker *s = f.open(RecordKind::Note, id);
    bool guarded = false;
    std::optional<QColor> answer;
    // The chooser replaces the dialog. It returns the answer variable, held by reference: empty
    // stands for cancel, and setting it later changes what the next choice gives. It also checks
    // that the dialog would start from the current colour.
    s->setColorChooser([&](QWidget *, const QColor &initial) {
        guarded = initial == toQColor(NoteColors[4]);
        return answer;
    });
    QVERIFY(!s->isMarked());
    // Index 10 is the custom colour, after the ten presets 0 to 9.
    s->colorItem(10)->trigger();
    QVERIFY(guarded);
    QCOMPARE(s->stickerColor(), NoteColors[4]);
    QVERIFY(s->isMarked());
    answer = QColor(10, 20, 30);
    s->colorItem(10)->trigger();
    QCOMPARE(s->stickerColor(), ColorValues::rgb(10, 20, 30));
}

// Three stickers in different states: one moved, one recoloured and one already closed. Losing the
// focus must write the first two and leave the third stored as closed.
void TestStickers::deactivationWritesEveryChangedSticker()
{
    Fixture f;
    const qint64 a = f.note(QStringLiteral("A"));
    const qint64 b = f.note(QStringLiteral("B"));
    const qint64 c = f.note(QStringLiteral("C"));
    RecordSticker *sa = f.open(RecordKind::Note, a);
    RecordSticker *sb = f.open(RecordKind::Note, b);
    RecordSticker *sc = f.open(RecordKind::Note, c);
    sa->move(11, 12);
    sb->colorItem(1)->trigger();
    f.closeAndDelete(sc);
    QVERIFY(sa->isMarked() && sb->isMarked());
    // Emitted by hand, as a test cannot rely on the desktop to take the focus away.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!sa->isMarked() && !sb->isMarked());
    QCOMPARE(f.noteRow(a).integer(QStringLiteral("S_Left")), 11);
    // Deactivation is not closing, so the record stays stored as open.
    QCOMPARE(f.noteRow(a).text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
    QCOMPARE(f.noteRow(b).integer(QStringLiteral("S_Color")), qint64(storedColorValue(NoteColors[1])));
    QCOMPARE(f.noteRow(b).text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
    QCOMPARE(f.noteRow(c).text(QStringLiteral("S_Visible")), QStringLiteral("N"));
}

// Separates quitting from closing: a user's close stores "N", while the end of the program must
// leave "Y" for the next start.
void TestStickers::quitKeepsThemOpenForTheNextStart()
{
    Fixture f;
    const qint64 a = f.note(QStringLiteral("A"));
    const qint64 n = f.note(QStringLiteral("Not open"));
    const qint64 b = f.note(QStringLiteral("B"));
    RecordSticker *sa = f.open(RecordKind::Note, a);
    f.open(RecordKind::Note, b);
    sa->setGeometry(50, 60, 250, 150);
    sa->colorItem(6)->trigger();
    // Quitting writes what changed and keeps them stored as open.
    f.manager->saveChanged();
    // Destroying the manager with stickers still open must not count as closing them. It follows
    // saveChanged(), which has already written the changes.
    f.manager.reset();
    QCOMPARE(f.noteRow(a).text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
    QCOMPARE(f.noteRow(b).text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
    // The record between the two was never shown, so its column is still null and the reopening
    // has to skip it.
    QVERIFY(f.noteRow(n).isNull(QStringLiteral("S_Visible")));

    // The next start reopens them as they were, writing nothing.
    f.manager = std::make_unique<StickerManager>(f.context, StickerServices{});
    // The stamp is taken after the new manager exists, so a write by the reopening alone would
    // change it.
    const auto before = f.db.changeStamp();
    f.manager->reopenStickers();
    QVERIFY(f.db.changeStamp() == before);
    const QList<RecordSticker *> open = f.manager->stickers();
    QCOMPARE(open.size(), 2);
    // The stickers come back in the order of their records, a before b.
    QCOMPARE(open.at(0)->recordId(), a);
    QCOMPARE(open.at(0)->geometry(), QRect(50, 60, 250, 150));
    QCOMPARE(open.at(0)->stickerColor(), NoteColors[6]);
    QCOMPARE(open.at(1)->recordId(), b);
}

void TestStickers::placeOnNoScreenMovesWithoutMarking()
{
    Fixture f;
    const qint64 id = f.note(QStringLiteral("Far"), RowValues()
                                                      .setInt(QStringLiteral("S_Left"), 9000)
                                                      .setInt(QStringLiteral("S_Top"), 9000)
                                                      .setInt(QStringLiteral("S_Width"), 250)
                                                      .setInt(QStringLiteral("S_Height"), 150)
                                                      .setText(QStringLiteral("S_OnTop"), QStringLiteral("Y")));
    // Replaces the fixture's manager before a sticker is open, with a single screen of 800 x 600
    // so that the result does not depend on the real desktop.
    f.manager = std::make_unique<StickerManager>(
        f.context, StickerServices{nullptr, {}, [] { return QList<QRect>{QRect(0, 0, 800, 600)}; }});
    RecordSticker *s = f.open(RecordKind::Note, id, false);
    // Pulled back to the lower right of the screen: 800 - 250 = 550 and 600 - 150 = 450.
    QCOMPARE(s->geometry(), QRect(550, 450, 250, 150));
    // The move came from the program and not the user. It leaves no mark, so saving the changes
    // keeps the stored 9000.
    QVERIFY(!s->isMarked());
    f.manager->saveChanged();
    QCOMPARE(f.noteRow(id).integer(QStringLiteral("S_Left")), 9000);
}

void TestStickers::failedWriteIsReportedOnce()
{
    Fixture f;
    MessageRecorder recorder;
    const qint64 id = f.note(QStringLiteral("Locked"));
    RecordSticker *s = f.open(RecordKind::Note, id);
    // The trigger makes every update of the table fail. It is created after the sticker is open,
    // because the first showing writes to the row itself.
    QVERIFY(f.db.exec(QStringLiteral("CREATE TRIGGER NoWrites BEFORE UPDATE ON Notes BEGIN SELECT RAISE(ABORT, 'no'); END")));
    s->move(5, 5);
    QVERIFY(!s->saveState(false));
    // The second failure is silent: one message is enough until a save succeeds.
    QVERIFY(!s->saveState(false));
    QCOMPARE(recorder.messages.size(), 1);
    // The sticker stays marked after a failure, so the change is not lost and the next save tries
    // again.
    QVERIFY(s->isMarked());
    QVERIFY(f.db.exec(QStringLiteral("DROP TRIGGER NoWrites")));
    QVERIFY(s->saveState(false));
    QVERIFY(!s->isMarked());
    QCOMPARE(f.noteRow(id).integer(QStringLiteral("S_Left")), 5);
    QVERIFY(f.db.exec(QStringLiteral("CREATE TRIGGER NoWrites BEFORE UPDATE ON Notes BEGIN SELECT RAISE(ABORT, 'no'); END")));
    // The sticker is not marked now, yet saveState() still writes and so fails. The success in
    // between has re-armed the message, hence the second one.
    QVERIFY(!s->saveState(false));
    QCOMPARE(recorder.messages.size(), 2);
}

// The database is changed directly and the event sent by hand, since a sticker reads its record
// again only when told. Showing the new content is no change of the sticker and must not mark it.
void TestStickers::recordChangesShowAndDeletesClose()
{
    Fixture f;
    const qint64 note = f.note(QStringLiteral("Old"), RowValues().setBlob(QStringLiteral("Notes"), storedText("old")));
    RecordSticker *s = f.open(RecordKind::Note, note);
    f.db.updateById(QStringLiteral("Notes"), note, RowValues().setText(QStringLiteral("Title"), QStringLiteral("New")).setBlob(QStringLiteral("Notes"), storedText("new")));
    emit f.context.events().recordChanged(RecordKind::Note, note);
    QCOMPARE(s->titleLabel()->text(), QStringLiteral("New"));
    QCOMPARE(s->windowTitle(), QStringLiteral("Notes - New"));
    QCOMPARE(s->viewer()->toPlainText(), QStringLiteral("new"));
    QVERIFY(!s->isMarked());

    const qint64 task = f.db.append(QStringLiteral("Tasks"), RowValues()
                                                                 .setText(QStringLiteral("Task"), QStringLiteral("Dentist"))
                                                                 .setBlob(QStringLiteral("Description"), storedText("bring card")))
                            .value();
    RecordSticker *t = f.open(RecordKind::Appointment, task);
    QCOMPARE(t->windowTitle(), QStringLiteral("Appointments - Dentist"));
    // Emptying the description closes the appointment's sticker, although the record itself still
    // exists.
    f.db.updateById(QStringLiteral("Tasks"), task, RowValues().setBlob(QStringLiteral("Description"), QByteArray()));
    emit f.context.events().recordChanged(RecordKind::Appointment, task);
    // The closed sticker is deleted later, so the pending deletion is delivered before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.manager->stickerOf(RecordKind::Appointment, task));

    f.db.deleteById(QStringLiteral("Notes"), note);
    emit f.context.events().recordDeleted(RecordKind::Note, note);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.context.windows().openStickers().isEmpty());
}

void TestStickers::addressContentMatchesThePreview()
{
    Fixture f;
    // Adds a contact born on 29 February 2000. A null photo leaves the column unset, which differs
    // from the damaged one that holds bytes no decoder accepts.
    const auto contact = [&f](const QString &title, const QByteArray &photo) {
        RowValues v;
        v.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), title);
        v.setMoment(QStringLiteral("Birthday"), Moment::fromDate(QDate(2000, 2, 29)));
        if (!photo.isNull())
            v.setBlob(QStringLiteral("Photo"), photo);
        return f.db.append(QStringLiteral("AddressBook"), v).value();
    };
    const qint64 plain = contact(QStringLiteral("Ann & Bob"), {});
    const qint64 pictured = contact(QStringLiteral("Pictured"), pngPhoto());
    const qint64 damaged = contact(QStringLiteral("Damaged"), QByteArray("not a picture"));

    // 1 March of a common year counts as the birthday of someone born on 29 February.
    RecordSticker *s = f.open(RecordKind::Address, plain);
    QCOMPARE(s->windowTitle(), QStringLiteral("Address Book - Ann & Bob"));
    QCOMPARE(s->titleLabel()->text(), QStringLiteral("Ann & Bob"));
    QTextTable *table = firstTable(s->viewer()->document());
    QVERIFY(table);
    // Without a photo the table has two rows. With one it has five, and the photo's cell spans
    // them all.
    QCOMPARE(table->rows(), 2);
    QVERIFY(s->viewer()->toPlainText().contains(QStringLiteral("26")));
    // Closed before the clock is moved: while it is open, showing it again would only raise it and
    // the age would stay at 26.
    f.closeAndDelete(s);
    f.clock.set(Moment::fromDateTime(QDate(2026, 2, 28), QTime(10, 0)).value());
    s = f.open(RecordKind::Address, plain);
    QVERIFY(s->viewer()->toPlainText().contains(QStringLiteral("25")));

    s = f.open(RecordKind::Address, pictured);
    table = firstTable(s->viewer()->document());
    QCOMPARE(table->rows(), 5);
    QCOMPARE(table->cellAt(0, 0).rowSpan(), 5);
    // Beside the photo at the sticker's first size, the birthday and its label keep their words
    // whole instead of a letter a line; narrower still, the label gives way first, and wider
    // the label has its full width again.
    const auto laidOut = [s] {
        QTextDocument *doc = s->viewer()->document();
        doc->documentLayout()->documentSize();
        return firstTable(doc);
    };
    QCOMPARE(s->size(), QSize(261, 166));
    table = laidOut();
    QVERIFY(wordsWhole(table->cellAt(0, 1)));
    QVERIFY(wordsWhole(table->cellAt(0, 2)));
    // Column 1 holds the label and gives up width before the value in column 2 does.
    QVERIFY(table->format().columnWidthConstraints().at(1).rawValue() < AddressDetailsDocument::LabelWidth);
    s->resize(600, 300);
    table = laidOut();
    QCOMPARE(table->format().columnWidthConstraints().at(1).rawValue(), qreal(AddressDetailsDocument::LabelWidth));
    // At 600 pixels the birthday fits on one line, so the narrow layout has been fully undone.
    QCOMPARE(table->cellAt(0, 2).firstCursorPosition().block().layout()->lineCount(), 1);
    // A photo that does not decode shows none.
    s = f.open(RecordKind::Address, damaged);
    QCOMPARE(firstTable(s->viewer()->document())->rows(), 2);
}

void TestStickers::titleIsShortenedAndGrowsBack()
{
    Fixture f;
    const QString title = QStringLiteral("A rather long title that cannot fit a small sticker at all");
    RecordSticker *s = f.open(RecordKind::Note, f.note(title));
    // The smallest size a sticker can have, where the title is cut hardest.
    s->resize(180, 100);
    const QString narrow = s->titleLabel()->text();
    QVERIFY(narrow.endsWith(QStringLiteral("...")));
    // Without its three dots the shortened title must be a true beginning of the full one.
    QVERIFY(title.startsWith(narrow.chopped(3)));
    QVERIFY(QFontMetrics(s->titleLabel()->font()).horizontalAdvance(narrow) <= s->titleLabel()->width());
    s->resize(260, 100);
    const QString wider = s->titleLabel()->text();
    QVERIFY(wider.size() > narrow.size());
    s->resize(900, 100);
    // The full title can return only if the sticker keeps it apart from the label's text. The
    // window title is not shortened at all.
    QCOMPARE(s->titleLabel()->text(), title);
    QCOMPARE(s->windowTitle(), QStringLiteral("Notes - ") + title);
}

void TestStickers::leftBorderStopsAtTheMinimumWidth()
{
    Fixture f;
    RecordSticker *s = f.open(RecordKind::Note, f.note(QStringLiteral("Drag")));
    QVERIFY(QTest::qWaitForWindowExposed(s));
    // The right edge before the drag. It must be the same afterwards, when the width has hit its
    // limit.
    const int right = s->geometry().right();
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(2, 80));
    QCOMPARE(s->resizeSide(), StickerGeometry::Side::Left);
    // The event names the left button as held, as in a real drag. Moving the left edge by 150
    // would leave 261 - 150 = 111 pixels, so the width stops at 180.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 80), s->mapToGlobal(QPointF(150, 80)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(s, &move);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(2, 80));
    QCOMPARE(s->width(), 180);
    QCOMPARE(s->geometry().right(), right);
    QVERIFY(s->isMarked());
}

void TestStickers::linkOpensTheNoteAndF1TheHelp()
{
    Fixture f;
    MessageRecorder recorder;
    QList<std::pair<RecordKind, std::optional<qint64>>> opened;
    RecordLinkFollower follower(f.shell, [&opened](RecordKind kind, std::optional<qint64> id) { opened.append({kind, id}); });
    f.context.hooks().setLinkFollower(&follower);
    HelpService help(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"), f.shell);
    QList<std::pair<RecordKind, qint64>> wentTo;
    // This manager gets the help and a function that only notes which record the title leads to.
    // The list of screens stays empty.
    f.manager = std::make_unique<StickerManager>(
        f.context, StickerServices{&help, [&wentTo](RecordKind kind, qint64 id) { wentTo.append({kind, id}); }, {}});
    const qint64 target = f.note(QStringLiteral("Target"));
    // The last part of the link is the id of the target record, which must therefore be added
    // first.
    const qint64 id = f.note(QStringLiteral("Links"), RowValues().setBlob(
        QStringLiteral("Notes"), storedText(QStringLiteral("see "), QStringLiteral("AmbrDB-5-%1").arg(target))));
    RecordSticker *s = f.open(RecordKind::Note, id);
    QApplication::setActiveWindow(s);
    // A key press goes to the active window, so F1 below depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(s));
    QTextCursor c(s->viewer()->document());
    // "see " takes positions 0 to 3 and the link text starts at 4, so 6 is inside it. cursorRect()
    // is in viewport coordinates, which is why the viewport is clicked.
    c.setPosition(6);
    QTest::mouseClick(s->viewer()->viewport(), Qt::LeftButton, {}, s->viewer()->cursorRect(c).center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first, RecordKind::Note);
    QCOMPARE(opened.first().second, std::optional<qint64>(target));
    // A link to a record stays inside the program and must not reach the shell.
    QVERIFY(f.shell.urls.isEmpty());

    // The title goes to the record.
    QTest::mouseClick(s->titleLabel(), Qt::LeftButton);
    QCOMPARE(wentTo, (QList<std::pair<RecordKind, qint64>>{{RecordKind::Note, id}}));

    QTest::keyClick(s, Qt::Key_F1);
    QCOMPARE(f.shell.urls.size(), 1);
    QVERIFY(f.shell.urls.first().toLocalFile().endsWith(QStringLiteral("help/stickers.html")));
    QVERIFY(recorder.messages.isEmpty());
    // The follower is a local that dies before the fixture, so the hook must not keep pointing at
    // it.
    f.context.hooks().setLinkFollower(nullptr);
}

void TestStickers::toolbarButtonsOpenTheSelectedRecord()
{
    Fixture f;
    RecordingWorkspace workspace;
    // The toolbar belongs to the main window and the selection to the workspace.
    // connectMainWindow() ties both to the manager.
    MainWindow window(f.context, &workspace);
    f.manager->connectMainWindow(window, workspace);
    using View = MainWindow::PageView;
    const auto button = [&window](View view) { return window.toolAction(view, MainWindow::Tool::Sticker); };
    QVERIFY(!button(View::Passwords));

    // The lists enable them by the selection; nothing selected (a folder row, no event): nothing.
    for (View view : {View::DayList, View::TimeGrid, View::AddressBook, View::Notes}) {
        // A disabled action ignores trigger(), so the buttons are enabled by hand to reach the
        // case of an empty selection.
        button(view)->setEnabled(true);
        button(view)->trigger();
    }
    QVERIFY(f.context.windows().openStickers().isEmpty());

    const qint64 task = f.db.append(QStringLiteral("Tasks"), RowValues().setText(QStringLiteral("Task"), QStringLiteral("T"))).value();
    const qint64 person = f.db.append(QStringLiteral("AddressBook"), RowValues().setText(QStringLiteral("Title"), QStringLiteral("P"))).value();
    const qint64 note = f.note(QStringLiteral("N"));
    workspace.selected = {{MainPage::Appointments, QString::number(task)},
                          {MainPage::AddressBook, QString::number(person)},
                          {MainPage::Notes, QString::number(note)}};
    button(View::TimeGrid)->trigger();
    QVERIFY(f.manager->stickerOf(RecordKind::Appointment, task));
    // The day list and the time grid share the selected appointment. The second press finds its
    // sticker open, so four presses give three stickers.
    button(View::DayList)->trigger();
    button(View::AddressBook)->trigger();
    button(View::Notes)->trigger();
    QCOMPARE(f.context.windows().openStickers().size(), 3);
    QVERIFY(f.manager->stickerOf(RecordKind::Address, person));
    RecordSticker *noteSticker = f.manager->stickerOf(RecordKind::Note, note);
    QVERIFY(noteSticker);

    // Exit writes what changed; the windows closing then keep them stored as open.
    noteSticker->move(33, 44);
    // After this signal a close no longer counts as the user's, so the loop below must leave "Y"
    // in the rows.
    emit window.exiting();
    for (RecordSticker *s : f.manager->stickers())
        s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.context.windows().openStickers().isEmpty());
    QCOMPARE(f.noteRow(note).integer(QStringLiteral("S_Left")), 33);
    QCOMPARE(f.noteRow(note).text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
    QCOMPARE(f.row(QStringLiteral("Tasks"), task).text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
}

void TestStickers::menuHoldsTheItemsInOrder()
{
    // Needs translucency support, otherwise the transparency item is hidden.
    Fixture f(true);
    RecordSticker *s = f.open(RecordKind::Note, f.note(QStringLiteral("Menu")));
    QStringList items;
    for (QAction *a : s->stickerMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{QStringLiteral("Color"), QStringLiteral("Transparency"), QStringLiteral("Always on top"),
                                 QStringLiteral("Go To"), QStringLiteral("-"), QStringLiteral("Close")}));
    QStringList colors;
    // The first direct submenu is the colour menu. Menus nested deeper are left out of the search.
    for (QAction *a : s->stickerMenu()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly).first()->actions())
        colors << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Ten presets, a separator and the custom item make twelve. The separator at position 10
    // shifts the custom item to position 11, although its colour index is 10.
    QCOMPARE(colors.size(), 12);
    QCOMPARE(colors.first(), QStringLiteral("Color #1"));
    QCOMPARE(colors.at(10), QStringLiteral("-"));
    QCOMPARE(colors.last(), QStringLiteral("Custom..."));
    // The label counts transparency and the stored number opacity: 51 of 255 is 20% opaque, so 80%
    // transparent.
    QCOMPARE(s->transparencyLevelItem(51)->text(), QStringLiteral("Level 80%"));
    QVERIFY(s->onTopItem()->isChecked());
}

// Widgets need a full QApplication, so this program wants a platform plugin to run.
QTEST_MAIN(TestStickers)
#include "tst_stickers.moc"
