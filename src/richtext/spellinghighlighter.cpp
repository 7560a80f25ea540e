#include "richtext/spellinghighlighter.h"

#include "platform/spellchecker.h"
#include "richtext/spellingwords.h"

#include <QTextDocument>
#include <QTextLayout>

SpellingHighlighter::SpellingHighlighter(SpellChecker &checker, QObject *parent)
    : QSyntaxHighlighter(parent), m_checker(checker)
{
    connect(&m_checker, &SpellChecker::wordAccepted, this, [this](const QString &) { m_cache.clear(); });
    connect(&m_checker, &SpellChecker::checkingChanged, this, [this] { m_cache.clear(); });
}

QTextCharFormat SpellingHighlighter::markFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void SpellingHighlighter::start(QTextDocument *document)
{
    if (QSyntaxHighlighter::document() != document)
        setDocument(document);
    // At once, not on the timer setDocument leaves behind.
    rehighlight();
}

void SpellingHighlighter::stop()
{
    if (document())
        setDocument(nullptr);
}

void SpellingHighlighter::remarkWord(const QString &word)
{
    QTextDocument *doc = document();
    if (!doc || word.isEmpty())
        return;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        if (block.text().contains(word))
            rehighlightBlock(block);
}

void SpellingHighlighter::remarkAll()
{
    m_cache.clear();
    if (document())
        rehighlight();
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

void SpellingHighlighter::highlightBlock(const QString &text)
{
    static const QTextCharFormat mark = markFormat();
    for (const SpellingWord &word : spellingWords(text))
        if (!acceptable(word.checked))
            setFormat(word.start, word.length, mark);
}

bool SpellingHighlighter::markedWordAt(int position, int *start, int *length) const
{
    const QTextDocument *doc = document();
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
