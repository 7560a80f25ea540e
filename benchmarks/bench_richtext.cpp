// Loading and storing a long rich-text document (50 pages with pictures and tables), the plain
// text of a stored 10,000-word document as Find and the previews read it, and RTF of the long
// document and of a 290-page report of 5,000 tables beside the stored form of each; opening a note of eight photos;
// opening the long document in a note editor's rich text to its first paint; the caret in a word of a
// million letters; a 10 MB line opened in a note editor, selected whole, copied (each format as
// a pasting program asks for it), dragged, saved and exported.
#include "benchmain.h"
#include "residentmemory.h"
#include "richtext/clipboard.h"
#include "richtext/hyperlinks.h"
#include "richtext/picturefile.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/editorclipboard.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexthost.h"
#include "richtext/ui/richtextpages.h"
#include "richtext/ui/richtextview.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include <unistd.h>

using namespace RichText;

namespace {

const QStringList words = QStringLiteral(
    "the appointment reminder note password address record calendar meeting project review "
    "budget quarter summary detail contact phone office morning evening weekly monthly")
                              .split(QLatin1Char(' '));

QImage picture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8)
            p.fillRect(x, y, 8, 8, QColor::fromHsv((x + y + seed * 37) % 360, 160, 220));
    return image;
}

// Paragraphs of about 50 words with bold words and a link now and then; about 500 words a page.
void addParagraphs(QTextCursor &c, int paragraphs, int &wordIndex)
{
    const QTextCharFormat normal = standardTextStyle(NormalText);
    const QTextCharFormat heading = standardTextStyle(Heading);
    const QTextCharFormat link = linkVariant(standardTextStyle(NormalText));
    for (int p = 0; p < paragraphs; ++p) {
        c.insertBlock(standardParagraphStyle(p % 7 == 0 ? Centered : ParagraphStyle), normal);
        QString run;
        for (int w = 0; w < 50; ++w, ++wordIndex) {
            run += words.at(wordIndex % words.size()) + QLatin1Char(' ');
            if (w == 20) {
                c.insertText(run, normal);
                run.clear();
                c.insertText(QStringLiteral("important "), heading);
            } else if (w == 35 && p % 3 == 0) {
                c.insertText(run, normal);
                run.clear();
                insertTaggedText(c, QStringLiteral("record"), QStringLiteral("AmbrDB-5-%1").arg(p), link);
                c.insertText(QStringLiteral(" "), normal);
            }
        }
        c.insertText(run, normal);
    }
}

QTextDocument *longDocument()
{
    auto *doc = new QTextDocument;
    prepareDocument(doc);
    QTextCursor c(doc);
    int wordIndex = 0;
    for (int page = 0; page < 50; ++page) {
        addParagraphs(c, 10, wordIndex);
        c.insertBlock();
        insertPicture(c, picture(page % 10 == 0 ? 320 : 64, page % 10 == 0 ? 240 : 48, page));
        if (page % 5 == 0) {
            c.insertBlock();
            QTextTable *table = insertStandardTable(c, 5, 4);
            for (int r = 0; r < 5; ++r)
                for (int col = 0; col < 4; ++col)
                    table->cellAt(r, col).firstCursorPosition().insertText(words.at((r * 4 + col) % words.size()));
            c.movePosition(QTextCursor::End);
        }
    }
    return doc;
}

QByteArray wordsDocument(int count)
{
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    int wordIndex = 0;
    addParagraphs(c, count / 50, wordIndex);
    return saveDocument(&doc);
}

void saveLongDocument(benchmark::State &state)
{
    std::unique_ptr<QTextDocument> doc(longDocument());
    QByteArray bytes;
    for (auto _ : state) {
        bytes = saveDocument(doc.get());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(saveLongDocument)->Unit(benchmark::kMillisecond);

void loadLongDocument(benchmark::State &state)
{
    std::unique_ptr<QTextDocument> source(longDocument());
    const QByteArray bytes = saveDocument(source.get());
    for (auto _ : state) {
        QTextDocument doc;
        if (loadDocument(bytes, &doc) != LoadResult::Document)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(loadLongDocument)->Unit(benchmark::kMillisecond);

// A note that is one word of a million letters, read and laid out at a line's width: the
// breaks the program puts in keep this in seconds (without them the layout takes minutes).
void layOutMillionLetterWord(benchmark::State &state)
{
    const QByteArray word(1000000, 'x');
    for (auto _ : state) {
        QTextDocument doc;
        loadDocument(word, &doc);
        doc.setTextWidth(500);
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
}
BENCHMARK(layOutMillionLetterWord)->Unit(benchmark::kMillisecond);

// One paragraph of `state.range(0)` characters of words laid out whole at a line's width, as Qt
// does again at each change of it: what sets the length from which a paragraph is cut into pieces.
void layOutOneParagraph(benchmark::State &state)
{
    QString text;
    for (int i = 0; text.size() < state.range(0); ++i)
        text += words.at(i % words.size()) + QLatin1Char(' ');
    text.truncate(state.range(0));
    for (auto _ : state) {
        QTextDocument doc;
        prepareDocument(&doc);
        QTextCursor(&doc).insertText(text, standardTextStyle(NormalText));
        doc.setTextWidth(500);
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
}
BENCHMARK(layOutOneParagraph)->Arg(5000)->Arg(20000)->Arg(50000)->Arg(100000)->Arg(200000)->Arg(500000)
    ->Unit(benchmark::kMillisecond);

// A note editor's window in miniature: the two pages over the rich text, at the editor's size.
class NoteWindow : public QWidget, public RichTextHost
{
public:
    NoteWindow()
    {
        resize(528, 377);
        editor = new RichTextEditor(RichTextEditor::Layout::TwoPage, this, nullptr, this, 3);
        auto *pages = new RichTextPages(editor);
        auto *general = new QVBoxLayout(pages->generalPage());
        general->addWidget(editor->generalPane());
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(pages);
        pages->showPage(RichTextEditor::Page::General);
        editor->view(RichTextEditor::Page::General)->viewport()->installEventFilter(this);
    }
    QWidget *controlBeforeEditor() const override { return nullptr; }
    QWidget *okButton() const override { return nullptr; }
    QWidget *hostWindow() const override { return const_cast<NoteWindow *>(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QWidget::eventFilter(watched, event);
    }
    RichTextEditor *editor = nullptr;
    bool painted = false;
};

// Opening the long document in a note editor, as loadLongDocument loads it: load, show, until the
// text's first paint (timed on the wall clock, the paint included). state.range(0): 0 the window
// is built before the clock starts, 1 its building is timed too.
void openLongNoteInEditor(benchmark::State &state)
{
    std::unique_ptr<QTextDocument> source(longDocument());
    const QByteArray bytes = saveDocument(source.get());
    const bool built = state.range(0) != 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<NoteWindow>();
        if (!built)
            clock.start();
        window->editor->load(bytes);
        window->editor->showStarted();
        window->show();
        while (!window->painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetLabel(built ? "windowBuiltInside" : "windowBuiltBefore");
}
BENCHMARK(openLongNoteInEditor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void plainTextOf10000Words(benchmark::State &state)
{
    const QByteArray bytes = wordsDocument(10000);
    for (auto _ : state) {
        const QString text = plainTextOfStored(bytes);
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(plainTextOf10000Words)->Unit(benchmark::kMicrosecond);

void rtfLongDocument(benchmark::State &state)
{
    std::unique_ptr<QTextDocument> doc(longDocument());
    QByteArray bytes;
    for (auto _ : state) {
        bytes = RtfWriter::toRtf(*doc);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(rtfLongDocument)->Unit(benchmark::kMillisecond);

// A report as the print paths build it: a title line and a 4 x 2 table of captions and values
// per record, 5,000 records on about 290 pages.
QTextDocument *tableReport()
{
    // Without a layout: neither writer reads it, and laying out 5,000 tables would take minutes
    // of set-up.
    auto *doc = new QTextDocument;
    QTextCursor c(doc);
    const QTextCharFormat caption = standardTextStyle(Subheading);
    const QTextCharFormat value = standardTextStyle(NormalText);
    for (int record = 0; record < 5000; ++record) {
        c.insertText(QStringLiteral("Record %1").arg(record), standardTextStyle(Heading));
        QTextTable *table = insertStandardTable(c, 4, 2);
        for (int r = 0; r < 4; ++r) {
            table->cellAt(r, 0).firstCursorPosition().insertText(words.at(r), caption);
            table->cellAt(r, 1).firstCursorPosition().insertText(
                words.at((record + r) % words.size()) + QLatin1Char(' ') + words.at((record * 3 + r) % words.size()), value);
        }
        c.movePosition(QTextCursor::End);
    }
    return doc;
}

void saveTableReport(benchmark::State &state)
{
    std::unique_ptr<QTextDocument> doc(tableReport());
    QByteArray bytes;
    for (auto _ : state) {
        bytes = saveDocument(doc.get());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(saveTableReport)->Unit(benchmark::kMillisecond);

void rtfTableReport(benchmark::State &state)
{
    std::unique_ptr<QTextDocument> doc(tableReport());
    QByteArray bytes;
    for (auto _ : state) {
        bytes = RtfWriter::toRtf(*doc);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(rtfTableReport)->Unit(benchmark::kMillisecond);

// Resident memory of the process now, in MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

// Opening a note of eight 12-megapixel photos as an editor shows it: load, lay out at a page
// width, draw the first screen (400 x 300). "decodes" counts the pictures decoded for it;
// "aboveEmptyMB" is the memory the open note holds above the same empty document.
void openNoteOfEightPhotos(benchmark::State &state)
{
    static const QByteArray stored = [] {
        QTextDocument doc;
        prepareDocument(&doc);
        QTextCursor c(&doc);
        const QImage photo = picture(4000, 3000, 3);
        for (int i = 0; i < 8; ++i)
            insertPicture(c, photo);
        return saveDocument(&doc);
    }();
    int decodes = 0;
    double above = 0;
    for (auto _ : state) {
        const double before = residentMb();
        QTextDocument doc;
        loadDocument(stored, &doc);
        doc.setPageSize(QSizeF(600, -1));
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
        QImage screen(400, 300, QImage::Format_RGB32);
        QPainter p(&screen);
        doc.drawContents(&p, QRectF(0, 0, 400, 300));
        p.end();
        decodes = PictureStore::find(&doc)->decodeCount();
        above = std::max(above, residentMb() - before);
    }
    state.counters["decodes"] = decodes;
    state.counters["aboveEmptyMB"] = above;
}
BENCHMARK(openNoteOfEightPhotos)->Unit(benchmark::kMillisecond);

const QByteArray &cameraJpeg()
{
    static const QByteArray bytes = [] {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        picture(4000, 3000, 5).save(&buffer, "jpeg", 90);
        return out;
    }();
    return bytes;
}

// The same note with the photos kept as the JPEG files they came from.
void openNoteOfEightJpegPhotos(benchmark::State &state)
{
    static const QByteArray stored = [] {
        QTextDocument doc;
        prepareDocument(&doc);
        QTextCursor c(&doc);
        for (int i = 0; i < 8; ++i)
            insertPictureBytes(c, cameraJpeg());
        return saveDocument(&doc);
    }();
    for (auto _ : state) {
        QTextDocument doc;
        loadDocument(stored, &doc);
        doc.setPageSize(QSizeF(600, -1));
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
        QImage screen(400, 300, QImage::Format_RGB32);
        QPainter p(&screen);
        doc.drawContents(&p, QRectF(0, 0, 400, 300));
    }
    state.counters["storedMB"] = double(stored.size()) / (1024 * 1024);
}
BENCHMARK(openNoteOfEightJpegPhotos)->Unit(benchmark::kMillisecond);

// Insert > Picture of a 12-megapixel camera JPEG. The file is read and checked on a worker
// thread (readWorker); the GUI thread inserts the kept bytes, lays the note out and draws the
// first screen (guiThread).
void insertCameraJpeg(benchmark::State &state)
{
    const bool worker = state.range(0) != 0;
    int decodes = 0;
    for (auto _ : state) {
        if (worker) {
            benchmark::DoNotOptimize(pictureForDocument(cameraJpeg()));
            continue;
        }
        QTextDocument doc;
        prepareDocument(&doc);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Holiday"));
        c.insertBlock();
        insertPictureBytes(c, cameraJpeg());
        doc.setPageSize(QSizeF(600, -1));
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
        QImage screen(400, 300, QImage::Format_RGB32);
        QPainter p(&screen);
        doc.drawContents(&p, QRectF(0, 0, 400, 300));
        p.end();
        decodes = PictureStore::find(&doc)->decodeCount();
    }
    state.counters["decodes"] = decodes;
    state.SetLabel(worker ? "readWorker" : "guiThread");
    state.counters["jpegMB"] = double(cameraJpeg().size()) / (1024 * 1024);
}
BENCHMARK(insertCameraJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// A note of one word of a million letters (a vCard's), shown in a note editor with the caret in
// the word. state.range(0): 0 one paint of the view as each blink of the caret asks for it, the
// caret drawn; 1 a click's hit test in the word; 2 a letter typed, then the paint and a click.
void caretInMillionLetterWord(benchmark::State &state)
{
    QTextDocument source;
    setPlainTextDocument(&source, QString(1000000, QLatin1Char('b')));
    NoteWindow window;
    window.editor->load(saveDocument(&source));
    window.editor->showStarted();
    window.show();
    while (!window.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    RichTextView *view = window.editor->view(RichTextEditor::Page::General);
    QTextDocument *doc = view->document();
    QTextCursor caret(doc);
    caret.setPosition(10);
    view->setTextCursor(caret);
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = caret.position();
    context.clip = QRectF(view->viewport()->rect());
    QImage surface(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QPoint inWord(view->viewport()->width() / 2, 5);
    for (auto _ : state) {
        if (state.range(0) == 2)
            caret.insertText(QStringLiteral("c"));
        if (state.range(0) != 1) {
            QPainter painter(&surface);
            doc->documentLayout()->draw(&painter, context);
        }
        if (state.range(0) != 0)
            benchmark::DoNotOptimize(view->cursorForPosition(inWord).position());
    }
    state.counters["residentMiB"] = double(statusKiB("VmRSS")) / 1024;
    state.SetLabel(state.range(0) == 0 ? "paint" : state.range(0) == 1 ? "click" : "typeThenPaintAndClick");
}
BENCHMARK(caretInMillionLetterWord)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A 10 MB line of a file added as an appointment's description (File > Add from): its stored form
// written, loaded into a note editor's view and shown, until the first paint (wall clock).
// state.range(0): 0 one word of ten million letters, 1 words of 5 to 10 letters. Counters: the
// time until the whole text is laid out, the opening's turn of the event loop (load and show), and
// the longest turn after it until all is laid out (each pass of the event loop one).
void openTenMegabyteLineInEditor(benchmark::State &state)
{
    QString line;
    line.reserve(10'000'000);
    for (int i = 0; line.size() < 10'000'000; ++i) {
        if (state.range(0) == 0) {
            line.fill(QLatin1Char('B'), 10'000'000);
            break;
        }
        line += QString(5 + i % 6, QChar(u'a' + i % 26)) + QLatin1Char(' ');
    }
    line.truncate(10'000'000);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<NoteWindow>();
        window->editor->load(storedPlainText({line}));
        window->editor->showStarted();
        window->show();
        const qint64 opening = clock.nsecsElapsed();
        qint64 longestTurn = 0;
        const auto turn = [&] {
            QElapsedTimer one;
            one.start();
            QCoreApplication::processEvents();
            longestTurn = std::max(longestTurn, one.nsecsElapsed());
        };
        while (!window->painted)
            turn();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        const QTextDocument *doc = window->editor->view(RichTextEditor::Page::General)->document();
        const auto laidOut = [doc] {
            const QTextLayout *last = doc->lastBlock().layout();
            return last && last->lineCount() > 0;
        };
        while (!laidOut() && clock.elapsed() < 60'000)
            turn();
        state.counters["laidOutMs"] = double(clock.nsecsElapsed()) / 1e6;
        state.counters["openingMs"] = double(opening) / 1e6;
        state.counters["longestTurnMs"] = double(longestTurn) / 1e6;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetLabel(state.range(0) == 0 ? "oneWord" : "words");
}
BENCHMARK(openTenMegabyteLineInEditor)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The 10 MB line of openTenMegabyteLineInEditor: one word of ten million letters, or words of 5
// to 10 letters.
QString tenMegabyteLine(bool oneWord)
{
    QString line;
    if (oneWord)
        line.fill(QLatin1Char('B'), 10'000'000);
    else
        for (int i = 0; line.size() < 10'000'000; ++i)
            line += QString(5 + i % 6, QChar(u'a' + i % 26)) + QLatin1Char(' ');
    line.truncate(10'000'000);
    return line;
}

const char *const copiedFormats[] = {"text/plain", "text/html", "text/rtf", "application/x-ambrell-richtext"};

// The 10 MB line selected whole and taken out of the document. Making the HTML once took the breaks
// out one by one, with the square of the length. state.range(0): 0 one word, 1 words;
// state.range(1): 0 Copy, the clipboard's data made (on X11 Select All makes the same for the
// primary selection); 1 to 4 that, then one format read as a program pasting it asks for it,
// after the list of formats (plain text, HTML, RTF, the stored form); 5 a drag's start: the data made and its formats
// offered; 6 the document saved. "madeMs": the data's making alone.
void copyTenMegabyteLine(benchmark::State &state)
{
    const QString line = tenMegabyteLine(state.range(0) == 0);
    QTextDocument doc;
    prepareDocument(&doc);
    loadDocument(storedPlainText({line}), &doc);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    const int what = int(state.range(1));
    double made = 0;
    for (auto _ : state) {
        if (what == 6) {
            benchmark::DoNotOptimize(saveDocument(&doc).size());
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QMimeData> data(editorCopyData(all));
        made = double(clock.nsecsElapsed()) / 1e6;
        if (what >= 1 && what <= 4) {
            // As on X11: the formats offered first, then the one taken.
            benchmark::DoNotOptimize(data->formats().size());
            benchmark::DoNotOptimize(data->data(QLatin1String(copiedFormats[what - 1])).size());
        } else if (what == 5) {
            // As a drag offers the data: its formats listed, and each tested by a view it passes over.
            const QStringList formats = data->formats();
            for (const QString &format : formats)
                benchmark::DoNotOptimize(data->hasFormat(format));
        }
    }
    state.counters["madeMs"] = made;
    static const char *const labels[] = {"copied", "plain text read", "HTML read", "RTF read",
                                         "stored form read", "drag started", "saved"};
    state.SetLabel(QStringLiteral("%1, %2")
                       .arg(QLatin1String(state.range(0) == 0 ? "oneWord" : "words"), QLatin1String(labels[what]))
                       .toStdString());
}
BENCHMARK(copyTenMegabyteLine)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6}})->Iterations(1)->Unit(benchmark::kMillisecond);

// Select All (Ctrl+A) in a note editor holding the 10 MB line, laid out whole, until the view has
// painted the selection. On X11 the key also gives the selection to the primary selection, which
// the offscreen platform has not: its data is made here as Qt makes it there. state.range(0): 0
// one word, 1 words.
void selectAllTenMegabyteLine(benchmark::State &state)
{
    NoteWindow window;
    window.editor->load(storedPlainText({tenMegabyteLine(state.range(0) == 0)}));
    window.editor->showStarted();
    window.show();
    RichTextView *view = window.editor->view(RichTextEditor::Page::General);
    const QTextDocument *doc = view->document();
    QElapsedTimer wait;
    wait.start();
    while ((!window.painted || !doc->lastBlock().layout() || doc->lastBlock().layout()->lineCount() == 0)
           && wait.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    view->setFocus();
    double key = 0, made = 0, painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->setTextCursor(QTextCursor(view->document()));
        QCoreApplication::processEvents();
        window.painted = false;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(view, &press);
        QCoreApplication::sendEvent(view, &release);
        key = double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        std::unique_ptr<QMimeData> primary(editorCopyData(view->textCursor()));
        made = double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        while (!window.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        painted = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["keyMs"] = key;
    state.counters["madeMs"] = made;
    state.counters["paintedMs"] = painted;
    if (!view->textCursor().hasSelection())
        state.SkipWithError("nothing selected");
    state.SetLabel(state.range(0) == 0 ? "oneWord" : "words");
}
BENCHMARK(selectAllTenMegabyteLine)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The exports of a description that is the 10 MB line. state.range(0): 0 one word, 1 words;
// state.range(1): 0 its text as the text and XML exports write it (from the stored form); 1 a
// report holding it saved as HTML; 2 as RTF.
void exportTenMegabyteLine(benchmark::State &state)
{
    const QByteArray stored = storedPlainText({tenMegabyteLine(state.range(0) == 0)});
    QTextDocument report;
    report.setUndoRedoEnabled(false);
    loadDocument(stored, &report);
    // As the report's window has laid it out.
    report.setTextWidth(600);
    benchmark::DoNotOptimize(report.documentLayout()->documentSize());
    HtmlOptions options;
    options.title = QStringLiteral("Ambrell Report");
    options.pictureSizes = true;
    options.linkAddress = [](const QString &tag) { return exportLinkAddress(tag); };
    qsizetype size = 0;
    for (auto _ : state) {
        switch (state.range(1)) {
        case 0: size = plainTextOfStored(stored).size(); break;
        case 1: size = documentHtml(&report, options).size(); break;
        default: size = RtfWriter::toRtf(report).size(); break;
        }
        benchmark::DoNotOptimize(size);
    }
    state.counters["characters"] = double(size);
    static const char *const labels[] = {"text export", "report as HTML", "report as RTF"};
    state.SetLabel(QStringLiteral("%1, %2")
                       .arg(QLatin1String(state.range(0) == 0 ? "oneWord" : "words"),
                            QLatin1String(labels[state.range(1)]))
                       .toStdString());
}
BENCHMARK(exportTenMegabyteLine)->ArgsProduct({{0, 1}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
