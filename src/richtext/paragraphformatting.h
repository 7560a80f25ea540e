#pragma once

#include <QList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <functional>

class QTextCursor;
class QTextDocument;

// Paragraph formatting: alignment, bulleted and numbered lists, indents and tab stops. Each
// change is one undo step and touches only paragraphs whose format really changes.
namespace RichText {

enum class ParagraphAlignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

ParagraphAlignment paragraphAlignment(const QTextBlockFormat &format);
Qt::Alignment toQtAlignment(ParagraphAlignment alignment);

// Every paragraph the selection touches (the caret's paragraph without one), table cells included;
// a long paragraph with all its pieces.
QList<QTextBlock> selectedParagraphs(const QTextCursor &cursor);
// Runs `edit` on the format of each paragraph the selection touches; true when one changed.
bool changeParagraphs(const QTextCursor &cursor, const std::function<void(QTextBlockFormat &)> &edit);
bool setAlignment(const QTextCursor &cursor, ParagraphAlignment alignment);

// --- Lists ---------------------------------------------------------------------------------
enum class ListKind { None, Bullets, Numbering };

// The document's indent width: a list's one level of indent.
inline constexpr int ListIndentWidth = 16;
// The kind of list the caret's paragraph is in.
ListKind listKindAt(const QTextCursor &cursor);
// The list look a button makes: bullets are discs, numbers decimal with a full stop.
QTextListFormat listFormatFor(ListKind kind);
// The marker font is the paragraph's own character format, which Qt draws the marker with:
// these font properties of `caret`.
QTextCharFormat markerFont(const QTextCharFormat &caret);
// Puts the selected paragraphs (of the selection's own frame: lists inside tables of the
// selection are left alone) into a list of the kind, with `caret`'s font as the marker font.
// They join the first list of the same look met among them and the paragraph before and after
// them; else a new list starts. ListKind::None takes them out of their lists.
void applyList(const QTextCursor &cursor, ListKind kind, const QTextCharFormat &caret);

// --- Tab stops -----------------------------------------------------------------------------
enum class TabAlign { Left = 0, Center = 1, Right = 2, Decimal = 3, WordBar = 4 };
struct RulerTab
{
    qreal position = 0;   // pixels from the paragraph's text edge
    TabAlign align = TabAlign::Left;
    bool operator==(const RulerTab &) const = default;
};
inline constexpr int MaxTabStops = 32;
// The distance of the default tab stops after the paragraph's own: 1.27 cm at 96 dpi.
inline constexpr qreal DefaultTabDistance = 48;

// The tab stops in position order; a word-bar stop is a left stop listed in the WordBarTabs
// property, so a reader without word bars still lays it out.
QList<RulerTab> rulerTabs(const QTextBlockFormat &format);
void setRulerTabs(QTextBlockFormat &format, QList<RulerTab> tabs);
// The positions of the word-bar stops, where a thin bar is drawn through the paragraph.
QList<qreal> wordBarPositions(const QTextBlockFormat &format);

} // namespace RichText
