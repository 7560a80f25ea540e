#include "richtext/spellinghighlighter.h"

#include "platform/spellchecker.h"
#include "richtext/spellingwords.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {
// The marks of a paragraph, and whether it has them; a paragraph without them waits. Kept as block
// data, which (unlike the block's user state) is no part of the document's HTML, and which stays
// with its paragraph through edits elsewhere.
struct BlockMarks final : QTextBlockUserData
{
    bool marked = false;
    QList<SpellingHighlighter::Mark> marks;
};

const BlockMarks *marksData(const QTextBlock &block)
{
    return dynamic_cast<const BlockMarks *>(block.userData());
}

bool isMarked(const QTextBlock &block)
{
    const BlockMarks *marks = marksData(block);
    return marks && marks->marked;
}

// Sets the paragraph waiting; `clear` drops its shown marks too. True when marks were dropped.
bool setWaiting(QTextBlock &block, bool clear)
{
    auto *marks = dynamic_cast<BlockMarks *>(block.userData());
    if (!marks)
        return false;
    marks->marked = false;
    if (!clear || marks->marks.isEmpty())
        return false;
    marks->marks.clear();
    return true;
}

// Marked at once: enough for a typed paragraph or a short text, short of a noticeable pause.
constexpr qint64 AtOnceMs = 8;
// One slice of the rest; input is read between slices.
constexpr qint64 SliceMs = 3;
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
            m_resume = {};
            m_document = nullptr;
        });
    }
    setWaitingFrom(0, document->characterCount(), false);
    const int shown = m_shownPosition ? std::clamp(m_shownPosition(), 0, document->characterCount() - 1) : 0;
    if (!markFor(shown, AtOnceMs))
        m_slices.start();
}

void SpellingHighlighter::stop()
{
    m_slices.stop();
    m_resume = {};
    QTextDocument *doc = m_document;
    if (!doc)
        return;
    disconnect(doc, nullptr, this, nullptr);
    m_document = nullptr;
    int first = -1, last = -1;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        if (setWaiting(block, true)) {
            if (first < 0)
                first = block.position();
            last = block.position() + block.length();
        }
    if (first >= 0)
        emit marksChanged(first, last);
}

void SpellingHighlighter::remarkWord(const QString &word)
{
    if (!m_document || word.isEmpty())
        return;
    m_resume = {};
    int first = -1;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        if (block.text().contains(word)) {
            setWaiting(block, false);
            if (first < 0)
                first = block.position();
        }
    if (first >= 0 && !markFor(first, AtOnceMs))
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

void SpellingHighlighter::setWaitingFrom(int position, int length, bool edited)
{
    m_resume = {};
    QTextBlock block = m_document->findBlock(position);
    const int end = position + length;
    int first = -1, last = -1;
    for (; block.isValid() && block.position() <= end; block = block.next())
        if (setWaiting(block, edited)) {
            if (first < 0)
                first = block.position();
            last = block.position() + block.length();
        }
    if (first >= 0)
        emit marksChanged(first, last);
}

void SpellingHighlighter::contentsChanged(int from, int removed, int added)
{
    Q_UNUSED(removed)
    if (!m_document)
        return;
    setWaitingFrom(from, added, true);
    // The paragraph typed in gets its marks at once; a long paste's rest follows in slices.
    if (!markFor(from, AtOnceMs))
        m_slices.start();
}

void SpellingHighlighter::markBlock(QTextBlock &block)
{
    QList<Mark> marks;
    for (const SpellingWord &word : spellingWords(block.text()))
        if (!acceptable(word.checked))
            marks.append({word.start, word.length});
    auto *data = dynamic_cast<BlockMarks *>(block.userData());
    if (!data) {
        data = new BlockMarks;
        block.setUserData(data);
    }
    data->marks = std::move(marks);
    data->marked = true;
}

bool SpellingHighlighter::markFor(int from, qint64 budgetMs)
{
    QTextDocument *doc = m_document;
    if (!doc)
        return true;
    QElapsedTimer clock;
    clock.start();
    int first = -1, last = -1;
    bool done = true;
    QTextBlock start = doc->findBlock(from);
    if (!start.isValid())
        start = doc->begin();
    // From the start block to the end, then from the beginning up to it. A slice going on from
    // the same start resumes where the last one stopped: the paragraphs before that were marked
    // and none has waited again since (that forgets the place), so a long text is walked once,
    // not once a slice.
    const Resume previous = std::exchange(m_resume, Resume{});
    const bool resume = previous.at.isValid() && previous.start == start;
    const int firstPass = resume ? previous.pass : 0;
    for (int pass = firstPass; pass < 2 && done; ++pass) {
        QTextBlock block = pass == firstPass && resume ? previous.at : (pass == 0 ? start : doc->begin());
        int counted = 0;
        for (; block.isValid() && (pass == 0 || block != start); block = block.next()) {
            if (isMarked(block))
                continue;
            // The clock is read every few paragraphs: reading it costs more than a short one.
            if ((++counted & 7) == 0 && clock.elapsed() >= budgetMs) {
                done = false;
                m_resume = {start, block, pass};
                break;
            }
            markBlock(block);
            if (first < 0 || block.position() < first)
                first = block.position();
            last = std::max(last, block.position() + block.length());
        }
    }
    if (first >= 0)
        emit marksChanged(first, last);
    return done;
}

void SpellingHighlighter::runSlice()
{
    if (!m_document)
        return;
    const int shown = m_shownPosition ? std::clamp(m_shownPosition(), 0, m_document->characterCount() - 1) : 0;
    if (!markFor(shown, SliceMs))
        m_slices.start();
}

QList<SpellingHighlighter::Mark> SpellingHighlighter::marksOf(const QTextBlock &block)
{
    const BlockMarks *data = marksData(block);
    return data ? data->marks : QList<Mark>();
}

bool SpellingHighlighter::markedWordAt(int position, int *start, int *length) const
{
    const QTextDocument *doc = m_document;
    if (!doc)
        return false;
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return false;
    const int inBlock = position - block.position();
    for (const Mark &mark : marksOf(block)) {
        // The caret just after a word still stands in it.
        if (inBlock >= mark.start && inBlock <= mark.start + mark.length) {
            *start = block.position() + mark.start;
            *length = mark.length;
            return true;
        }
    }
    return false;
}
