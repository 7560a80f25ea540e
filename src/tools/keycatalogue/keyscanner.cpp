/*
 * Walks C++ source text byte by byte and collects the uiText calls, then merges the collected
 * phrases into one sorted list. Scanner keeps a position and a line number that its methods all
 * move forward: run() finds the next token, steps over comments and literals, and hands a uiText
 * identifier to readCall(), which appends to the caller's ScanResult either a phrase or a warning.
 * scanSource() can be called for one source after another with the same result. buildCatalogue()
 * is meant for the phrases of all sources together, since its duplicate check sees just the list
 * it is given.
 */
#include "tools/keycatalogue/keyscanner.h"

#include <QHash>

#include <algorithm>

namespace {

// Plain ASCII ranges, so the bytes of a UTF-8 sequence are not identifier characters and run()
// steps over them one at a time.
bool isIdentChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Takes a code point rather than a UTF-16 unit, so values above 0xFFFF work too: 0xE9 is appended
// as the two bytes C3 A9, 0x1F600 as four bytes.
void appendUtf8(QByteArray *out, uint cp)
{
    const char32_t c = cp;
    out->append(QString::fromUcs4(&c, 1).toUtf8());
}

class Scanner
{
public:
    Scanner(const QByteArray &src, const QString &file, ScanResult *result) : s(src), file(file), result(result) {}

    // Each turn has to move pos forward or the loop would not end. Literals are read just to get
    // past them, so that a uiText or a comment mark inside a string is not taken for code.
    void run()
    {
        while (pos < s.size()) {
            const char c = s[pos];
            if (skipCommentOrSpace())
                continue;
            if (c == '"') {
                QByteArray ignored;
                readQuoted(&ignored);
            } else if (c == '\'') {
                skipCharLiteral();
            } else if (isIdentChar(c)) {
                // The identifier is read whole before it is compared, so a longer name such as
                // myuiText does not count as a call.
                const qsizetype start = pos;
                const bool number = c >= '0' && c <= '9';
                // A number may hold digit separators (1'000); they start no character literal.
                while (pos < s.size() && (isIdentChar(s[pos]) || (number && s[pos] == '\'' && isIdentChar(at(pos + 1)))))
                    ++pos;
                const QByteArray ident = s.mid(start, pos - start);
                if (ident == "uiText")
                    readCall();
                else if (pos < s.size() && (s[pos] == '"' || s[pos] == '\'') && isLiteralPrefix(ident))
                    skipPrefixedLiteral(ident);
            } else {
                ++pos;
            }
        }
    }

private:
    // The prefixes matter because an R changes how the literal ends, and because the prefix must
    // touch the quote: run() tests the very next byte without skipping spaces.
    static bool isLiteralPrefix(const QByteArray &p)
    {
        return p == "u8" || p == "u" || p == "U" || p == "L" || p == "R" || p == "u8R" || p == "uR" || p == "UR"
            || p == "LR";
    }

    // Look-ahead that may point past the end; the '\0' it then gives matches none of the
    // characters the callers test for, so they need no bounds check of their own.
    char at(qsizetype i) const { return i < s.size() ? s[i] : '\0'; }

    void advance()
    {
        if (s[pos] == '\n')
            ++line;
        ++pos;
    }

    // Skips one space character, one comment or the backslash of a line continuation and tells
    // whether it did. The caller must make sure that pos is inside the source, and must loop to
    // skip a longer run, as skipSpace() does.
    bool skipCommentOrSpace()
    {
        const char c = s[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            advance();
            return true;
        }
        if (c == '/' && at(pos + 1) == '/') {
            // Stops on the newline instead of passing it, so that the next call takes it through
            // advance() and the line is counted.
            while (pos < s.size() && s[pos] != '\n')
                ++pos;
            return true;
        }
        if (c == '/' && at(pos + 1) == '*') {
            pos += 2;
            while (pos < s.size() && !(s[pos] == '*' && at(pos + 1) == '/'))
                advance();
            // Steps over the closing mark; for a comment that is never closed the minimum keeps
            // pos at the end of the source.
            pos = std::min(pos + 2, s.size());
            return true;
        }
        if (c == '\\' && (at(pos + 1) == '\n' || (at(pos + 1) == '\r' && at(pos + 2) == '\n'))) {
            ++pos;
            return true;
        }
        return false;
    }

    void skipSpace()
    {
        while (pos < s.size() && skipCommentOrSpace()) {
        }
    }

    // Needed so that a quote character literal, '"', does not open a string. A backslash takes the
    // next byte with it, so '\'' ends at its third quote. At the end of the source pos can land
    // beyond the size, which the pos < s.size() tests and at() allow for.
    void skipCharLiteral()
    {
        ++pos;
        while (pos < s.size() && s[pos] != '\'' && s[pos] != '\n') {
            if (s[pos] == '\\')
                ++pos;
            ++pos;
        }
        ++pos;
    }

    void skipPrefixedLiteral(const QByteArray &prefix)
    {
        if (s[pos] == '\'') {
            skipCharLiteral();
            return;
        }
        QByteArray ignored;
        if (prefix.endsWith('R'))
            readRaw(&ignored);
        else
            readQuoted(&ignored);
    }

    // A raw literal R"delim( ... )delim" at pos (on the quote).
    bool readRaw(QByteArray *out)
    {
        const qsizetype open = s.indexOf('(', pos);
        if (open < 0)
            return false;
        // The closing mark is built from the delimiter between the quote and the parenthesis. For
        // R"x(a)b)x" it is )x", so the inner parenthesis does not end the literal and the content
        // is a)b.
        const QByteArray close = ')' + s.mid(pos + 1, open - pos - 1) + '"';
        const qsizetype end = s.indexOf(close, open);
        if (end < 0) {
            pos = s.size();
            return false;
        }
        out->append(s.mid(open + 1, end - open - 1));
        // The literal is passed in one jump and not through advance(), so the newlines inside it
        // are counted here.
        line += int(s.mid(pos, end + close.size() - pos).count('\n'));
        pos = end + close.size();
        return true;
    }

    // An ordinary literal at pos (on the quote); its bytes with escapes decoded go to `out`.
    bool readQuoted(QByteArray *out)
    {
        ++pos;
        while (pos < s.size()) {
            const char c = s[pos];
            if (c == '"') {
                ++pos;
                return true;
            }
            if (c == '\n')
                return false; // unterminated
            if (c != '\\') {
                out->append(c);
                ++pos;
                continue;
            }
            // On true pos is behind the closing quote; on false it stays where reading stopped and
            // `out` may already hold part of the text. A backslash as the last byte gives '\0'
            // here and ends in the default case as a failure.
            const char e = at(pos + 1);
            pos += 2;
            switch (e) {
            case 'n': out->append('\n'); break;
            case 't': out->append('\t'); break;
            case 'r': out->append('\r'); break;
            case 'a': out->append('\a'); break;
            case 'b': out->append('\b'); break;
            case 'f': out->append('\f'); break;
            case 'v': out->append('\v'); break;
            case '\\': case '"': case '\'': case '?': out->append(e); break;
            case '\n': ++line; break; // line continuation
            case 'x': {
                uint v = 0;
                int digits = 0;
                // Hex digits are taken as long as they come, as C++ does, and the result must fit
                // one byte. "\x41" "B" gives AB because each literal is decoded separately, while
                // "\x41B" is 0x41B and is refused.
                while (std::isxdigit(uchar(at(pos)))) {
                    v = v * 16 + uint(QByteArray(1, s[pos]).toUInt(nullptr, 16));
                    ++pos;
                    ++digits;
                }
                if (!digits || v > 0xFF)
                    return false;
                out->append(char(v));
                break;
            }
            case 'u':
            case 'U': {
                const int n = e == 'u' ? 4 : 8;
                bool ok = false;
                const uint cp = s.mid(pos, n).toUInt(&ok, 16);
                if (!ok || cp > 0x10FFFF)
                    return false;
                appendUtf8(out, cp);
                pos += n;
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    uint v = uint(e - '0');
                    // At most three octal digits including the first: \101 goes 1, 8, 65 and gives
                    // the letter A.
                    for (int i = 0; i < 2 && at(pos) >= '0' && at(pos) <= '7'; ++i)
                        v = v * 8 + uint(s[pos++] - '0');
                    out->append(char(v));
                } else {
                    return false;
                }
            }
        }
        return false;
    }

    // One or more adjacent literals, each plain or u8; false when the argument is anything else.
    bool readLiteralSequence(QByteArray *out)
    {
        int count = 0;
        for (;;) {
            skipSpace();
            // Moves from the u8 prefix onto its quote. Other prefixes are not stepped over, so
            // such an argument ends the sequence on a letter.
            if (at(pos) == 'u' && at(pos + 1) == '8' && at(pos + 2) == '"')
                pos += 2;
            // The normal way out: pos is then on the first character behind the literals and
            // spaces, which readCall() checks for a comma or parenthesis.
            if (at(pos) != '"')
                return count > 0;
            if (!readQuoted(out))
                return false;
            ++count;
        }
    }

    // A call's first argument never starts with a type; uiText's own parameter list does.
    bool opensParameterList()
    {
        skipSpace();
        // A separate index looks ahead, so pos stays on the word and run() reads it as ordinary
        // code afterwards.
        qsizetype end = pos;
        while (end < s.size() && isIdentChar(s[end]))
            ++end;
        const QByteArray word = s.mid(pos, end - pos);
        return word == "const" || word == "char";
    }

    void readCall()
    {
        // Kept before the arguments are read, because a call spread over several lines moves
        // `line` on; messages and phrases name the line of uiText itself.
        const int callLine = line;
        skipSpace();
        if (at(pos) != '(')
            return; // a mention, not a call
        ++pos;
        if (opensParameterList())
            return; // uiText's own declaration or definition, wherever it lives
        QByteArray key, english;
        bool ok = readLiteralSequence(&key);
        skipSpace();
        ok = ok && at(pos) == ',';
        if (ok) {
            ++pos;
            ok = readLiteralSequence(&english);
            skipSpace();
            ok = ok && at(pos) == ')';
        }
        // The scan goes on from where the arguments stopped fitting, not behind the call, so in
        // uiText(key, uiText("a", "b")) the inner call is still found.
        if (!ok) {
            result->warnings.append({file, callLine, QStringLiteral("uiText() needs two string literals; this call is not in the catalogue")});
            return;
        }
        ++pos;
        if (key.isEmpty()) {
            result->warnings.append({file, callLine, QStringLiteral("uiText() with an empty key")});
            return;
        }
        // Decoding happens here, on the joined bytes, so a character written as two escapes,
        // "\xC3\xA9", comes out as one. An empty English text is accepted.
        result->phrases.append({QString::fromUtf8(key), QString::fromUtf8(english), file, callLine});
    }

    // A reference, not a copy: the source must outlive the scanner, which scanSource() ensures by
    // using it within one call.
    const QByteArray &s;
    QString file;
    ScanResult *result;
    qsizetype pos = 0;
    int line = 1;
};

} // namespace

void scanSource(const QByteArray &source, const QString &fileName, ScanResult *result)
{
    Scanner(source, fileName, result).run();
}

QList<KeyPhrase> buildCatalogue(const QList<KeyPhrase> &phrases, QList<ScanIssue> *conflicts)
{
    // Maps a key to its index in `unique`; an index stays valid when the list grows, a pointer or
    // reference to an element might not.
    QHash<QString, qsizetype> seen;
    QList<KeyPhrase> unique;
    for (const KeyPhrase &p : phrases) {
        const auto it = seen.constFind(p.key);
        if (it == seen.constEnd()) {
            seen.insert(p.key, unique.size());
            unique.append(p);
            continue;
        }
        const KeyPhrase &first = unique[*it];
        // Each later use is compared with the first one, so a key with three different texts gives
        // two conflicts. Equal repeats are dropped silently, and a null `conflicts` turns
        // reporting off.
        if (first.english != p.english && conflicts)
            conflicts->append({p.file, p.line,
                               QStringLiteral("key phrase \"%1\" has the English text \"%2\" here but \"%3\" at %4:%5")
                                   .arg(p.key, p.english, first.english, first.file)
                                   .arg(first.line)});
    }
    // The keys are distinct by now, so the order is fully determined although std::sort is not
    // stable.
    std::sort(unique.begin(), unique.end(), [](const KeyPhrase &a, const KeyPhrase &b) { return a.key < b.key; });
    return unique;
}
