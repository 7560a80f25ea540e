#pragma once

// Rules every writer of outside files (printouts, HTML and RTF, delimited text, vCard) shares.

#include <QByteArray>
#include <QString>

#include <optional>

// The address a link of stored rich text may carry into an outside file: only http, https,
// ftp, mailto and file targets (scheme in any case), percent-encoded so that no quote, angle
// bracket, brace, backslash or white space of the target reaches the file. Internal links
// ("AmbrDB-...") and every other scheme (javascript:, data:, ...) or a target without a scheme
// come back none: the writer drops the link and keeps its text.
std::optional<QString> exportLinkTarget(const QString &target);

// Every line break of a value (CR LF, a lone CR, a lone LF, LF CR) becomes `lineBreak`.
QString normalizeLineBreaks(const QString &text, const QString &lineBreak = QStringLiteral("\r\n"));

// Whether a cell beginning with `c` (after any apostrophes) is one spreadsheet programs would run
// as a formula ("=", "+", "-", "@") or strip before looking (Tab, a line break). The export puts
// an apostrophe before it; the import takes that apostrophe away again.
constexpr bool isFormulaLead(char16_t c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A delimited-text cell as spreadsheet programs read it safely: a text that begins with "=",
// "+", "-" or "@" (which they would run as a formula), or with Tab or a line break (which some
// strip before looking), gets a leading apostrophe; so does one that begins with apostrophes
// before such a character, so that taking one apostrophe away always gives the value back.
QString neutralizeFormulaCell(const QString &text);

// A delimited-text cell's value: line breaks as CR LF, then neutralized.
inline QString delimitedCellText(const QString &text) { return neutralizeFormulaCell(normalizeLineBreaks(text)); }

// The column of the n-th free field of one name in a record (n from 1): the name itself, then
// "Name 2", "Name 3" and so on, so that every value of a record has a column of its own. The
// delimited-text import reads such a column back as a field of the name (freeFieldNameOf).
QString repeatColumnName(const QString &name, int number);

// A vCard property value: backslash, comma and semicolon escaped, each line break as "\n".
QString escapeVCardText(const QString &text);
// One vCard content line ("NAME:value", no break) in UTF-8, folded after at most 75 octets with
// CR LF and a space, never inside a character; ends with CR LF.
QByteArray foldVCardLine(const QString &line);

// Replaces the file at `path` with `bytes` whole or not at all; a new file is its owner's alone,
// a replaced one keeps its permissions. False with the reason in `error` when it failed; the old
// file is then as it was.
bool saveUserFile(const QString &path, const QByteArray &bytes, QString *error);
