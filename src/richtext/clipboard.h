#pragma once

#include <QString>

class QMimeData;
class QTextCursor;
class QTextDocument;

// What a copy gives other programs: HTML (pictures embedded as data, lines as rules, links as
// anchors) and plain text, plus the stored form for our own editors.
namespace RichText {

inline constexpr char storedMimeType[] = "application/x-ambrell-richtext";

QString documentHtml(const QTextDocument *document);
// The selection of the cursor as clipboard data; null when nothing is selected.
QMimeData *selectionMimeData(const QTextCursor &selection);

} // namespace RichText
