#pragma once

#include <QByteArray>

class QIODevice;
class QTextCursor;
class QTextDocument;

// Writes a document as RTF for other programs: the report's Save and every editor's Copy. The
// output is deterministic (the same content gives the same bytes) and goes to the device in
// slices, so a large report is never held twice. Pictures are written from their stored PNG
// bytes, tables from their stored look, links with their export address (internal links as
// text in their link look). RTF is only written, never read.
namespace RichText {

class RtfWriter
{
public:
    // Whole document / the selection's content; false when the device refused a write.
    static bool write(const QTextDocument &document, QIODevice &out);
    static bool write(const QTextCursor &selection, QIODevice &out);
    static QByteArray toRtf(const QTextDocument &document);
    static QByteArray toRtf(const QTextCursor &selection);

    // The width of the text that percentages of tables refer to: a Letter page with RTF's
    // default margins, as a reader lays out a file without page settings.
    static constexpr int textWidthTwips = 8640;
};

} // namespace RichText
