/*
 * Builds a toolbar of picture buttons at fixed pixel positions and ties each one to an editor
 * command. The constructor places the set for its kind through addButton(), which fills both a
 * hash for lookup by command and a list that keeps the order of creation. A click runs the command
 * on the shared EditorCommands, whose stateChanged signal comes back to updateEnabled(). Hints are
 * set once the buttons exist and can be set again by translateTexts().
 */
#include "richtext/ui/richtexttoolbar.h"

#include "controls/imagebutton.h"
#include "richtext/ui/editorpictures.h"
#include "shell/texts.h"

#include <QComboBox>
#include <QFontDatabase>

namespace {
// Tops of the button rows. Buttons count as 20 pixels high, so the full toolbar's first row ends
// at 22 and leaves 6 pixels before the second at 28.
constexpr int CompactRowY = 3;
constexpr int FullRow1Y = 2;
constexpr int FullRow2Y = 28;
} // namespace

RichTextToolbar::RichTextToolbar(Kind kind, EditorCommands *commands, QWidget *parent, int xOffset)
    : QWidget(parent), m_kind(kind), m_commands(commands)
{
    using namespace ToolbarPictures;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    setPalette(pal);
    // Without this the Window colour set above would not be painted for a child widget.
    setAutoFillBackground(true);

    if (kind == Kind::Compact) {
        const int y = CompactRowY;
        // Neighbours are 23 pixels apart, a 20 pixel button and a gap of 3; a new group starts 30
        // after the last button, as from 99 to 129. The minimum width repeats the last button's x,
        // so both change together.
        const int x = xOffset;
        addButton(EditorCommand::Font, ToolbarPictures::Font, x + 0, y);
        addButton(EditorCommand::AlignLeft, AlignLeft, x + 30, y);
        addButton(EditorCommand::Center, Center, x + 53, y);
        addButton(EditorCommand::AlignRight, AlignRight, x + 76, y);
        addButton(EditorCommand::Justify, Justify, x + 99, y);
        addButton(EditorCommand::Bullets, Bullets, x + 129, y);
        addButton(EditorCommand::Numbering, Numbering, x + 152, y);
        addButton(EditorCommand::InsertHyperlink, InsertHyperlink, x + 182, y);
        addButton(EditorCommand::InsertPicture, InsertPicture, x + 205, y);
        addButton(EditorCommand::InsertTable, InsertTable, x + 228, y);
        addButton(EditorCommand::Find, Find, x + 258, y);
        setMinimumSize(x + 258 + 20 + 3, CompactRowY + 20 + 3);
    } else if (kind == Kind::Report) {
        // Three pixels between pictures, ten between groups; the host's bar gives the margins.
        const int y = 0;
        addButton(EditorCommand::Font, ToolbarPictures::Font, 0, y);
        addButton(EditorCommand::FontColor, FontColor, 23, y);
        addButton(EditorCommand::Highlight, Highlight, 46, y);
        addButton(EditorCommand::AlignLeft, AlignLeft, 76, y);
        addButton(EditorCommand::Center, Center, 99, y);
        addButton(EditorCommand::AlignRight, AlignRight, 122, y);
        addButton(EditorCommand::Justify, Justify, 145, y);
        addButton(EditorCommand::Bullets, Bullets, 175, y);
        addButton(EditorCommand::Numbering, Numbering, 198, y);
        addButton(EditorCommand::InsertHyperlink, InsertHyperlink, 228, y);
        addButton(EditorCommand::InsertPicture, InsertPicture, 251, y);
        addButton(EditorCommand::InsertTable, InsertTable, 274, y);
        addButton(EditorCommand::Find, Find, 304, y);
        setFixedSize(304 + 20, 20);
        // Undoes the fill set above, so that the host's bar shows between the pictures.
        setAutoFillBackground(false);
    } else {
        // Groups are 12 pixels apart here, not 10: Paste at 51 ends at 71 and Align Left starts at
        // 83.
        int y = FullRow1Y;
        addButton(EditorCommand::Cut, Cut, 5, y);
        addButton(EditorCommand::Copy, Copy, 28, y);
        addButton(EditorCommand::Paste, Paste, 51, y);
        addButton(EditorCommand::AlignLeft, AlignLeft, 83, y);
        addButton(EditorCommand::Center, Center, 106, y);
        addButton(EditorCommand::AlignRight, AlignRight, 129, y);
        addButton(EditorCommand::Justify, Justify, 152, y);
        addButton(EditorCommand::Bullets, Bullets, 184, y);
        addButton(EditorCommand::Numbering, Numbering, 207, y);
        addButton(EditorCommand::InsertHyperlink, InsertHyperlink, 239, y);
        addButton(EditorCommand::InsertPicture, InsertPicture, 262, y);
        addButton(EditorCommand::InsertTable, InsertTable, 285, y);
        addButton(EditorCommand::Find, Find, 317, y);

        y = FullRow2Y;
        m_fontName = new QComboBox(this);
        m_fontName->setObjectName(QStringLiteral("fontNameBox"));
        m_fontName->setEditable(false);
        QStringList families = QFontDatabase::families();
        families.sort(Qt::CaseInsensitive);
        // Added after the families are sorted, so it stays at index 0 whatever their names are.
        m_fontName->addItem(QString::fromLatin1(DefaultFontEntry));
        m_fontName->addItems(families);
        m_fontSize = new QComboBox(this);
        m_fontSize->setObjectName(QStringLiteral("fontSizeBox"));
        // Editable, so a size outside the list can be typed; the font names above can only be
        // picked.
        m_fontSize->setEditable(true);
        for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            m_fontSize->addItem(QString::number(size));
        // The boxes sit centred on the button row; a taller box grows the toolbar downwards.
        const int boxHeight = qMax(m_fontName->sizeHint().height(), 20);
        // Centred on y 38, the middle of the second row, but never above 24, which keeps 2 pixels
        // clear of the first row. A box 24 high gets 38 - 12 = 26; one 30 high would get 23 and is
        // held at 24, so it ends at 54.
        const int boxY = qMax(FullRow2Y + 10 - boxHeight / 2, FullRow1Y + 22);
        // The widths leave 3 pixels between neighbours: the name box ends at 125, the size box
        // runs from 128 to 181, and Bold starts at 184.
        m_fontName->setGeometry(6, boxY, 119, boxHeight);
        m_fontSize->setGeometry(128, boxY, 53, boxHeight);
        addButton(EditorCommand::Bold, Bold, 184, y);
        addButton(EditorCommand::Italic, Italic, 207, y);
        addButton(EditorCommand::Underline, Underline, 230, y);
        addButton(EditorCommand::FontColor, FontColor, 262, y);
        addButton(EditorCommand::Highlight, Highlight, 285, y);
        // The first row is the wider one, so its last button sets the width. The height follows
        // the taller of box and buttons: a box from 26 to 50 gives 52.
        setMinimumSize(317 + 20 + 5, qMax(boxY + boxHeight, FullRow2Y + 20) + 2);
    }
    // The signal reports later changes only, so the first state is fetched by hand. Both calls
    // walk m_buttons and have to come after the last addButton().
    connect(m_commands, &EditorCommands::stateChanged, this, &RichTextToolbar::updateEnabled);
    updateEnabled();
    translateTexts();
}

// `normalPicture` is the first of a run of consecutive picture numbers: the next one is the second
// picture, and the one after that is used only where latches() says so, with an empty pixmap
// otherwise. The toolbar owns the button as its parent. A command may be added once per toolbar,
// since a second insert would replace the first button in the hash while m_order listed the
// command twice.
void RichTextToolbar::addButton(EditorCommand command, int normalPicture, int x, int y)
{
    using namespace ToolbarPictures;
    auto *button = new ImageButton(this);
    button->setPictures(picture(normalPicture), picture(normalPicture + 1),
                        latches(normalPicture) ? picture(normalPicture + 2) : QPixmap());
    button->move(x, y);
    connect(button, &ImageButton::clicked, this, [this, command] { m_commands->run(command); });
    m_buttons.insert(command, button);
    m_order.append(command);
}

// Walks m_order because a QHash has no dependable order. Bold opens the full toolbar's second row,
// so the two boxes go in just before it: 13 first-row buttons, the boxes, then 5 buttons make 20
// stops. If another button came first in that row, the test would have to name it instead.
QList<QWidget *> RichTextToolbar::tabStops() const
{
    QList<QWidget *> stops;
    for (EditorCommand command : m_order) {
        if (command == EditorCommand::Bold && m_fontName)
            stops << m_fontName << m_fontSize;
        stops << m_buttons.value(command);
    }
    return stops;
}

void RichTextToolbar::updateEnabled()
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setEnabled(m_commands->isEnabled(it.key()));
}

// Shortcuts are joined on after uiText(), so they stay the same in every language. A command
// without a case gives an empty hint, so a new button needs its case here too.
QString RichTextToolbar::hintText(EditorCommand command)
{
    switch (command) {
    case EditorCommand::Font: return uiText("Font", "Font");
    case EditorCommand::AlignLeft: return uiText("Align Left", "Align Left");
    case EditorCommand::Center: return uiText("Center", "Center");
    case EditorCommand::AlignRight: return uiText("Align Right", "Align Right");
    case EditorCommand::Justify: return uiText("Justify", "Justify");
    case EditorCommand::Bullets: return uiText("Bullets", "Bullets");
    case EditorCommand::Numbering: return uiText("Numbering", "Numbering");
    case EditorCommand::InsertHyperlink: return uiText("Insert Hyperlink", "Insert Hyperlink");
    case EditorCommand::InsertPicture: return uiText("Insert Picture", "Insert Picture");
    case EditorCommand::InsertTable: return uiText("Insert Table", "Insert Table");
    case EditorCommand::Find: return uiText("Find Button", "Find") + QStringLiteral(" (F3)");
    case EditorCommand::Cut: return uiText("Cut", "Cut");
    case EditorCommand::Copy: return uiText("Copy", "Copy");
    case EditorCommand::Paste: return uiText("Paste", "Paste");
    case EditorCommand::Bold: return uiText("Bold", "Bold") + QStringLiteral(" (Ctrl+B)");
    case EditorCommand::Italic: return uiText("Italic", "Italic") + QStringLiteral(" (Ctrl+I)");
    case EditorCommand::Underline: return uiText("Underline", "Underline") + QStringLiteral(" (Ctrl+U)");
    case EditorCommand::FontColor: return uiText("Font Color", "Font Color");
    case EditorCommand::Highlight: return uiText("Highlight", "Highlight");
    default: return {};
    }
}

void RichTextToolbar::translateTexts()
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setHint(hintText(it.key()));
    // Both boxes are created together, so testing one covers the other. The names are for
    // assistive tools; the list entries, the default one included, are left as they were built.
    if (m_fontName) {
        m_fontName->setAccessibleName(uiText("Font", "Font"));
        m_fontSize->setAccessibleName(uiText("Font Size", "Size"));
    }
}
