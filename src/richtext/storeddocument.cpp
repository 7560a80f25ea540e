/*
 * Turns a QTextDocument into bytes and back. The bytes are a magic prefix followed by a CBOR array
 * of six items: version, character formats, block formats, list formats, body and pictures. Writer
 * walks the frames once, filling the format and picture tables as the body needs them, so the body
 * goes to its own buffer and is joined behind the tables afterwards. Reader goes forward through
 * the same order in a single pass and checks sizes and indexes against StoredLimits as it goes.
 * Saving gives up when Writer's counts pass those limits, and loading falls back to the plain text
 * when Reader refuses the bytes.
 */
#include "richtext/storeddocument.h"

#include "richtext/paragraphformatting.h"
#include "richtext/picturedecoding.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

namespace RichText {

namespace {

// Element kinds of the body.
constexpr int blockElement = 0;
// readElements() accepts kinds 0 to 1 and takes whatever is not a block for a table, so a third
// kind needs both of those places changed.
constexpr int tableElement = 1;

// The whole text of a picture or line run. insertRun() refuses an object run with other text, and
// readBlock() recognises objects by it when the formats were skipped.
const QString objectChar = QString(QChar::ObjectReplacementCharacter);

// Characters a text run must not hold: paragraph breaks, the two marks QTextDocument puts around
// frames (0xFDD0 and 0xFDD1), and the object character. U+2028 is not among them, so a line break
// inside a paragraph survives saving.
bool isRemovedChar(char16_t u)
{
    return u == u'\n' || u == u'\r' || u == 0 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC;
}

// Removes the characters without putting anything in their place: "a", newline, "b" becomes "ab".
// Text with nothing to remove comes back as the same shared string, with no copy made.
QString cleanText(const QString &text)
{
    for (QChar c : text) {
        if (isRemovedChar(c.unicode())) {
            QString copy = text;
            copy.removeIf([](QChar ch) { return isRemovedChar(ch.unicode()); });
            return copy;
        }
    }
    return text;
}

// The text a document may hold: the limit, plus the breaks that loading adds to long words, so
// that a document read at the limit saves and reads again.
qsizetype textBudget(const StoredLimits &limits)
{
    // With a limit of 1000 and words broken at 100, this would give 1000 + 10 = 1010.
    // Writer::exceeded() and Reader::readBlock() must both use it, or one side would accept what
    // the other refuses.
    return limits.maxTextLength + limits.maxTextLength / MaxWordLength;
}

// Whole values go out as integers, which are shorter in CBOR than a double: 12.0 takes one byte,
// while 12.5 stays a double of nine. Below 1e15 a double holds whole numbers exactly, so the cast
// loses nothing. readReal() accepts both forms.
QCborValue number(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QCborValue(qint64(value));
    return QCborValue(value);
}

// The colour with its alpha as an unsigned 32-bit number: opaque red is 0xFFFF0000, stored as
// 4294901760. It has to be widened to 64 bits, as an int would turn it negative and readColor()
// refuses negatives.
QCborValue colorValue(const QColor &color)
{
    return QCborValue(qint64(color.rgba()));
}

// Gradients, textures and empty brushes have no single colour and give false, with *color left as
// it was; the callers then leave the key out.
bool solidColor(const QBrush &brush, QColor *color)
{
    if (brush.style() != Qt::SolidPattern)
        return false;
    *color = brush.color();
    return true;
}

// A table's look as stored, in the order written. Writer and reader share these lists so a part
// added to one cannot be missed by the other.
struct TableLookColor
{
    // This text goes into the stored bytes. After a renaming, documents stored earlier would lose
    // the value without an error, since the reader skips keys it does not know.
    const char *key;
    // A pointer to the member, so that one loop can read or write the field in whichever TableLook
    // it is given.
    QColor TableLook::*member;
};
constexpr TableLookColor tableLookColors[] = {
    {"color", &TableLook::color},
    {"borderColor", &TableLook::borderColor},
    {"cellBorderColor", &TableLook::cellBorderColor},
};

struct TableLookSize
{
    const char *key;
    int TableLook::*member;
    // Bounds checked on reading, both inclusive. Narrowing them makes a stored document with a
    // value outside them load as plain text.
    int low;
    int high;
};
constexpr TableLookSize tableLookSizes[] = {
    {"bestWidth", &TableLook::bestWidth, -100, 100000},
    {"borderWidth", &TableLook::borderWidth, 0, 1000},
    {"borderVSpacing", &TableLook::borderVSpacing, 0, 1000},
    {"borderHSpacing", &TableLook::borderHSpacing, 0, 1000},
    {"cellBorderWidth", &TableLook::cellBorderWidth, 0, 1000},
    {"cellPadding", &TableLook::cellPadding, 0, 1000},
    {"cellVSpacing", &TableLook::cellVSpacing, 0, 1000},
    {"cellHSpacing", &TableLook::cellHSpacing, 0, 1000},
};

// Serves both lists, with the array's length deduced from the argument. Null means that the key is
// no part of the look, and the caller goes on to its other keys.
template<typename Part, std::size_t N>
const Part *findLookPart(const Part (&parts)[N], const QString &key)
{
    for (const Part &part : parts) {
        if (key == QLatin1String(part.key))
            return &part;
    }
    return nullptr;
}

// ------------------------------------------------------------------------------------------
// Writer

class Writer
{
public:
    explicit Writer(const QTextDocument *document)
        : m_document(document)
        , m_body(&m_bodyBytes)
    {
    }

    // The first limit of the reader that what was written passes; call after write().
    StoredLimit exceeded(const StoredLimits &limits) const
    {
        // Run lengths were summed in UTF-16 units, the same unit in which the reader spends this
        // budget.
        if (m_textLength > textBudget(limits))
            return StoredLimit::TextLength;
        if (m_maxDepth > limits.maxDepth)
            return StoredLimit::Depth;
        if (m_maxTableCells > limits.maxCellsPerTable)
            return StoredLimit::TableCells;
        if (m_cells > limits.maxCells)
            return StoredLimit::Cells;
        // Each table is held to the limit by itself, as readFormatTable() starts its count from
        // zero for each.
        if (m_charFormats.size() > limits.maxFormats || m_blockFormats.size() > limits.maxFormats
            || m_listFormats.size() > limits.maxFormats)
            return StoredLimit::Formats;
        // Pictures without usable bytes got the index -1 and take no place in this list.
        if (m_pictures.size() > limits.maxPictures)
            return StoredLimit::Pictures;
        for (const QByteArray &png : m_pictures)
            if (png.size() > limits.maxPictureBytes)
                return StoredLimit::PictureBytes;
        return StoredLimit::None;
    }

    // The body is written first because walking it is what fills the format and picture tables.
    // Call this once per Writer: the buffer, tables and counts are members and are not reset.
    QByteArray write()
    {
        // Opened without a length, as the number of elements is not known until the frames have
        // been walked.
        m_body.startArray();
        writeFrameContent(m_document->rootFrame()->begin());
        m_body.endArray();

        QByteArray head;
        {
            QCborStreamWriter w(&head);
            // The six counts the parts of the whole, of which this writer adds four; the body and
            // the pictures are appended below as raw bytes. An array of declared length has no end
            // byte in CBOR, so it can be left open here and the joined bytes are still one valid
            // array. Adding a part means changing this number.
            w.startArray(6);
            w.append(qint64(storedVersion));
            writeTable(w, m_charFormats);
            writeTable(w, m_blockFormats);
            writeTable(w, m_listFormats);
        }
        QByteArray tail;
        {
            // A writer of its own, as the one for the head knows nothing of the body bytes that
            // come between them.
            QCborStreamWriter w(&tail);
            w.startArray(quint64(m_pictures.size()));
            for (const QByteArray &png : std::as_const(m_pictures))
                w.append(png);
            w.endArray();
        }
        QByteArray out;
        // All sizes are known by now, so a single allocation takes the whole result.
        out.reserve(storedMagicSize + head.size() + m_bodyBytes.size() + tail.size());
        out.append(storedMagic, storedMagicSize);
        out += head;
        out += m_bodyBytes;
        out += tail;
        return out;
    }

private:
    // A map's place in the table is the index that body elements refer to, so the order must be
    // kept and no entry left out.
    static void writeTable(QCborStreamWriter &w, const QList<QCborMap> &table)
    {
        w.startArray(quint64(table.size()));
        for (const QCborMap &m : table)
            QCborValue(m).toCbor(w);
        w.endArray();
    }

    // Gives equal maps one index by comparing their CBOR bytes. Two document formats that differ
    // in a property that is not stored yield the same bytes and share an entry. QCborMap keeps the
    // order of insertion, so the functions that build the maps should insert their keys in a fixed
    // order; another order would give a second entry for the same format.
    static int intern(QList<QCborMap> &table, QHash<QByteArray, int> &byBytes, const QCborMap &map)
    {
        const QByteArray key = QCborValue(map).toCbor();
        auto it = byBytes.constFind(key);
        if (it != byBytes.constEnd())
            return *it;
        table.append(map);
        byBytes.insert(key, int(table.size() - 1));
        return int(table.size() - 1);
    }

    // Goes through a frame or a table cell in document order. The iterator stands either on a
    // child frame or on a block, for which currentFrame() is null. Blocks that continue a
    // paragraph are passed over, because writeBlock() has already taken them in with the
    // paragraph's first block.
    template<typename Iterator>
    void writeFrameContent(Iterator it)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *frame = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(frame))
                    writeTableElement(table);
                else
                    writeFrameContent(frame->begin());   // plain frames are flattened
            } else if (!continuesParagraph(it.currentBlock())) {
                writeBlock(it.currentBlock());   // with the pieces that continue it
            }
        }
    }

    // A stretch of a paragraph with one stored format and one item, or a single object.
    struct Run
    {
        // Index into m_charFormats.
        int format;
        // The item's id in the document, 0 for none. It is not stored; it keeps two neighbouring
        // items with the same tag and look in separate runs, so that each gets its own
        // withItemTag() call on reading.
        qint64 itemId;
        // Set for a picture or a line. Such a run is one object character and is not merged with
        // its neighbours.
        bool object;
        // Its fragments, joined once when written: a word of ten million letters comes in forty
        // thousand fragments between the breaks put into it, and growing one string by each
        // copied it over and over.
        QStringList text;
    };

    // Writes one paragraph from its first block and the blocks after it that continue it, stopping
    // at the first that does not. The paragraph's block format, list and block character format
    // come from the first block.
    void writeBlock(const QTextBlock &block)
    {
        std::vector<Run> runs;
        for (QTextBlock piece = block; piece.isValid(); piece = piece.next()) {
            // The first block is taken without asking; writeFrameContent() has already found that
            // it begins a paragraph.
            if (piece != block && !continuesParagraph(piece))
                break;
            appendRuns(piece, runs);
        }
        writeParagraph(block, runs);
    }

    // Adds a block's fragments to the runs. As the runs are passed on from piece to piece, text
    // that was split between blocks is joined again when format and item agree.
    void appendRuns(const QTextBlock &block, std::vector<Run> &runs)
    {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const int cf = charFormatIndex(fragment.charFormatIndex(), fragment.charFormat(), false);
            // A negative index stands for an object that cannot be stored, such as a picture
            // without bytes. Its character is dropped with it.
            if (cf < 0)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (m_objectFormats.contains(cf)) {
                const QString text = fragment.text();
                // Neighbouring objects of equal format can share one fragment. Three of them make
                // three runs, since the reader wants exactly one object character per object run.
                for (QChar c : text) {
                    if (c == QChar::ObjectReplacementCharacter)
                        runs.push_back(Run{cf, 0, true, {objectChar}});
                }
                continue;
            }
            const QString text = cleanText(userText(fragment));
            if (text.isEmpty())
                continue;
            const qint64 id = format.hasProperty(ItemId) ? format.property(ItemId).toLongLong() : 0;
            // Fragments can differ in the document and still have the same stored format. "ab" and
            // "cd" with the same index and item become one run, "abcd".
            if (!runs.empty() && !runs.back().object && runs.back().format == cf && runs.back().itemId == id)
                runs.back().text.append(text);
            else
                runs.push_back(Run{cf, id, false, {text}});
        }
    }

    // Writes the array [0, block format, list, block character format, format, text, format, text,
    // ...]. An empty paragraph has the first four items and no pairs.
    void writeParagraph(const QTextBlock &block, const std::vector<Run> &runs)
    {
        int list = -1;
        if (QTextList *textList = block.textList()) {
            // Lists are told apart by the list object and not by their format: two lists that look
            // the same keep two entries, and so their separate numbering. A paragraph outside a
            // list stores -1.
            auto it = m_lists.constFind(textList);
            if (it == m_lists.constEnd()) {
                m_listFormats.append(listFormatMap(textList->format()));
                it = m_lists.insert(textList, int(m_listFormats.size() - 1));
            }
            list = *it;
        }

        m_body.startArray();
        m_body.append(blockElement);
        m_body.append(blockFormatIndex(block.blockFormatIndex(), paragraphFormat(block)));
        m_body.append(list);
        m_body.append(charFormatIndex(block.charFormatIndex(), block.charFormat(), true));
        for (const Run &run : runs) {
            const QString text = run.text.size() == 1 ? run.text.first() : run.text.join(QString());
            m_body.append(run.format);
            m_body.append(text);
            m_textLength += text.size();
        }
        m_body.endArray();
    }

    // Writes the array [1, look, rows, columns, cell, cell, ...]. Each cell is an array of six:
    // row, column, row span, column span, format and the elements inside it, which can include
    // further tables.
    void writeTableElement(QTextTable *table)
    {
        const int rows = table->rows();
        const int columns = table->columns();
        // Counts the tables around the current content: 1 inside an outer table, 2 inside a table
        // in one of its cells. readTable() counts the same way.
        ++m_depth;
        m_maxDepth = std::max(m_maxDepth, m_depth);
        // Widened before multiplying, as 100000 rows by 100000 columns would overflow an int.
        const qint64 cells = qint64(rows) * columns;
        m_maxTableCells = std::max(m_maxTableCells, cells);
        m_cells += cells;
        m_body.startArray();
        m_body.append(tableElement);
        QCborValue(tableMap(table)).toCbor(m_body);
        m_body.append(rows);
        m_body.append(columns);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt() returns a merged cell for every position it covers, so it is written
                // just at its top left corner. When (0,0) spans two columns, asking for (0,1)
                // gives a cell whose column is 0, and it is skipped.
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                m_body.startArray(6);
                m_body.append(r);
                m_body.append(c);
                m_body.append(cell.rowSpan());
                m_body.append(cell.columnSpan());
                QCborValue(cellMap(cell.format())).toCbor(m_body);
                m_body.startArray();
                writeFrameContent(cell.begin());
                m_body.endArray();
                m_body.endArray();
            }
        }
        m_body.endArray();
        --m_depth;
    }

    // --- formats ---

    int charFormatIndex(int documentIndex, const QTextCharFormat &format, bool blockChar)
    {
        // Two caches, because one document format yields different maps for text and for a block:
        // a block's map has no object, tag or jump.
        QHash<int, int> &cache = blockChar ? m_blockCharCache : m_charCache;
        auto it = cache.constFind(documentIndex);
        if (it != cache.constEnd())
            return *it;
        bool object = false;
        const QCborMap map = charFormatMap(format, blockChar, &object);
        int index = -1;
        // An empty map has two meanings. For text it is a format with nothing set and gets an
        // entry; for an object it means that the object cannot be stored, and the index stays -1.
        if (!map.isEmpty() || !object) {
            index = intern(m_charFormats, m_charFormatsByBytes, map);
            // Object maps have the key "obj", which text maps lack, so interning cannot give a
            // text format the index of an object.
            if (object)
                m_objectFormats.insert(index);
        }
        // The -1 is cached as well, so an object that cannot be stored is not looked into again
        // for each fragment.
        cache.insert(documentIndex, index);
        return index;
    }

    // Finds a picture's place in m_pictures by its name, adding it at first use. pictureBytes() is
    // asked first, then the document's resource, which may be an image, a pixmap or encoded bytes.
    // The result is -1 when no bytes come of it.
    int pictureIndex(const QString &name)
    {
        auto it = m_pictureByName.constFind(name);
        if (it != m_pictureByName.constEnd())
            return *it;
        QByteArray png = pictureBytes(m_document, name);
        if (png.isEmpty()) {
            const QVariant resource = m_document->resource(QTextDocument::ImageResource, QUrl(name));
            QImage image;
            if (resource.userType() == QMetaType::QImage)
                image = resource.value<QImage>();
            else if (resource.userType() == QMetaType::QPixmap)
                image = resource.value<QPixmap>().toImage();
            else if (resource.userType() == QMetaType::QByteArray) {
                const QByteArray bytes = resource.toByteArray();
                // Bytes that pass isKept() are stored as they are; readPictures() puts the same
                // question to each picture. Other bytes are decoded and encoded as PNG.
                if (PictureStore::isKept(bytes))
                    png = bytes;
                else
                    image = decodePicture(bytes).image;
            }
            if (png.isEmpty())
                png = PictureStore::encodePng(image);
        }
        int index = -1;
        if (!png.isEmpty()) {
            m_pictures.append(png);
            index = int(m_pictures.size() - 1);
        }
        // Remembered also when it is -1, so that a missing picture is looked up once per name.
        m_pictureByName.insert(name, index);
        return index;
    }

    // Describes a format by the properties set on it. A property that is not set gets no key, so
    // after reading it is still unset rather than fixed at a default. *object tells the caller
    // whether the format stands for an object, and thus how to take an empty map.
    QCborMap charFormatMap(const QTextCharFormat &f, bool blockChar, bool *object)
    {
        QCborMap m;
        *object = false;
        // The object tests are passed over for a block's own character format; of that, just the
        // text properties are stored.
        if (!blockChar && f.isImageFormat()) {
            *object = true;
            const QTextImageFormat image = f.toImageFormat();
            const int picture = pictureIndex(image.name());
            if (picture < 0)
                return {};
            m.insert(QLatin1String("obj"), QLatin1String("picture"));
            m.insert(QLatin1String("pic"), picture);
            if (image.hasProperty(QTextFormat::ImageWidth))
                m.insert(QLatin1String("w"), number(image.width()));
            if (image.hasProperty(QTextFormat::ImageHeight))
                m.insert(QLatin1String("h"), number(image.height()));
            if (image.hasProperty(QTextFormat::TextVerticalAlignment))
                m.insert(QLatin1String("valign"), int(image.verticalAlignment()));
            return m;
        }
        if (!blockChar && f.objectType() == HorizontalLineObject) {
            *object = true;
            m.insert(QLatin1String("obj"), QLatin1String("line"));
            // Brought into the range that the reader accepts: a missing width reads as 0 and
            // becomes 1, and 9 becomes 5.
            m.insert(QLatin1String("lw"), qBound(1, f.intProperty(LineWidth), 5));
            QColor color = f.property(LineColor).value<QColor>();
            // A line without a valid colour is stored as mid grey, so "lc" is present for each
            // line.
            if (!color.isValid())
                color = QColor(128, 128, 128);
            m.insert(QLatin1String("lc"), colorValue(color));
            return m;
        }
        // Text typed at the start of a table cell can take the cell's format, which names the
        // cell as its object: it is text all the same.
        if (!blockChar && f.objectType() != QTextFormat::NoObject && f.objectType() != QTextFormat::TableCellObject) {
            *object = true;   // an object we cannot store
            return {};
        }

        QStringList families = f.fontFamilies().toStringList();
        // The property for a single family counts just where the list of families is empty.
        if (families.isEmpty() && f.hasProperty(QTextFormat::FontFamily))
            families << f.stringProperty(QTextFormat::FontFamily);
        if (!families.isEmpty())
            m.insert(QLatin1String("families"), QCborArray::fromStringList(families));
        if (f.hasProperty(QTextFormat::FontPointSize))
            m.insert(QLatin1String("size"), number(f.fontPointSize()));
        if (f.hasProperty(QTextFormat::FontPixelSize))
            m.insert(QLatin1String("px"), f.intProperty(QTextFormat::FontPixelSize));
        if (f.hasProperty(QTextFormat::FontWeight))
            m.insert(QLatin1String("weight"), f.fontWeight());
        if (f.hasProperty(QTextFormat::FontItalic))
            m.insert(QLatin1String("italic"), f.fontItalic());
        // The underline style goes before the older on/off property. A plain "on" becomes 1, the
        // number of Qt's single underline, so the reader has one key to handle.
        if (f.hasProperty(QTextFormat::TextUnderlineStyle))
            m.insert(QLatin1String("underline"), int(f.underlineStyle()));
        else if (f.hasProperty(QTextFormat::FontUnderline))
            m.insert(QLatin1String("underline"), f.boolProperty(QTextFormat::FontUnderline) ? 1 : 0);
        if (f.hasProperty(QTextFormat::FontOverline))
            m.insert(QLatin1String("overline"), f.fontOverline());
        if (f.hasProperty(QTextFormat::FontStrikeOut))
            m.insert(QLatin1String("strike"), f.fontStrikeOut());
        QColor color;
        // Having the property is not enough: a brush that is not one solid colour leaves the key
        // out.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && solidColor(f.foreground(), &color))
            m.insert(QLatin1String("color"), colorValue(color));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && solidColor(f.background(), &color))
            m.insert(QLatin1String("back"), colorValue(color));
        if (f.hasProperty(QTextFormat::TextVerticalAlignment))
            m.insert(QLatin1String("valign"), int(f.verticalAlignment()));
        if (f.hasProperty(TextStyleNumber))
            m.insert(QLatin1String("style"), f.intProperty(TextStyleNumber));
        if (!blockChar) {
            QString tag = itemTag(f);
            if (tag.isEmpty() && f.isAnchor())
                tag = f.anchorHref();   // a link that came from elsewhere
            // Kept apart from the tag, since text can have a tag without being a link. The reader
            // uses the tag as the link's target just when "jump" is true.
            if (f.isAnchor())
                m.insert(QLatin1String("jump"), true);
            if (!tag.isEmpty())
                m.insert(QLatin1String("tag"), tag);
        }
        return m;
    }

    // Caches by the document's own format index and then interns, so formats with different
    // indexes but the same stored properties still share an entry.
    int blockFormatIndex(int documentIndex, const QTextBlockFormat &f)
    {
        auto it = m_blockCache.constFind(documentIndex);
        if (it != m_blockCache.constEnd())
            return *it;
        QCborMap m;
        // Vertical bits are cut off, as the reader refuses values above the horizontal mask. Right
        // (0x2) with vertical centre (0x80) is stored as 2.
        if (f.hasProperty(QTextFormat::BlockAlignment))
            m.insert(QLatin1String("align"), int(f.alignment() & (Qt::AlignHorizontal_Mask)));
        if (f.hasProperty(QTextFormat::BlockTopMargin))
            m.insert(QLatin1String("top"), number(f.topMargin()));
        if (f.hasProperty(QTextFormat::BlockBottomMargin))
            m.insert(QLatin1String("bottom"), number(f.bottomMargin()));
        if (f.hasProperty(QTextFormat::BlockLeftMargin))
            m.insert(QLatin1String("left"), number(f.leftMargin()));
        if (f.hasProperty(QTextFormat::BlockRightMargin))
            m.insert(QLatin1String("right"), number(f.rightMargin()));
        if (f.hasProperty(QTextFormat::TextIndent))
            m.insert(QLatin1String("indent"), number(f.textIndent()));
        if (f.hasProperty(QTextFormat::BlockIndent))
            m.insert(QLatin1String("level"), f.indent());
        if (f.hasProperty(QTextFormat::LineHeight)) {
            // The height needs its type to have a meaning: 150 is a percentage for proportional
            // height and a distance for fixed height. That is why both are written together.
            m.insert(QLatin1String("lh"), number(f.lineHeight()));
            m.insert(QLatin1String("lht"), f.lineHeightType());
        }
        const QList<QTextOption::Tab> tabs = f.tabPositions();
        if (!tabs.isEmpty()) {
            QCborArray a;
            // Each stop is a triple of position, type and the delimiter's character code; the
            // reader insists on three items.
            for (const QTextOption::Tab &tab : tabs)
                a.append(QCborArray{number(tab.position), int(tab.type), int(tab.delimiter.unicode())});
            m.insert(QLatin1String("tabs"), a);
        }
        // Word-bar stops are also left stops in "tabs", so a reader that skips "bars" lays them out.
        const QList<qreal> bars = wordBarPositions(f);
        if (!bars.isEmpty()) {
            QCborArray a;
            for (qreal position : bars)
                a.append(number(position));
            m.insert(QLatin1String("bars"), a);
        }
        QColor color;
        if (f.hasProperty(QTextFormat::BackgroundBrush) && solidColor(f.background(), &color))
            m.insert(QLatin1String("back"), colorValue(color));
        if (f.hasProperty(ParagraphStyleNumber))
            m.insert(QLatin1String("style"), f.intProperty(ParagraphStyleNumber));
        const int index = intern(m_blockFormats, m_blockFormatsByBytes, m);
        m_blockCache.insert(documentIndex, index);
        return index;
    }

    // The style is written even if it was not set; the other keys just where the list has them.
    static QCborMap listFormatMap(const QTextListFormat &f)
    {
        QCborMap m;
        m.insert(QLatin1String("style"), int(f.style()));
        if (f.hasProperty(QTextFormat::ListIndent))
            m.insert(QLatin1String("indent"), f.indent());
        if (f.hasProperty(QTextFormat::ListNumberPrefix))
            m.insert(QLatin1String("prefix"), f.numberPrefix());
        if (f.hasProperty(QTextFormat::ListNumberSuffix))
            m.insert(QLatin1String("suffix"), f.numberSuffix());
        return m;
    }

    // Each table stores its own map in the body; table formats are not interned.
    static QCborMap tableMap(const QTextTable *table)
    {
        const TableLook look = tableLook(table);
        QCborMap m;
        for (const TableLookColor &part : tableLookColors) {
            // A colour that is not valid is left out, and tableFormatFromMap() starts from invalid
            // colours, so a missing key reads back as "no colour".
            if ((look.*part.member).isValid())
                m.insert(QLatin1String(part.key), colorValue(look.*part.member));
        }
        for (const TableLookSize &part : tableLookSizes)
            m.insert(QLatin1String(part.key), look.*part.member);
        const QTextTableFormat f = table->format();
        if (f.hasProperty(QTextFormat::BlockAlignment))
            m.insert(QLatin1String("align"), int(f.alignment() & Qt::AlignHorizontal_Mask));
        const QList<QTextLength> widths = f.columnWidthConstraints();
        if (!widths.isEmpty()) {
            QCborArray a;
            // Each width is a pair of its kind and its raw number, as the number alone does not
            // tell a fixed width from a percentage.
            for (const QTextLength &w : widths)
                a.append(QCborArray{int(w.type()), number(w.rawValue())});
            m.insert(QLatin1String("columns"), a);
        }
        return m;
    }

    // Takes the cell's background, alignment and best width. The spans also live in the cell's
    // format but are stored as separate numbers by writeTableElement().
    static QCborMap cellMap(const QTextCharFormat &f)
    {
        QCborMap m;
        QColor color;
        if (f.hasProperty(QTextFormat::BackgroundBrush) && solidColor(f.background(), &color))
            m.insert(QLatin1String("color"), colorValue(color));
        if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
            // The stored numbers are 1 to 3 for top, middle and bottom, and do not depend on Qt's
            // enum. 0 stands for other alignments, which are not stored.
            int v = 0;
            switch (f.verticalAlignment()) {
            case QTextCharFormat::AlignTop: v = 1; break;
            case QTextCharFormat::AlignMiddle: v = 2; break;
            case QTextCharFormat::AlignBottom: v = 3; break;
            default: break;
            }
            if (v)
                m.insert(QLatin1String("valign"), v);
        }
        if (f.hasProperty(CellBestWidth))
            m.insert(QLatin1String("bestWidth"), f.intProperty(CellBestWidth));
        return m;
    }

    const QTextDocument *m_document;
    QByteArray m_bodyBytes;
    // Writes into m_bodyBytes through a pointer, so it must be declared after it: members are
    // constructed in the order of declaration.
    QCborStreamWriter m_body;

    // The three format tables as they will be stored; an entry's place is its index.
    QList<QCborMap> m_charFormats, m_blockFormats, m_listFormats;
    // From a map's CBOR bytes to its index, for intern(). List formats have none, since they are
    // not shared between lists.
    QHash<QByteArray, int> m_charFormatsByBytes, m_blockFormatsByBytes;
    // From the document's format index to the stored one.
    QHash<int, int> m_charCache, m_blockCharCache, m_blockCache;
    // Those entries of m_charFormats that describe a picture or a line; appendRuns() uses it to
    // treat their fragments as objects.
    QSet<int> m_objectFormats;
    QHash<const QTextList *, int> m_lists;
    QHash<QString, int> m_pictureByName;
    QList<QByteArray> m_pictures;
    qsizetype m_textLength = 0;
    int m_depth = 0;
    // The deepest nesting met, while m_depth goes up and down during the walk.
    int m_maxDepth = 0;
    qint64 m_maxTableCells = 0;
    // Rows times columns summed over the tables, nested ones included. Positions covered by merged
    // cells count too, as they do in the reader.
    qint64 m_cells = 0;
};

// ------------------------------------------------------------------------------------------
// Reading formats back: only known keys, only sane values.

bool readInt(const QCborValue &v, int low, int high, int *out)
{
    // Whole numbers stored as doubles are refused here. The range is checked in 64 bits before the
    // cast: 4294967297 cast first would turn into 1 and pass.
    if (!v.isInteger())
        return false;
    const qint64 i = v.toInteger();
    if (i < low || i > high)
        return false;
    *out = int(i);
    return true;
}

// Accepts integers as well, because number() stores whole values that way. NaN needs the test for
// finite values, since both comparisons with the bounds are false for it.
bool readReal(const QCborValue &v, double low, double high, double *out)
{
    if (!v.isInteger() && !v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < low || d > high)
        return false;
    *out = d;
    return true;
}

// The reverse of colorValue(): the number must fit in 32 unsigned bits, so that the cast to QRgb
// drops nothing.
bool readColor(const QCborValue &v, QColor *out)
{
    if (!v.isInteger() || v.toInteger() < 0 || v.toInteger() > 0xFFFFFFFFll)
        return false;
    *out = QColor::fromRgba(QRgb(v.toInteger()));
    return true;
}

// The length is in UTF-16 units. When the text is too long, *out has been filled all the same, so
// use it just after true.
bool readText(const QCborValue &v, qsizetype maxLength, QString *out)
{
    if (!v.isString())
        return false;
    *out = v.toString();
    return out->size() <= maxLength;
}

// A character format as read, with what is needed to insert a run in it. The kind decides whether
// insertRun() expects text or one object character.
struct CharFormatEntry
{
    QTextCharFormat format;
    enum Kind { Text, Picture, Line } kind = Text;
    // Index into the stored pictures; -1 until a "pic" key is read.
    int picture = -1;
    // Kept beside the format because insertRun() passes it to withItemTag() for each run.
    QString tag;
};

// Builds an entry from a stored map. Keys can come in any order, so "obj", "jump" and "tag", which
// act together, are just collected in the loop and applied after it. A known key with a bad value
// refuses the map, and the whole document with it.
bool charFormatFromMap(const QCborMap &m, CharFormatEntry *entry)
{
    QTextCharFormat &f = entry->format;
    QString obj;
    bool jump = false;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        const QString key = it.key().toString();
        const QCborValue v = it.value();
        int i = 0;
        double d = 0;
        QColor c;
        if (key == QLatin1String("obj")) {
            if (!readText(v, 16, &obj))
                return false;
        } else if (key == QLatin1String("pic")) {
            if (!readInt(v, 0, INT_MAX, &entry->picture))
                return false;
        } else if (key == QLatin1String("w")) {
            if (!readReal(v, 0, 100000, &d))
                return false;
            f.setProperty(QTextFormat::ImageWidth, d);
        } else if (key == QLatin1String("h")) {
            if (!readReal(v, 0, 100000, &d))
                return false;
            f.setProperty(QTextFormat::ImageHeight, d);
        } else if (key == QLatin1String("lw")) {
            if (!readInt(v, 1, 5, &i))
                return false;
            f.setProperty(LineWidth, i);
        } else if (key == QLatin1String("lc")) {
            if (!readColor(v, &c))
                return false;
            f.setProperty(LineColor, c);
        } else if (key == QLatin1String("families")) {
            if (!v.isArray() || v.toArray().size() > 16)
                return false;
            QStringList families;
            for (const QCborValue &family : v.toArray()) {
                QString name;
                if (!readText(family, 256, &name))
                    return false;
                families << name;
            }
            f.setFontFamilies(families);
        } else if (key == QLatin1String("size")) {
            if (!readReal(v, 0.5, 1638, &d))
                return false;
            f.setFontPointSize(d);
        } else if (key == QLatin1String("px")) {
            if (!readInt(v, 1, 2000, &i))
                return false;
            f.setProperty(QTextFormat::FontPixelSize, i);
        } else if (key == QLatin1String("weight")) {
            if (!readInt(v, 1, 1000, &i))
                return false;
            f.setFontWeight(i);
        } else if (key == QLatin1String("italic")) {
            if (!v.isBool())
                return false;
            f.setFontItalic(v.toBool());
        } else if (key == QLatin1String("underline")) {
            // The upper bound is the enum's last value, so the cast below gives a real style.
            // "valign" is bounded in the same way.
            if (!readInt(v, 0, QTextCharFormat::SpellCheckUnderline, &i))
                return false;
            f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(i));
        } else if (key == QLatin1String("overline")) {
            if (!v.isBool())
                return false;
            f.setFontOverline(v.toBool());
        } else if (key == QLatin1String("strike")) {
            if (!v.isBool())
                return false;
            f.setFontStrikeOut(v.toBool());
        } else if (key == QLatin1String("color")) {
            if (!readColor(v, &c))
                return false;
            f.setForeground(c);
        } else if (key == QLatin1String("back")) {
            if (!readColor(v, &c))
                return false;
            f.setBackground(c);
        } else if (key == QLatin1String("valign")) {
            if (!readInt(v, 0, QTextCharFormat::AlignBaseline, &i))
                return false;
            f.setVerticalAlignment(QTextCharFormat::VerticalAlignment(i));
        } else if (key == QLatin1String("style")) {
            if (!readInt(v, 0, StandardTextStyleCount - 1, &i))
                return false;
            f.setProperty(TextStyleNumber, i);
        } else if (key == QLatin1String("jump")) {
            if (!v.isBool())
                return false;
            jump = v.toBool();
        } else if (key == QLatin1String("tag")) {
            if (!readText(v, 65536, &entry->tag))
                return false;
        }
        // Unknown keys come from a newer writer: skipped.
    }
    if (obj == QLatin1String("picture")) {
        // A picture must name its place. Whether that place exists is not known yet, since the
        // pictures come last in the stream; readPictures() checks it.
        if (entry->picture < 0)
            return false;
        entry->kind = CharFormatEntry::Picture;
        // A fresh image format, since merging into it adds the size and alignment read above while
        // it stays an image object.
        QTextImageFormat image;
        image.merge(f);
        // Must match the name under which readPictures() puts the picture into the store: the
        // fixed prefix and then the index, such as 2 for the third picture.
        image.setName(QStringLiteral("ambrell-picture:") + QString::number(entry->picture));
        f = image;
    } else if (obj == QLatin1String("line")) {
        entry->kind = CharFormatEntry::Line;
        // Built anew from width and colour, so other keys in a line's map have no effect.
        QTextCharFormat line = horizontalLineFormat(f.intProperty(LineWidth), f.property(LineColor).value<QColor>());
        f = line;
    } else if (!obj.isEmpty()) {
        // Unlike an unknown key, an unknown kind of object is refused, as its run would otherwise
        // go in as ordinary text.
        return false;
    } else {
        // A jump without a tag still becomes an anchor, with no target set.
        if (jump) {
            f.setAnchor(true);
            if (!entry->tag.isEmpty())
                f.setAnchorHref(entry->tag);
        }
        if (!entry->tag.isEmpty())
            f.setProperty(ItemTag, entry->tag);
    }
    return true;
}

// Reads into a local format and hands it over at the end, so *out is unchanged on failure.
bool blockFormatFromMap(const QCborMap &m, QTextBlockFormat *out)
{
    QTextBlockFormat f;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        const QString key = it.key().toString();
        const QCborValue v = it.value();
        int i = 0;
        double d = 0;
        QColor c;
        // Shared by the four margins and the first-line indent, which may be negative.
        auto margin = [&](QTextFormat::Property p) {
            if (!readReal(v, -100000, 100000, &d))
                return false;
            f.setProperty(p, d);
            return true;
        };
        if (key == QLatin1String("align")) {
            if (!readInt(v, 0, Qt::AlignHorizontal_Mask, &i))
                return false;
            f.setAlignment(Qt::Alignment(i));
        } else if (key == QLatin1String("top")) {
            if (!margin(QTextFormat::BlockTopMargin))
                return false;
        } else if (key == QLatin1String("bottom")) {
            if (!margin(QTextFormat::BlockBottomMargin))
                return false;
        } else if (key == QLatin1String("left")) {
            if (!margin(QTextFormat::BlockLeftMargin))
                return false;
        } else if (key == QLatin1String("right")) {
            if (!margin(QTextFormat::BlockRightMargin))
                return false;
        } else if (key == QLatin1String("indent")) {
            if (!margin(QTextFormat::TextIndent))
                return false;
        } else if (key == QLatin1String("level")) {
            if (!readInt(v, 0, 100, &i))
                return false;
            f.setIndent(i);
        } else if (key == QLatin1String("lh")) {
            if (!readReal(v, 0, 100000, &d))
                return false;
            f.setProperty(QTextFormat::LineHeight, d);
        } else if (key == QLatin1String("lht")) {
            if (!readInt(v, 0, QTextBlockFormat::MinimumHeight, &i))
                return false;
            f.setProperty(QTextFormat::LineHeightType, i);
        } else if (key == QLatin1String("tabs")) {
            if (!v.isArray() || v.toArray().size() > 256)
                return false;
            QList<QTextOption::Tab> tabs;
            for (const QCborValue &t : v.toArray()) {
                const QCborArray a = t.toArray();
                int type = 0, delimiter = 0;
                // The size is tested first. A value that is not an array turns into an empty one
                // in toArray() and is refused here too.
                if (a.size() != 3 || !readReal(a.at(0), 0, 100000, &d) || !readInt(a.at(1), 0, QTextOption::DelimiterTab, &type)
                    || !readInt(a.at(2), 0, 0xFFFF, &delimiter))
                    return false;
                tabs.append(QTextOption::Tab(d, QTextOption::TabType(type), QChar(char16_t(delimiter))));
            }
            f.setTabPositions(tabs);
        } else if (key == QLatin1String("bars")) {
            if (!v.isArray() || v.toArray().size() > 256)
                return false;
            QVariantList bars;
            for (const QCborValue &b : v.toArray()) {
                if (!readReal(b, 0, 100000, &d))
                    return false;
                bars.append(d);
            }
            f.setProperty(WordBarTabs, bars);
        } else if (key == QLatin1String("back")) {
            if (!readColor(v, &c))
                return false;
            f.setBackground(c);
        } else if (key == QLatin1String("style")) {
            if (!readInt(v, 0, StandardParagraphStyleCount - 1, &i))
                return false;
            f.setProperty(ParagraphStyleNumber, i);
        }
    }
    *out = f;
    return true;
}

bool listFormatFromMap(const QCborMap &m, QTextListFormat *out)
{
    QTextListFormat f;
    // The style for a map that has no "style" key.
    f.setStyle(QTextListFormat::ListDisc);
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        const QString key = it.key().toString();
        const QCborValue v = it.value();
        int i = 0;
        QString s;
        if (key == QLatin1String("style")) {
            // Qt numbers its list styles downwards from -1 for a disc to -8 for upper-case roman
            // numerals, so the roman style is the lower bound.
            if (!readInt(v, QTextListFormat::ListUpperRoman, QTextListFormat::ListDisc, &i))
                return false;
            f.setStyle(QTextListFormat::Style(i));
        } else if (key == QLatin1String("indent")) {
            if (!readInt(v, 0, 100, &i))
                return false;
            f.setIndent(i);
        } else if (key == QLatin1String("prefix")) {
            if (!readText(v, 64, &s))
                return false;
            f.setNumberPrefix(s);
        } else if (key == QLatin1String("suffix")) {
            if (!readText(v, 64, &s))
                return false;
            f.setNumberSuffix(s);
        }
    }
    *out = f;
    return true;
}

bool tableFormatFromMap(const QCborMap &m, int columns, QTextTableFormat *out)
{
    TableLook look;
    // The writer leaves out colours that are not valid, so these must start invalid; otherwise a
    // default of TableLook would show up where the saved table had no colour. Sizes without a key
    // keep TableLook's defaults.
    look.color = QColor();
    look.borderColor = QColor();
    look.cellBorderColor = QColor();
    QTextTableFormat f;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        const QString key = it.key().toString();
        const QCborValue v = it.value();
        int i = 0;
        if (const TableLookColor *color = findLookPart(tableLookColors, key)) {
            if (!readColor(v, &(look.*color->member)))
                return false;
        } else if (const TableLookSize *size = findLookPart(tableLookSizes, key)) {
            if (!readInt(v, size->low, size->high, &(look.*size->member)))
                return false;
        } else if (key == QLatin1String("align")) {
            if (!readInt(v, 0, Qt::AlignHorizontal_Mask, &i))
                return false;
            f.setAlignment(Qt::Alignment(i));
        } else if (key == QLatin1String("columns")) {
            // Fewer widths than columns are accepted, more are not.
            if (!v.isArray() || v.toArray().size() > columns)
                return false;
            QList<QTextLength> widths;
            for (const QCborValue &w : v.toArray()) {
                const QCborArray a = w.toArray();
                int type = 0;
                double value = 0;
                if (a.size() != 2 || !readInt(a.at(0), 0, QTextLength::PercentageLength, &type)
                    || !readReal(a.at(1), 0, 100000, &value))
                    return false;
                widths.append(QTextLength(QTextLength::Type(type), value));
            }
            f.setColumnWidthConstraints(widths);
        }
    }
    // The exact values go through the same path as an editor's change.
    *out = applyTableLook(f, look);
    return true;
}

bool cellFormatFromMap(const QCborMap &m, QTextTableCellFormat *out)
{
    QTextTableCellFormat f;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        const QString key = it.key().toString();
        const QCborValue v = it.value();
        int i = 0;
        QColor c;
        if (key == QLatin1String("color")) {
            if (!readColor(v, &c))
                return false;
            f.setBackground(c);
        } else if (key == QLatin1String("valign")) {
            // The reverse of the numbering in cellMap(); 0 is not written there and is refused
            // here.
            if (!readInt(v, 1, 3, &i))
                return false;
            f.setVerticalAlignment(i == 1 ? QTextCharFormat::AlignTop
                                   : i == 2 ? QTextCharFormat::AlignMiddle
                                            : QTextCharFormat::AlignBottom);
        } else if (key == QLatin1String("bestWidth")) {
            if (!readInt(v, -100, 100000, &i))
                return false;
            f.setProperty(CellBestWidth, i);
        }
    }
    *out = f;
    return true;
}

// ------------------------------------------------------------------------------------------
// Reader: one pass over the stream. With a document it builds it; without, it gathers the
// plain text only and skips everything else.

class Reader
{
public:
    // Keeps references to the bytes and the limits, so both must outlive the Reader. The callers
    // pass either a document to build or a string to fill, with null for the other.
    Reader(const QByteArray &bytes, const StoredLimits &limits, QTextDocument *document, QString *text)
        : m_bytes(bytes)
        , m_limits(limits)
        , m_document(document)
        , m_text(text)
    {
    }

    // On false, the document may be half built and the string holds the text gathered so far.
    // loadDocument() clears the first, and plainTextOfStored() returns the second.
    bool read()
    {
        if (!m_bytes.startsWith(QByteArray::fromRawData(storedMagic, storedMagicSize)))
            return false;
        // Wraps the bytes after the magic without copying them; the stream reads straight from the
        // caller's array.
        m_reader.addData(QByteArray::fromRawData(m_bytes.constData() + storedMagicSize, m_bytes.size() - storedMagicSize));
        if (!m_reader.isArray() || !m_reader.enterContainer())
            return false;
        qint64 version = 0;
        // Any other version is refused. What a newer writer adds under the same version has to be
        // something this reader can skip: an unknown key, or items at the end of a container that
        // leave() passes over.
        if (!readInteger(&version) || version != storedVersion)
            return false;
        if (m_document) {
            m_cursor = QTextCursor(m_document);
            // Groups all insertions into one change, so the document reacts once at the end. The
            // block must be ended after a failure too, which is why the result is held in a
            // variable. m_cursor is replaced while tables are read, but the count of open blocks
            // belongs to the document, so ending it through another cursor works.
            m_cursor.beginEditBlock();
        }
        const bool ok = readDocumentParts();
        if (m_document)
            m_cursor.endEditBlock();
        return ok;
    }

private:
    bool readDocumentParts()
    {
        // The order of these reads is the order in which Writer::write() puts the parts together.
        if (!readFormatTable([this](const QCborMap &m) {
                CharFormatEntry entry;
                if (!charFormatFromMap(m, &entry))
                    return false;
                // Noted for readPictures(), which can tell only after the last picture whether
                // this index exists.
                if (entry.kind == CharFormatEntry::Picture)
                    m_highestPicture = qMax(m_highestPicture, entry.picture);
                m_charFormats.append(entry);
                return true;
            }))
            return false;
        if (!readFormatTable([this](const QCborMap &m) {
                QTextBlockFormat f;
                if (!blockFormatFromMap(m, &f))
                    return false;
                m_blockFormats.append(f);
                return true;
            }))
            return false;
        if (!readFormatTable([this](const QCborMap &m) {
                QTextListFormat f;
                if (!listFormatFromMap(m, &f))
                    return false;
                m_listFormats.append(f);
                // Keeps m_lists as long as m_listFormats, so one index serves both. The list
                // itself is made by the first paragraph that belongs to it.
                m_lists.append(nullptr);
                return true;
            }))
            return false;
        // An empty document already has one block, which the first paragraph takes over.
        m_available = true;
        if (!readElements(0))
            return false;
        if (!m_document)
            return true;   // plain text needs nothing more
        if (!readPictures())
            return false;
        return skipRest();
    }

    // --- primitive reads ---

    bool readInteger(qint64 *out)
    {
        // Accepts 0 to INT_MAX and -1, then moves on to the next item. Qt hands over a negative
        // number as its magnitude, so -1 arrives as 1.
        if (m_reader.isUnsignedInteger()) {
            const quint64 u = quint64(m_reader.toUnsignedInteger());
            if (u > quint64(INT_MAX))
                return false;
            *out = qint64(u);
        } else if (m_reader.isNegativeInteger()) {
            const quint64 n = quint64(m_reader.toNegativeInteger());
            if (n > 1)   // only -1 is ever written
                return false;
            *out = -1;
        } else {
            return false;
        }
        return m_reader.next();
    }

    // Inside the class this hides the free readInt(), which takes a QCborValue; this one reads
    // from the stream and moves it on.
    bool readInt(int low, int high, int *out)
    {
        qint64 v = 0;
        if (!readInteger(&v) || v < low || v > high)
            return false;
        *out = int(v);
        return true;
    }

    // Reads a string that may come in several chunks, stopping as soon as it would pass the
    // budget, counted in UTF-16 units.
    bool readString(QString *out, qsizetype budget)
    {
        if (!m_reader.isString())
            return false;
        out->clear();
        for (;;) {
            const qsizetype chunk = m_reader.currentStringChunkSize();
            // Tests the declared size before anything is decoded. A chunk cannot be longer than
            // the whole input. UTF-8 gives at least one UTF-16 unit for four bytes, so a quarter
            // of the size is a lower bound: with a budget of 100, 500 bytes are refused at once
            // (125), while 300 bytes (75) are read and measured exactly below.
            if (chunk < 0 || chunk > m_bytes.size() || out->size() + chunk / 4 > budget)
                return false;
            auto r = m_reader.readString();
            if (r.status == QCborStreamReader::Error)
                return false;
            // Comes once after the last chunk; the stream then stands on the item after the
            // string.
            if (r.status == QCborStreamReader::EndOfString)
                break;
            *out += r.data;
            if (out->size() > budget)
                return false;
        }
        return true;
    }

    bool readBytes(QByteArray *out, qsizetype budget)
    {
        if (!m_reader.isByteArray())
            return false;
        out->clear();
        for (;;) {
            const qsizetype chunk = m_reader.currentStringChunkSize();
            // Bytes need no decoding, so unlike in readString() the declared size is exact and no
            // second test has to follow the read.
            if (chunk < 0 || chunk > m_bytes.size() || out->size() + chunk > budget)
                return false;
            auto r = m_reader.readByteArray();
            if (r.status == QCborStreamReader::Error)
                return false;
            if (r.status == QCborStreamReader::EndOfString)
                break;
            *out += r.data;
        }
        return true;
    }

    // Passes over one item with all it contains, following containers to a limited depth of 32.
    bool skip()
    {
        return m_reader.next(32) && m_reader.lastError() == QCborError::NoError;
    }

    bool enterArray()
    {
        return m_reader.isArray() && m_reader.enterContainer();
    }

    // Skips what a newer writer added at the end of a container, then leaves it.
    bool leave()
    {
        while (m_reader.hasNext()) {
            if (!skip())
                return false;
        }
        // hasNext() is false after an error as well as at the end, so the error must be asked for
        // before leaving.
        return m_reader.lastError() == QCborError::NoError && m_reader.leaveContainer();
    }

    // Passes what follows the pictures and leaves the outermost array, which read() entered.
    bool skipRest() { return leave(); }

    // Hands each map of a table to `add`, which converts and stores it or refuses it. A refused
    // entry ends the reading: leaving it out would shift the indexes of those after it. When just
    // the text is wanted, the table is skipped whole.
    template<typename Fn>
    bool readFormatTable(Fn &&add)
    {
        if (!m_document)
            return skip();
        if (!enterArray())
            return false;
        int count = 0;
        while (m_reader.hasNext()) {
            // With a limit of 3, the fourth map raises the count to 4 and is refused before it is
            // parsed.
            if (++count > m_limits.maxFormats || !m_reader.isMap())
                return false;
            // Takes in the whole map and moves the stream past it.
            const QCborValue value = QCborValue::fromCbor(m_reader);
            if (m_reader.lastError() != QCborError::NoError || !value.isMap() || !add(value.toMap()))
                return false;
        }
        return leave();
    }

    // --- body ---

    bool readElements(int depth)
    {
        // Reads the content of the body or of a cell; `depth` is the number of tables around it, 0
        // for the body. It calls itself through readTable() for the tables in cells.
        if (!enterArray())
            return false;
        while (m_reader.hasNext()) {
            if (!enterArray())
                return false;
            int kind = 0;
            if (!readInt(0, 1, &kind))
                return false;
            if (kind == blockElement ? !readBlock() : !readTable(depth))
                return false;
            if (!leave())
                return false;
        }
        return leave();
    }

    // Reads one paragraph. The text goes to m_text, the document or both, depending on which were
    // given to the constructor.
    bool readBlock()
    {
        int bf = 0, list = 0, bcf = 0;
        if (!readInt(0, INT_MAX, &bf) || !readInt(-1, INT_MAX, &list) || !readInt(0, INT_MAX, &bcf))
            return false;
        if (m_text) {
            // The break goes before each paragraph but the first, so three paragraphs give two
            // line breaks and none at the end.
            if (m_blocks++ > 0)
                *m_text += QLatin1Char('\n');
        }
        if (m_document && !beginBlock(bf, list, bcf))
            return false;
        // A new paragraph starts a new word. Between runs the state is kept, so a long word in
        // several formats is still measured as one.
        m_words.reset();
        QString text;
        // Runs take up all the rest of the array, so a newer writer cannot append anything to a
        // block as it can to a cell.
        while (m_reader.hasNext()) {
            int cf = 0;
            // The budget is what the runs before have left over, so the limit holds for the
            // document and not for a single run.
            if (!readInt(0, INT_MAX, &cf) || !readString(&text, textBudget(m_limits) - m_textLength))
                return false;
            m_textLength += text.size();
            // Pictures and lines are break opportunities; a run of text may not be one.
            // (Reading only the text, the formats are not read: an object is its one character.)
            const bool object = cf < m_charFormats.size() ? m_charFormats.at(cf).kind != CharFormatEntry::Text
                                                          : text == objectChar;
            if (object)
                m_words.reset();
            if (m_text)
                appendPlain(text);
            if (m_document && !insertRun(cf, text))
                return false;
        }
        return true;
    }

    void appendPlain(const QString &text)
    {
        // In runs: a character at a time took a tenth of a second for ten million letters.
        qsizetype from = 0;
        // Copies the stretches between special characters. "ab", U+2028, "cd" is added as "ab", a
        // line break and "cd"; a removed character ends a stretch and adds nothing, so pictures
        // and lines leave no trace in the text.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != QChar::LineSeparator && !isRemovedChar(c.unicode()))
                continue;
            *m_text += QStringView(text).sliced(from, i - from);
            if (c == QChar::LineSeparator)
                *m_text += QLatin1Char('\n');
            from = i + 1;
        }
        *m_text += QStringView(text).sliced(from);
    }

    // Starts a paragraph in the document, either in the empty block at hand or in a new one, and
    // puts it into its list.
    bool beginBlock(int bf, int list, int bcf)
    {
        // Checked here since readInt() knows just the lower bounds. A list of -1 passes and means
        // no list.
        if (bf >= m_blockFormats.size() || list >= m_listFormats.size() || bcf >= m_charFormats.size())
            return false;
        QTextCharFormat blockChar = m_charFormats.at(bcf).format;
        // A picture or line format makes no sense for the paragraph itself, so the normal text
        // style is used instead.
        if (m_charFormats.at(bcf).kind != CharFormatEntry::Text)
            blockChar = standardTextStyle(NormalText);
        // Without this, the block Qt had already made would stay behind as an empty paragraph
        // before the first one of the document, of a cell or after a table.
        if (m_available) {
            m_cursor.setBlockFormat(m_blockFormats.at(bf));
            // The first paragraph of a cell shares its character format with the cell (spans,
            // colour, alignment): merge into it rather than replace it.
            if (m_cellStart)
                m_cursor.mergeBlockCharFormat(blockChar);
            else
                m_cursor.setBlockCharFormat(blockChar);
            m_available = false;
            m_cellStart = false;
        } else {
            m_cursor.insertBlock(m_blockFormats.at(bf), blockChar);
        }
        if (list >= 0) {
            // Later paragraphs join the same list even when others stand between them, so the
            // numbering goes on as it was saved.
            if (!m_lists[list])
                m_lists[list] = m_cursor.createList(m_listFormats.at(list));
            else
                m_lists[list]->add(m_cursor.block());
        }
        return true;
    }

    // Inserts one run at the cursor. False means that the stored run breaks a rule; a run that is
    // empty after cleaning is just passed over.
    bool insertRun(int cf, const QString &text)
    {
        if (cf >= m_charFormats.size())
            return false;
        const CharFormatEntry &entry = m_charFormats.at(cf);
        if (entry.kind != CharFormatEntry::Text) {
            if (text != objectChar)
                return false;
            m_cursor.insertText(text, entry.format);
            return true;
        }
        // Cleaned again on this side, as a stray paragraph break or frame mark in the stored text
        // would upset the blocks being built.
        const QString clean = cleanText(text);
        if (clean.isEmpty())
            return true;
        insertWithWordBreaks(m_cursor, clean, entry.tag.isEmpty() ? entry.format : withItemTag(entry.format, entry.tag),
                             m_words);
        return true;
    }

    // Reads a table after its kind: look, size, then the cells to the end of the array. On success
    // the cursor is left in the block after the table.
    bool readTable(int depth)
    {
        // A maximum depth of 1 allows a table in the body, read with depth 0, but none in its
        // cells.
        if (depth + 1 > m_limits.maxDepth)
            return false;
        QTextTableFormat tableFormat;
        // Held back until the size is known, because the number of column widths is checked
        // against the number of columns.
        QCborMap tableMap;
        if (m_document) {
            if (!m_reader.isMap())
                return false;
            const QCborValue value = QCborValue::fromCbor(m_reader);
            if (m_reader.lastError() != QCborError::NoError || !value.isMap())
                return false;
            tableMap = value.toMap();
        } else if (!skip()) {
            return false;
        }
        int rows = 0, columns = 0;
        if (!readInt(1, m_limits.maxCellsPerTable, &rows) || !readInt(1, m_limits.maxCellsPerTable, &columns))
            return false;
        // Multiplied in 64 bits, as two numbers that are each within the limit can overflow an
        // int. The limits are tested before insertTable() and before `taken` is allocated, so a
        // size that is too large costs no memory.
        const qint64 cells = qint64(rows) * columns;
        if (cells > m_limits.maxCellsPerTable || m_cells + cells > m_limits.maxCells)
            return false;
        m_cells += cells;

        QTextTable *table = nullptr;
        if (m_document) {
            if (!tableFormatFromMap(tableMap, columns, &tableFormat))
                return false;
            table = m_cursor.insertTable(rows, columns, tableFormat);
            if (!table)
                return false;
        }
        // One flag for each grid position, row after row, set once a cell covers it.
        std::vector<bool> taken(size_t(cells), false);
        qint64 previous = -1;
        while (m_reader.hasNext()) {
            if (!enterArray())
                return false;
            int r = 0, c = 0, rowSpan = 0, columnSpan = 0;
            // Spans are bounded by what is left of the table: in four columns, a cell in column 3
            // can span just one.
            if (!readInt(0, rows - 1, &r) || !readInt(0, columns - 1, &c) || !readInt(1, rows - r, &rowSpan)
                || !readInt(1, columns - c, &columnSpan))
                return false;
            // The position in the grid, counted row by row: with four columns, row 1 and column 2
            // give 6.
            const qint64 at = qint64(r) * columns + c;
            if (at <= previous)
                return false;   // cells come row by row; a span never reaches back
            previous = at;
            for (int rr = r; rr < r + rowSpan; ++rr) {
                for (int cc = c; cc < c + columnSpan; ++cc) {
                    const size_t i = size_t(qint64(rr) * columns + cc);
                    // With four columns, a cell at (0,0) spanning two rows takes positions 0 and
                    // 4. A later cell at (1,0) has position 4, which is in order but already
                    // taken, and is refused.
                    if (taken[i])
                        return false;
                    taken[i] = true;
                }
            }
            QTextTableCellFormat cellFormat;
            if (m_document) {
                if (!m_reader.isMap())
                    return false;
                const QCborValue value = QCborValue::fromCbor(m_reader);
                if (m_reader.lastError() != QCborError::NoError || !value.isMap()
                    || !cellFormatFromMap(value.toMap(), &cellFormat))
                    return false;
                // The spans live in the cell format: set it first, merge after.
                table->cellAt(r, c).setFormat(cellFormat);
                if (rowSpan > 1 || columnSpan > 1)
                    table->mergeCells(r, c, rowSpan, columnSpan);
                // Fetched again, since merging may have changed the cell. The elements below are
                // inserted where its content starts.
                QTextTableCell cell = table->cellAt(r, c);
                m_cursor = cell.firstCursorPosition();
                m_available = true;
                m_cellStart = true;
            } else if (!skip()) {
                return false;
            }
            if (!readElements(depth + 1) || !leave())
                return false;
        }
        if (m_document) {
            // The position after the table's last is the block that follows it. The next paragraph
            // takes that block over, unless the cursor is moved into another cell first.
            m_cursor.setPosition(table->lastPosition() + 1);
            m_available = true;
            m_cellStart = false;
        }
        return true;
    }

    // Puts the pictures into the document's store. The image formats in the body already refer to
    // them by name, so the names given here must follow the stored order.
    bool readPictures()
    {
        if (!enterArray())
            return false;
        PictureStore *store = PictureStore::of(m_document);
        // A picture beyond the pixel limit is kept as stored but never decoded: refusing it would
        // turn a document the editor saved without complaint into plain text.
        store->setMaxDecodedPixels(m_limits.maxPicturePixels);
        int count = 0;
        while (m_reader.hasNext()) {
            if (++count > m_limits.maxPictures)
                return false;
            QByteArray png;
            if (!readBytes(&png, m_limits.maxPictureBytes) || !PictureStore::isKept(png))
                return false;
            // Named by its place, as the formats name it, even where it repeats another.
            store->insert(QStringLiteral("ambrell-picture:") + QString::number(count - 1), png);
        }
        // With three pictures, the highest index allowed is 2. When no format names a picture the
        // index is -1, and this passes even with no pictures at all.
        if (m_highestPicture >= count)
            return false;
        return leave();
    }

    const QByteArray &m_bytes;
    const StoredLimits &m_limits;
    QTextDocument *m_document;
    QString *m_text;
    QCborStreamReader m_reader;
    QTextCursor m_cursor;
    // True while the cursor stands in an empty block that came with the document, a cell or a
    // table, and that the next paragraph may fill.
    bool m_available = false;
    // True from entering a cell until its first paragraph has begun or a table in it has ended.
    bool m_cellStart = false;
    qsizetype m_textLength = 0;
    qint64 m_cells = 0;
    // Counted just when text is gathered.
    qint64 m_blocks = 0;
    int m_highestPicture = -1;
    WordBreaker m_words;
    QList<CharFormatEntry> m_charFormats;
    QList<QTextBlockFormat> m_blockFormats;
    QList<QTextListFormat> m_listFormats;
    // Runs parallel to m_listFormats; null for a list that no paragraph has used yet.
    QList<QTextList *> m_lists;
};

// Decides whether bytes can be shown as text: valid UTF-8 with no control characters but tab, line
// feed, carriage return and form feed. The decoder is stateless, so a character cut off at the end
// counts as an error. *text may be filled even when the result is false.
bool looksLikeText(const QByteArray &bytes, QString *text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    for (QChar c : std::as_const(*text)) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f')
            return false;
    }
    return true;
}

} // namespace

// An empty result means either that there is nothing to store or that a limit was passed;
// *exceeded tells the two apart, and may be null if the caller does not care. The document is
// written in full first, since the counts come from that walk.
QByteArray saveDocument(const QTextDocument *document, StoredLimit *exceeded, const StoredLimits &limits)
{
    if (exceeded)
        *exceeded = StoredLimit::None;
    if (!document || !documentHasContent(document))
        return {};
    Writer writer(document);
    QByteArray bytes = writer.write();
    // What the reader would refuse is never stored: it would read back as something else.
    if (const StoredLimit over = writer.exceeded(limits); over != StoredLimit::None) {
        if (exceeded)
            *exceeded = over;
        return {};
    }
    return bytes;
}

// Looks at the magic alone, so a damaged document still counts as a stored one.
bool isStoredDocument(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArray::fromRawData(storedMagic, storedMagicSize));
}

// Replaces whatever the document held, also when nothing can be read. The result is Document for a
// complete read, PlainText for text taken from the bytes, and Empty otherwise. The document must
// not be null.
LoadResult loadDocument(const QByteArray &bytes, QTextDocument *document, const StoredLimits &limits)
{
    // Loading is not to be undone, and switching undo off also drops the history of the former
    // content. The setting is put back at the end.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // A null page size keeps the layout from following every insertion; restoring it starts
    // the layout's lazy pass, which lays out only what is shown first.
    const QSizeF pageSize = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    document->clear();
    // The store is cleared apart from the document, so that pictures of the former content do not
    // stay under names the new content uses again.
    PictureStore::of(document)->clear();
    prepareDocument(document);

    LoadResult result = LoadResult::Empty;
    if (isStoredDocument(bytes)) {
        Reader reader(bytes, limits, document, nullptr);
        if (reader.read()) {
            result = LoadResult::Document;
        } else {
            // A second pass that skips formats and pictures, so a document refused for one of
            // those can still give all its text. If the body itself is broken, the text before the
            // break is kept. The half-built document is cleared before that text goes in.
            const QString text = plainTextOfStored(bytes, limits);
            document->clear();
            PictureStore::of(document)->clear();
            prepareDocument(document);
            if (!text.isEmpty()) {
                setPlainTextDocument(document, text);
                result = LoadResult::PlainText;
            }
        }
    } else if (!bytes.isEmpty() && bytes.size() <= limits.maxTextLength) {
        // The size test above counts bytes, which is enough: UTF-8 needs at least as many bytes as
        // the decoded text has UTF-16 units.
        QString text;
        if (looksLikeText(bytes, &text) && !text.isEmpty()) {
            setPlainTextDocument(document, text);
            result = LoadResult::PlainText;
        }
    }
    document->setPageSize(pageSize);
    document->setUndoRedoEnabled(undo);
    // Filling the document marks it as changed, so this has to come after all of that.
    document->setModified(false);
    return result;
}

// Gives the text of stored bytes without building a document. Bytes without the magic are taken as
// text themselves if they are short enough and look like it; otherwise the result is empty.
QString plainTextOfStored(const QByteArray &bytes, const StoredLimits &limits)
{
    if (bytes.isEmpty())
        return {};
    if (!isStoredDocument(bytes)) {
        QString text;
        if (bytes.size() <= limits.maxTextLength && looksLikeText(bytes, &text)) {
            // Pairs go first. If single carriage returns were replaced before them, a Windows line
            // end would become two line breaks.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            return text;
        }
        return {};
    }
    QString text;
    Reader reader(bytes, limits, nullptr, &text);
    // The result is not looked at: after a failure, the text gathered up to that point is
    // returned.
    reader.read();
    return text;
}

} // namespace RichText
