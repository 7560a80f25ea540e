#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// How the delimited-text row writers read the cells of the preview.

// The lines of a cell: cut at every cell line break (LF CR); a break at the very end starts no
// further line, and an empty cell has none. A lone LF or CR stays inside its line.
QStringList splitCellLines(const QString &cell);

// A single-line text column's value: the preview's reversed line breaks (LF CR) turned back
// into CR LF, so a multi-line cell is stored as the rest of the program writes line breaks.
QString cellAsText(const QString &cell);

// The cell's lines, each followed by CR LF; empty when the cell has no line.
QString cellAsLines(const QString &cell);

// What the readers below take of a locale, looked up once for many cells.
struct LocaleDateTimeFormat
{
    explicit LocaleDateTimeFormat(const QLocale &locale);

    QChar dateSeparator;
    int fieldOrder[3] = {1, 0, 2}; // the short format's fields in order: 0 day, 1 month, 2 year
    bool dayFirst = false;         // a date of two numbers starts with the day
    QChar timeSeparator;
    QString decimalPoint;
    QStringList amMarkers;
    QStringList pmMarkers;
};

// A date as the user types it in the locale's short format: two or three numbers separated by
// the locale's date separator (blanks around the parts; one separator may follow the last
// number). Two numbers are day and month of `today`'s year; a one- or two-digit year lies in the
// hundred years that begin 50 years before `today`'s year. None when anything else is there or
// the date does not exist.
std::optional<QDate> readLocaleDate(const QString &text, const QLocale &locale, QDate today);
std::optional<QDate> readLocaleDate(const QString &text, const LocaleDateTimeFormat &format, QDate today);

// A time: hours and minutes separated by the locale's time separator, optional seconds and
// milliseconds (behind the locale's decimal separator, as a fraction of the second), and an
// optional morning or afternoon marker (the locale's or "AM"/"PM", any case) before or after
// the numbers. With a marker the minutes may be left out and the hour lies from 1 to 12.
std::optional<QTime> readLocaleTime(const QString &text, const QLocale &locale);
std::optional<QTime> readLocaleTime(const QString &text, const LocaleDateTimeFormat &format);
