/*
 * Turns a QTextDocument, or a selection copied into one, into RTF bytes on a device. The same walk
 * over frames, blocks and tables runs twice. The first run fills the font, colour and list tables
 * and the caches of control words, and the second writes the header from those tables and then the
 * body. Numbers handed out in the first run appear in the cached strings, so both runs must visit
 * the same content in the same order. Output gathers in one buffer that goes to the device in
 * chunks, and a flag remembers whether the last thing written was a control word still needing a
 * delimiter.
 */
#include "richtext/rtfwriter.h"

#include "richtext/clipboard.h"
#include "richtext/hyperlinks.h"
#include "richtext/paragraphformatting.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QVarLengthArray>

#include <climits>
#include <vector>

namespace RichText {

namespace {

// Document lengths are pixels at 96 dpi; RTF counts twips (1/1440 inch).
constexpr int twipsPerPixel = 15;
constexpr int maxBorderTwips = 75;   // the largest \brdrw readers take
constexpr qsizetype flushSize = 64 * 1024;

// Rounds to the nearest twip: 40 pixels give 600, and 1.5 pixels (22.5) give 23.
int twips(qreal pixels)
{
    return qRound(pixels * twipsPerPixel);
}

// One pixel gives 15 twips and five give 75; anything thicker also ends at 75, and zero or less
// still gives a visible 1.
int borderTwips(int pixels)
{
    return qBound(1, pixels * twipsPerPixel, maxBorderTwips);
}

// Control characters, the paragraph separator, Qt's frame marks (U+FDD0, U+FDD1) and the object
// replacement character have no meaning as RTF text. Structure is written from blocks, tables and
// objects, so these characters must not leak out as letters.
bool isDroppedRtfChar(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC;
}

// RTF colours are opaque: a transparent one (pasted web text's "background-color:
// transparent") is no colour at all, a partly transparent one is written as it shows on white.
QColor opaqueColor(const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0)
        return {};
    if (color.alpha() == 255)
        return color;
    // Blends each channel with white in the range 0..1 before scaling up. Black at alpha 51 (one
    // fifth) gives 0 * 0.2 + 0.8 = 0.8, so 204 in all three channels: a light grey.
    const qreal a = color.alphaF();
    const auto onWhite = [a](qreal c) { return qRound((c * a + (1 - a)) * 255); };
    return QColor(onWhite(color.redF()), onWhite(color.greenF()), onWhite(color.blueF()));
}

// A gradient, a pattern or an empty brush counts as no colour, because the colour table can hold
// plain colours alone. Callers test the result with isValid().
QColor solidColorOf(const QTextFormat &format, int property)
{
    if (!format.hasProperty(property))
        return {};
    const QBrush brush = format.brushProperty(property);
    return brush.style() == Qt::SolidPattern ? opaqueColor(brush.color()) : QColor();
}

// Where a paragraph stands: its table nesting (0 outside tables) and the width it may fill.
struct Place
{
    // The depth decides between plain, \cell and \nestcell endings, and the width, in twips, is
    // what a table's percentages are taken from.
    int depth = 0;
    int width = RtfWriter::textWidthTwips;
};

// How a paragraph finishes: Paragraph writes \par, Cell writes the mark that closes the table cell
// around it.
enum class End { Paragraph, Cell };

// Two passes over the same walk: the first only registers fonts, colours and lists in order of
// first use (the header needs them before the body), the second writes. Whatever both passes
// compute is cached by the document's format index.
class RtfDocumentWriter
{
public:
    RtfDocumentWriter(const QTextDocument &document, QIODevice &out)
        : m_document(document)
        , m_out(out)
    {
    }

    // Returns false once the device has taken fewer bytes than offered. The walk still runs to its
    // end in that case, so the output may be cut off but the control flow is the same.
    bool run()
    {
        // While this is set, the output helpers return without writing. Code that appends to
        // m_buffer directly during the walk has to test it too, or its bytes would land in front
        // of the header.
        m_collect = true;
        writeFrame(m_document.rootFrame(), Place());
        m_collect = false;
        m_buffer.reserve(flushSize + 4096);
        writeHeader();
        writeFrame(m_document.rootFrame(), Place());
        // Closes the outermost group, which writeHeader() opened and left open for the body.
        m_buffer += "}\n";
        flush();
        return m_ok;
    }

private:
    // --- output -------------------------------------------------------------------------

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // After a failed write nothing more is offered to the device, so no later chunk can follow
        // a gap.
        if (m_ok && m_out.write(m_buffer) != m_buffer.size())
            m_ok = false;
        // Cleared after a failure as well, so the buffer does not grow for the rest of a long
        // document.
        m_buffer.clear();
    }

    // Called after text, at paragraph and row ends and between the lines of a picture. The buffer
    // may pass the limit by whatever the last append added, since the test comes afterwards.
    void maybeFlush()
    {
        if (m_buffer.size() >= flushSize)
            flush();
    }

    // A control word or a run of them: the next literal text needs a delimiting blank.
    void word(const char *text)
    {
        if (m_collect)
            return;
        m_buffer += text;
        m_delimit = true;
    }

    void word(const char *text, int number)
    {
        if (m_collect)
            return;
        m_buffer += text;
        m_buffer += QByteArray::number(number);
        m_delimit = true;
    }

    // Takes a ready string of control words, as the caches hold it. An empty string must leave the
    // delimiter flag alone, because the word before it may still be waiting for its blank.
    void words(const QByteArray &text)
    {
        if (m_collect || text.isEmpty())
            return;
        m_buffer += text;
        m_delimit = true;
    }

    void open()
    {
        if (m_collect)
            return;
        m_buffer += '{';
        m_delimit = false;
    }

    void close()
    {
        if (m_collect)
            return;
        m_buffer += '}';
        m_delimit = false;
    }

    // Appends text with RTF's special characters escaped. `delimit` comes in true when a control
    // word stands directly before, and goes out telling the same about what was written here. With
    // `inField` set no \tab or \line is produced, for places such as a link address or a font
    // name: a tab is dropped there and U+2028 is written by its number.
    static void appendEscaped(QByteArray &out, QStringView text, bool *delimit, bool inField)
    {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == u'\t' && !inField) {
                out += "\\tab";
                *delimit = true;
            } else if (u == 0x2028 && !inField) {
                out += "\\line";
                *delimit = true;
            } else if (isDroppedRtfChar(u)) {
                // The flag stays as it was: a dropped character writes nothing, so a control word
                // before it still needs its blank.
                continue;
            } else if (u == u'\\' || u == u'{' || u == u'}') {
                // A backslash ends a preceding control word by itself, so the escaped characters
                // need no blank in front.
                out += '\\';
                out += char(u);
                *delimit = false;
            } else if (u < 0x80) {
                // Without the blank the letters would join the control word: \b followed by "old"
                // would read as the word \bold. The reader swallows this one blank, so a real
                // space after a control word comes out as two.
                if (*delimit)
                    out += ' ';
                out += char(u);
                *delimit = false;
            } else {
                out += "\\u";
                out += QByteArray::number(u > 32767 ? int(u) - 65536 : int(u));
                out += '?';
                *delimit = false;
            }
        }
    }

    void text(QStringView text)
    {
        if (m_collect)
            return;
        appendEscaped(m_buffer, text, &m_delimit, false);
        maybeFlush();
    }

    // Text in a destination the reader scans for ';' (font names, list texts).
    static QByteArray tableText(QStringView text)
    {
        QByteArray out;
        bool delimit = false;
        for (const QChar ch : text) {
            // A bare semicolon would end the table entry early, so it goes out as a hex escape.
            if (ch == QLatin1Char(';')) {
                out += "\\'3b";
                delimit = false;
            } else {
                appendEscaped(out, QStringView(&ch, 1), &delimit, true);
            }
        }
        return out;
    }

    // --- tables of the header -------------------------------------------------------------

    int fontIndex(const QString &family)
    {
        // Returns the 0-based \f number of a family, adding the family on first use. The linear
        // list keeps the order for the header and the hash makes the lookup quick.
        auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.constEnd())
            return *it;
        m_fonts.append(family);
        const int index = int(m_fonts.size() - 1);
        m_fontIndex.insert(family, index);
        return index;
    }

    // 1-based: entry 0 of the colour table is the reader's automatic colour.
    int colorIndex(const QColor &color)
    {
        // The alpha byte is masked off so that equal RGB values share one entry.
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.constEnd())
            return *it;
        m_colors.append(rgb);
        // The size after appending is the 1-based number: the first colour gets 1.
        const int index = int(m_colors.size());
        m_colorIndex.insert(rgb, index);
        return index;
    }

    // Numbers lists from 1, and the header uses the same number as \listid and \ls. That leaves 0
    // free to mean "no list" in the key of the paragraph cache. Lists are told apart by pointer,
    // so two lists of equal format stay two and count separately.
    int listIndex(const QTextList *list)
    {
        auto it = m_listIndex.constFind(list);
        if (it != m_listIndex.constEnd())
            return *it;
        m_lists.append(list->format());
        const int index = int(m_lists.size());
        m_listIndex.insert(list, index);
        return index;
    }

    // Gives the \levelnfc code of a list style. Styles without a number or letter form fall to 23,
    // and callers compare with 23 to choose between a fixed bullet and a counted marker.
    static int levelNumberFormat(QTextListFormat::Style style)
    {
        switch (style) {
        case QTextListFormat::ListDecimal: return 0;
        case QTextListFormat::ListUpperRoman: return 1;
        case QTextListFormat::ListLowerRoman: return 2;
        case QTextListFormat::ListUpperAlpha: return 3;
        case QTextListFormat::ListLowerAlpha: return 4;
        default: return 23;   // bullet
        }
    }

    static QString bulletText(QTextListFormat::Style style)
    {
        switch (style) {
        case QTextListFormat::ListCircle: return QString(QChar(0x25E6));
        case QTextListFormat::ListSquare: return QString(QChar(0x25AA));
        default: return QString(QChar(0x2022));
        }
    }

    // The list's own indent in twips, with a negative level taken as 0. At an indent width of 40
    // pixels, level 1 gives 600 and level 2 gives 1200.
    int listLeftTwips(const QTextListFormat &format) const
    {
        return twips(qMax(0, format.indent()) * m_document.indentWidth());
    }

    void writeHeader()
    {
        m_buffer += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        // Text without a font family registers nothing, yet \deff0 needs an entry 0 to point to.
        if (m_fonts.isEmpty())
            m_fonts.append(QStringLiteral("Arial"));
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            m_buffer += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + tableText(m_fonts.at(i)) + ";}";
        }
        // The semicolon right after \colortbl is the empty entry 0, which is why colorIndex()
        // counts from 1.
        m_buffer += "}\n{\\colortbl;";
        for (const QRgb rgb : std::as_const(m_colors)) {
            m_buffer += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb))
                        + "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
        }
        m_buffer += "}\n";
        if (!m_lists.isEmpty()) {
            m_buffer += "{\\*\\listtable";
            for (qsizetype i = 0; i < m_lists.size(); ++i) {
                const QTextListFormat &format = m_lists.at(i);
                const int nfc = levelNumberFormat(format.style());
                QByteArray levelText;
                QByteArray levelNumbers;
                if (nfc == 23) {
                    // A level text starts with its length as a byte. A bullet is one character
                    // with no number in it, so the length is 1 and the level numbers stay empty.
                    levelText = "\\'01" + tableText(bulletText(format.style()));
                } else {
                    // Cutting both affixes to 40 characters keeps the length at 81 or less (40 + 1
                    // + 40), which fits the single byte hexByte() can write. Dropped characters
                    // have to go before counting, because tableText() would leave them out and the
                    // length would no longer match.
                    const QString prefix = format.numberPrefix().left(40).removeIf([](QChar c) { return isDroppedRtfChar(c.unicode()); });
                    const QString suffix = format.numberSuffix().left(40).removeIf([](QChar c) { return isDroppedRtfChar(c.unicode()); });
                    const qsizetype length = prefix.size() + 1 + suffix.size();
                    // The \'00 byte is the place where the reader puts the number. For the prefix
                    // "(" and the suffix ")" the text is \'03(\'00) and the level numbers hold
                    // \'02, the 1-based position of that place.
                    levelText = hexByte(int(length)) + tableText(prefix) + "\\'00" + tableText(suffix);
                    levelNumbers = hexByte(int(prefix.size() + 1));
                }
                const int left = listLeftTwips(format);
                // The hanging indent is at most the left indent, so the marker cannot start left
                // of the margin: an indent of 600 hangs by 240, an indent of 150 by 150.
                m_buffer += "{\\list\\listtemplateid" + QByteArray::number(i + 1) + "\\listsimple1{\\listlevel\\levelnfc"
                            + QByteArray::number(nfc) + "\\levelnfcn" + QByteArray::number(nfc)
                            + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelindent0{\\leveltext" + levelText
                            + ";}{\\levelnumbers" + levelNumbers + ";}\\fi-" + QByteArray::number(qMin(left, 240))
                            + "\\li" + QByteArray::number(left) + "}\\listid" + QByteArray::number(i + 1) + '}';
            }
            // Paragraphs refer to a list through an override, not directly, so each list gets one
            // that changes nothing and carries the same number.
            m_buffer += "}\n{\\*\\listoverridetable";
            for (qsizetype i = 0; i < m_lists.size(); ++i) {
                m_buffer += "{\\listoverride\\listid" + QByteArray::number(i + 1) + "\\listoverridecount0\\ls"
                            + QByteArray::number(i + 1) + '}';
            }
            m_buffer += "}\n";
        }
        // The header went to the buffer directly, past word() and close(), so the flag is set by
        // hand for the first text of the body.
        m_delimit = false;
    }

    // Writes the low eight bits of the value as an RTF hex escape: 81 becomes \'51.
    static QByteArray hexByte(int value)
    {
        static const char digits[] = "0123456789abcdef";
        QByteArray out("\\'");
        out += digits[(value >> 4) & 0xF];
        out += digits[value & 0xF];
        return out;
    }

    // --- formats --------------------------------------------------------------------------

    const QByteArray &charProperties(int index, const QTextCharFormat &f)
    {
        // Looks up or builds the control words of a character format. The result refers into the
        // cache and a later insertion may move it, so pass it on at once and do not keep it.
        // Building it also registers the font and colours, which is why the first pass has to come
        // through here.
        auto it = m_charCache.constFind(index);
        if (it != m_charCache.constEnd())
            return *it;
        // \plain resets the character look first, so each string is complete in itself and can
        // follow any other format without undoing it.
        QByteArray p("\\plain");
        QStringList families = f.fontFamilies().toStringList();
        if (families.isEmpty() && f.hasProperty(QTextFormat::FontFamily))
            families << f.stringProperty(QTextFormat::FontFamily);
        if (!families.isEmpty() && !families.first().isEmpty())
            p += "\\f" + QByteArray::number(fontIndex(families.first()));
        // \fs counts half points: 10.5 points become \fs21. A pixel at 96 dpi is 1.5 half points,
        // so 16 pixels become \fs24, which is 12 points.
        if (f.hasProperty(QTextFormat::FontPointSize))
            p += "\\fs" + QByteArray::number(qMax(1, qRound(f.fontPointSize() * 2)));
        else if (f.hasProperty(QTextFormat::FontPixelSize))
            p += "\\fs" + QByteArray::number(qMax(1, qRound(f.intProperty(QTextFormat::FontPixelSize) * 1.5)));
        if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold)
            p += "\\b";
        if (f.fontItalic())
            p += "\\i";
        // The underline style decides when it is set; the older yes-or-no property counts only in
        // its absence.
        const bool underline = f.hasProperty(QTextFormat::TextUnderlineStyle)
                                   ? f.underlineStyle() != QTextCharFormat::NoUnderline
                                   : f.boolProperty(QTextFormat::FontUnderline);
        if (underline)
            p += "\\ul";
        if (f.fontStrikeOut())
            p += "\\strike";
        if (const QColor c = solidColorOf(f, QTextFormat::ForegroundBrush); c.isValid())
            p += "\\cf" + QByteArray::number(colorIndex(c));
        // The background is written both as shading and as highlight, with the same colour number,
        // so a reader that knows just one of them still shows it.
        if (const QColor c = solidColorOf(f, QTextFormat::BackgroundBrush); c.isValid()) {
            const QByteArray n = QByteArray::number(colorIndex(c));
            p += "\\chcbpat" + n + "\\highlight" + n;
        }
        if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
            if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
                p += "\\super";
            else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
                p += "\\sub";
        }
        return *m_charCache.insert(index, p);
    }

    // Builds the control words of a paragraph, with the list's indent and number when `list` is
    // given and without them when it is null. Both forms of one block are asked for, so the list
    // is part of the cache key.
    QByteArray paragraphProperties(const QTextBlock &block, const QTextList *list)
    {
        const int index = block.blockFormatIndex();
        // The format index fills the upper half of the key and the list number the lower: format 3
        // in list 2 and format 3 outside a list are two entries.
        const qint64 key = (qint64(index) << 32) | (list ? quint32(listIndex(list)) : 0u);
        auto it = m_blockCache.constFind(key);
        if (it != m_blockCache.constEnd())
            return *it;
        // The block's raw format would lack the space below when the paragraph is cut into pieces,
        // as that is held under the last piece.
        const QTextBlockFormat f = paragraphFormat(block);
        QByteArray p;
        if (f.hasProperty(QTextFormat::BlockAlignment)) {
            switch (paragraphAlignment(f)) {
            case ParagraphAlignment::Left: p += "\\ql"; break;
            case ParagraphAlignment::Center: p += "\\qc"; break;
            case ParagraphAlignment::Right: p += "\\qr"; break;
            case ParagraphAlignment::Justify: p += "\\qj"; break;
            }
        }
        // Paragraph indent and margin add up, and a list adds its own indent on top. For a plain
        // list item at 600 twips this gives \li600\fi-240: the marker starts at 360 and the text
        // at 600.
        int left = twips(f.leftMargin() + qMax(0, f.indent()) * m_document.indentWidth());
        int first = twips(f.textIndent());
        if (list) {
            const int listLeft = listLeftTwips(list->format());
            left += listLeft;
            first -= qMin(listLeft, 240);   // the marker hangs in the list's indent
        }
        if (left)
            p += "\\li" + QByteArray::number(left);
        if (const int right = twips(f.rightMargin()))
            p += "\\ri" + QByteArray::number(right);
        if (first)
            p += "\\fi" + QByteArray::number(first);
        if (const int before = twips(f.topMargin()))
            p += "\\sb" + QByteArray::number(before);
        if (const int after = twips(f.bottomMargin()))
            p += "\\sa" + QByteArray::number(after);
        if (f.hasProperty(QTextFormat::LineHeight)) {
            // With \slmult1 the value is a multiple of a single line, which counts 240, so 150
            // percent gives \sl360. With \slmult0 the sign matters: negative is an exact height
            // and positive a minimum, so 20 pixels give \sl-300 or \sl300. A height of zero or
            // less writes nothing.
            const qreal height = f.lineHeight();
            switch (f.lineHeightType()) {
            case QTextBlockFormat::ProportionalHeight:
                if (height > 0)
                    p += "\\sl" + QByteArray::number(qRound(240 * height / 100)) + "\\slmult1";
                break;
            case QTextBlockFormat::FixedHeight:
                if (height > 0)
                    p += "\\sl-" + QByteArray::number(twips(height)) + "\\slmult0";
                break;
            case QTextBlockFormat::MinimumHeight:
                if (height > 0)
                    p += "\\sl" + QByteArray::number(twips(height)) + "\\slmult0";
                break;
            default:
                break;
            }
        }
        // The alignment word has to stand before the \tx it applies to; a left tab needs none, and
        // a bar tab has a word of its own. Positions left of the margin are moved to 0.
        for (const RulerTab &tab : rulerTabs(f)) {
            const QByteArray at = QByteArray::number(qMax(0, twips(tab.position)));
            switch (tab.align) {
            case TabAlign::Left: p += "\\tx" + at; break;
            case TabAlign::Center: p += "\\tqc\\tx" + at; break;
            case TabAlign::Right: p += "\\tqr\\tx" + at; break;
            case TabAlign::Decimal: p += "\\tqdec\\tx" + at; break;
            case TabAlign::WordBar: p += "\\tb" + at; break;
            }
        }
        if (list)
            p += "\\ls" + QByteArray::number(listIndex(list)) + "\\ilvl0";
        return *m_blockCache.insert(key, p);
    }

    // --- body -----------------------------------------------------------------------------

    void writeFrame(QTextFrame *frame, const Place &place)
    {
        writeElements(frame->begin(), place, End::Paragraph);
    }

    // Blocks and tables of a frame or cell; with End::Cell the last paragraph closes the cell.
    void writeElements(QTextFrame::iterator it, const Place &place, End end)
    {
        // Remembers whether the last element was a paragraph, which alone can carry the closing
        // mark of a cell.
        bool lastWasBlock = false;
        while (!it.atEnd()) {
            QTextFrame *frame = it.currentFrame();
            // The iterator moves on before the element is written, so atEnd() then tells whether
            // this one is the last. The later pieces have to be skipped before that test too, or
            // the last paragraph of a cell would end with \par when it is a cut one.
            const QTextBlock block = it.currentBlock();
            ++it;
            // The pieces of a long paragraph are written with it.
            while (!frame && !it.atEnd() && !it.currentFrame() && continuesParagraph(it.currentBlock()))
                ++it;
            if (frame) {
                if (auto *table = qobject_cast<QTextTable *>(frame))
                    writeTable(table, place);
                else
                    writeElements(frame->begin(), place, End::Paragraph);   // plain frames are flattened
                lastWasBlock = false;
            } else if (block.isValid()) {
                writeBlock(block, place, it.atEnd() ? end : End::Paragraph);
                lastWasBlock = true;
            }
        }
        // An empty cell, or one ending with a table, gets an empty paragraph to close it. Without
        // the mark the row would have fewer cells than its definition.
        if (end == End::Cell && !lastWasBlock) {
            startParagraph(place);
            endParagraph(place, end);
        }
    }

    // \pard clears what the paragraph before set, so table membership has to be stated again each
    // time. The nesting level is written from depth 2 on, as \intbl alone means level 1.
    void startParagraph(const Place &place)
    {
        word("\\pard");
        if (place.depth > 0)
            word("\\intbl");
        if (place.depth > 1)
            word("\\itap", place.depth);
        // Forces the first run of the paragraph to state its format in full, even when it equals
        // the last run's.
        m_currentFormat = -1;
    }

    void endParagraph(const Place &place, End end)
    {
        if (end == End::Paragraph || place.depth == 0)
            word("\\par");
        else
            word(place.depth > 1 ? "\\nestcell" : "\\cell");
        if (!m_collect)
            m_buffer += '\n';
        // The line break just written ends the control word, so the following text needs no blank.
        m_delimit = false;
        maybeFlush();
    }

    // In the second pass a run with the same format index as the one before writes no control
    // words again. The member must therefore match what the reader has in force, which
    // startParagraph() and the link code take care of.
    void setFormat(const QTextFragment &fragment)
    {
        const int index = fragment.charFormatIndex();
        if (index == m_currentFormat && !m_collect)
            return;
        words(charProperties(index, fragment.charFormat()));
        m_currentFormat = index;
    }

    // A stretch of a block that becomes one RTF paragraph: a half-open range of fragments, or a
    // single line object.
    struct Piece
    {
        int first;   // fragment range of a paragraph, or the line object's fragment
        int last;
        bool line;
    };

    // Writes one paragraph of the user, which may cover several blocks and may give several RTF
    // paragraphs. `block` has to be the first piece; its format and list are used for the whole.
    void writeBlock(const QTextBlock &block, const Place &place, End end)
    {
        QVarLengthArray<QTextFragment, 16> fragments;
        for (QTextBlock piece = block; piece == block || continuesParagraph(piece); piece = piece.next()) {
            for (auto it = piece.begin(); !it.atEnd(); ++it) {
                if (it.fragment().isValid())
                    fragments.append(it.fragment());
            }
        }
        // A horizontal line is an empty paragraph of its own with a bottom border; text around
        // a line in the same block becomes paragraphs before and after it.
        QVarLengthArray<Piece, 4> pieces;
        // Splits at the line objects. The fragments "ab", line, "cd" give three pieces, (0,1)
        // text, (1,2) line and (2,3) text, of which the last alone may close a cell.
        int start = 0;
        for (int i = 0; i < int(fragments.size()); ++i) {
            const QTextCharFormat f = fragments.at(i).charFormat();
            if (f.objectType() != HorizontalLineObject)
                continue;
            if (i > start)
                pieces.append(Piece{start, i, false});
            // Lines of equal format side by side share one fragment, whose length is then the
            // number of lines.
            for (int n = 0; n < fragments.at(i).length(); ++n)
                pieces.append(Piece{i, i + 1, true});
            start = i + 1;
        }
        // A block without fragments still gives one empty piece, so blank paragraphs are kept. A
        // line at the end adds no blank paragraph after it.
        if (start < int(fragments.size()) || pieces.isEmpty())
            pieces.append(Piece{start, int(fragments.size()), false});

        QTextList *list = block.textList();
        const QByteArray properties = paragraphProperties(block, nullptr);
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            const Piece &piece = pieces.at(p);
            const End pieceEnd = p == pieces.size() - 1 ? end : End::Paragraph;
            startParagraph(place);
            if (piece.line) {
                words(properties);
                const QTextCharFormat f = fragments.at(piece.first).charFormat();
                QColor color = f.property(LineColor).value<QColor>();
                // A line stored without a usable colour is drawn in medium grey.
                if (!color.isValid())
                    color = QColor(128, 128, 128);
                // A missing width reads as 0 and is raised to 1 pixel, so the border runs from 15
                // to 75 twips.
                word("\\brdrb\\brdrs\\brdrw", borderTwips(qBound(1, f.intProperty(LineWidth), 5)));
                word("\\brdrcf", colorIndex(color));
                endParagraph(place, pieceEnd);
                continue;
            }
            // The marker goes to the first piece, and just when that is text. Giving it to the
            // text after a line as well would number one item twice.
            if (list && p == 0) {
                words(paragraphProperties(block, list));
                writeListText(block, list);
            } else {
                words(properties);
            }
            writeRuns(fragments, piece.first, piece.last);
            // An empty paragraph has no run to carry a format, so the block's own is written;
            // otherwise its height would come from the reader's default font.
            if (piece.first == piece.last)
                words(charProperties(block.charFormatIndex(), block.charFormat()));
            endParagraph(place, pieceEnd);
        }
    }

    // What a reader without lists shows in place of the marker.
    void writeListText(const QTextBlock &block, QTextList *list)
    {
        // Bullets use the same character as the list table, and counted markers take the text Qt
        // works out for this item. The group ends with a tab, and its braces keep the marker's
        // format away from the text that follows.
        const QTextListFormat format = list->format();
        open();
        word("\\listtext");
        words(charProperties(block.charFormatIndex(), block.charFormat()));
        if (levelNumberFormat(format.style()) == 23)
            text(bulletText(format.style()));
        else
            text(list->itemText(block));
        word("\\tab");
        close();
    }

    // Writes the fragments from `first` up to but not including `last`: pictures, plain text and
    // links. Other objects are passed over.
    template<typename Fragments>
    void writeRuns(const Fragments &fragments, int first, int last)
    {
        int i = first;
        while (i < last) {
            const QTextFragment &fragment = fragments.at(i);
            const QTextCharFormat f = fragment.charFormat();
            if (f.isImageFormat()) {
                // Equal pictures side by side share one fragment.
                for (int n = 0; n < fragment.length(); ++n)
                    writePicture(f.toImageFormat());
                ++i;
                continue;
            }
            // Text that took a table cell's format is text all the same.
            if (f.objectType() != QTextFormat::NoObject && f.objectType() != QTextFormat::TableCellObject) {
                ++i;
                continue;
            }
            const QString address = exportLinkAddress(f);
            if (address.isEmpty()) {
                setFormat(fragment);
                text(userText(fragment));
                ++i;
                continue;
            }
            // One link item, possibly kept as several fragments.
            const qint64 id = itemIdOf(f);
            // Collects the fragments of one link so that a link with, say, a bold word in it stays
            // one field. Fragments belong together when they share an item id. Id 0 means there is
            // none, so there the addresses have to agree as well.
            int j = i + 1;
            while (j < last) {
                const QTextCharFormat next = fragments.at(j).charFormat();
                if (!next.isAnchor() || itemIdOf(next) != id || (id == 0 && exportLinkAddress(next) != address))
                    break;
                ++j;
            }
            QString argument;
            argument.reserve(address.size() + 8);
            // The field instruction has its own quoting, applied before that of RTF. One backslash
            // in the address becomes two here and four once appendEscaped() has doubled them; a
            // quote gets a backslash, which is doubled the same way.
            for (const QChar c : address) {
                if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
                    argument += QLatin1Char('\\');
                argument += c;
            }
            const int outside = m_currentFormat;
            open();
            word("\\field");
            open();
            word("\\*\\fldinst HYPERLINK");
            if (!m_collect) {
                m_buffer += " \"";
                bool delimit = false;
                appendEscaped(m_buffer, argument, &delimit, true);
                m_buffer += '"';
            }
            // The instruction group is closed before the result opens: the first holds the
            // address, the second the visible text in its own formats.
            close();
            open();
            word("\\fldrslt");
            for (; i < j; ++i) {
                setFormat(fragments.at(i));
                text(userText(fragments.at(i)));
            }
            close();
            close();
            m_currentFormat = outside;   // the group kept the link's look to itself
        }
    }

    void writePicture(const QTextImageFormat &format)
    {
        const PictureStore *store = PictureStore::find(&m_document);
        // Tested in both passes without decoding here; a picture without a size writes nothing,
        // and a later division by width or height cannot meet zero.
        const QSize own = store ? store->pictureSize(format.name()) : QSize();
        // Unknown or unreadable pictures are left out; the header gives the size.
        if (!own.isValid() || own.isEmpty())
            return;
        if (m_collect)
            return;
        // RTF readers take PNG and JPEG; they do not turn a JPEG by its orientation tag, so such
        // a JPEG, and GIF and BMP, are written as PNG.
        QByteArray kind;
        const QByteArray png = PictureStore::inFormat(store->bytes(format.name()), {"png", "jpeg"}, &kind);
        if (png.isEmpty())
            return;
        const quint32 width = quint32(own.width());
        const quint32 height = quint32(own.height());
        qreal goalWidth = width;
        qreal goalHeight = height;
        // With one side given, the other follows the picture's own proportions: a 400 x 200
        // picture set to width 100 is shown at 100 x 50, which is 1500 x 750 twips. With neither
        // given, one picture pixel counts as one document pixel.
        const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth) && format.width() > 0;
        const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight) && format.height() > 0;
        if (hasWidth && hasHeight) {
            goalWidth = format.width();
            goalHeight = format.height();
        } else if (hasWidth) {
            goalWidth = format.width();
            goalHeight = height * goalWidth / width;
        } else if (hasHeight) {
            goalHeight = format.height();
            goalWidth = width * goalHeight / height;
        }
        open();
        word(kind == "jpeg" ? "\\pict\\jpegblip\\picw" : "\\pict\\pngblip\\picw", int(qMin<quint32>(width, INT_MAX)));
        word("\\pich", int(qMin<quint32>(height, INT_MAX)));
        word("\\picwgoal", qBound(1, twips(goalWidth), 31680 * 20));
        word("\\pichgoal", qBound(1, twips(goalHeight), 31680 * 20));
        // Separates the last number from the hex data, whose first digit would otherwise be read
        // as part of it.
        m_buffer += '\n';
        static const char digits[] = "0123456789abcdef";
        constexpr int perLine = 64;
        const char *data = png.constData();
        const qsizetype size = png.size();
        // Writes 64 bytes as 128 hex digits and a line break, straight into the enlarged buffer.
        // Flushing inside the loop keeps a large picture from being held a second time in hex, at
        // twice its size. 100 bytes give one full line and one of 72 digits.
        for (qsizetype offset = 0; offset < size; offset += perLine) {
            const qsizetype n = qMin<qsizetype>(perLine, size - offset);
            const qsizetype at = m_buffer.size();
            m_buffer.resize(at + 2 * n + 1);
            char *out = m_buffer.data() + at;
            for (qsizetype k = 0; k < n; ++k) {
                const uchar b = uchar(data[offset + k]);
                *out++ = digits[b >> 4];
                *out++ = digits[b & 0xF];
            }
            *out = '\n';
            maybeFlush();
        }
        close();
    }

    // --- tables ---------------------------------------------------------------------------

    // Right edges of the columns, from the table's left edge, in twips.
    static std::vector<int> columnEdges(const QTextTable *table, const TableLook &look, int available)
    {
        // A negative best width is a percentage of the available width, a positive one pixels, and
        // 0 takes all there is: -50 in 9000 twips gives 4500. The result leaves at least 15 twips
        // for each column.
        const int columns = table->columns();
        int width = available;
        if (look.bestWidth < 0)
            width = available * qMin(100, -look.bestWidth) / 100;
        else if (look.bestWidth > 0)
            width = twips(look.bestWidth);
        width = qMax(width, columns * twipsPerPixel);
        std::vector<int> widths(size_t(columns), 0);
        const QList<QTextLength> constraints = table->format().columnWidthConstraints();
        // Constraints count when there is one per column; otherwise the columns share the width
        // equally, and the remainder of the division is left over.
        if (constraints.size() == columns) {
            int used = 0;
            int variable = 0;
            for (int c = 0; c < columns; ++c) {
                const QTextLength &length = constraints.at(c);
                if (length.type() == QTextLength::PercentageLength)
                    widths[size_t(c)] = qRound(width * qBound(0.0, length.rawValue(), 100.0) / 100);
                else if (length.type() == QTextLength::FixedLength)
                    widths[size_t(c)] = twips(qMax(0.0, length.rawValue()));
                else
                    ++variable;
                used += widths[size_t(c)];
            }
            if (variable) {
                // Variable columns share what the others leave. In 9000 twips, 50 percent, a fixed
                // 100 pixels and two variable columns give 4500, 1500 and twice (9000 - 6000) / 2
                // = 1500, so the edges are 4500, 6000, 7500 and 9000.
                const int share = qMax(0, width - used) / variable;
                for (int c = 0; c < columns; ++c) {
                    if (constraints.at(c).type() == QTextLength::VariableLength)
                        widths[size_t(c)] = share;
                }
            }
        } else {
            for (int c = 0; c < columns; ++c)
                widths[size_t(c)] = width / columns;
        }
        std::vector<int> edges(size_t(columns), 0);
        int edge = 0;
        for (int c = 0; c < columns; ++c) {
            // The minimum keeps the edges rising even when fixed columns have used up the width
            // and the share is 0.
            edge += qMax(twipsPerPixel, widths[size_t(c)]);
            edges[size_t(c)] = edge;
        }
        return edges;
    }

    // One border side with its style, width and colour. A fully transparent colour writes no
    // colour number, which leaves the line in the reader's automatic colour.
    QByteArray border(const char *side, int widthPixels, const QColor &color)
    {
        QByteArray out(side);
        out += "\\brdrs\\brdrw" + QByteArray::number(borderTwips(widthPixels));
        if (const QColor shown = opaqueColor(color); shown.isValid())
            out += "\\brdrcf" + QByteArray::number(colorIndex(shown));
        return out;
    }

    // What every row of a table shares: the row's start and each cell's borders.
    struct TableStyle
    {
        QByteArray rowStart;
        QByteArray cellBorders;
        QByteArray tableColor;   // the cells' colour where a cell has none of its own
        std::vector<QByteArray> edges;
    };

    // Builds once what repeats in every row. It also registers the table's colours, so it has to
    // run in the first pass too.
    TableStyle tableStyle(const QTextTable *table, const TableLook &look, const std::vector<int> &edges)
    {
        TableStyle style;
        const QByteArray gap = QByteArray::number(twips(look.cellPadding));
        // The row moves left by the cell padding, so the text of the first column stands on the
        // margin rather than the border. A padding of 2 pixels gives \trgaph30\trleft-30.
        style.rowStart = "\\trowd\\trgaph" + gap + "\\trleft-" + gap;
        if (gap == "0")
            style.rowStart = "\\trowd\\trgaph0\\trleft0";
        const Qt::Alignment align = table->format().alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            style.rowStart += "\\trqc";
        else if (align & Qt::AlignRight)
            style.rowStart += "\\trqr";
        if (look.borderWidth > 0) {
            for (const char *side : {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr"})
                style.rowStart += border(side, look.borderWidth, look.borderColor);
        }
        if (look.cellBorderWidth > 0) {
            for (const char *side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"})
                style.cellBorders += border(side, look.cellBorderWidth, look.cellBorderColor);
        }
        if (const QColor shown = opaqueColor(look.color); shown.isValid())
            style.tableColor = "\\clcbpat" + QByteArray::number(colorIndex(shown));
        style.edges.reserve(edges.size());
        for (const int edge : edges)
            style.edges.push_back("\\cellx" + QByteArray::number(edge));
        return style;
    }

    // Describes the cells of one row, one \cellx for each grid column, including those a merged
    // cell covers. Within a cell's description \cellx comes last, because it ends that
    // description.
    QByteArray rowDefinition(const QTextTable *table, int row, const TableStyle &style)
    {
        QByteArray out = style.rowStart;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(row, c);
            const int r0 = cell.row();
            const int c0 = cell.column();
            // cellAt() returns the merged cell for any place it covers, so comparing with its
            // origin tells the first place from the rest. A 2 x 2 cell gives \clvmgf\clmgf and
            // \clvmgf\clmrg in its first row, \clvmrg\clmgf and \clvmrg\clmrg in its second.
            if (cell.rowSpan() > 1 || row > r0)
                out += row == r0 ? "\\clvmgf" : "\\clvmrg";
            if (cell.columnSpan() > 1 || c > c0)
                out += c == c0 ? "\\clmgf" : "\\clmrg";
            const QTextCharFormat format = cell.format();
            if (format.hasProperty(QTextFormat::TextVerticalAlignment)) {
                switch (format.verticalAlignment()) {
                case QTextCharFormat::AlignTop: out += "\\clvertalt"; break;
                case QTextCharFormat::AlignMiddle: out += "\\clvertalc"; break;
                case QTextCharFormat::AlignBottom: out += "\\clvertalb"; break;
                default: break;
                }
            }
            out += style.cellBorders;
            if (const QColor color = solidColorOf(format, QTextFormat::BackgroundBrush); color.isValid())
                out += "\\clcbpat" + QByteArray::number(colorIndex(color));
            else
                out += style.tableColor;
            out += style.edges[size_t(c)];
        }
        return out;
    }

    // Writes a table row by row. On level 1 the row definition comes before the cells and \row
    // after them; deeper tables put their definition behind the cells, in a group of its own.
    void writeTable(QTextTable *table, const Place &outer)
    {
        const int rows = table->rows();
        const int columns = table->columns();
        Place inner{outer.depth + 1, outer.width};
        if (inner.depth > StoredLimits().maxDepth) {
            // Deeper than any stored document goes: the cells' content as paragraphs.
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // A merged cell is met at each place it covers, so its content is written at
                    // its origin alone.
                    if (cell.row() == r && cell.column() == c)
                        writeElements(cell.begin(), outer, End::Paragraph);
                }
            }
            return;
        }
        const TableLook look = tableLook(table);
        const std::vector<int> edges = columnEdges(table, look, outer.width);
        const TableStyle style = tableStyle(table, look, edges);
        const int gap = twips(look.cellPadding);
        for (int r = 0; r < rows; ++r) {
            const QByteArray definition = rowDefinition(table, r, style);
            if (inner.depth == 1)
                words(definition);
            bool nested = false;
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c) {
                    const int last = qMin(columns, c + cell.columnSpan()) - 1;
                    const int left = c > 0 ? edges[size_t(c - 1)] : 0;
                    // The room inside the cell, from the left edge of its first column to the
                    // right edge of its last, less the padding on both sides. With edges at 3000,
                    // 6000 and 9000, a cell over the last two columns and 30 twips of padding has
                    // 9000 - 3000 - 60 = 5940.
                    Place place{inner.depth, qMax(twipsPerPixel, edges[size_t(last)] - left - 2 * gap)};
                    // Cleared before each cell and read straight after it; `nested` gathers the
                    // answers for the row.
                    m_nestedTable = false;
                    writeElements(cell.begin(), place, End::Cell);
                    nested = nested || m_nestedTable;
                } else {
                    // Covered places get an empty cell, so the number of cell marks equals the
                    // number of \cellx in the definition.
                    startParagraph(inner);
                    endParagraph(inner, End::Cell);
                }
            }
            if (inner.depth == 1) {
                // A nested table in between ends with its own row definition: repeat ours.
                if (nested)
                    words(definition);
                word("\\row");
            } else {
                // The starred group lets a reader that does not know nested tables skip the
                // definition. The \nonesttables group is for just such readers: they get a
                // paragraph end in place of the row, and others ignore it.
                open();
                word("\\*\\nesttableprops");
                words(definition);
                word("\\nestrow");
                close();
                open();
                word("\\nonesttables\\par");
                close();
            }
            if (!m_collect)
                m_buffer += '\n';
            m_delimit = false;
            maybeFlush();
        }
        // Set last, because writing this table's own cells has cleared it. The table around this
        // one then knows to repeat its row definition.
        m_nestedTable = true;
    }

    const QTextDocument &m_document;
    QIODevice &m_out;
    QByteArray m_buffer;
    bool m_ok = true;
    bool m_collect = false;
    // True when the buffer ends in a control word with no delimiter yet. Code that writes to the
    // buffer directly has to leave it correct.
    bool m_delimit = false;
    // The character format index in force in the output, -1 when the next run has to state its
    // format.
    int m_currentFormat = -1;
    bool m_nestedTable = false;   // a table was met while writing the current cell

    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QList<QTextListFormat> m_lists;
    // Keyed by address, so the document and its lists have to stay unchanged until run() returns.
    QHash<const QTextList *, int> m_listIndex;
    QHash<int, QByteArray> m_charCache;
    QHash<qint64, QByteArray> m_blockCache;
};

} // namespace

// `out` has to be open for writing, and it is left open. False means that it took less than it was
// given and holds an incomplete document.
bool RtfWriter::write(const QTextDocument &document, QIODevice &out)
{
    return RtfDocumentWriter(document, out).run();
}

bool RtfWriter::write(const QTextCursor &selection, QIODevice &out)
{
    // The writer keeps a reference to the document, so the copy lives here until writing has
    // finished.
    QTextDocument part;
    copySelection(selection, &part, false);
    return write(part, out);
}

// Collects the whole RTF text in memory. The result of write() is not passed on, so a caller that
// has to know about failures should write to a device of its own.
QByteArray RtfWriter::toRtf(const QTextDocument &document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(document, buffer);
    return bytes;
}

QByteArray RtfWriter::toRtf(const QTextCursor &selection)
{
    QTextDocument part;
    copySelection(selection, &part, false);
    return toRtf(part);
}

} // namespace RichText
