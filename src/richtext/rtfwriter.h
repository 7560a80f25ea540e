#pragma once

#include <QByteArray>

class QIODevice;
class QTextCursor;
class QTextDocument;

namespace RichText {

// Writes a document, or the selection of a cursor, as RTF.
class RtfWriter
{
public:
    static bool write(const QTextDocument &document, QIODevice &out);
    static bool write(const QTextCursor &selection, QIODevice &out);
    static QByteArray toRtf(const QTextDocument &document);
    static QByteArray toRtf(const QTextCursor &selection);
};

} // namespace RichText
