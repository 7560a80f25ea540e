#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <optional>

class QTextCursor;
class QTextDocument;

// Character formatting: every change sets one property on the text of a selection, fragment by
// fragment, so the rest of each fragment's look stays. Both states of a flag are written as
// values, so turning it on and off again gives back the format the text had.
namespace RichText {

using CharEdit = std::function<void(QTextCharFormat &)>;

namespace CharEdits {
CharEdit bold(bool on);
CharEdit italic(bool on);
CharEdit underline(bool on);
CharEdit fontName(const QString &family);
CharEdit fontSize(int pointSize);
// An invalid colour is "Automatic": the text takes the window text colour again.
CharEdit textColor(const QColor &color);
// An invalid colour is "None": no background.
CharEdit highlight(const QColor &color);
// The font dialog's font: family, size, colour (invalid: automatic) and the style flags; the
// link, the tag and the background stay.
CharEdit dialogFont(const QFont &font, const QColor &color);
} // namespace CharEdits

// Applies the edit to every text fragment of the cursor's selection in one undo step (pictures,
// lines and other objects keep their format), or, without a selection, to the cursor's own format
// for what is typed next. True when a format changed.
bool changeCharFormat(QTextCursor &cursor, const CharEdit &edit);

inline constexpr int MinFontSize = 1;
inline constexpr int MaxFontSize = 1638;
inline constexpr int FallbackFontSize = 10;
// The size typed into the size box: nothing for empty text, 10 for text that is not a whole
// number, else the number kept within MinFontSize..MaxFontSize.
std::optional<int> typedFontSize(const QString &text);

// The font text of this format is drawn with in the document.
QFont effectiveFont(const QTextCharFormat &format, const QTextDocument *document);

} // namespace RichText
