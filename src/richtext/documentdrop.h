#pragma once

#include "richtext/stride.h"

#include <QTextBlock>

#include <functional>
#include <memory>

class QElapsedTimer;
class QTextCursor;
class QTextDocument;

// A long document emptied from its end a stride at a time (RichText::removeTail), all in one
// edit: deleting or clearing one of thousands of pages at once holds the event loop for a third
// of a second, and an edit closed after each stride has Qt scan the whole document for its
// frames each time.
class DocumentDrop
{
public:
    // Opens an edit of its own on `document` with its layout idle (no page size) and without
    // undo, in the first steps; the edit closes once the document is empty.
    explicit DocumentDrop(QTextDocument *document);
    // Within the edit `editing` has open, which stays open; the document's layout is kept idle
    // by its owner.
    explicit DocumentDrop(QTextCursor &editing);
    ~DocumentDrop();
    DocumentDrop(const DocumentDrop &) = delete;
    DocumentDrop &operator=(const DocumentDrop &) = delete;

    // Removes from the end for about `ms` milliseconds, a stride at least; true once the
    // document is empty.
    bool step(int ms);

    // Calls `step` with the milliseconds a turn may take, once each turn of the event loop,
    // until it returns true; `step` (and what it holds) then goes, or when the application quits,
    // or at once without an application.
    static void stepOnEventLoop(std::function<bool(int ms)> step);
    // Deletes `document` in steps on the event loop, a short one at once.
    static void deleteLater(std::unique_ptr<QTextDocument> document);

private:
    bool makeLayoutIdle(const QElapsedTimer &clock, int ms);

    QTextDocument *m_document = nullptr;   // its own edit's, until opened
    QTextBlock m_unlaid;                   // from here on the paragraphs keep their lines
    std::unique_ptr<QTextCursor> m_ownEdit;
    QTextCursor *m_cursor = nullptr;
    Stride m_stride;
};
