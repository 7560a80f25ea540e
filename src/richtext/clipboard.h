#pragma once

#include <QString>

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
// Fills `part` (made empty by the caller) with the selection's content and the bytes of its
// pictures under the same names.
void copySelection(const QTextCursor &selection, QTextDocument *part);
// The selection of the cursor as clipboard data; null when nothing is selected.
QMimeData *selectionMimeData(const QTextCursor &selection);

} // namespace RichText
