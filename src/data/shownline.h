#pragma once

#include <QByteArrayView>
#include <QString>

// The most of a one-line value (a title, a field, an address) that lists, the time grid, Find,
// previews and stickers read and lay out. No line is wider than a screen can show, while laying
// out a value of many megabytes takes minutes and gigabytes.
inline constexpr qsizetype ShownLineLength = 1000;

// `value` cut to ShownLineLength characters (never between the halves of a surrogate pair).
QString shownLine(const QString &value);

// shownLine() of a value given as UTF-8: only the bytes its shown part can take are decoded.
QString shownLineOfUtf8(QByteArrayView utf8);

// How many of the first bytes of cut UTF-8 text hold whole characters: a character whose bytes
// the cut parted is left out, not decoded as a replacement mark.
qsizetype wholeUtf8Length(QByteArrayView cut);

// The most of a stored one-line value (a title, a field) an editor's line field holds. A line
// field lays its whole text out at every change, and a value of many megabytes would hold the
// window for minutes; a longer stored value is shown and saved cut to this length, and the editor
// says so when it saves.
inline constexpr int LineFieldLength = 32767;
