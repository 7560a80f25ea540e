#pragma once

#include "shell/recentlist.h"

#include <QObject>

class RecentList;
class RichTextEditor;

// Find (the toolbar pictures and F3 in the hosts that bind it): the find dialog at the host's
// client origin, then a search forward from the selection's end (or the caret) without wrapping;
// the occurrence found becomes the selection. "Case sensitive" and "Whole words only" are
// remembered for as long as the editor (its host window) lives.
class FindCommand : public QObject
{
    Q_OBJECT

public:
    explicit FindCommand(RichTextEditor *editor);

    // Searches the visible page's view; false (after telling the user) when nothing is found.
    bool search(const QString &text, bool caseSensitive, bool wholeWords);
    bool caseSensitive() const { return m_caseSensitive; }
    bool wholeWords() const { return m_wholeWords; }

private:
    void find();
    RecentList &history();

    RichTextEditor *m_editor;
    RecentList m_ownHistory;   // without the run's shared history (tests)
    bool m_caseSensitive = false;
    bool m_wholeWords = false;
};
