#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTextCursor>

class SpellChecker;
class QTextDocument;

// One spelling check of a document in the smart order: from the caret to the end, then from the
// start back to the caret; with a selection, the selection first and, when the caller continues,
// the rest in the same two legs. Edits go through the document (they are undoable there) and the
// leg ends and the caret follow them.
class SpellingCheckRun
{
public:
    enum class Kind { None, Misspelled, Repeated };
    struct Problem
    {
        Kind kind = Kind::None;
        QTextCursor word;   // selects the word
        QString text;
    };

    // `caret` is the view's cursor; its selection, if any, is checked first.
    SpellingCheckRun(QTextDocument *document, SpellChecker &checker, const QTextCursor &caret);

    // The next problem from where the check stands; Kind::None at the end of the legs planned.
    Problem next();
    // After the selection is done: whether the rest of the document is still to be offered.
    bool restPending() const { return m_restPending; }
    void continueWithRest();

    const Problem &current() const { return m_current; }
    // Actions on the current problem; each moves on (call next() for the following one).
    void ignore();
    void ignoreAll();
    void add();
    void change(const QString &replacement);
    void changeAll(const QString &replacement);
    // A repeated word: removes it with the space before it.
    void deleteRepeated();
    // Takes back the last change (Change, Change All's first replacement, Delete) and checks from
    // it again; false when there is none.
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool undo();

    // Where the caret was, moved along with the edits.
    QTextCursor originalCaret() const { return m_caret; }

private:
    struct Leg
    {
        QTextCursor from;
        QTextCursor to;
    };
    struct Change
    {
        QTextCursor at;     // before the new text
        QString oldText;
        QString newText;
        QString changeAllWord; // set when the change made a Change All rule
    };
    void addLeg(int from, int to);
    // The next problem in the first leg; false when the leg is done.
    bool scanLeg();
    void replace(const QString &replacement, const QString &changeAllWord);

    QTextDocument *m_document;
    SpellChecker &m_checker;
    QTextCursor m_caret;
    QList<Leg> m_legs;
    QList<Leg> m_rest;
    bool m_restPending = false;
    int m_position = 0; // in the current leg
    Problem m_current;
    QString m_previousWord; // for repeats, within one paragraph
    int m_previousEnd = -1;
    int m_repeatIgnoredAt = -1; // the start of a repeat let stand: checked next as a word of its own
    QHash<QString, QString> m_changeAll;
    QList<Change> m_undo;
};
