#pragma once

#include "richtext/storeddocument.h"

#include <optional>

#include "richtext/ui/editorcommands.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "shell/translatable.h"

#include <QObject>
#include <QPointer>

class EditorSpelling;
class Options;
class QTextDocument;
class RichTextFormatting;
class RichTextHost;

// The rich-text editor of one host window: ONE document shown by one or two views, the toolbars,
// the context menu and the command registry. In a two-page host the General page shows the
// compact toolbar and a view, the Description page the full toolbar, the ruler slot and a second
// view of the same document, so nothing is copied between the pages and undo survives a switch.
class RichTextEditor : public QObject, public Translatable
{
    Q_OBJECT

public:
    enum class Layout {
        TwoPage,   // generalPane() and descriptionPane()
        OnePage,   // descriptionPane() only
        Bare,      // the view, the report row of pictures and the ruler slot, placed by the host
    };
    enum class Page { General, Description };

    // The panes are made as hidden children of `parent` for the host to place. `options` (may be
    // null) gives the default font when the host is shown; `host` and `options` outlive the
    // editor. `compactToolbarOffset` moves the compact toolbar's buttons right (the note editor: 3).
    RichTextEditor(Layout layout, RichTextHost *host, const Options *options, QWidget *parent,
                   int compactToolbarOffset = 0);
    ~RichTextEditor() override;

    Layout layout() const { return m_layout; }
    RichTextHost *host() const { return m_host; }
    QTextDocument *document() const { return m_document; }
    // Set: a long document goes from its end in steps on the event loop once the editor has gone
    // (DocumentDrop) instead of at once with it, which holds the loop for hundreds of
    // milliseconds at thousands of pages.
    void setDocumentDroppedInSteps(bool on) { m_dropInSteps = on; }
    EditorCommands *commands() const { return m_commands; }
    // The formatting commands, the ruler and the host's last chosen colours.
    RichTextFormatting *formatting() const { return m_formatting; }

    QWidget *generalPane() const { return m_generalPane; }          // TwoPage only
    QWidget *descriptionPane() const { return m_descriptionPane; }  // TwoPage and OnePage
    // Where the ruler goes, between the full toolbar and the view; empty until the ruler is built.
    QWidget *rulerSlot() const { return m_rulerSlot; }
    // The view of a page; OnePage and Bare have one view for both.
    RichTextView *view(Page page) const;
    RichTextToolbar *compactToolbar() const { return m_compactToolbar; }
    RichTextToolbar *fullToolbar() const { return m_fullToolbar; }
    EditorMenu *contextMenu() const { return m_contextMenu; }
    EditorMenu *rulerMenu() const { return m_rulerMenu; }
    // Null while no spelling service is active.
    EditorSpelling *spelling() const { return m_spelling; }

    // Replaces the document by stored bytes; the empty value gives an empty document. Either way
    // there is no undo history, nothing is modified and changed() is not emitted. False when the
    // bytes are damaged: what could be read is shown.
    bool load(const QByteArray &bytes);
    // The stored bytes; the empty value for a document without content.
    QByteArray store() const;
    // The stored form, or none when the document passes a limit of the stored form's reader; a
    // message then says what is too large, and the caller keeps its window open.
    std::optional<QByteArray> storeChecked();
    // What a message names for a passed limit.
    static QString limitText(RichText::StoredLimit limit);

    // The host is shown: the default-font step, the General page, the focus flag cleared.
    void showStarted();
    void setPage(Page page);
    Page page() const { return m_page; }
    // The view the commands act on: the visible page's.
    RichTextView *activeView() const;

    // Set while a view has the focus.
    bool richTextFocused() const { return m_richTextFocused; }
    // Whether Enter belongs to the focused widget (a view or the size box) rather than to OK.
    bool ownsEnter(const QWidget *focusWidget) const;

    void translateTexts() override;
    // The window the editor's dialogs and messages centre on: the host's.
    QWidget *dialogParent() const;

    // Edits made meanwhile emit no changed() (the default-font step, loading).
    class QuietScope
    {
    public:
        explicit QuietScope(RichTextEditor *editor) : m_editor(editor) { ++m_editor->m_quiet; }
        ~QuietScope() { --m_editor->m_quiet; }
        QuietScope(const QuietScope &) = delete;
        QuietScope &operator=(const QuietScope &) = delete;

    private:
        RichTextEditor *m_editor;
    };

signals:
    // Every edit, undo and redo; never a load or the default-font step.
    void changed();
    void pageChanged(RichTextEditor::Page page);

private:
    RichTextView *makeView(QWidget *parent);
    void registerBuiltInCommands();
    void applyDefaultFont();
    void openContextMenu(RichTextView *view, const QPoint &position);
    void showPictureRefused();
    void editHyperlink();

    Layout m_layout;
    RichTextHost *m_host;
    const Options *m_options;
    QTextDocument *m_document = nullptr;
    EditorCommands *m_commands = nullptr;
    RichTextFormatting *m_formatting = nullptr;
    QPointer<QWidget> m_generalPane;
    QPointer<QWidget> m_descriptionPane;
    QPointer<QWidget> m_rulerSlot;
    QPointer<RichTextView> m_generalView;
    QPointer<RichTextView> m_descriptionView;
    QPointer<RichTextToolbar> m_compactToolbar;
    QPointer<RichTextToolbar> m_fullToolbar;
    QPointer<EditorMenu> m_contextMenu;
    QPointer<EditorMenu> m_rulerMenu;
    EditorSpelling *m_spelling = nullptr;
    Page m_page = Page::General;
    bool m_richTextFocused = false;
    int m_quiet = 0;
    bool m_dropInSteps = false;
};
