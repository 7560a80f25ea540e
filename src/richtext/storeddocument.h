#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextDocument;

// The stored form of a rich-text document: the magic header "AMBRDOC" 0x1A followed by one CBOR
// array [version, character formats, paragraph formats, lists, body, pictures]. Formats are maps
// of whitelisted properties under stable names; pictures are encoded bytes (PNG, or JPEG, GIF
// and BMP as they came from a file). The writer is deterministic: the same content gives the
// same bytes. The reader checks every limit below and
// never trusts a count: damaged data loads as the plain text that could be read, or as nothing.

namespace RichText {

inline constexpr char storedMagic[] = "AMBRDOC\x1A";
inline constexpr int storedMagicSize = 8;
inline constexpr int storedVersion = 1;

struct StoredLimits
{
    int maxDepth = 16;                        // tables inside tables
    int maxCellsPerTable = 100000;            // rows x columns
    int maxCells = 250000;                    // all tables of a document
    qsizetype maxTextLength = 32 * 1024 * 1024;
    int maxFormats = 100000;                  // each format table
    int maxPictures = 10000;
    qsizetype maxPictureBytes = 64 * 1024 * 1024;
    quint64 maxPicturePixels = 64ull * 1024 * 1024;   // larger pictures load but are never decoded
    // A picture that comes in (a file, a paste) with more pixels is stored scaled down to this:
    // more than is ever decoded to show it.
    quint64 maxInsertedPixels = 24ull * 1024 * 1024;
};

enum class LoadResult {
    Empty,       // nothing, or nothing readable
    Document,    // the stored document
    PlainText,   // text that was not a stored document, or what could be read of a damaged one
};

// A limit of the reader (`StoredLimits`) that a document passes.
enum class StoredLimit {
    None,
    TextLength,
    Depth,        // tables inside tables
    TableCells,   // one table
    Cells,        // all tables
    Formats,
    Pictures,
    PictureBytes,
};

// The stored bytes of a document; the empty value when the document has no content. A document
// that passes a limit of the reader is not stored (it would read back as something else): the
// result is empty and `exceeded` names the limit.
QByteArray saveDocument(const QTextDocument *document, StoredLimit *exceeded = nullptr,
                        const StoredLimits &limits = {});
// Replaces the document's content with the stored one. The document is prepared, has no undo
// history and is not modified afterwards.
LoadResult loadDocument(const QByteArray &bytes, QTextDocument *document, const StoredLimits &limits = {});
// The text of stored bytes without building a document: one line per paragraph, table cells
// row by row. For damaged data, the text up to the damage.
QString plainTextOfStored(const QByteArray &bytes, const StoredLimits &limits = {});
bool isStoredDocument(const QByteArray &bytes);
// Whether stored bytes loaded as less than they hold: a damaged stored document (only the text
// that could be read, or nothing), or bytes that are no text at all.
inline bool loadedDamaged(const QByteArray &bytes, LoadResult result)
{
    return !bytes.isEmpty() && result != LoadResult::Document
        && (result == LoadResult::Empty || isStoredDocument(bytes));
}

// The stored bytes of plain paragraphs in text style 0, one per line, written without building a
// document: the same bytes as saveDocument() after setPlainTextDocument() of the lines joined by
// line feeds (line breaks inside a line also start a paragraph there). Empty without content.
QByteArray storedPlainText(const QStringList &lines);

} // namespace RichText
