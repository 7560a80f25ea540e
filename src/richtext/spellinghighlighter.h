#pragma once

#include <QHash>
#include <QPointer>
#include <QSyntaxHighlighter>

class SpellChecker;
class QTextBlock;

// The live spelling marks of one document: a red spell-check underline under every word the
// checker does not accept. The marks are layout formats only, so they are never stored, never
// undone and never change the document's text or formats.
//
// Every mark call (start, stop, remark) tells the document its layout changed, which QTextDocument
// reports as a contents change of equal removed and added length: callers that count changes keep
// those calls out (RichTextEditor::QuietScope).
class SpellingHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    SpellingHighlighter(SpellChecker &checker, QObject *parent = nullptr);

    // Marks the document whole now, and then each edited paragraph as it changes.
    void start(QTextDocument *document);
    // Removes every mark and stops following edits.
    void stop();
    bool isMarking() const { return document() != nullptr; }

    // Marks again the paragraphs that hold the word (it may pass now).
    void remarkWord(const QString &word);
    // Forgets every answer and marks the document whole again (another dictionary or options).
    void remarkAll();

    // The marked word covering the position (in the document), as its start and length; false
    // when the position is not in a marked word.
    bool markedWordAt(int position, int *start, int *length) const;

    static QTextCharFormat markFormat();

protected:
    void highlightBlock(const QString &text) override;

private:
    bool acceptable(const QString &word);

    SpellChecker &m_checker;
    QHash<QString, bool> m_cache;
};
