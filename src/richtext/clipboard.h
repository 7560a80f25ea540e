#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QMimeData;
class QTextCursor;
class QTextDocument;

// What a copy gives other programs: RTF ("text/rtf" and "application/rtf"), HTML (pictures
// embedded as data, lines as rules, links as anchors) and plain text, plus the stored form for
// our own editors.
namespace RichText {

inline constexpr char storedMimeType[] = "application/x-ambrell-richtext";

// Links are written with their export address; an internal link stays text in its link look.
QString documentHtml(const QTextDocument *document);

// How a written HTML file differs from the clipboard's HTML.
struct HtmlOptions
{
    // The document's title, written as <title>.
    QString title;
    // Where each picture goes: given its encoded bytes, their format ("png", "jpeg" or "gif") and
    // its number (from 1, in document order), the address to write; an empty address fails the
    // whole export. Asked once per picture however often the document shows it. Unset: embedded
    // as data.
    std::function<QString(const QByteArray &bytes, const QByteArray &format, int number)> pictureSink;
    // The address a link's tag is written with; an empty address writes the text without a link.
    // Unset: the export address (an internal link has none).
    std::function<QString(const QString &tag)> linkAddress;
    // Write each picture's width and height.
    bool pictureSizes = false;
};
// Empty when a picture could not be given an address.
QString documentHtml(const QTextDocument *document, const HtmlOptions &options);
// Fills `part` (made empty by the caller) with the selection's content and the bytes of its
// pictures under the same names. A part only written out (HTML, RTF, the stored form), not
// `laidOut`, is given no layout.
void copySelection(const QTextCursor &selection, QTextDocument *part, bool laidOut = true);
// The selection of the cursor as clipboard data; null when nothing is selected.
QMimeData *selectionMimeData(const QTextCursor &selection);

} // namespace RichText
