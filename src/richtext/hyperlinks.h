#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;
class QTextFragment;

// Making, editing and removing links in a rich-text document, and turning a typed web or e-mail
// address into a link. A link is a tagged text item in the link variant of its format.
namespace RichText {

// The word, lower-cased by the locale, begins with a web, mail or other address prefix
// ("http://", "www.", "mailto:" ...); the prefix alone counts.
bool isUrlPrefix(const QString &word);
// "@" and a "." after the first "@".
bool isEmailAddress(const QString &word);

// Run before Enter or Space is typed, the caret not moved yet. Without a selection, the word
// before the caret inside the caret's text run (only the blank separates words, one opening and
// one closing mark dropped) becomes a link when it is an address. The caret then stands after
// the word (and after a dropped closing mark) with the format from before, so the key types as
// plain text. Returns whether a link was made.
bool autoLinkWord(QTextCursor &cursor);

// What the link dialog opens with. On a link the cursor selects the whole link item.
struct LinkEditStart
{
    QString text;
    QString link;
    bool onLink = false;
};
LinkEditStart startLinkEdit(QTextCursor &cursor);

// Replaces the selection (or inserts at the caret) by `text` linked to `link`, then types one
// blank in the plain format of the caret, so nothing typed next joins the link. A link replacing
// one (the selection is the link being edited) gets no blank; the caret after it types plain text.
void insertLink(QTextCursor &cursor, const QString &text, const QString &link, bool replacesLink = false);

// Turns the links inside the selection into plain text (no tag, no underline, the window text
// colour), keeping their text. False when the selection holds no link.
bool removeLink(QTextCursor &cursor);

// The address a link is written with when text leaves the program (RTF, HTML): the tag, or
// empty for an internal link (a tag beginning exactly "AmbrDB-"), whose target means nothing
// outside this database. An empty address writes the text in its link look, without a link.
QString exportLinkAddress(const QString &tag);
// The export address of a text format: its tag (its href for a link that came from elsewhere)
// through exportLinkAddress; empty for a format that is no link.
QString exportLinkAddress(const QTextCharFormat &format);
// Gives each link that came from elsewhere (HTML: an address and no tag) its address as its tag,
// as a stored document reads such a link back: it shows its tip and follows at once.
void tagForeignLinks(QTextDocument *document);
// Gives every link of the document (tables included) the target `rewrite` returns for its
// target: a new target keeps the link, none turns it into plain text. Returns whether anything
// changed; `toPlainText`, when given, gets how many links were turned into plain text (each
// link once, however many formats it spans; two links to one target count twice).
using LinkRewrite = std::function<std::optional<QString>(const QString &target)>;
bool rewriteLinks(QTextDocument *document, const LinkRewrite &rewrite, int *toPlainText = nullptr);
// The same over stored bytes (imported descriptions and notes): the bytes unchanged when no
// link changes or they hold no stored document.
QByteArray rewriteStoredLinks(const QByteArray &stored, const LinkRewrite &rewrite, int *toPlainText = nullptr);

// Gives each fragment of [from, to) the format `change` makes of it, if any, as one edit; the
// changes are gathered first, as setting a format splits and merges the fragments being walked.
// False when nothing changed.
bool reformatFragments(QTextDocument *document, int from, int to,
                       const std::function<std::optional<QTextCharFormat>(const QTextFragment &)> &change);

} // namespace RichText
