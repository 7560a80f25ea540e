/*
 * Builds functions that each alter a character format, and runs one over a selection or over the
 * format used for typing. changeCharFormat picks the target: the cursor itself, a rectangle of
 * table cells or a plain range. The last two go through changeRange, whose calls share one undo
 * cursor and one flag, so the edit block opens at the first real change and is closed once by the
 * caller.
 */
#include "richtext/charformatting.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace RichText {

namespace CharEdits {
CharEdit bold(bool on)
{
    return [on](QTextCharFormat &f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); };
}

CharEdit italic(bool on)
{
    return [on](QTextCharFormat &f) { f.setFontItalic(on); };
}

CharEdit underline(bool on)
{
    return [on](QTextCharFormat &f) { f.setFontUnderline(on); };
}

CharEdit fontName(const QString &family)
{
    return [family](QTextCharFormat &f) {
        // The older single-family property can stand beside the list; it is removed so that only
        // the list names the font.
        f.clearProperty(QTextFormat::FontFamily);
        f.setFontFamilies(QStringList{family});
    };
}

CharEdit fontSize(int pointSize)
{
    // Bounded once, when the edit is made: 0 becomes 1 and 5000 becomes 1638.
    const int size = qBound(MinFontSize, pointSize, MaxFontSize);
    return [size](QTextCharFormat &f) {
        f.clearProperty(QTextFormat::FontPixelSize);
        f.setFontPointSize(size);
    };
}

CharEdit textColor(const QColor &color)
{
    return [color](QTextCharFormat &f) {
        if (color.isValid())
            f.setForeground(color);
        else
            f.clearForeground();
    };
}

CharEdit highlight(const QColor &color)
{
    return [color](QTextCharFormat &f) {
        if (color.isValid())
            f.setBackground(color);
        else
            f.clearBackground();
    };
}

CharEdit dialogFont(const QFont &font, const QColor &color)
{
    return [font, color](QTextCharFormat &f) {
        fontName(font.family())(f);
        // A font sized in pixels reports a point size of -1; the text then keeps its size.
        if (font.pointSize() > 0)
            fontSize(font.pointSize())(f);
        textColor(color)(f);
        bold(font.bold())(f);
        italic(font.italic())(f);
        underline(font.underline())(f);
        f.setFontStrikeOut(font.strikeOut());
    };
}
} // namespace CharEdits

namespace {
bool isObjectOrImage(const QTextCharFormat &format)
{
    return format.objectType() != QTextFormat::NoObject || format.isImageFormat();
}

// Sets the edited format on every text fragment of [start, end).
bool changeRange(QTextDocument *document, int start, int end, const CharEdit &edit, bool *begun,
                 QTextCursor &undoCursor)
{
    bool changed = false;
    QTextBlock block = document->findBlock(start);
    while (block.isValid() && block.position() < end) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only the overlap is edited: for a range from 5 to 12, a fragment at 8 with length 10
            // gives 8 to 12. Without an overlap, from is not below to.
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            const QTextCharFormat old = fragment.charFormat();
            if (isObjectOrImage(old))
                continue;
            QTextCharFormat format = old;
            edit(format);
            if (format == old)
                continue;
            // Opened only now, so an edit that changes nothing leaves no undo step.
            if (!*begun) {
                undoCursor.beginEditBlock();
                *begun = true;
            }
            QTextCursor part(document);
            part.setPosition(from);
            part.setPosition(to, QTextCursor::KeepAnchor);
            // Set, not merged: a merge could not take away properties the edit has cleared.
            part.setCharFormat(format);
            changed = true;
        }
        block = block.next();
    }
    return changed;
}
} // namespace

bool changeCharFormat(QTextCursor &cursor, const CharEdit &edit)
{
    if (cursor.isNull() || !edit)
        return false;
    if (!cursor.hasSelection()) {
        QTextCharFormat format = cursor.charFormat();
        // Beside a picture or line the cursor carries the object's format, which typed text must
        // not take on; the block's format stands in.
        if (isObjectOrImage(format))
            format = cursor.block().charFormat();
        const QTextCharFormat old = format;
        edit(format);
        if (format == old)
            return false;
        cursor.setCharFormat(format);
        return true;
    }
    QTextDocument *document = cursor.document();
    bool begun = false;
    bool changed = false;
    QTextCursor undoCursor(document);
    // A rectangle of cells is walked cell by cell, since the plain range from start to end would
    // also take in cells outside its columns.
    if (cursor.hasComplexSelection()) {
        int firstRow = 0, rows = 0, firstColumn = 0, columns = 0;
        cursor.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
        QTextTable *table = cursor.currentTable();
        for (int r = firstRow; table && r < firstRow + rows; ++r)
            for (int c = firstColumn; c < firstColumn + columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // A merged cell is returned for each grid place it covers, but edited only at its
                // top left: one spanning columns 1 and 2 is skipped at column 2.
                if (cell.row() == r && cell.column() == c)
                    changed |= changeRange(document, cell.firstPosition(), cell.lastPosition(), edit, &begun,
                                           undoCursor);
            }
    } else {
        changed = changeRange(document, cursor.selectionStart(), cursor.selectionEnd(), edit, &begun, undoCursor);
    }
    if (begun)
        undoCursor.endEditBlock();
    return changed;
}

std::optional<int> typedFontSize(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Read as 64 bits so that 5000000000 still parses and is bounded to 1638. "12.5", or spaces
    // alone, fails and gives 10.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return FallbackFontSize;
    return int(qBound(qlonglong(MinFontSize), value, qlonglong(MaxFontSize)));
}

QFont effectiveFont(const QTextCharFormat &format, const QTextDocument *document)
{
    // The base fills in whatever the format leaves unset; without a document it is the
    // application's default font.
    const QFont base = document ? document->defaultFont() : QFont();
    return format.font().resolve(base);
}

} // namespace RichText
