#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMenu;
class QPoint;
class RichTextEditor;
class RichTextView;
class SpellingHighlighter;
class SpellingService;

// Spelling and thesaurus of one rich-text editor: the three commands of the "Spelling and
// Thesaurus" submenu, the live marks of its document and the spelling pop-up.
//
// The editor's check state is taken from the service when the editor is made; the marks start at
// the first edit after a load or a page switch, or at once when the user switches them on, and
// go at every load and page switch.
class EditorSpelling : public QObject
{
    Q_OBJECT

public:
    EditorSpelling(RichTextEditor *editor, SpellingService *service);
    ~EditorSpelling() override;

    bool isOn() const { return m_on; }
    bool isMarking() const;

    // False: an edit starts no marks until the user switches them on in this editor (a report is
    // built by edits, and its window starts without marks).
    void setStartsOnEdit(bool on) { m_startsOnEdit = on; }

    // Before the document is replaced.
    void documentLoading();
    // A right click (or the menu key) at `globalPosition` in the view: when it falls on a marked
    // word, the word is selected and the spelling pop-up opens; false leaves the ordinary menu.
    bool openPopup(RichTextView *view, const QPoint &globalPosition);
    // The pop-up for the marked word at the viewport position, the word selected; null when there
    // is no marked word there. It lives until the next one is built.
    QMenu *preparePopup(RichTextView *view, const QPoint &viewportPosition);

    // The commands, as the menu and the keys run them.
    void toggleAutomatic();
    void checkSpelling();
    void openThesaurus();

private:
    void startMarking();
    void stopMarking();
    void edited();
    SpellingHighlighter *highlighter();
    QList<RichTextView *> views() const;

    RichTextEditor *m_editor;
    SpellingService *m_service;
    SpellingHighlighter *m_highlighter = nullptr;
    QPointer<QMenu> m_popup;
    bool m_on = false;
    bool m_startPending = false;
    bool m_startsOnEdit = true;
};
