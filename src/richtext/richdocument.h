#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextTableFormat>

#include <optional>

class QTextBlockFormat;
class QTextCursor;
class QTextDocument;
class QTextTable;

// Helpers that give a QTextDocument the shape every Ambrell document has: the standard text
// and paragraph styles, tagged text items (links and report placeholders), pictures kept as PNG,
// horizontal lines and tables whose stored values survive even where Qt can draw only part of
// them. Every document an editor, viewer or report uses passes through prepareDocument().

namespace RichText {

// Custom format properties. The numbers are internal; the stored form names them.
enum Property : int {
    TextStyleNumber = QTextFormat::UserProperty + 1,   // char format: standard text style 0..5
    ItemTag = QTextFormat::UserProperty + 2,           // char format: the tag of a text item
    ItemId = QTextFormat::UserProperty + 3,            // char format: unique per tagged item, never stored
    LineWidth = QTextFormat::UserProperty + 4,         // line object: thickness 1..5 pixels
    LineColor = QTextFormat::UserProperty + 5,         // line object: colour
    InsertedBreak = QTextFormat::UserProperty + 6,     // char format: a break put into a long word, never stored
    ParagraphCut = QTextFormat::UserProperty + 7,      // char format: a paragraph mark cutting a long paragraph, never stored
    CutBottomMargin = QTextFormat::UserProperty + 8,   // block format: a piece's paragraph's space below, never stored
    ParagraphStyleNumber = QTextFormat::UserProperty + 10,
    WordBarTabs = QTextFormat::UserProperty + 11,      // block format: positions of the word-bar tab stops
    TableColor = QTextFormat::UserProperty + 20,
    TableBorderColor,
    TableCellBorderColor,
    TableBestWidth,
    TableBorderWidth,
    TableBorderVSpacing,
    TableBorderHSpacing,
    TableCellBorderWidth,
    TableCellPadding,
    TableCellVSpacing,
    TableCellHSpacing,
    CellBestWidth = QTextFormat::UserProperty + 40,
};

constexpr int HorizontalLineObject = QTextFormat::UserObject + 1;

// The six standard text styles and two paragraph styles every document starts with.
enum StandardTextStyle { NormalText = 0, Heading, Subheading, Keywords, Jump1, Jump2, StandardTextStyleCount };
enum StandardParagraphStyle { ParagraphStyle = 0, Centered, StandardParagraphStyleCount };

QString textStyleName(int number);
QString paragraphStyleName(int number);
QTextCharFormat standardTextStyle(int number);
QTextBlockFormat standardParagraphStyle(int number);
// The standard style number a format was made from, -1 for none.
int textStyleNumber(const QTextCharFormat &format);

// Colour of a link under the mouse.
QColor linkHoverColor();
QColor linkColor();
// The link variant of a format: a jump with underline in the link colour. The plain variant
// drops all three (the colour returns to the window text colour).
QTextCharFormat linkVariant(QTextCharFormat format);
QTextCharFormat plainVariant(QTextCharFormat format);

// Clears the document's content state as a new empty document has it and installs what the
// document needs to draw our objects. Safe to call more than once.
void prepareDocument(QTextDocument *document);
// Its settings, picture provider and empty-document formats alone, without a layout: for a
// document filled before prepareDocument() (a layout there lays the text out as it comes).
void prepareSettings(QTextDocument *document);

// The empty-document rule: content is a non-empty text, a picture, a line, a list marker or a
// table at the top level. A document without content is stored as the empty value.
bool documentHasContent(const QTextDocument *document);

// Removes about `characters` from the end of the cursor's document, from the start of the
// paragraph or top-level table they reach into (part of a table removed would leave the table).
// Long documents are dropped this way in steps.
void removeTail(QTextCursor &cursor, int characters);

// --- Tagged text items -------------------------------------------------------------------
// A tagged item keeps its identity through a unique id in its format, so two items with the
// same tag and look standing side by side stay two items.
inline const QString reportTitleTag = QStringLiteral("Report Title");
inline const QString fieldNameTag = QStringLiteral("Field Name");
inline const QString fieldValueTag = QStringLiteral("Field Value");

QString itemTag(const QTextCharFormat &format);
// The run's item id (ItemId), 0 for none: runs of one tagged item share it.
qint64 itemIdOf(const QTextCharFormat &format);
// The format with the tag set (a new item identity) or, for an empty tag, removed. A jump
// format follows its tag as its link target.
QTextCharFormat withItemTag(QTextCharFormat format, const QString &tag);
// Inserts text as one new item with that tag.
void insertTaggedText(QTextCursor &cursor, const QString &text, const QString &tag, const QTextCharFormat &format);

struct TextItem
{
    int position = 0;   // document position of the first character
    int length = 0;
    QString text;
    QString tag;
    bool jump = false;
};
// The item holding the character at position (the item that ends at position when none starts
// there); nothing for a position outside text.
std::optional<TextItem> textItemAt(const QTextDocument *document, int position);
// Every tagged item in document order, table cells included.
QList<TextItem> taggedItems(const QTextDocument *document);
bool isReportPlaceholder(const TextItem &item);

// Gives `part` the settings a clone of `source` has (default font, text option and style sheet,
// design metrics, margin, indent, the root frame's format), and no undo: for a part copied out
// of `source` to lay out as it does there.
void copySettings(const QTextDocument &source, QTextDocument *part);

// --- Pictures -----------------------------------------------------------------------------
// Pictures live in the document as encoded bytes (PNG, or JPEG, GIF and BMP as they came);
// they are decoded only when drawn.
void insertPicture(QTextCursor &cursor, const QImage &image);
bool insertPicturePng(QTextCursor &cursor, const QByteArray &png);
// Inserts encoded bytes of a kept format (PictureStore::keptFormat); false for anything else.
bool insertPictureBytes(QTextCursor &cursor, const QByteArray &bytes);
// The encoded bytes of a picture name used in the document, as kept; empty when unknown.
QByteArray pictureBytes(const QTextDocument *document, const QString &name);
// The pictures `part` names from block `from` on (the whole part by default), given the bytes
// they have in `source` under the same names: for a part copied out of `source`.
void copyPictureBytes(const QTextDocument *source, QTextDocument *part, QTextBlock from = {});
// The picture as PNG bytes (converted when kept in another format); empty when unknown.
QByteArray picturePng(const QTextDocument *document, const QString &name);
// Registers encoded bytes (PNG or another kept format) under a new name of the document and
// returns that name.
QString addPicturePng(QTextDocument *document, const QByteArray &png);
QString addPictureBytes(QTextDocument *document, const QByteArray &bytes);

// --- Horizontal lines --------------------------------------------------------------------
// A line stands in a paragraph of its own; width is clamped to 1..5 pixels.
void insertHorizontalLine(QTextCursor &cursor, int width, const QColor &color);
QTextCharFormat horizontalLineFormat(int width, const QColor &color);

// --- Tables -------------------------------------------------------------------------------
// The values a table keeps exactly. Qt draws one border width and one spacing; these values are
// stored as they are and the nearest drawable look is derived from them.
struct TableLook
{
    QColor color = QColor(255, 255, 255);      // invalid: none
    QColor borderColor = QColor(192, 192, 192);
    QColor cellBorderColor = QColor(192, 192, 192);
    int bestWidth = -100;                      // negative: percent of the available width
    int borderWidth = 1;
    int borderVSpacing = 0;
    int borderHSpacing = 0;
    int cellBorderWidth = 1;
    int cellPadding = 2;
    int cellVSpacing = 0;
    int cellHSpacing = 0;
    bool operator==(const TableLook &) const = default;
};
enum class CellVAlign { Default = 0, Top, Middle, Bottom };

TableLook tableLook(const QTextTable *table);
// The format with the look's exact values and the drawable look derived from them.
QTextTableFormat applyTableLook(QTextTableFormat format, const TableLook &look);
void setTableLook(QTextTable *table, const TableLook &look);
// A new table as the insert command makes it: every cell one empty paragraph in text style 0 and
// paragraph style 0, whatever the caret's format.
QTextTable *insertStandardTable(QTextCursor &cursor, int rows, int columns);
CellVAlign cellVerticalAlignment(const QTextTable *table, int row, int column);
void setCellVerticalAlignment(QTextTable *table, int row, int column, CellVAlign alignment);
QColor cellColor(const QTextTable *table, int row, int column);   // invalid: none
void setCellColor(QTextTable *table, int row, int column, const QColor &color);

// --- Plain text ---------------------------------------------------------------------------
// Every paragraph (table cells included, row by row) on its own line; pictures and lines leave
// nothing. Equal to plainTextOfStored() of the stored document.
QString plainText(const QTextDocument *document);
// Replaces the content with the text in text style 0, one paragraph per line.
void setPlainTextDocument(QTextDocument *document, const QString &text);

// --- Long words ---------------------------------------------------------------------------
// The layout wraps a word wider than a line only after measuring the whole word, on every line
// it fills, so its cost grows with the square of the word's length: a word of a million letters
// takes minutes. Text entering a document gets a zero-width space (a break opportunity) after
// every `MaxWordLength` characters without one. Such a break is marked `InsertedBreak` and
// leaves with no text (saved, copied, exported): the user's words come back as they were.
// A few lines' worth even in a narrow view (a sticker holds some 20 letters a line): each line
// still measures the run it is cut from.
constexpr qsizetype MaxWordLength = 256;

// Counts the characters since the last break opportunity across pieces of one paragraph.
class WordBreaker
{
public:
    // The places in `text` before which a break goes.
    QList<qsizetype> breaksIn(const QString &text);
    void reset() { m_run = 0; }

private:
    qsizetype m_run = 0;
};
// Inserts `text` in `format` at the cursor, with the breaks its long words need.
void insertWithWordBreaks(QTextCursor &cursor, const QString &text, const QTextCharFormat &format,
                          WordBreaker &words);
void insertWithWordBreaks(QTextCursor &cursor, const QString &text, const QTextCharFormat &format);
// The same for content already in a document (a pasted web page).
void breakLongWords(QTextDocument *document);
// A fragment's text without the breaks the program put in.
QString userText(const QTextFragment &fragment);
// Takes the program's breaks out of a document and joins the pieces of its long paragraphs (a
// copy about to be written elsewhere; its undo is dropped).
void removeInsertedBreaks(QTextDocument *document);

// --- Long paragraphs ----------------------------------------------------------------------
// The text engine drops what it measured of a paragraph after each paint and measures the whole
// paragraph again for the caret, a click or the next paint: each blink of the caret in a
// paragraph of a million letters took a fifth of a second. A paragraph longer than this keeps its
// measurements (some 30 bytes a character) until it changes; prepareDocument() sees to it. The
// pieces below stay shorter, so a 10 MB line keeps none.
constexpr int LongParagraphLength = 100000;

// Qt lays a paragraph out whole, however little of it shows: a paragraph of ten million letters
// held the window for seconds before its first paint. A paragraph of 50,000 characters lays out in
// some 10 to 20 ms, so only longer ones are cut: text entering a document is cut into pieces of
// about `PieceLength` characters, each cut at a break opportunity (after a
// space or a word break, where a line could wrap anyway) by a paragraph mark marked
// `ParagraphCut`. The layout then takes a piece at a time, and the pieces join again wherever
// text leaves the document (stored, plain text, RTF, copied): the user's paragraph comes back
// as it was. The mark is the format of the paragraph mark itself, so it goes when the mark is
// deleted and never reaches a paragraph the user starts.
// A piece holds about this many characters, and at most twice as many: few enough to be measured
// again at each paint and each change, many enough that ordinary text (a contract's clause, a log
// line, a web page's paragraph) is never cut.
constexpr int PieceLength = LongParagraphLength / 2;
// True when `block` is a piece continuing the paragraph of the block before it.
bool continuesParagraph(const QTextBlock &block);
// The first piece of the paragraph `block` belongs to, and its last.
QTextBlock paragraphStart(QTextBlock block);
QTextBlock paragraphEnd(QTextBlock block);
// The format a piece takes from its paragraph's: what belongs to the paragraph's start (a page
// break before it, its first-line indent and top margin, its place in a list) stays there.
QTextBlockFormat pieceFormat(QTextBlockFormat format);
// The space below a paragraph shows below its last piece only: every other piece keeps it as
// `CutBottomMargin`, so that its paragraph still has it wherever a piece starts one (Return in a
// piece) and whatever piece it ends with.
QTextBlockFormat withoutBottomMargin(QTextBlockFormat format);
// The format every later piece of `paragraph` (its first block) has, bar the space below.
QTextBlockFormat laterPieceFormat(const QTextBlock &paragraph);
// Taken before an edit at `position`: when it lies in a later piece, that piece's format and the
// format of its paragraph, which a paragraph the edit starts from the piece takes (Qt gives a new
// paragraph the format of the block it starts in).
struct PieceSplit {
    QTextBlockFormat piece;
    QTextBlockFormat paragraph;
};
std::optional<PieceSplit> pieceSplitAt(const QTextDocument *document, int position);
// After an edit that started or joined paragraphs between document positions `from` and `to`:
// each paragraph there (and the one before) has its own format on every later piece, and its space
// below under its last piece, at the size its first piece gives; a paragraph the edit started
// from a later piece (`split`) has the format of the paragraph it came from. Joined to the edit's
// undo step; false when nothing changed.
bool settleSpaceBelow(QTextDocument *document, int from, int to, const std::optional<PieceSplit> &split = {});
// The paragraph's own format as the block starting it holds it: what is stored and written out,
// and what paragraph commands edit.
QTextBlockFormat paragraphFormat(const QTextBlock &block);
QTextBlockFormat paragraphFormat(QTextBlockFormat format);
// The selection's text as QTextCursor::selectedText() gives it, without the cuts of long
// paragraphs and the breaks put into long words.
QString selectedUserText(const QTextCursor &cursor);
// Finds `text` from document position `from` on, as QTextDocument::find does, in the user's text:
// across the cuts of long paragraphs and the breaks put into long words. The selection found,
// or a null cursor.
QTextCursor findText(const QTextDocument *document, const QString &text, int from, bool caseSensitive,
                     bool wholeWords);

} // namespace RichText
