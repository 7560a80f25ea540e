/*
 * Turns stretches of a rich-text document into links and back, and changes where links point. Bulk
 * changes take one route: reformatFragments asks a callback for the new format of each fragment in
 * a range, then applies the answers together; removeLink, tagForeignLinks and rewriteLinks differ
 * mainly in that callback. Single links are written through insertTaggedText, by autoLinkWord for
 * a typed word and by insertLink for given text and target. startLinkEdit belongs before
 * insertLink: on a link it moves the selection to the item that insertLink then replaces.
 */
#include "richtext/hyperlinks.h"

#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <limits>

namespace RichText {

namespace {

bool isOpeningMark(QChar c)
{
    switch (c.unicode()) {
    case '<': case '(': case '{': case '[': case '\'': case '"':
    case 0x2018: case 0x2019: case 0x201C: case 0x201D:
        return true;
    default:
        return false;
    }
}

bool isClosingMark(QChar c)
{
    // The quotation marks stand in both lists, as the same character can open or close a word. A
    // colon or semicolon is dropped at the end of a word but not at its start.
    switch (c.unicode()) {
    case '>': case ')': case '}': case ']': case '\'': case '"': case ':': case ';':
    case 0x2018: case 0x2019: case 0x201C: case 0x201D:
        return true;
    default:
        return false;
    }
}

bool isTextFormat(const QTextCharFormat &format)
{
    // Images and other objects also occupy a character in the text, so a caret just after one
    // finds a run that is no text and must not be linked.
    return !format.isImageFormat() && format.objectType() == QTextFormat::NoObject;
}

// The format a blank typed after a link takes: the caret's, never the link's.
QTextCharFormat plainAfterLink(const QTextCharFormat &caret)
{
    // The tag is emptied in both cases: a caret format that is no link may still carry the tag of
    // another kind of item.
    return withItemTag(caret.isAnchor() ? plainVariant(caret) : caret, QString());
}

} // namespace

bool reformatFragments(QTextDocument *document, int from, int to,
                       const std::function<std::optional<QTextCharFormat>(const QTextFragment &)> &change)
{
    // A part of the document to change, as the half-open range [from, to) of document positions.
    struct Span { int from; int to; QTextCharFormat format; };
    QList<Span> changes;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The span is clipped to the range asked for, though the callback sees the whole
            // fragment: a fragment at 10 to 20 with a range of 15 to 30 changes from 15 to 20.
            const int a = std::max(from, fragment.position());
            const int b = std::min(to, fragment.position() + fragment.length());
            if (a >= b)
                continue;
            if (std::optional<QTextCharFormat> format = change(fragment))
                changes.append({a, b, std::move(*format)});
        }
    }
    if (changes.isEmpty())
        return false;
    QTextCursor edit(document);
    edit.beginEditBlock();
    // Setting a character format leaves the text as it is, so the positions gathered above still
    // hold after each change.
    for (const Span &span : std::as_const(changes)) {
        edit.setPosition(span.from);
        edit.setPosition(span.to, QTextCursor::KeepAnchor);
        edit.setCharFormat(span.format);
    }
    edit.endEditBlock();
    return true;
}

bool isUrlPrefix(const QString &word)
{
    static const char *const prefixes[] = {"http://", "ftp://", "file://", "gopher://", "mailto:", "https://",
                                           "news:", "telnet:", "wais:", "www.", "ftp."};
    // The prefixes are lower case, so lowering the word makes the comparison ignore case.
    const QString lower = QLocale().toLower(word);
    for (const char *prefix : prefixes)
        if (lower.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

bool isEmailAddress(const QString &word)
{
    const qsizetype at = word.indexOf(QLatin1Char('@'));
    return at >= 0 && word.lastIndexOf(QLatin1Char('.')) > at;
}

bool autoLinkWord(QTextCursor &cursor)
{
    if (cursor.isNull() || cursor.hasSelection())
        return false;
    const int position = cursor.position();
    const QTextBlock block = cursor.block();
    // At the start of a paragraph there is no character before the caret to belong to a word.
    if (position <= block.position())
        return false;
    // The run of one format holding the character before the caret (the document may keep it
    // as several fragments).
    QList<QTextFragment> fragments;
    int k = -1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= position - 1 && position - 1 < fragment.position() + fragment.length())
            k = int(fragments.size());
        fragments.append(fragment);
    }
    if (k < 0)
        return false;
    // The breaks put into a long word carry a mark of their own: they are part of the run.
    const auto withoutBreak = [](QTextCharFormat format) {
        format.clearProperty(InsertedBreak);
        return format;
    };
    const QTextCharFormat runFormat = withoutBreak(fragments.at(k).charFormat());
    if (!isTextFormat(runFormat))
        return false;
    // The run grows from the caret's fragment both ways while the format, break mark aside, stays
    // equal. A word that is half bold therefore ends at the change of format.
    int first = k;
    int last = k;
    while (first > 0 && withoutBreak(fragments.at(first - 1).charFormat()) == runFormat)
        --first;
    while (last + 1 < fragments.size() && withoutBreak(fragments.at(last + 1).charFormat()) == runFormat)
        ++last;
    const int runPosition = fragments.at(first).position();
    QString text;
    QList<bool> inserted;   // per character of `text`: a break the program put in
    for (int i = first; i <= last; ++i) {
        const QString part = fragments.at(i).text();
        const bool breaks = fragments.at(i).charFormat().hasProperty(InsertedBreak);
        text += part;
        // Both conditions are needed: a zero-width space the user put in has no mark, and other
        // text may have picked up the mark's format.
        for (QChar c : part)
            inserted.append(breaks && c.unicode() == 0x200B);
    }
    // Offsets within the run, 0-based: the word is [begin, end).
    int end = position - runPosition;
    int begin = end;
    while (begin > 0 && text.at(begin - 1) != QLatin1Char(' '))
        --begin;
    QString word;
    // Inserted breaks are left out of the word, but begin and end still count them, because they
    // are positions in the document. The selection made below thus covers the breaks as well.
    for (int i = begin; i < end; ++i)
        if (!inserted.at(i))
            word += text.at(i);
    bool closingDropped = false;
    if (!word.isEmpty() && isOpeningMark(word.front())) {
        word.remove(0, 1);
        ++begin;
    }
    if (!word.isEmpty() && isClosingMark(word.back())) {
        word.chop(1);
        --end;
        closingDropped = true;
    }
    const bool web = isUrlPrefix(word);
    if (!web && !isEmailAddress(word))
        return false;

    // Read before the cursor moves, since charFormat follows the cursor's position.
    const QTextCharFormat before = cursor.charFormat();
    cursor.beginEditBlock();
    cursor.setPosition(runPosition + begin);
    cursor.setPosition(runPosition + end, QTextCursor::KeepAnchor);
    insertTaggedText(cursor, word, web ? word : QStringLiteral("mailto:") + word, linkVariant(runFormat));
    if (closingDropped)
        cursor.movePosition(QTextCursor::NextCharacter);
    cursor.endEditBlock();
    // Comes after the last cursor movement: without a selection this sets the format for the next
    // typed text, and moving the cursor would discard it.
    cursor.setCharFormat(plainAfterLink(before));
    return true;
}

LinkEditStart startLinkEdit(QTextCursor &cursor)
{
    LinkEditStart start;
    const std::optional<TextItem> item = textItemAt(cursor.document(), cursor.position());
    // A tagged item that is no jump, or a jump with an empty tag, is handled like ordinary text.
    if (item && item->jump && !item->tag.isEmpty()) {
        start.onLink = true;
        start.text = item->text;
        start.link = item->tag;
        cursor.setPosition(item->position);
        cursor.setPosition(item->position + item->length, QTextCursor::KeepAnchor);
        return start;
    }
    start.link = QStringLiteral("http://");
    // The text box holds one line: paragraph breaks of the selection become blanks.
    start.text = selectedUserText(cursor).replace(QChar::ParagraphSeparator, QLatin1Char(' '))
                     .replace(QChar::LineSeparator, QLatin1Char(' '));
    if (start.text.isEmpty())
        start.text = start.link;
    return start;
}

void insertLink(QTextCursor &cursor, const QString &text, const QString &link, bool replacesLink)
{
    // Taken before the insertion, because it serves twice: for the look of the link and for the
    // plain text after it.
    QTextCharFormat caret = cursor.charFormat();
    // At the start of a table cell the caret's format is the cell's; the text is no object.
    caret.clearProperty(QTextFormat::ObjectType);
    cursor.beginEditBlock();
    insertTaggedText(cursor, text, link, linkVariant(caret));
    // A link edited has its text after it already: a blank each time would pile up.
    if (replacesLink)
        cursor.setCharFormat(plainAfterLink(caret));
    else
        cursor.insertText(QStringLiteral(" "), plainAfterLink(caret));
    cursor.endEditBlock();
}

bool removeLink(QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return false;
    // The range is clipped per fragment, so a link at 10 to 20 with 15 to 25 selected stays a link
    // from 10 to 15.
    return reformatFragments(cursor.document(), cursor.selectionStart(), cursor.selectionEnd(),
                             [](const QTextFragment &fragment) -> std::optional<QTextCharFormat> {
                                 const QTextCharFormat format = fragment.charFormat();
                                 if (!format.isAnchor())
                                     return std::nullopt;
                                 return withItemTag(plainVariant(format), QString());
                             });
}

QString exportLinkAddress(const QString &tag)
{
    // Case matters: a tag that differs from the prefix in case is returned as an outside address.
    return tag.startsWith(QLatin1String("AmbrDB-"), Qt::CaseSensitive) ? QString() : tag;
}

QString exportLinkAddress(const QTextCharFormat &format)
{
    if (!format.isAnchor())
        return {};
    // The tag wins over the href, so the internal-link test is made on the tag when there is one.
    const QString tag = itemTag(format);
    if (!tag.isEmpty())
        return exportLinkAddress(tag);
    // A link pasted from elsewhere has only its href; never let an internal target through it.
    return exportLinkAddress(format.anchorHref());
}

void tagForeignLinks(QTextDocument *document)
{
    reformatFragments(document, 0, std::numeric_limits<int>::max(),
                      [](const QTextFragment &fragment) -> std::optional<QTextCharFormat> {
                          const QTextCharFormat format = fragment.charFormat();
                          // Links that already have a tag are passed over, so their own tag is not
                          // overwritten by the href.
                          if (!format.isAnchor() || format.anchorHref().isEmpty() || !itemTag(format).isEmpty())
                              return std::nullopt;
                          return withItemTag(format, format.anchorHref());
                      });
}

bool rewriteLinks(QTextDocument *document, const LinkRewrite &rewrite, int *toPlainText)
{
    // A link of several formats (part of it bold) is several fragments: one that goes on where the
    // last turned one ended, with its target, is the same link.
    int turned = 0;
    // No fragment starts at -1, so the first link turned is counted whatever its target.
    int turnedEnd = -1;
    QString turnedTarget;
    const bool changed = reformatFragments(
        document, 0, std::numeric_limits<int>::max(),
        [&](const QTextFragment &fragment) -> std::optional<QTextCharFormat> {
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor())
                return std::nullopt;
            const QString target = format.anchorHref();
            const std::optional<QString> next = rewrite(target);
            // The same target back means no change, so a rewrite that keeps each link makes no
            // edit and the function returns false.
            if (next && *next == target)
                return std::nullopt;
            if (next)
                return withItemTag(format, *next);
            // This works because reformatFragments visits fragments in document order. A link at 5
            // to 8 that goes on in bold from 8 to 10 counts once; a second link to the same target
            // starting at 12 counts again.
            if (fragment.position() != turnedEnd || target != turnedTarget)
                ++turned;
            turnedEnd = fragment.position() + fragment.length();
            turnedTarget = target;
            return withItemTag(plainVariant(format), QString());
        });
    if (toPlainText)
        *toPlainText = turned;
    return changed;
}

QByteArray rewriteStoredLinks(const QByteArray &stored, const LinkRewrite &rewrite, int *toPlainText)
{
    // Set here because bytes that do not load return before rewriteLinks could set it.
    if (toPlainText)
        *toPlainText = 0;
    QTextDocument document;
    if (loadDocument(stored, &document) != LoadResult::Document)
        return stored;
    if (!rewriteLinks(&document, rewrite, toPlainText))
        return stored;
    return saveDocument(&document);
}

} // namespace RichText
