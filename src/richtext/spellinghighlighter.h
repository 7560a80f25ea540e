#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTimer>

#include <functional>

class SpellChecker;
class QTextBlock;
class QTextDocument;

// The live spelling marks of one document: a red spell-check underline under every word the
// checker does not accept. The marks are layout formats only, so they are never stored, never
// undone and never change the document's text or formats.
//
// Marking works in slices: what a change or start can mark within a few milliseconds is marked
// at once (the paragraph being typed in, all of a short text); the rest follows in slices on a
// zero timer that yield to input between them, beginning at the position the owner names as shown.
// Each slice tells the layout once about the paragraphs it marked, so a long text costs about as
// much as laying it out once, never a layout per paragraph.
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
    // Runs each slice (the owner keeps the layout notices out of its change count).
    void setSliceRunner(std::function<void(const std::function<void()> &)> runner) { m_runner = std::move(runner); }

    static QTextCharFormat markFormat();

private:
    bool acceptable(const QString &word);
    void contentsChanged(int from, int removed, int added);
    // Marks waiting paragraphs from `from` on for up to `budgetMs`, wrapping at the end; tells
    // the layout unless `inChange` (the change's own layout follows). True when none wait any more.
    bool markFor(int from, qint64 budgetMs, bool inChange);
    void markBlock(QTextBlock &block);
    void runSlice();
    void setWaitingFrom(int position, int length);

    SpellChecker &m_checker;
    QPointer<QTextDocument> m_document;
    QHash<QString, bool> m_cache;
    QTimer m_slices;
    std::function<int()> m_shownPosition;
    std::function<void(const std::function<void()> &)> m_runner;
    bool m_marking = false;
    // Marked paragraphs the layout has not heard of yet, as a document range; -1: none.
    int m_pendingFirst = -1;
    int m_pendingLast = -1;
    QElapsedTimer m_sinceNotice;
};
