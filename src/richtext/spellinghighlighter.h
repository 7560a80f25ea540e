#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTimer>

#include <functional>

class SpellChecker;
class QTextDocument;

// The live spelling marks of one document: a red spell-check underline under every word the
// checker does not accept. The marks are kept beside the paragraphs (block data) and painted by
// the views over the text, so they are never stored, printed or undone, never change the
// document's text or formats, and never make the document lay itself out again.
//
// Marking works in slices: what a change or start can mark within a few milliseconds is marked
// at once (the paragraph being typed in, all of a short text); the rest follows in slices on a
// zero timer that yield to input between them, beginning at the position the owner names as shown.
// Each slice reports the range it marked (marksChanged) for the views to repaint what they show.
class SpellingHighlighter : public QObject
{
    Q_OBJECT

public:
    SpellingHighlighter(SpellChecker &checker, QObject *parent = nullptr);
    ~SpellingHighlighter() override;

    // Marks the document, and then each edited paragraph as it changes.
    void start(QTextDocument *document);
    // Removes every mark and stops following edits.
    void stop();
    bool isMarking() const { return m_document != nullptr; }
    QTextDocument *document() const { return m_document; }

    // Marks again the paragraphs that hold the word (it may pass now).
    void remarkWord(const QString &word);
    // Forgets every answer and marks the document whole again (another dictionary or options).
    void remarkAll();
    // Whether paragraphs wait for their marks.
    bool hasPendingMarks() const { return m_slices.isActive(); }

    // The marked word covering the position (in the document), as its start and length; false
    // when the position is not in a marked word.
    bool markedWordAt(int position, int *start, int *length) const;

    // The document position shown first (the top of the view); slices begin there.
    void setShownPosition(std::function<int()> position) { m_shownPosition = std::move(position); }

    // A marked word of a paragraph, in the paragraph's own positions.
    struct Mark
    {
        int start = 0;
        int length = 0;
        bool operator==(const Mark &) const = default;
    };
    // The marks of a paragraph (those shown while it waits for new ones; none after an edit).
    static QList<Mark> marksOf(const QTextBlock &block);
    // How a mark looks: the red spell-check underline.
    static QTextCharFormat markFormat();

signals:
    // The marks of the document range [from, to) changed: views showing it paint it again.
    void marksChanged(int from, int to);

private:
    bool acceptable(const QString &word);
    void contentsChanged(int from, int removed, int added);
    // Marks waiting paragraphs from `from` on for up to `budgetMs`, wrapping at the end. True
    // when none wait any more.
    bool markFor(int from, qint64 budgetMs);
    void markBlock(QTextBlock &block);
    void runSlice();
    // The paragraphs of the range wait for their marks; `edited`: their marks go at once (their
    // positions no longer hold), else they stay shown until the new ones come.
    void setWaitingFrom(int position, int length, bool edited);

    SpellChecker &m_checker;
    QPointer<QTextDocument> m_document;
    QHash<QString, bool> m_cache;
    QTimer m_slices;
    std::function<int()> m_shownPosition;
    // Where the last slice stopped: the block it began from, the block it stopped at and the pass.
    struct Resume
    {
        QTextBlock start;
        QTextBlock at;
        int pass = 0;
    } m_resume;
};
