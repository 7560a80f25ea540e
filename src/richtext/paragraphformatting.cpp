/*
 * Reads and changes the paragraph side of a rich-text document: alignment, lists and tab stops.
 * Changes start from selectedParagraphs, which widens the selection to whole paragraphs, and are
 * written through a ParagraphEdit, which opens an undo step at the first real change and closes it
 * when it goes out of scope. A long paragraph may be stored as several blocks, its pieces; block
 * formats are set on each piece, while just the first block joins a list and alignPieces brings
 * the others into line. The tab functions work on a format alone, so they can run inside the
 * callback of changeParagraphs.
 */
#include "richtext/paragraphformatting.h"

#include "richtext/richdocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace RichText {

ParagraphAlignment paragraphAlignment(const QTextBlockFormat &format)
{
    // Tested bit by bit rather than for equality, so an extra flag such as AlignAbsolute does not
    // hide the alignment. Whatever has none of the tested bits counts as Left.
    const Qt::Alignment a = format.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return ParagraphAlignment::Justify;
    if (a & Qt::AlignHCenter)
        return ParagraphAlignment::Center;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return ParagraphAlignment::Right;
    return ParagraphAlignment::Left;
}

Qt::Alignment toQtAlignment(ParagraphAlignment alignment)
{
    switch (alignment) {
    case ParagraphAlignment::Right: return Qt::AlignRight;
    case ParagraphAlignment::Center: return Qt::AlignHCenter;
    case ParagraphAlignment::Justify: return Qt::AlignJustify;
    case ParagraphAlignment::Left: break;
    }
    return Qt::AlignLeft;
}

QList<QTextBlock> selectedParagraphs(const QTextCursor &cursor)
{
    QList<QTextBlock> out;
    if (cursor.isNull())
        return out;
    const QTextDocument *document = cursor.document();
    // A long paragraph's pieces go with it.
    QTextBlock block = paragraphStart(document->findBlock(cursor.selectionStart()));
    // The block holding the selection's end is included even when the selection stops at its very
    // start: selecting from one paragraph to the beginning of the next yields both.
    const QTextBlock last = paragraphEnd(document->findBlock(cursor.selectionEnd()));
    // Blocks follow each other in document order, so the walk passes through the cells of tables
    // on the way.
    while (block.isValid()) {
        out.append(block);
        if (block == last)
            break;
        block = block.next();
    }
    return out;
}

namespace {
// Applies block formats by block in one undo step, opened only when something changes.
class ParagraphEdit
{
public:
    // m_cursor just holds the undo step open. The formats are set through short-lived cursors on
    // the same document, whose changes fall into that step.
    explicit ParagraphEdit(QTextDocument *document) : m_cursor(document) {}
    // Closing in the destructor keeps begin and end paired on early returns too, such as the one
    // in applyList for ListKind::None.
    ~ParagraphEdit()
    {
        if (m_begun)
            m_cursor.endEditBlock();
    }
    // May be called repeatedly. Code that changes a list directly, past set and setCharFormat,
    // must call it first, or that change lands outside the undo step.
    void begin()
    {
        if (!m_begun) {
            m_cursor.beginEditBlock();
            m_begun = true;
        }
    }
    bool set(const QTextBlock &block, const QTextBlockFormat &format)
    {
        // An equal format is not written, so a command that changes nothing leaves no undo step.
        if (block.blockFormat() == format)
            return false;
        begin();
        QTextCursor(block).setBlockFormat(format);
        return true;
    }
    // This is the format of the block itself, not of its text, so the words in the paragraph keep
    // their look.
    void setCharFormat(const QTextBlock &block, const QTextCharFormat &format)
    {
        if (block.charFormat() == format)
            return;
        begin();
        QTextCursor(block).setBlockCharFormat(format);
    }

private:
    QTextCursor m_cursor;
    bool m_begun = false;
};

QTextFrame *frameOf(const QTextBlock &block)
{
    return QTextCursor(block).currentFrame();
}

// The innermost frame that holds both ends of the selection.
QTextFrame *selectionFrame(const QTextCursor &cursor)
{
    QTextCursor start(cursor.document());
    start.setPosition(cursor.selectionStart());
    QTextFrame *frame = start.currentFrame();
    const int end = cursor.selectionEnd();
    // Climbs until the end fits as well: with a table spanning 10 to 40 and a selection of 15 to
    // 60, the table is left for its parent. The root frame has no parent and ends the climb.
    while (frame && frame->parentFrame() && (end < frame->firstPosition() || end > frame->lastPosition()))
        frame = frame->parentFrame();
    return frame;
}

// The selected paragraphs of the selection's own frame; with the caret in a table cell the
// cell's paragraphs.
QList<QTextBlock> ownParagraphs(const QTextCursor &cursor)
{
    // For a selection around a table this is the frame outside it, so blocks in the cells have
    // another frame and drop out below.
    QTextFrame *frame = selectionFrame(cursor);
    QList<QTextBlock> out;
    // A long paragraph's pieces stand with its first: one list item, one marker.
    for (const QTextBlock &block : selectedParagraphs(cursor))
        if (frameOf(block) == frame && !continuesParagraph(block))
            out.append(block);
    return out;
}

// Shared by markerFont, which copies these properties, and applyList, which clears them. A
// property must be in both steps or an old value would survive on the marker, hence the single
// list.
const QList<QTextFormat::Property> &markerProperties()
{
    static const QList<QTextFormat::Property> properties = {
        QTextFormat::FontFamilies, QTextFormat::FontFamily, QTextFormat::FontPointSize,
        QTextFormat::FontPixelSize, QTextFormat::FontWeight, QTextFormat::FontItalic,
        QTextFormat::TextUnderlineStyle, QTextFormat::FontUnderline, QTextFormat::FontStrikeOut,
        QTextFormat::ForegroundBrush,
    };
    return properties;
}

bool sameLook(const QTextList *list, const QTextBlock &block, const QTextListFormat &format,
              const QTextCharFormat &marker)
{
    // The list's own format and the marker font of this one item must both match. Other list
    // properties are not compared.
    const QTextListFormat f = list->format();
    return f.style() == format.style() && f.numberSuffix() == format.numberSuffix()
        && f.numberPrefix() == format.numberPrefix() && f.indent() == format.indent()
        && markerFont(block.charFormat()) == marker;
}

void leaveList(ParagraphEdit &edit, const QTextBlock &block)
{
    QTextBlockFormat format = block.blockFormat();
    // A negative object index means the block is in no list, so nothing is to be undone and no
    // undo step is opened.
    if (format.objectIndex() < 0)
        return;
    format.setObjectIndex(-1);
    edit.begin();
    // QTextCursor keeps a paragraph's list; the list lets it go.
    if (QTextList *list = block.textList()) {
        // QTextList::remove adds the list's indent to the paragraph's own: from 0 in a list of
        // indent 1 it would come out at 1. The indent is therefore read first and put back
        // afterwards.
        const QVariant indent = format.property(QTextFormat::BlockIndent);
        list->remove(block);
        QTextBlockFormat after = block.blockFormat();
        after.setProperty(QTextFormat::BlockIndent, indent);   // an invalid value clears it
        QTextCursor(block).setBlockFormat(after);
    }
}
// A piece of a long paragraph stands in line with the paragraph's text, a list item's too.
void alignPieces(ParagraphEdit &edit, const QTextBlock &paragraph)
{
    const QTextList *list = paragraph.textList();
    // Pieces are not list items, so the list's indent has to be added by hand: paragraph indent 1
    // in a list of indent 1 gives pieces an indent of 2. Once the paragraph has left its list the
    // second part is 0.
    const int indent = paragraph.blockFormat().indent() + (list ? list->format().indent() : 0);
    for (QTextBlock piece = paragraph.next(); continuesParagraph(piece); piece = piece.next()) {
        QTextBlockFormat format = piece.blockFormat();
        format.setIndent(indent);
        edit.set(piece, format);
    }
}
} // namespace

bool changeParagraphs(const QTextCursor &cursor, const std::function<void(QTextBlockFormat &)> &edit)
{
    if (cursor.isNull())
        return false;
    ParagraphEdit paragraphs(cursor.document());
    bool changed = false;
    for (const QTextBlock &block : selectedParagraphs(cursor)) {
        // The edit sees the paragraph's own space below; a piece before another keeps it hidden.
        QTextBlockFormat format = paragraphFormat(block);
        edit(format);
        // The edit worked on the format of a whole paragraph, so what marks a piece is put back
        // after it. A middle piece passes through both this step and the next.
        if (continuesParagraph(block))
            format = pieceFormat(format);
        if (continuesParagraph(block.next()))
            format = withoutBottomMargin(format);
        // With |= the call is made for each paragraph; a short-circuiting || would stop after the
        // first change.
        changed |= paragraphs.set(block, format);
    }
    return changed;
}

bool setAlignment(const QTextCursor &cursor, ParagraphAlignment alignment)
{
    return changeParagraphs(cursor, [alignment](QTextBlockFormat &f) { f.setAlignment(toQtAlignment(alignment)); });
}

ListKind listKindAt(const QTextCursor &cursor)
{
    const QTextList *list = cursor.isNull() ? nullptr : cursor.block().textList();
    if (!list)
        return ListKind::None;
    // Any style other than the three bullet shapes counts as numbering, letters and Roman numerals
    // included.
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return ListKind::Bullets;
    default:
        return ListKind::Numbering;
    }
}

QTextListFormat listFormatFor(ListKind kind)
{
    QTextListFormat format;
    // applyList looks for a list to join with exactly this format, so changing a value here also
    // decides which existing lists new items can join.
    format.setIndent(1);
    if (kind == ListKind::Numbering) {
        format.setStyle(QTextListFormat::ListDecimal);
        format.setNumberSuffix(QStringLiteral("."));
    } else {
        format.setStyle(QTextListFormat::ListDisc);
    }
    return format;
}

QTextCharFormat markerFont(const QTextCharFormat &caret)
{
    QTextCharFormat out;
    // Properties the caret does not set stay unset instead of getting a default, as sameLook
    // compares the result for equality.
    for (QTextFormat::Property p : markerProperties())
        if (caret.hasProperty(p))
            out.setProperty(p, caret.property(p));
    return out;
}

void applyList(const QTextCursor &cursor, ListKind kind, const QTextCharFormat &caret)
{
    if (cursor.isNull())
        return;
    const QList<QTextBlock> blocks = ownParagraphs(cursor);
    if (blocks.isEmpty())
        return;
    ParagraphEdit edit(cursor.document());
    if (kind == ListKind::None) {
        // The order matters: alignPieces reads the paragraph's list, so the paragraph must have
        // left it first.
        for (const QTextBlock &block : blocks) {
            leaveList(edit, block);
            alignPieces(edit, block);
        }
        return;
    }
    const QTextListFormat format = listFormatFor(kind);
    const QTextCharFormat marker = markerFont(caret);

    // The list to join: the first of the same look among the paragraphs and their neighbours.
    QTextFrame *frame = frameOf(blocks.first());
    // Neighbours are looked at so that a paragraph after items 1 and 2 of a matching list becomes
    // item 3. One in another frame, such as a table cell, is not considered.
    QList<QTextBlock> range = blocks;
    if (const QTextBlock before = blocks.first().previous(); before.isValid() && frameOf(before) == frame)
        range.prepend(before);
    if (const QTextBlock after = blocks.last().next(); after.isValid() && frameOf(after) == frame)
        range.append(after);
    QTextList *target = nullptr;
    // The search must finish before the loop below, which rewrites the marker fonts that sameLook
    // reads. The range is in document order, so a matching list above wins over one below.
    for (const QTextBlock &block : range) {
        QTextList *list = block.textList();
        if (list && sameLook(list, block, format, marker)) {
            target = list;
            break;
        }
    }

    for (const QTextBlock &block : blocks) {
        // The paragraph's own character format carries the marker font, taken whole from the caret.
        QTextCharFormat blockChar = block.charFormat();
        // Merging alone would keep, for example, an old italic that the caret's format does not
        // mention.
        for (auto it = markerProperties().begin(); it != markerProperties().end(); ++it)
            blockChar.clearProperty(*it);
        blockChar.merge(marker);
        edit.setCharFormat(block, blockChar);
        // Already in the right list: the marker font is refreshed and the item keeps its place.
        if (target && block.textList() == target)
            continue;
        // Leaves any other list first, which also restores the paragraph's own indent. Without a
        // target, the first block to get here creates the list and the following ones are added to
        // it.
        leaveList(edit, block);
        edit.begin();
        if (target)
            target->add(block);
        else
            target = QTextCursor(block).createList(format);
    }
    // Runs once the list membership of the paragraphs is settled, since the pieces' indent depends
    // on it.
    for (const QTextBlock &block : blocks)
        alignPieces(edit, block);
}

QList<RulerTab> rulerTabs(const QTextBlockFormat &format)
{
    const QList<qreal> bars = wordBarPositions(format);
    QList<RulerTab> out;
    for (const QTextOption::Tab &tab : format.tabPositions()) {
        RulerTab t;
        t.position = tab.position;
        switch (tab.type) {
        case QTextOption::CenterTab: t.align = TabAlign::Center; break;
        case QTextOption::RightTab: t.align = TabAlign::Right; break;
        case QTextOption::DelimiterTab: t.align = TabAlign::Decimal; break;
        case QTextOption::LeftTab:
            // Comparing the positions exactly works because setRulerTabs stores the same number in
            // the stop and in the bar list.
            t.align = bars.contains(tab.position) ? TabAlign::WordBar : TabAlign::Left;
            break;
        }
        out.append(t);
    }
    std::stable_sort(out.begin(), out.end(), [](const RulerTab &a, const RulerTab &b) { return a.position < b.position; });
    return out;
}

void setRulerTabs(QTextBlockFormat &format, QList<RulerTab> tabs)
{
    std::stable_sort(tabs.begin(), tabs.end(), [](const RulerTab &a, const RulerTab &b) { return a.position < b.position; });
    // Cutting after the sort drops the stops furthest right: of 33 stops the one with the largest
    // position goes.
    if (tabs.size() > MaxTabStops)
        tabs.resize(MaxTabStops);
    QList<QTextOption::Tab> qtTabs;
    QVariantList bars;
    for (const RulerTab &t : tabs) {
        QTextOption::Tab tab;
        tab.position = t.position;
        switch (t.align) {
        case TabAlign::Center: tab.type = QTextOption::CenterTab; break;
        case TabAlign::Right: tab.type = QTextOption::RightTab; break;
        case TabAlign::Decimal:
            tab.type = QTextOption::DelimiterTab;
            tab.delimiter = QLatin1Char('.');
            break;
        case TabAlign::WordBar:
            // Recorded twice: as an ordinary left stop for layout, and by position in the list
            // that makes it a word bar again on reading.
            bars.append(t.position);
            tab.type = QTextOption::LeftTab;
            break;
        case TabAlign::Left: tab.type = QTextOption::LeftTab; break;
        }
        qtTabs.append(tab);
    }
    // An empty list removes the property, so the format equals one that never had tab stops and
    // set sees no false change.
    if (qtTabs.isEmpty())
        format.clearProperty(QTextFormat::TabPositions);
    else
        format.setTabPositions(qtTabs);
    // A bar list left over from before would make rulerTabs report a plain left stop at the same
    // position as a word bar.
    if (bars.isEmpty())
        format.clearProperty(WordBarTabs);
    else
        format.setProperty(WordBarTabs, bars);
}

QList<qreal> wordBarPositions(const QTextBlockFormat &format)
{
    QList<qreal> out;
    // A format without the property gives an invalid QVariant, whose list is empty, so the result
    // is empty too.
    for (const QVariant &v : format.property(WordBarTabs).toList())
        out.append(v.toReal());
    return out;
}

} // namespace RichText
