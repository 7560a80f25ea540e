#pragma once

#include "richtext/charformatting.h"
#include "richtext/paragraphformatting.h"
#include "richtext/ui/editorcommands.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>

class OptionsDialogs;
class RichTextEditor;
class RichTextToolbar;
class RichTextView;
class Ruler;

// The formatting commands of one RichTextEditor: bold, italic and underline (keys and latches),
// the font-name and size boxes, the font dialog, the two colour palettes, alignment, bullets and
// numbering, and the ruler with its tab menu. The toolbars follow the caret of the visible page's
// view. The last chosen colours live as long as the host.
class RichTextFormatting : public QObject
{
    Q_OBJECT

public:
    explicit RichTextFormatting(RichTextEditor *editor);
    ~RichTextFormatting() override;

    // The font and colour dialogs; tests answer them instead (not owned; null: the standard ones).
    void setDialogs(OptionsDialogs *dialogs);
    // The host's CurrentTextColor and CurrentHighlightColor; invalid: "Automatic" and "None".
    QColor textColor() const { return m_textColor; }
    QColor highlightColor() const { return m_highlightColor; }
    Ruler *ruler() const;
    // Sets the visible page's toolbar from its view's caret.
    void followCaret();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Flag { BoldFlag, ItalicFlag, UnderlineFlag, FlagCount };
    void registerCommands();
    void connectBoxes();
    RichTextView *fullView() const;
    RichTextToolbar *toolbarOf(const RichTextView *view) const;
    bool editable(const RichTextView *view) const;
    void apply(RichTextView *view, const RichText::CharEdit &edit);
    void toggle(Flag flag);
    void followCaret(RichTextView *view);
    void applyFontName(int index);
    // `toText`: the focus then goes to the editor; not when the box lost it to another control.
    void applyTypedSize(bool toText = true);
    void focusFullView();
    void chooseFont();
    void openPalette(EditorCommand command);
    void setAlignment(RichText::ParagraphAlignment alignment);
    void showAlignment(RichTextToolbar *toolbar, RichText::ParagraphAlignment alignment);
    void toggleList(RichText::ListKind kind);
    void paintWordBars(RichTextView *view);
    OptionsDialogs *dialogs();

    RichTextEditor *m_editor;
    EditorCommands *m_commands;
    std::unique_ptr<OptionsDialogs> m_standardDialogs;
    OptionsDialogs *m_dialogs = nullptr;
    QPointer<Ruler> m_ruler;
    // The compact page's bold, italic and underline state (the full toolbar keeps its own in its
    // latching buttons).
    bool m_compactFlags[FlagCount] = {};
    QColor m_textColor;
    QColor m_highlightColor;
    bool m_toolbarUpdating = false;
    // The full toolbar's size box and its line edit, for the event filter.
    QObject *m_sizeBox = nullptr;
    QObject *m_sizeEdit = nullptr;
    bool m_paintingBars = false;
    bool m_hasWordBars = false;
    int m_menuTab = -1;
};
