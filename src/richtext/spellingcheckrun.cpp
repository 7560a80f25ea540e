/*
 * Walks a document for misspelled and doubled words, one problem at a time, and edits the word it
 * stopped at. The work is a queue of legs, each bounded by two cursors so that its ends move with
 * the edits. next() scans the first leg from m_position and drops it once it yields nothing more.
 * The actions work on m_current, so they belong after a next() that found a problem. Those that
 * edit go through replace(), which sets m_position back to the edit and records it for undo().
 */
#include "richtext/spellingcheckrun.h"

#include "platform/spellchecker.h"
#include "richtext/richdocument.h"
#include "richtext/spellingwords.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {
QTextCursor cursorAt(QTextDocument *document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    return cursor;
}

QTextCursor selection(QTextDocument *document, int from, int to)
{
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor;
}

// A caret inside a word splits the legs before that word, so the word is checked once, whole.
int wordStartAround(QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return position;
    const int inBlock = position - block.position();
    // Both comparisons are strict, so a caret at either edge of a word stays where it is. For a
    // word at 4 with length 3, positions 5 and 6 give 4, while 4 and 7 are returned unchanged.
    for (const SpellingWord &word : spellingWords(block.text()))
        if (word.start < inBlock && inBlock < word.start + word.length)
            return block.position() + word.start;
    return position;
}

// True for empty text too, which the repeat test needs when a word starts right at the
// carried-over end.
bool onlySpaces(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}
} // namespace

SpellingCheckRun::SpellingCheckRun(QTextDocument *document, SpellChecker &checker, const QTextCursor &caret)
    : m_document(document), m_checker(checker), m_caret(caret)
{
    QTextCursor last(document);
    last.movePosition(QTextCursor::End);
    const int end = last.position();
    if (caret.hasSelection()) {
        const int from = caret.selectionStart(), to = caret.selectionEnd();
        addLeg(from, to);
        // With 10 to 20 selected in a text ending at 50, the held-back legs are 20 to 50 and 0 to
        // 10.
        m_rest = {Leg{cursorAt(document, to), cursorAt(document, end)}, Leg{cursorAt(document, 0), cursorAt(document, from)}};
        m_caret = cursorAt(document, caret.position());
    } else {
        // In "one two three" a caret at 5 gives the split 4, so the legs are 4 to 13 and then 0 to
        // 4.
        const int split = wordStartAround(document, caret.position());
        addLeg(split, end);
        addLeg(0, split);
    }
}

void SpellingCheckRun::addLeg(int from, int to)
{
    m_legs.append(Leg{cursorAt(m_document, from), cursorAt(m_document, to)});
}

void SpellingCheckRun::continueWithRest()
{
    m_legs = m_rest;
    m_rest.clear();
    m_restPending = false;
    // scanLeg() raises this to the start of the leg; it never lowers it.
    m_position = 0;
    m_previousEnd = -1;
}

SpellingCheckRun::Problem SpellingCheckRun::next()
{
    m_current = Problem{};
    while (!m_legs.isEmpty()) {
        // The leg stays in the queue after a find, so the following call resumes in it at
        // m_position.
        if (scanLeg())
            return m_current;
        m_legs.removeFirst();
        // The next leg may lie earlier in the document. A position kept from the finished leg
        // would make scanLeg() skip its words.
        m_position = 0;
        m_previousEnd = -1;
        if (m_legs.isEmpty() && !m_rest.isEmpty()) {
            m_restPending = true;
            break;
        }
    }
    return m_current;
}

bool SpellingCheckRun::scanLeg()
{
    const Leg &leg = m_legs.first();
    if (m_position < leg.from.position()) {
        m_position = leg.from.position();
        m_previousEnd = -1;
    }
    // A Change All rule edits the paragraph: its words are taken again from the new position.
    for (bool again = true; again;) {
        again = false;
        // Read again on each round, because a replacement of another length moves the leg's end.
        const int legEnd = leg.to.position();
        for (QTextBlock block = m_document->findBlock(m_position); block.isValid() && block.position() < legEnd && !again;
             block = block.next()) {
            const QString text = block.text();
            const int base = block.position();
            for (const SpellingWord &word : spellingWords(text)) {
                const int start = base + word.start, end = start + word.length;
                // Words before m_position were dealt with by an earlier call or round.
                if (start < m_position)
                    continue;
                if (end > legEnd)
                    break;
                const QString wordText = word.word(text);
                // The exemption is used up by the first word looked at, so it covers just the word
                // ignore() went back to.
                const bool repeatIgnored = start == m_repeatIgnoredAt;
                m_repeatIgnoredAt = -1;
                // In "the the" the first word ends at 3 and the second starts at 4, with one space
                // between, so the second is reported. "the, the" is not, because of the comma. An
                // end of -1 or one in an earlier block fails the test against base.
                const bool repeated = m_checker.options().reportRepeated && !repeatIgnored && m_previousEnd >= base
                    && m_previousWord.compare(wordText, Qt::CaseInsensitive) == 0
                    && onlySpaces(text.mid(m_previousEnd - base, start - m_previousEnd));
                m_previousWord = wordText;
                m_previousEnd = end;
                m_position = end;
                if (repeated) {
                    m_current = Problem{Kind::Repeated, selection(m_document, start, end), wordText};
                    return true;
                }
                if (m_checker.isAcceptable(word.checked))
                    continue;
                // Rules match the exact text, case included: one for "teh" leaves "Teh" to be
                // reported.
                const auto rule = m_changeAll.constFind(wordText);
                if (rule != m_changeAll.constEnd()) {
                    QTextCursor cursor = selection(m_document, start, end);
                    cursor.insertText(rule.value());
                    // Going on after the inserted text keeps a replacement the checker rejects
                    // from being matched again without end.
                    m_position = cursor.position();
                    m_previousEnd = -1;
                    again = true;
                    break;
                }
                m_current = Problem{Kind::Misspelled, selection(m_document, start, end), wordText};
                return true;
            }
            // A cut in a long paragraph is no paragraph's end: a word repeated over it is a repeat.
            if (again)
                continue;
            const QTextBlock next = block.next();
            // Carrying the end over as the next block's start lets the test against base pass
            // there.
            if (m_previousEnd >= base && RichText::continuesParagraph(next) && onlySpaces(text.mid(m_previousEnd - base)))
                m_previousEnd = next.position();
            else
                m_previousEnd = -1;
        }
    }
    return false;
}

void SpellingCheckRun::replace(const QString &replacement, const QString &changeAllWord)
{
    QTextCursor cursor = m_current.word;
    if (cursor.isNull() || !cursor.hasSelection())
        return;
    const QString old = cursor.selectedText();
    // Taken before the insertion, which collapses the cursor's selection.
    const int start = cursor.selectionStart();
    cursor.insertText(replacement);
    // The stored cursor selects the new text, so undo() can insert the old text over it, wherever
    // other edits have moved it.
    m_undo.append(Change{selection(m_document, start, start + int(replacement.size())), old, replacement, changeAllWord});
    // The replacement is checked again.
    m_position = start;
    m_previousEnd = -1;
}

// A misspelling needs nothing here, since scanLeg() has already moved m_position past it.
void SpellingCheckRun::ignore()
{
    // A repeat let stand is still a word: the Change All rules and the dictionary see it next.
    if (m_current.kind != Kind::Repeated || m_current.word.isNull())
        return;
    m_position = m_current.word.selectionStart();
    m_repeatIgnoredAt = m_position;
}

void SpellingCheckRun::ignoreAll()
{
    m_checker.ignoreAll(m_current.text);
}

void SpellingCheckRun::add()
{
    m_checker.addToDictionary(m_current.text);
}

void SpellingCheckRun::change(const QString &replacement)
{
    replace(replacement, {});
}

void SpellingCheckRun::changeAll(const QString &replacement)
{
    // Later matches are replaced inside scanLeg() and get no entry in m_undo. Passing the word to
    // replace() lets undo() drop the rule.
    m_changeAll.insert(m_current.text, replacement);
    replace(replacement, m_current.text);
}

void SpellingCheckRun::deleteRepeated()
{
    QTextCursor cursor = m_current.word;
    if (m_current.kind != Kind::Repeated || cursor.isNull())
        return;
    const int end = cursor.selectionEnd();
    int start = cursor.selectionStart();
    // The space before the word goes with it.
    const QTextBlock block = m_document->findBlock(start);
    const QString text = block.text();
    // In "the the" the start moves from 4 to 3, leaving "the". The walk stops at the block's
    // start, so paragraphs are not joined.
    while (start > block.position() && text.at(start - block.position() - 1).isSpace())
        --start;
    // replace() works on m_current.word, so widening it makes undo() restore the space as well.
    m_current.word = selection(m_document, start, end);
    replace(QString(), {});
}

bool SpellingCheckRun::undo()
{
    if (m_undo.isEmpty())
        return false;
    Change last = m_undo.takeLast();
    const int start = last.at.selectionStart();
    last.at.insertText(last.oldText);
    if (!last.changeAllWord.isEmpty())
        m_changeAll.remove(last.changeAllWord);
    // Check again from the restored text. Outside the leg the check stands in (an earlier leg),
    // it gets a leg of its own, and the interrupted leg resumes at the word it was showing.
    const int end = start + int(last.oldText.size());
    if (m_legs.isEmpty() || start < m_legs.first().from.position() || end > m_legs.first().to.position()) {
        // Moving the leg's start up to the word shown keeps the words before it from being scanned
        // a second time.
        if (!m_legs.isEmpty() && !m_current.word.isNull())
            m_legs.first().from.setPosition(m_current.word.selectionStart());
        m_legs.prepend(Leg{cursorAt(m_document, start), cursorAt(m_document, end)});
    }
    m_position = start;
    m_previousEnd = -1;
    return true;
}
