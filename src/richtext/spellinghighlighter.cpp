#include "richtext/spellinghighlighter.h"

#include "platform/spellchecker.h"
#include "richtext/spellingwords.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {
// Whether a paragraph has its marks; a paragraph without it waits for them. Kept as block data,
// which (unlike the block's user state) is no part of the document's HTML.
struct BlockMarks final : QTextBlockUserData
{
    bool marked = false;
};

bool isMarked(const QTextBlock &block)
{
    const auto *marks = dynamic_cast<const BlockMarks *>(block.userData());
    return marks && marks->marked;
}

void setMarked(QTextBlock &block, bool marked)
{
    auto *marks = dynamic_cast<BlockMarks *>(block.userData());
    if (!marks) {
        if (!marked)
            return;
        marks = new BlockMarks;
        block.setUserData(marks);
    }
    marks->marked = marked;
}

// Marked at once: enough for a typed paragraph or a short text, short of a noticeable pause.
constexpr qint64 AtOnceMs = 8;
// One slice of the rest; input is read between slices.
constexpr qint64 SliceMs = 3;
// The layout hears of marked paragraphs at most this often while slices run.
constexpr qint64 NoticeMs = 250;
// ... or once they span this much text, since a notice's layout grows with the range (besides a
// part, re-flowing the text after the range, that no range length changes).
constexpr int NoticeChars = 48000;
} // namespace

SpellingHighlighter::SpellingHighlighter(SpellChecker &checker, QObject *parent)
    : QObject(parent), m_checker(checker)
{
    connect(&m_checker, &SpellChecker::wordAccepted, this, [this](const QString &) { m_cache.clear(); });
    connect(&m_checker, &SpellChecker::checkingChanged, this, [this] { m_cache.clear(); });
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &SpellingHighlighter::runSlice);
}

SpellingHighlighter::~SpellingHighlighter() = default;

QTextCharFormat SpellingHighlighter::markFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void SpellingHighlighter::start(QTextDocument *document)
{
    if (m_document != document) {
        stop();
        m_document = document;
        if (!document)
            return;
        connect(document, &QTextDocument::contentsChange, this, &SpellingHighlighter::contentsChanged);
        connect(document, &QObject::destroyed, this, [this] {
            m_slices.stop();
            m_document = nullptr;
        });
    }
    setWaitingFrom(0, document->characterCount());
    m_pendingFirst = m_pendingLast = -1;
    m_sinceNotice.invalidate();
    const int shown = m_shownPosition ? std::clamp(m_shownPosition(), 0, document->characterCount() - 1) : 0;
    if (!markFor(shown, AtOnceMs, false))
        m_slices.start();
}

void SpellingHighlighter::stop()
{
    m_slices.stop();
    QTextDocument *doc = m_document;
    if (!doc)
        return;
    disconnect(doc, nullptr, this, nullptr);
    m_document = nullptr;
    int first = -1, last = -1;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        setMarked(block, false);
        if (QTextLayout *layout = block.layout(); layout && !layout->formats().isEmpty()) {
            layout->clearFormats();
            if (first < 0)
                first = block.position();
            last = block.position() + block.length();
        }
    }
    if (first >= 0)
        doc->markContentsDirty(first, last - first);
}

void SpellingHighlighter::remarkWord(const QString &word)
{
    if (!m_document || word.isEmpty())
        return;
    int first = -1;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        if (block.text().contains(word)) {
            setMarked(block, false);
            if (first < 0)
                first = block.position();
        }
    if (first >= 0 && !markFor(first, AtOnceMs, false))
        m_slices.start();
}

void SpellingHighlighter::remarkAll()
{
    m_cache.clear();
    if (m_document)
        start(m_document);
}

bool SpellingHighlighter::acceptable(const QString &word)
{
    const auto it = m_cache.constFind(word);
    if (it != m_cache.constEnd())
        return it.value();
    const bool ok = m_checker.isAcceptable(word);
    m_cache.insert(word, ok);
    return ok;
}

void SpellingHighlighter::setWaitingFrom(int position, int length)
{
    QTextBlock block = m_document->findBlock(position);
    const int end = position + length;
    for (; block.isValid() && block.position() <= end; block = block.next())
        setMarked(block, false);
}

void SpellingHighlighter::contentsChanged(int from, int removed, int added)
{
    Q_UNUSED(removed)
    // The layout notices of our own marks come back here: they change no text.
    if (m_marking || !m_document)
        return;
    setWaitingFrom(from, added);
    // The paragraph typed in gets its marks with the change's own layout; a long paste's rest
    // follows in slices.
    if (!markFor(from, AtOnceMs, true))
        m_slices.start();
}

void SpellingHighlighter::markBlock(QTextBlock &block)
{
    static const QTextCharFormat mark = markFormat();
    QList<QTextLayout::FormatRange> ranges;
    for (const SpellingWord &word : spellingWords(block.text()))
        if (!acceptable(word.checked))
            ranges.append({word.start, word.length, mark});
    if (QTextLayout *layout = block.layout(); layout && (!ranges.isEmpty() || !layout->formats().isEmpty()))
        layout->setFormats(ranges);
    setMarked(block, true);
}

bool SpellingHighlighter::markFor(int from, qint64 budgetMs, bool inChange)
{
    QTextDocument *doc = m_document;
    if (!doc)
        return true;
    QScopedValueRollback<bool> marking(m_marking, true);
    QElapsedTimer clock;
    clock.start();
    int first = -1, last = -1;
    bool done = true;
    const QTextBlock start = doc->findBlock(from).isValid() ? doc->findBlock(from) : doc->begin();
    // From the start block to the end, then from the beginning up to it.
    for (int pass = 0; pass < 2 && done; ++pass) {
        QTextBlock block = pass == 0 ? start : doc->begin();
        const int stop = pass == 0 ? -1 : start.blockNumber();
        int counted = 0;
        for (; block.isValid() && block.blockNumber() != stop; block = block.next()) {
            if (isMarked(block))
                continue;
            // The clock is read every few paragraphs: reading it costs more than a short one.
            if ((++counted & 7) == 0 && clock.elapsed() >= budgetMs) {
                done = false;
                break;
            }
            markBlock(block);
            if (first < 0 || block.position() < first)
                first = block.position();
            last = std::max(last, block.position() + block.length());
        }
    }
    // The layout is told about marked paragraphs in one notice for several slices: each notice
    // has a cost of its own besides the range it lays out, so they come every NoticeMs, when the
    // range grows long, and at the end.
    // A change's own layout covers its part.
    if (first >= 0) {
        m_pendingFirst = m_pendingFirst < 0 ? first : std::min(m_pendingFirst, first);
        m_pendingLast = std::max(m_pendingLast, last);
    }
    if (inChange) {
        m_pendingFirst = m_pendingLast = -1;
    } else if (m_pendingFirst >= 0
               && (done || !m_sinceNotice.isValid() || m_sinceNotice.elapsed() >= NoticeMs
                   || m_pendingLast - m_pendingFirst >= NoticeChars)) {
        const int from = m_pendingFirst;
        const int to = std::min(m_pendingLast, doc->characterCount());
        m_pendingFirst = m_pendingLast = -1;
        const auto notify = [doc, from, to] { doc->markContentsDirty(from, std::max(0, to - from)); };
        if (m_runner)
            m_runner(notify);
        else
            notify();
        m_sinceNotice.start();
    }
    return done;
}

void SpellingHighlighter::runSlice()
{
    if (!m_document)
        return;
    const int shown = m_shownPosition ? std::clamp(m_shownPosition(), 0, m_document->characterCount() - 1) : 0;
    if (!markFor(shown, SliceMs, false))
        m_slices.start();
}

bool SpellingHighlighter::markedWordAt(int position, int *start, int *length) const
{
    const QTextDocument *doc = m_document;
    if (!doc)
        return false;
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid() || !block.layout())
        return false;
    const int inBlock = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline)
            continue;
        // The caret just after a word still stands in it.
        if (inBlock >= range.start && inBlock <= range.start + range.length) {
            *start = block.position() + range.start;
            *length = range.length;
            return true;
        }
    }
    return false;
}
