#pragma once

#include "richtext/ui/editorcommands.h"

#include <QHash>
#include <QWidget>

class ImageButton;
class QComboBox;

// A row (compact, report) or two rows (full) of picture buttons above a view, each bound to an
// editor command: a button without a handler is disabled. The full toolbar's second row starts with
// the font-name and size boxes; what they do belongs to the character formatting. The report row
// has the font, colour, paragraph and insert pictures only; its host places it in its own bar.
class RichTextToolbar : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Compact, Full, Report };

    // `xOffset` moves every button of a compact toolbar (the note editor's sit 3 pixels right).
    RichTextToolbar(Kind kind, EditorCommands *commands, QWidget *parent = nullptr, int xOffset = 0);

    Kind kind() const { return m_kind; }
    ImageButton *button(EditorCommand command) const { return m_buttons.value(command); }
    QList<EditorCommand> buttonCommands() const { return m_order; }
    // The toolbar's controls in reading order (the full toolbar's font boxes before its second
    // row's pictures), for the Tab walk of the window that holds it.
    QList<QWidget *> tabStops() const;
    // Full toolbar only; null on the others.
    QComboBox *fontNameBox() const { return m_fontName; }
    QComboBox *fontSizeBox() const { return m_fontSize; }

    void translateTexts();
    // The button's hint as translateTexts() sets it.
    static QString hintText(EditorCommand command);
    static inline const char *DefaultFontEntry = "Default";

private:
    void addButton(EditorCommand command, int normalPicture, int x, int y);
    void updateEnabled();

    Kind m_kind;
    EditorCommands *m_commands;
    QHash<EditorCommand, ImageButton *> m_buttons;
    QList<EditorCommand> m_order;
    QComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
};
