/*
 * Fills, edits and reads a QTextDocument through free functions: styles, tagged items, pictures,
 * lines, tables, plain text and search. The marks it needs travel as properties of the text
 * formats, so they move with the text. A long paragraph is stored as several blocks, the later
 * ones marked ParagraphCut, and a long word gets zero-width spaces marked InsertedBreak; the
 * functions that return text to the user join such blocks and drop such spaces. prepareDocument()
 * goes before the content, and the insertions that may split a paragraph call pieceSplitAt()
 * before the change and settleSpaceBelow() after it.
 */
#include "richtext/richdocument.h"

#include "richtext/paragraphformatting.h"

#include "richtext/horizontalline.h"
#include "richtext/picturehandler.h"
#include "richtext/picturestore.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <atomic>
#include <optional>

namespace RichText {

namespace {

// One row of the table of standard styles. The strings point at literals and are read as Latin-1.
struct TextStyleDef
{
    const char *name;
    const char *family;
    int pointSize;
    bool bold, italic, underline;
    QColor color;   // invalid: the window text colour
    // Makes standardTextStyle() mark the format as an anchor; the target comes later, with a tag.
    bool jump;
};

// Clamps the number instead of failing: -3 gives the first row and a number past the end gives the
// last, so callers get a valid reference.
const TextStyleDef &textStyleDef(int number)
{
    // The row's place is its style number, which is also stored in the formats under
    // TextStyleNumber. Moving a row would give text that already carries a number another style.
    static const TextStyleDef defs[StandardTextStyleCount] = {
        {"Normal text", "MS Sans Serif", 8, false, false, false, QColor(), false},
        {"Heading", "Arial", 8, true, false, false, QColor(3, 126, 226), false},
        {"Subheading", "Arial", 10, true, false, false, QColor(0, 0, 128), false},
        {"Keywords", "Arial", 10, false, true, false, QColor(128, 0, 0), false},
        {"Jump 1", "Arial", 10, false, false, true, QColor(43, 94, 196), true},
        {"Jump 2", "Arial", 10, false, false, true, QColor(0, 128, 0), true},
    };
    return defs[qBound(0, number, StandardTextStyleCount - 1)];
}

// Starts at 1 because itemIdOf() returns 0 for text without an id. Atomic, so two threads filling
// documents at once draw different ids.
std::atomic<qint64> nextItemId{1};

// Characters that would change the structure of a document when inserted as text.
bool isStructuralChar(QChar c)
{
    // Qt uses U+2029 between paragraphs, U+FDD0 and U+FDD1 as the borders of frames, and U+FFFC as
    // the place of an object. U+2028, the line break within a paragraph, is not in the list and
    // stays in the text.
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC;
}

// Has the long paragraphs of its document keep their measurements, as each change leaves them.
class LongParagraphs : public QObject
{
public:
    // The document owns it as its parent. The signal reports later changes, so the blocks already
    // there are gone through once here.
    explicit LongParagraphs(QTextDocument *document) : QObject(document)
    {
        setObjectName(name());
        // Connecting through a pointer to the member works without a meta-object in the receiver;
        // a slot given by name would not.
        connect(document, &QTextDocument::contentsChange, this, &LongParagraphs::changed);
        keepLong(document->begin(), document->lastBlock());
    }

    // It has no meta-object of its own, so it is found by its name.
    static QString name() { return QStringLiteral("richTextLongParagraphs"); }

private:
    // The change covers the characters from position to position + added. Removed text needs no
    // look of its own: the block it left behind is the one at position.
    void changed(int position, int, int added)
    {
        const auto *document = static_cast<const QTextDocument *>(parent());
        keepLong(document->findBlock(position), document->findBlock(position + added));
    }
    // Goes from `block` to `last`, both included. With an invalid `last` it runs on to the end of
    // the document.
    static void keepLong(QTextBlock block, const QTextBlock &last)
    {
        // A block's length counts the separator that ends it, so the text is one shorter.
        for (; block.isValid(); block = block.next()) {
            // A layout of its own only for a long one: a short paragraph shrunk from a long one
            // keeps the setting, which costs it little.
            if (block.length() - 1 > LongParagraphLength)
                block.layout()->setCacheEnabled(true);
            // Tested after the work, so that the last block is handled as well, also when it is
            // the first.
            if (block == last)
                break;
        }
    }
};

} // namespace

// Returns an empty name for an unknown number, where textStyleDef() would clamp it and pass off a
// neighbouring style's name.
QString textStyleName(int number)
{
    if (number < 0 || number >= StandardTextStyleCount)
        return {};
    return QString::fromLatin1(textStyleDef(number).name);
}

QString paragraphStyleName(int number)
{
    switch (number) {
    case ParagraphStyle: return QStringLiteral("Paragraph Style");
    case Centered: return QStringLiteral("Centered");
    default: return {};
    }
}

// Builds the format from the table row. A row without a colour leaves the foreground unset, so the
// text goes on following the window's text colour.
QTextCharFormat standardTextStyle(int number)
{
    const TextStyleDef &def = textStyleDef(number);
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QString::fromLatin1(def.family)});
    format.setFontPointSize(def.pointSize);
    format.setFontWeight(def.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(def.italic);
    format.setFontUnderline(def.underline);
    if (def.color.isValid())
        format.setForeground(def.color);
    if (def.jump)
        format.setAnchor(true);
    // Stores the clamped number, the one of the row really used: asked for -1, the format carries
    // 0, and textStyleNumber() reads back 0.
    format.setProperty(TextStyleNumber, qBound(0, number, StandardTextStyleCount - 1));
    return format;
}

// There are two outcomes: Centered, or the left-aligned paragraph style for whatever else is
// passed. The number stored matches the alignment set.
QTextBlockFormat standardParagraphStyle(int number)
{
    QTextBlockFormat format;
    format.setAlignment(number == Centered ? Qt::AlignHCenter : Qt::AlignLeft);
    format.setProperty(ParagraphStyleNumber, number == Centered ? int(Centered) : int(ParagraphStyle));
    return format;
}

// Gives -1 for text that carries no standard style, which keeps it apart from style 0.
int textStyleNumber(const QTextCharFormat &format)
{
    return format.hasProperty(TextStyleNumber) ? format.intProperty(TextStyleNumber) : -1;
}

QColor linkHoverColor() { return QColor(255, 111, 75); }
// The same blue stands in the "Jump 1" row of textStyleDef(); the two are separate values and have
// to be changed together to stay alike.
QColor linkColor() { return QColor(43, 94, 196); }

// Makes the text a link whose target is its own tag, so the tag should be in the format
// beforehand. A tag given afterwards through withItemTag() still reaches the target, since the
// format is an anchor by then.
QTextCharFormat linkVariant(QTextCharFormat format)
{
    format.setAnchor(true);
    format.setFontUnderline(true);
    format.setForeground(linkColor());
    format.setAnchorHref(itemTag(format));
    return format;
}

// Takes the link look off but leaves ItemTag and ItemId, so the text remains the same item and
// linkVariant() can find its target again. Underline and colour go altogether, whatever set them.
QTextCharFormat plainVariant(QTextCharFormat format)
{
    format.setAnchor(false);
    format.clearProperty(QTextFormat::AnchorHref);
    format.setFontUnderline(false);
    format.clearForeground();
    return format;
}

// Sets what the document needs before it is measured or filled. May be called again: the tab stop
// is compared first and styles are given to an empty document alone.
void prepareSettings(QTextDocument *document)
{
    PictureStore::of(document);   // installs the picture provider
    // One list level indents by 16 pixels; tabs stand every 1.27 cm (48 pixels at 96 dpi).
    document->setIndentWidth(ListIndentWidth);
    QTextOption option = document->defaultTextOption();
    // A new default option makes the layout start over, which a document that already has the
    // right tab stop is spared.
    if (option.tabStopDistance() != DefaultTabDistance) {
        option.setTabStopDistance(DefaultTabDistance);
        document->setDefaultTextOption(option);
    }
    // Text that is already there keeps its formats. In an empty document the first block gets both
    // styles, the block's character format being the one that text typed into it takes.
    if (document->isEmpty()) {
        QTextCursor cursor(document);
        cursor.setBlockFormat(standardParagraphStyle(ParagraphStyle));
        cursor.setBlockCharFormat(standardTextStyle(NormalText));
    }
}

// Adds the drawing handlers and the LongParagraphs watcher to prepareSettings(). Each is a child
// of the document and is looked up first, so a second call, as setPlainTextDocument() makes on a
// prepared document, adds nothing twice.
void prepareDocument(QTextDocument *document)
{
    prepareSettings(document);
    // Asking for the layout creates Qt's default one if the document has none yet; the handlers
    // are registered with this layout object.
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    if (!document->findChild<HorizontalLineHandler *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *handler = new HorizontalLineHandler(document);
        layout->registerHandler(HorizontalLineObject, handler);
    }
    // Pictures are laid out from their headers and decoded only where drawn.
    if (!document->findChild<PictureHandler *>(QString(), Qt::FindDirectChildrenOnly))
        layout->registerHandler(QTextFormat::ImageObject, new PictureHandler(document));
    // Looked up as a plain QObject by name, because findChild() with the class itself needs a
    // meta-object that LongParagraphs does not have.
    if (!document->findChild<QObject *>(LongParagraphs::name(), Qt::FindDirectChildrenOnly))
        new LongParagraphs(document);
}

// Walks the top level only, since a nested frame already answers the question. An empty document
// is one or more blocks holding nothing but their separator, each of length 1. An empty list item
// counts as content because its marker shows.
bool documentHasContent(const QTextDocument *document)
{
    for (auto it = document->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            return true;   // a table (or any frame) counts by itself
        const QTextBlock block = it.currentBlock();
        if (block.length() > 1 || block.textList())
            return true;
    }
    return false;
}

// --- Tagged items ---

QString itemTag(const QTextCharFormat &format)
{
    return format.stringProperty(ItemTag);
}

// Each call with a tag draws a new id, so two neighbouring items with the same tag stay two items
// in forEachItem(). Use the returned format for the whole item: calling again for its second half
// would part it. An empty tag takes away tag, id and link target together.
QTextCharFormat withItemTag(QTextCharFormat format, const QString &tag)
{
    if (tag.isEmpty()) {
        format.clearProperty(ItemTag);
        format.clearProperty(ItemId);
        format.clearProperty(QTextFormat::AnchorHref);
    } else {
        format.setProperty(ItemTag, tag);
        format.setProperty(ItemId, nextItemId.fetch_add(1));
        // Text that is no anchor gets no target here; linkVariant() sets it from the tag when the
        // text becomes a link.
        if (format.isAnchor())
            format.setAnchorHref(tag);
    }
    return format;
}

// Structural characters are removed, not replaced: "a\nb" goes in as "ab". A line feed left in
// would spread one item over two paragraphs, and forEachItem() looks at one paragraph at a time.
void insertTaggedText(QTextCursor &cursor, const QString &text, const QString &tag, const QTextCharFormat &format)
{
    QString clean = text;
    clean.removeIf(isStructuralChar);
    insertWithWordBreaks(cursor, clean, withItemTag(format, tag));
}

// Returns 0 for text without an id, a value that nextItemId does not give out at its start.
qint64 itemIdOf(const QTextCharFormat &format)
{
    return format.hasProperty(ItemId) ? format.property(ItemId).toLongLong() : 0;
}

namespace {

// With an id, the id decides, so an item of which half was made bold is still one item. Without
// one, the whole formats must be equal, and plain text falls into an item for each run of the same
// format.
bool sameItem(const QTextCharFormat &a, const QTextCharFormat &b)
{
    const qint64 ia = itemIdOf(a);
    return ia != 0 ? ia == itemIdOf(b) : a == b;
}

bool isObject(const QTextCharFormat &format)
{
    return format.objectType() != QTextFormat::NoObject;
}

// The items of a block: runs of fragments that belong to one item.
template<typename Fn>
void forEachItem(const QTextBlock &paragraph, Fn &&fn)
{
    // An item is handed to `fn` once the next one starts or the paragraph ends, because only then
    // is its length known. `fn` returns false to stop the walk. The block passed in should be the
    // first of its paragraph, or the item's earlier part is missed.
    TextItem current;
    QTextCharFormat currentFormat;
    bool open = false;
    // The pieces of a long paragraph are one paragraph: an item goes on over a cut (its mark counts
    // in the item's length, not in its text).
    for (QTextBlock block = paragraph; block == paragraph || continuesParagraph(block); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (open && !isObject(format) && !isObject(currentFormat) && sameItem(format, currentFormat)) {
                // Measured from positions, not added up, so that a cut in between counts. An item
                // at 10 with five letters, a cut at 15 and four more letters from 16 gets 16 + 4 -
                // 10 = 10 as its length, while its text has nine letters.
                current.length = fragment.position() + fragment.length() - current.position;
                current.text += userText(fragment);
                continue;
            }
            if (open && !fn(current))
                return;
            // Reached when the format belongs to another item or when either side is an object, so
            // a picture does not merge with the text beside it.
            current = TextItem{fragment.position(), fragment.length(), userText(fragment), itemTag(format),
                               format.isAnchor()};
            currentFormat = format;
            open = true;
        }
    }
    if (open)
        fn(current);
}

} // namespace

// The position is one between characters, as a cursor has it. The search starts at the first piece
// of the paragraph, since the item may have begun before a cut.
std::optional<TextItem> textItemAt(const QTextDocument *document, int position)
{
    const QTextBlock block = paragraphStart(document->findBlock(position));
    if (!block.isValid())
        return std::nullopt;
    std::optional<TextItem> found;
    forEachItem(block, [&](const TextItem &item) {
        // With items over 0 to 5 and 5 to 8, position 5 first notes the one that ends there and
        // then finds the one that starts there, which wins. Position 8 keeps the second, as
        // nothing follows it.
        if (position >= item.position && position < item.position + item.length) {
            found = item;
            return false;
        }
        if (position == item.position + item.length)
            found = item;   // the item ending at position, unless one starts there
        return true;
    });
    return found;
}

// Lists the items in document order. Later pieces are skipped because forEachItem() already walks
// them from the paragraph's first block; taking them again would list their items twice.
QList<TextItem> taggedItems(const QTextDocument *document)
{
    QList<TextItem> items;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (continuesParagraph(block))
            continue;
        forEachItem(block, [&](const TextItem &item) {
            if (!item.tag.isEmpty())
                items.append(item);
            return true;
        });
    }
    return items;
}

// An item whose text came out empty, for instance one made up of inserted breaks, is no
// placeholder even when its tag matches.
bool isReportPlaceholder(const TextItem &item)
{
    return !item.text.isEmpty()
        && (item.tag == reportTitleTag || item.tag == fieldNameTag || item.tag == fieldValueTag);
}

// --- Pictures ---

QString addPictureBytes(QTextDocument *document, const QByteArray &bytes)
{
    // The returned name is what an image format in the text refers to; the bytes themselves stay
    // in the store of this document.
    return PictureStore::of(document)->add(bytes);
}

QString addPicturePng(QTextDocument *document, const QByteArray &png)
{
    return addPictureBytes(document, png);
}

// Looks for a store without making one, as the document is const here. Without a store the answer
// is the same empty array that callers must expect for missing bytes.
QByteArray pictureBytes(const QTextDocument *document, const QString &name)
{
    const PictureStore *store = PictureStore::find(document);
    return store ? store->bytes(name) : QByteArray();
}

// Gives a part the settings that decide how text is measured, so it lays out like its source. Text
// and pictures are not copied; copyPictureBytes() brings the latter.
void copySettings(const QTextDocument &source, QTextDocument *part)
{
    // Comes first, so that the settings below leave no undo steps in the part.
    part->setUndoRedoEnabled(false);
    part->rootFrame()->setFrameFormat(source.rootFrame()->frameFormat());
    part->setDefaultFont(source.defaultFont());
    part->setDefaultTextOption(source.defaultTextOption());
    part->setDefaultStyleSheet(source.defaultStyleSheet());
    part->setUseDesignMetrics(source.useDesignMetrics());
    part->setDocumentMargin(source.documentMargin());
    part->setIndentWidth(source.indentWidth());
}

// Gives `part` the bytes for the pictures its text mentions, from block `from` on, or from the
// start if that is invalid. Run it after the text is in, as the names are read from the formats
// there.
void copyPictureBytes(const QTextDocument *source, QTextDocument *part, QTextBlock from)
{
    PictureStore *store = PictureStore::of(part);
    for (QTextBlock block = from.isValid() ? from : part->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QString name = f.toImageFormat().name();
            // A picture used many times is fetched from the source once. It is stored under the
            // name it already has, because the copied formats refer to that name.
            if (store->bytes(name).isEmpty())
                store->insert(name, pictureBytes(source, name));
        }
    }
}

// PNG bytes go out as they are stored, without a new encoding; other formats are converted.
// Missing bytes give an empty array.
QByteArray picturePng(const QTextDocument *document, const QString &name)
{
    const QByteArray bytes = pictureBytes(document, name);
    if (bytes.isEmpty() || PictureStore::isPng(bytes))
        return bytes;
    return PictureStore::inFormat(bytes, {QByteArrayLiteral("png")}, nullptr);
}

// Returns false with the document unchanged if the cursor has no document or the store does not
// keep such bytes. Otherwise the bytes go into the store first, because the format inserted holds
// nothing but their name.
bool insertPictureBytes(QTextCursor &cursor, const QByteArray &bytes)
{
    if (!cursor.document() || !PictureStore::isKept(bytes))
        return false;
    QTextImageFormat format;
    format.setName(addPictureBytes(cursor.document(), bytes));
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    cursor.insertImage(format);
    return true;
}

// Stricter than insertPictureBytes(): bytes in another format are refused even where the store
// would keep them.
bool insertPicturePng(QTextCursor &cursor, const QByteArray &png)
{
    return PictureStore::isPng(png) && insertPictureBytes(cursor, png);
}

// The encoded bytes still pass the check in insertPicturePng(), so an image that yields no PNG
// inserts nothing.
void insertPicture(QTextCursor &cursor, const QImage &image)
{
    insertPicturePng(cursor, PictureStore::encodePng(image));
}

// --- Horizontal lines ---

QTextCharFormat horizontalLineFormat(int width, const QColor &color)
{
    QTextCharFormat format;
    format.setObjectType(HorizontalLineObject);
    // Widths run from 1 to 5: 0 becomes 1 and 9 becomes 5.
    format.setProperty(LineWidth, qBound(1, width, 5));
    format.setProperty(LineColor, color.isValid() ? color : QColor(128, 128, 128));
    return format;
}

// Puts the line into a paragraph of its own, splitting the text around the cursor where needed.
// The edit block makes the removal, the splits and the line one step to undo.
void insertHorizontalLine(QTextCursor &cursor, int width, const QColor &color)
{
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    // Taken after the selection is gone, as the removal may move the cursor.
    const int start = cursor.position();
    // Must be read before insertBlock(): afterwards the new blocks have the piece's format too,
    // and the formats from before the split can no longer be told.
    const std::optional<PieceSplit> split = pieceSplitAt(cursor.document(), start);
    if (!cursor.atBlockStart())
        cursor.insertBlock();
    // The line is a single U+FFFC character whose format carries the object type, by which the
    // layout finds the handler that prepareDocument() registered.
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalLineFormat(width, color));
    if (!cursor.atBlockEnd()) {
        cursor.insertBlock();
        // insertBlock() left the cursor at the start of the text that follows; one step back puts
        // it behind the line, where it also stands when nothing follows.
        cursor.movePosition(QTextCursor::PreviousCharacter);
    }
    // One past the cursor is the start of the next paragraph, so the range takes in the text split
    // off after the line.
    settleSpaceBelow(cursor.document(), start, cursor.position() + 1, split);
    cursor.endEditBlock();
}

// --- Tables ---

namespace {

QColor colorProperty(const QTextFormat &format, int property)
{
    // A property that is not there reads as an invalid colour, the counterpart of setColor in
    // applyTableLook(), which clears the property for one.
    const QVariant value = format.property(property);
    return value.isValid() ? value.value<QColor>() : QColor();
}

int intProperty(const QTextFormat &format, int property, int fallback)
{
    return format.hasProperty(property) ? format.intProperty(property) : fallback;
}

} // namespace

// Reads back what applyTableLook() stored. TableBorderWidth tells the two kinds of table apart, as
// it is written for every look, also with the value 0.
TableLook tableLook(const QTextTable *table)
{
    const QTextTableFormat f = table->format();
    // Qt has one value where a look has two, so in the branch below a single border or spacing
    // fills both members of a pair.
    TableLook look;
    if (!f.hasProperty(TableBorderWidth)) {
        // A table that did not come from us (a paste from elsewhere): describe what Qt draws.
        look.color = f.background().style() == Qt::SolidPattern ? f.background().color() : QColor();
        look.borderWidth = qRound(f.border());
        look.cellBorderWidth = look.borderWidth;
        look.borderColor = look.cellBorderColor = f.borderBrush().color();
        look.cellPadding = qRound(f.cellPadding());
        look.cellHSpacing = look.cellVSpacing = qRound(f.cellSpacing());
        look.borderHSpacing = look.borderVSpacing = qRound(f.padding());
        const QTextLength w = f.width();
        // The sign holds the unit: 50 percent becomes -50, a fixed width of 300 stays 300, and 0
        // means that no width is asked for.
        look.bestWidth = w.type() == QTextLength::PercentageLength ? -qRound(w.rawValue())
                         : w.type() == QTextLength::FixedLength   ? qRound(w.rawValue())
                                                                  : 0;
        return look;
    }
    look.color = colorProperty(f, TableColor);
    look.borderColor = colorProperty(f, TableBorderColor);
    look.cellBorderColor = colorProperty(f, TableCellBorderColor);
    look.bestWidth = intProperty(f, TableBestWidth, 0);
    look.borderWidth = intProperty(f, TableBorderWidth, 0);
    look.borderVSpacing = intProperty(f, TableBorderVSpacing, 0);
    look.borderHSpacing = intProperty(f, TableBorderHSpacing, 0);
    look.cellBorderWidth = intProperty(f, TableCellBorderWidth, 0);
    look.cellPadding = intProperty(f, TableCellPadding, 0);
    look.cellVSpacing = intProperty(f, TableCellVSpacing, 0);
    look.cellHSpacing = intProperty(f, TableCellHSpacing, 0);
    return look;
}

// Writes the look twice: in full as properties of our own, then as the nearest thing Qt can draw.
// tableLook() reads the first set, so the values Qt cannot keep apart survive. Both have to be
// changed together, or the table would look different from what it reports.
QTextTableFormat applyTableLook(QTextTableFormat f, const TableLook &look)
{
    // "No colour" is stored as a missing property, so a colour from an earlier look must be
    // cleared and not just left.
    auto setColor = [&f](int property, const QColor &c) {
        if (c.isValid())
            f.setProperty(property, c);
        else
            f.clearProperty(property);
    };
    setColor(TableColor, look.color);
    setColor(TableBorderColor, look.borderColor);
    setColor(TableCellBorderColor, look.cellBorderColor);
    f.setProperty(TableBestWidth, look.bestWidth);
    f.setProperty(TableBorderWidth, look.borderWidth);
    f.setProperty(TableBorderVSpacing, look.borderVSpacing);
    f.setProperty(TableBorderHSpacing, look.borderHSpacing);
    f.setProperty(TableCellBorderWidth, look.cellBorderWidth);
    f.setProperty(TableCellPadding, look.cellPadding);
    f.setProperty(TableCellVSpacing, look.cellVSpacing);
    f.setProperty(TableCellHSpacing, look.cellHSpacing);

    // What Qt can draw: one border width and colour, one spacing between cells and one between
    // the border and the cells. The larger of each pair keeps the content apart as asked.
    if (look.color.isValid())
        f.setBackground(look.color);
    else
        f.clearBackground();
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    // With a border of 1 and a cell border of 3, Qt draws 3 for both, while the stored look still
    // says 1 and 3.
    f.setBorder(qMax(look.borderWidth, look.cellBorderWidth));
    f.setBorderBrush(look.borderColor.isValid() ? look.borderColor : QColor(Qt::black));
    f.setCellPadding(look.cellPadding);
    f.setCellSpacing(qMax(look.cellHSpacing, look.cellVSpacing));
    f.setPadding(qMax(look.borderHSpacing, look.borderVSpacing));
    f.setMargin(0);
    // -40 becomes 40 percent. -150 is drawn as 100 percent, although the stored TableBestWidth
    // remains -150. Zero sets an empty length, which takes away a width set before.
    if (look.bestWidth < 0)
        f.setWidth(QTextLength(QTextLength::PercentageLength, qMin(100, -look.bestWidth)));
    else if (look.bestWidth > 0)
        f.setWidth(QTextLength(QTextLength::FixedLength, look.bestWidth));
    else
        f.setWidth(QTextLength());
    return f;
}

// Starts from the table's present format, so properties that a look does not cover are kept.
void setTableLook(QTextTable *table, const TableLook &look)
{
    table->setFormat(applyTableLook(table->format(), look));
}

// Rows and columns are held within 1 to 100. The cursor ends up in the first cell, ready for
// typing, and the whole insertion is one step to undo.
QTextTable *insertStandardTable(QTextCursor &cursor, int rows, int columns)
{
    rows = qBound(1, rows, 100);
    columns = qBound(1, columns, 100);
    cursor.beginEditBlock();
    const int start = cursor.selectionStart();
    // Read while the paragraph is still whole; settleSpaceBelow() needs the formats from before
    // the table parted it.
    const std::optional<PieceSplit> split = pieceSplitAt(cursor.document(), start);
    QTextTable *table = cursor.insertTable(rows, columns, applyTableLook(QTextTableFormat(), TableLook()));
    // Cells start in the normal styles, whatever the cursor stood in, be it a heading or a centred
    // paragraph.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            cell.setBlockFormat(standardParagraphStyle(ParagraphStyle));
            cell.mergeBlockCharFormat(standardTextStyle(NormalText));   // keeps the cell's own format
        }
    }
    // Put inside a long paragraph, it ends one paragraph and starts another.
    settleSpaceBelow(cursor.document(), start, table->lastPosition() + 1, split);
    cursor.endEditBlock();
    cursor = table->cellAt(0, 0).firstCursorPosition();
    return table;
}

// Default covers three cases: no such cell, no alignment set, and an alignment that is none of the
// three offered, such as baseline.
CellVAlign cellVerticalAlignment(const QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        return CellVAlign::Default;
    const QTextCharFormat f = cell.format();
    if (!f.hasProperty(QTextFormat::TextVerticalAlignment))
        return CellVAlign::Default;
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignTop: return CellVAlign::Top;
    case QTextCharFormat::AlignMiddle: return CellVAlign::Middle;
    case QTextCharFormat::AlignBottom: return CellVAlign::Bottom;
    default: return CellVAlign::Default;
    }
}

// Default removes the property instead of storing a value, so cellVerticalAlignment() reads
// Default again.
void setCellVerticalAlignment(QTextTable *table, int row, int column, CellVAlign alignment)
{
    QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        return;
    QTextCharFormat f = cell.format();
    switch (alignment) {
    case CellVAlign::Default: f.clearProperty(QTextFormat::TextVerticalAlignment); break;
    case CellVAlign::Top: f.setVerticalAlignment(QTextCharFormat::AlignTop); break;
    case CellVAlign::Middle: f.setVerticalAlignment(QTextCharFormat::AlignMiddle); break;
    case CellVAlign::Bottom: f.setVerticalAlignment(QTextCharFormat::AlignBottom); break;
    }
    // cell.format() gave a copy; without writing it back the change would be lost.
    cell.setFormat(f);
}

// A gradient or pattern has no single colour and is reported as none, by an invalid QColor, as is
// a missing cell.
QColor cellColor(const QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        return {};
    const QBrush b = cell.format().background();
    return b.style() == Qt::SolidPattern ? b.color() : QColor();
}

void setCellColor(QTextTable *table, int row, int column, const QColor &color)
{
    QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        return;
    QTextCharFormat f = cell.format();
    // An invalid colour takes the cell's own background away, and the table's shows through.
    if (color.isValid())
        f.setBackground(color);
    else
        f.clearBackground();
    cell.setFormat(f);
}

// --- Plain text ---

QString plainText(const QTextDocument *document)
{
    // characterCount() is large enough for the result: a character of the document adds at most
    // one here, and a separator at most one line feed.
    QString out;
    // A character at a time, ten million letters took a tenth of a second: runs go in whole.
    out.reserve(document->characterCount());
    bool first = true;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The line feed goes between paragraphs, so there is none before the first and none at a
        // cut. The blocks "ab", its piece "cd" and the paragraph "ef" give "abcd\nef".
        if (!first && !continuesParagraph(block))
            out += QLatin1Char('\n');
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QString text = userText(fragment);
            qsizetype from = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i);
                // Ordinary letters are passed over until a special one ends the run. The run is
                // then appended whole, a line separator becomes a line feed, and a structural
                // character, such as the place of a picture, is left out.
                if (c != QChar::LineSeparator && !isStructuralChar(c))
                    continue;
                out += QStringView(text).sliced(from, i - from);
                if (c == QChar::LineSeparator)
                    out += QLatin1Char('\n');
                from = i + 1;
            }
            out += QStringView(text).sliced(from);
        }
    }
    return out;
}

// Replaces the whole content. Undo is off meanwhile, so the old text cannot be brought back by it,
// and the document counts as unmodified afterwards.
void setPlainTextDocument(QTextDocument *document, const QString &text)
{
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    // Has to follow clear(): the document is empty now, so its first block is given the standard
    // styles.
    prepareDocument(document);
    QString clean = text;
    // The pair goes first. If single carriage returns were replaced before it, "\r\n" would turn
    // into two line feeds and add an empty paragraph.
    clean.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    clean.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Line feeds stay, as they make the paragraphs when the text is inserted.
    clean.removeIf([](QChar c) { return c != QLatin1Char('\n') && isStructuralChar(c); });
    QTextCursor cursor(document);
    insertWithWordBreaks(cursor, clean, standardTextStyle(NormalText));
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
}

// --- Long words ---

namespace {

constexpr char16_t ZeroWidthSpace = 0x200B;

// Tells where a word ends for counting. QChar::isSpace() takes in the no-break space but not the
// zero-width one, which is therefore named here. An object ends a word as well.
bool opensBreak(QChar c)
{
    return c.isSpace() || c.unicode() == ZeroWidthSpace || c == QChar::ObjectReplacementCharacter;
}

// A break may not part a surrogate pair or a letter from its marks.
bool mayBreakBefore(QChar c)
{
    return !c.isLowSurrogate() && !c.isMark();
}

// Counts the characters of a paragraph since its start or its last cut, and tells where the next
// cut goes: at the first break opportunity once the piece is long enough, or anywhere a letter
// may stand alone in text without one.
class PieceCounter
{
public:
    // `run` is how much of the block stands before the cursor and `before` the character just
    // there. At the start of a block, that character belongs to the block before and is ignored.
    PieceCounter(qsizetype run, QChar before)
        : m_run(run), m_opening(run > 0 && opensPiece(before)), m_joining(run > 0 && opensBreak(before))
    {
    }
    // True when a cut goes before `c`; counts `c`.
    bool cutBefore(QChar c)
    {
        // Were PieceLength 1000, a cut would go after a space from 1000 characters on, after a
        // no-break space from 1500, and from 2000 on before whatever character may start a line. A
        // mark or low surrogate puts it off to the next character that may.
        const bool cut = m_run >= PieceLength && mayBreakBefore(c)
            && (m_opening || (m_joining && m_run >= PieceLength * 3 / 2) || m_run >= 2 * PieceLength);
        if (cut)
            m_run = 0;
        // The character starts a new paragraph, so the count begins anew and what came before it
        // gives no opportunity.
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
            m_run = 0;
            m_opening = m_joining = false;
        } else {
            // After a cut, `c` is the first character of the new piece, which therefore counts 1.
            ++m_run;
            m_opening = opensPiece(c);
            m_joining = opensBreak(c);
        }
        return cut;
    }

private:
    // A no-break space keeps its neighbours on one line: no cut after it, unless the text has no
    // other place (words joined by no-break spaces), which is still better than inside a word.
    static bool opensPiece(QChar c)
    {
        // U+202F and U+2007 are the narrow no-break space and the figure space, which hold their
        // neighbours together just as Nbsp does.
        return opensBreak(c) && c != QChar::Nbsp && c.unicode() != 0x202F && c.unicode() != 0x2007;
    }
    qsizetype m_run;
    bool m_opening;
    bool m_joining;
};

// Cuts the paragraph at the cursor: what follows goes on as a piece of the same paragraph.
void insertCut(QTextCursor &cursor)
{
    // Drops what belongs to a paragraph's beginning, list membership included; the indent of the
    // list is added back below. The space below stays in this format, as the new piece is now the
    // last one.
    QTextBlockFormat format = pieceFormat(cursor.blockFormat());
    // A piece stands in line with the text of its list item, without a marker of its own.
    if (const QTextList *list = cursor.currentList())
        format.setIndent(format.indent() + list->format().indent());
    // Without a direction of its own a paragraph takes that of its first letter with a direction,
    // which a piece would look for in its own text.
    if (format.layoutDirection() == Qt::LayoutDirectionAuto)
        format.setLayoutDirection(paragraphStart(cursor.block()).textDirection());
    // The mark sits in the block's character format, where continuesParagraph() looks for it.
    QTextCharFormat mark = cursor.blockCharFormat();
    mark.setProperty(ParagraphCut, true);
    // Kept from before the split: after insertBlock() the cursor stands in the new piece and
    // blockFormat() would describe that one.
    const QTextBlockFormat ended = cursor.blockFormat();
    cursor.insertBlock(format, mark);
    // The new piece ends the paragraph now: the space below moves to it.
    if (ended.hasProperty(QTextFormat::BlockBottomMargin))
        QTextCursor(cursor.block().previous()).setBlockFormat(withoutBottomMargin(ended));
}

} // namespace

// Returns the offsets before which a break goes, in rising order. m_run keeps the length of the
// unfinished word between calls, so a word that arrives in several parts is measured whole. If
// MaxWordLength were 5, "abcdefg" would give one break, at 5, and leave a run of 2.
QList<qsizetype> WordBreaker::breaksIn(const QString &text)
{
    if (m_run + text.size() <= MaxWordLength) {
        // The common case: nothing to count beyond the last break.
        const qsizetype last = [&] {
            for (qsizetype i = text.size() - 1; i >= 0; --i)
                if (opensBreak(text.at(i)))
                    return i;
            return qsizetype(-1);
        }();
        // The run is what follows the last opportunity: in "ab cd" that stands at 2, leaving 5 - 2
        // - 1 = 2. Without one, the whole text lengthens the word from before.
        m_run = last < 0 ? m_run + text.size() : text.size() - last - 1;
        return {};
    }
    QList<qsizetype> breaks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (opensBreak(c)) {
            m_run = 0;
            continue;
        }
        // Where the limit falls on a mark or the second half of a surrogate pair, the run grows
        // past it until a character that may start a line.
        if (m_run >= MaxWordLength && mayBreakBefore(c)) {
            breaks.append(i);
            m_run = 0;
        }
        ++m_run;
    }
    return breaks;
}

// Inserts text with the breaks and cuts it needs. The caller passes the same WordBreaker again to
// go on with a word, and the text may contain line feeds for new paragraphs.
void insertWithWordBreaks(QTextCursor &cursor, const QString &text, const QTextCharFormat &format, WordBreaker &words)
{
    const QList<qsizetype> breaks = words.breaksIn(text);
    // Text without a break that still fits into the present piece needs no cut either and goes in
    // with one call.
    if (breaks.isEmpty() && cursor.positionInBlock() + text.size() <= PieceLength) {
        cursor.insertText(text, format);
        return;
    }
    // Differs from the text's format by the mark alone, so a break inside a tagged item shares its
    // id and does not part it.
    QTextCharFormat breakFormat = format;
    breakFormat.setProperty(InsertedBreak, true);
    // One change for the layout: each piece on its own would lay the whole paragraph out again,
    // in time growing with the square of its length.
    cursor.beginEditBlock();
    // Removed before the counting, which relies on where the cursor stands in its block.
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    const int at = cursor.position();
    PieceCounter pieces(cursor.positionInBlock(), at > 0 ? cursor.document()->characterAt(at - 1) : QChar());
    const QString zeroWidthSpace{QChar(ZeroWidthSpace)};
    // `from` is the start of the text not yet inserted. Whatever is put in by other means below
    // needs a flush first, or it would land ahead of that text.
    qsizetype from = 0;
    qsizetype nextBreak = 0;
    auto flush = [&](qsizetype to) {
        // The document copies what it takes: no copy of the part beforehand.
        if (to > from)
            cursor.insertText(QString::fromRawData(text.constData() + from, to - from), format);
        from = to;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (nextBreak < breaks.size() && breaks.at(nextBreak) == i) {
            ++nextBreak;
            flush(i);
            // The break counts as a character of the piece. A cut that is due may go before it, or
            // else directly after it, because a zero-width space is itself an opportunity.
            if (pieces.cutBefore(QChar(ZeroWidthSpace)))
                insertCut(cursor);
            cursor.insertText(zeroWidthSpace, breakFormat);
        }
        if (pieces.cutBefore(text.at(i))) {
            flush(i);
            insertCut(cursor);
        }
        // Qt starts a paragraph in the format of the block before, here a piece's: the new one
        // takes its paragraph's own (its list, its indent).
        if (text.at(i) == QLatin1Char('\n') && continuesParagraph(cursor.block())) {
            // insertBlock() stands for the line feed, which `from` then skips. In a paragraph
            // without cuts the line feed stays in the text, and insertText() makes the new
            // paragraph from it.
            flush(i);
            cursor.insertBlock(paragraphFormat(paragraphStart(cursor.block())));
            from = i + 1;
        }
    }
    flush(text.size());
    cursor.endEditBlock();
}

void insertWithWordBreaks(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    WordBreaker words;
    insertWithWordBreaks(cursor, text, format, words);
}

// Does for a filled document what insertWithWordBreaks() does while inserting. The positions are
// gathered first and the changes made afterwards, so the blocks are not altered while they are
// walked.
void breakLongWords(QTextDocument *document)
{
    QList<int> positions;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= MaxWordLength)
            continue;
        // A new one for each block, since a word does not go on over the end of a paragraph.
        WordBreaker words;
        for (qsizetype at : words.breaksIn(text))
            positions.append(block.position() + int(at));
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // From the end, so that the positions before stay good; each break takes the format there.
    for (qsizetype i = positions.size() - 1; i >= 0; --i) {
        cursor.setPosition(positions.at(i));
        QTextCharFormat format = cursor.charFormat();
        // Without this, a break next to a picture or line would take over its object type and no
        // longer be plain text.
        format.clearProperty(QTextFormat::ObjectType);
        format.setProperty(InsertedBreak, true);
        cursor.insertText(QString(QChar(ZeroWidthSpace)), format);
    }
    // Then the long paragraphs are cut, after the breaks that give them their opportunities.
    QList<int> cuts;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Measured again here, because the breaks just inserted have made the blocks longer.
        if (block.length() - 1 <= PieceLength)
            continue;
        const QString text = block.text();
        PieceCounter pieces(0, QChar());
        for (qsizetype i = 0; i < text.size(); ++i)
            if (pieces.cutBefore(text.at(i)))
                cuts.append(block.position() + int(i));
    }
    for (qsizetype i = cuts.size() - 1; i >= 0; --i) {
        cursor.setPosition(cuts.at(i));
        insertCut(cursor);
    }
    cursor.endEditBlock();
}

// Gives the fragment as the user wrote it. A zero-width space in text without the mark is the
// user's own and stays.
QString userText(const QTextFragment &fragment)
{
    QString text = fragment.text();
    // Typing after a break takes its format: only the break characters themselves go.
    if (fragment.charFormat().hasProperty(InsertedBreak))
        text.remove(QChar(ZeroWidthSpace));
    return text;
}

// Undoes the breaks and cuts, joining the pieces into whole paragraphs. It leaves undo switched
// off, so it is meant for a copy.
void removeInsertedBreaks(QTextDocument *document)
{
    QList<int> positions;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The character before a piece is the separator that the cut put in; removing it joins the
        // two blocks. It is noted ahead of the block's own breaks, which keeps the list in rising
        // order.
        if (continuesParagraph(block))
            positions.append(block.position() - 1);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().hasProperty(InsertedBreak))
                continue;
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size(); ++i)
                if (text.at(i).unicode() == ZeroWidthSpace)
                    positions.append(fragment.position() + int(i));
        }
    }
    // One edit, the characters taken out as selections: deleteChar() has Qt measure the whole
    // paragraph again for each (to find the character's end), a paragraph of ten million letters
    // forty thousand times. The copy keeps no undo.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Goes backwards, so that a removal does not shift the positions still to come.
    for (qsizetype i = positions.size() - 1; i >= 0; --i) {
        cursor.setPosition(positions.at(i));
        cursor.setPosition(positions.at(i) + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // The joined paragraphs show their own space below again.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.blockFormat().hasProperty(CutBottomMargin))
            QTextCursor(block).setBlockFormat(paragraphFormat(block));
    cursor.endEditBlock();
}

// The first block of a document has nothing to continue, so a mark there is disregarded. This also
// ends the walk in paragraphStart().
bool continuesParagraph(const QTextBlock &block)
{
    return block.isValid() && block.position() > 0 && block.charFormat().boolProperty(ParagraphCut);
}

QTextBlock paragraphStart(QTextBlock block)
{
    while (continuesParagraph(block))
        block = block.previous();
    return block;
}

// Looks one block ahead and stops before the first that starts a paragraph. The last piece, or an
// uncut block, is its own end.
QTextBlock paragraphEnd(QTextBlock block)
{
    for (QTextBlock next = block.next(); continuesParagraph(next); next = next.next())
        block = next;
    return block;
}

// Clears what may appear once for a paragraph, at its start: the list marker, a page break, the
// first line's indent and the space above. The space below is left for the caller to place.
QTextBlockFormat pieceFormat(QTextBlockFormat format)
{
    format.clearProperty(QTextFormat::ObjectIndex);
    format.clearProperty(QTextFormat::PageBreakPolicy);
    format.clearProperty(QTextFormat::TextIndent);
    format.clearProperty(QTextFormat::BlockTopMargin);
    return format;
}

// Sets the space aside under CutBottomMargin so that no gap shows at the cut. With a margin of 12,
// the piece is drawn with none and still remembers 12, which paragraphFormat() puts back.
QTextBlockFormat withoutBottomMargin(QTextBlockFormat format)
{
    if (format.hasProperty(QTextFormat::BlockBottomMargin)) {
        format.setProperty(CutBottomMargin, format.property(QTextFormat::BlockBottomMargin));
        format.clearProperty(QTextFormat::BlockBottomMargin);
    }
    return format;
}

// Takes the first block of the paragraph, the one that has the list and the original indent: an
// indent of 0 in a list with indent 2 gives pieces with 2. The space below is missing from the
// result, since it depends on which piece is the last.
QTextBlockFormat laterPieceFormat(const QTextBlock &paragraph)
{
    // As the cut made it: see insertCut().
    QTextBlockFormat format = pieceFormat(paragraphFormat(paragraph));
    format.clearProperty(QTextFormat::BlockBottomMargin);
    if (const QTextList *list = paragraph.textList())
        format.setIndent(format.indent() + list->format().indent());
    if (format.layoutDirection() == Qt::LayoutDirectionAuto)
        format.setLayoutDirection(paragraph.textDirection());
    return format;
}

// Call it before an edit that may split the paragraph. It gives a result only inside a later
// piece, as a split elsewhere passes on a format that is right already.
std::optional<PieceSplit> pieceSplitAt(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (!continuesParagraph(block))
        return std::nullopt;
    return PieceSplit{block.blockFormat(), paragraphFormat(paragraphStart(block))};
}

// Puts the formats of cut paragraphs in order after an edit. `from` and `to` are positions after
// the edit, `split` what pieceSplitAt() gave before it. The space below goes to the last piece of
// each paragraph, while the others just remember it. Returns whether a format was changed.
bool settleSpaceBelow(QTextDocument *document, int from, int to, const std::optional<PieceSplit> &split)
{
    QTextBlock block = paragraphStart(document->findBlock(from));
    // Begins one paragraph earlier, so that one ending right before the edit is settled too.
    if (block.previous().isValid())
        block = paragraphStart(block.previous());
    const QTextBlock last = paragraphEnd(document->findBlock(to));
    QTextCursor edit(document);
    bool changed = false;
    const auto set = [&](const QTextBlock &piece, const QTextBlockFormat &format) {
        if (format == piece.blockFormat())
            return;
        // The edit block is joined to the previous one at the first real change, so one undo takes
        // back the edit and this repair together. If nothing differs, the undo history is left
        // alone.
        if (!changed)
            edit.joinPreviousEditBlock();
        changed = true;
        QTextCursor(piece).setBlockFormat(format);
    };
    for (; block.isValid(); block = block.next()) {
        // Qt gave a paragraph started in a later piece that piece's format: it takes the one of the
        // paragraph it was split from, as a paragraph started in an uncut one does.
        if (split && block.position() > from && block.position() <= to && block.blockFormat() == split->piece)
            set(block, split->paragraph);
        // Read after the correction above, and from the first piece, whose space below counts for
        // the whole paragraph whether it is shown or set aside.
        const QTextBlockFormat own = paragraphFormat(block);
        const QTextBlock end = paragraphEnd(block);
        const QTextBlockFormat pieces = end != block ? laterPieceFormat(block) : QTextBlockFormat();
        for (QTextBlock piece = block;; piece = piece.next()) {
            // The first piece keeps its own format apart from the margin; later ones are all set
            // to the same format. With a margin of 10 and three pieces, the first two get
            // CutBottomMargin 10 and the third the real margin of 10.
            QTextBlockFormat format = piece == block ? piece.blockFormat() : pieces;
            format.clearProperty(QTextFormat::BlockBottomMargin);
            format.clearProperty(CutBottomMargin);
            if (own.hasProperty(QTextFormat::BlockBottomMargin))
                format.setProperty(piece == end ? int(QTextFormat::BlockBottomMargin) : int(CutBottomMargin),
                                   own.property(QTextFormat::BlockBottomMargin));
            set(piece, format);
            if (piece == end)
                break;
        }
        // Jumps to the last piece, so that the loop's step leads to the next paragraph.
        block = end;
        if (block == last || block.position() >= last.position())
            break;
    }
    if (changed)
        edit.endEditBlock();
    return changed;
}

// The way back from withoutBottomMargin(): the format as the user set it. One without a margin set
// aside comes back unchanged.
QTextBlockFormat paragraphFormat(QTextBlockFormat format)
{
    if (format.hasProperty(CutBottomMargin)) {
        format.setProperty(QTextFormat::BlockBottomMargin, format.property(CutBottomMargin));
        format.clearProperty(CutBottomMargin);
    }
    return format;
}

QTextBlockFormat paragraphFormat(const QTextBlock &block)
{
    return paragraphFormat(block.blockFormat());
}

// Like QTextCursor::selectedText() with U+2029 between paragraphs, but without one at a cut and
// without the inserted breaks.
QString selectedUserText(const QTextCursor &cursor)
{
    QString out;
    if (!cursor.hasSelection())
        return out;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // A block that starts right at the end is still visited: the selection then holds the
    // separator before it, which belongs in the result.
    for (QTextBlock block = cursor.document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.position() > start && !continuesParagraph(block))
            out += QChar(QChar::ParagraphSeparator);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (!fragment.isValid() || from >= to)
                continue;
            // Taken out by document positions first and cleaned afterwards; the other way round, a
            // removed break would shift the offsets.
            QString part = fragment.text().mid(from - fragment.position(), to - from);
            if (fragment.charFormat().hasProperty(InsertedBreak))
                part.remove(QChar(ZeroWidthSpace));
            out += part;
        }
    }
    return out;
}

// Finds the first match at or after `from` and returns it selected, or a null cursor. Each
// paragraph is searched by itself, as text without cuts and breaks, so a match may span those but
// not two paragraphs.
QTextCursor findText(const QTextDocument *document, const QString &text, int from, bool caseSensitive,
                     bool wholeWords)
{
    if (text.isEmpty())
        return {};
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (QTextBlock block = paragraphStart(document->findBlock(from)); block.isValid();
         block = paragraphEnd(block).next()) {
        // The paragraph's text as the user has it; `gaps` holds, in order, the offset in it
        // before which a character of the document (a cut or a break) was left out.
        QString paragraph;
        QList<qsizetype> gaps;
        for (QTextBlock piece = block; piece == block || continuesParagraph(piece); piece = piece.next()) {
            // The separator at the cut takes up one position in the document but is not part of
            // the searched text.
            if (piece != block)
                gaps.append(paragraph.size());
            for (auto it = piece.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                const QString part = fragment.text();
                if (!fragment.charFormat().hasProperty(InsertedBreak)) {
                    paragraph += part;
                    continue;
                }
                for (QChar c : part) {
                    if (c.unicode() == ZeroWidthSpace)
                        gaps.append(paragraph.size());
                    else
                        paragraph += c;
                }
            }
        }
        // One character for one, so the offsets still hold. It lets a typed space match a no-break
        // space in the document.
        paragraph.replace(QChar::Nbsp, QLatin1Char(' '));
        const int start = block.position();
        // The document position of the user's character at `offset`; `end` for the position after it.
        const auto position = [&](qsizetype offset, bool end) {
            // Adds the gaps before the offset. For "abc", a gap and "def" from position 0, `gaps`
            // is {3}: a match starting at offset 3 starts at 4, behind the gap, while one ending
            // at offset 3 ends at 3, before it. So the selection takes in no gap at its edges.
            const auto before = end ? std::lower_bound(gaps.cbegin(), gaps.cend(), offset)
                                    : std::upper_bound(gaps.cbegin(), gaps.cend(), offset);
            return start + int(offset + (before - gaps.cbegin()));
        };
        qsizetype offset = 0;
        if (from > start) {
            qsizetype skipped = 0;
            // The reverse of the mapping above: in the same example, position 5 has one gap before
            // it and becomes offset 4, the letter "e". Paragraphs after the first are searched
            // from their start.
            while (skipped < gaps.size() && start + gaps.at(skipped) + skipped < from)
                ++skipped;
            offset = from - start - skipped;
        }
        for (qsizetype at = paragraph.indexOf(text, offset, sensitivity); at >= 0;
             at = paragraph.indexOf(text, at + 1, sensitivity)) {
            const qsizetype end = at + text.size();
            // The neighbours are taken from the joined text, so a cut or break inside a word does
            // not pass for its edge. A rejected match moves the search on by one character, which
            // also finds overlapping ones.
            if (wholeWords
                && ((at > 0 && paragraph.at(at - 1).isLetterOrNumber())
                    || (end < paragraph.size() && paragraph.at(end).isLetterOrNumber())))
                continue;
            // QTextCursor takes a document that may be changed; here it just selects.
            QTextCursor found(const_cast<QTextDocument *>(document));
            found.setPosition(position(at, false));
            found.setPosition(position(end, true), QTextCursor::KeepAnchor);
            return found;
        }
    }
    return {};
}

// Removes at least `characters` from the end, widened to whole blocks or whole top-level frames.
// With the end at 100 and 30 asked for, position 70 in a block starting at 64 removes from 64 on.
// The document's last separator stays, as it cannot be removed.
void removeTail(QTextCursor &cursor, int characters)
{
    QTextDocument *document = cursor.document();
    const int end = document->characterCount() - 1;
    if (end <= 0)
        return;
    int from = std::max(0, end - characters);
    const QTextBlock block = document->findBlock(from);
    QTextFrame *frame = QTextCursor(block).currentFrame();
    // Climbs to the frame directly below the root, so that a table nested in another takes the
    // outer one along.
    while (frame && frame->parentFrame() && frame->parentFrame() != document->rootFrame())
        frame = frame->parentFrame();
    // One before the first position is the character that opens the frame. With it selected, the
    // table goes as a whole instead of having its cells emptied.
    from = frame && frame != document->rootFrame() ? frame->firstPosition() - 1 : block.position();
    cursor.setPosition(from);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace RichText
