#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

class DataTable;

// How dates and times appear in a delimited text file.
struct DelimitedTextFormat
{
    QString dateFormat = QStringLiteral("MM/dd/yyyy"); // a QDate format
    QString timeFormat = QStringLiteral("h:mm:ss AP"); // a QTime format, read with `locale`
    QLocale locale = QLocale::c();

    // Dates by the list date format ("mm/dd/yyyy", "dd/mm/yyyy" or "yyyy/mm/dd", two-digit day and
    // month, the slash standing for the locale's date separator); times in the locale's long time
    // format.
    static DelimitedTextFormat fromLocale(const QLocale &locale, const QString &listDateFormat);
};

// The table as delimited text, rows in the table's order:
// - a line of the column names, then a line per row; CR LF after every line, the last included;
// - values separated by ","; an empty (or null) value is nothing, every other value and every
//   column name stands in double quotes with its double quotes doubled, separator or not;
// - line breaks inside a value (CR LF, lone CR, lone LF) reach the file as CR LF; a memo's
//   trailing line break is dropped, empty lines inside it stay;
// - dates and times by `format`; UTF-8 without a byte-order mark;
// - a text cell or a name that a spreadsheet would run as a formula gets a leading apostrophe
//   (neutralizeFormulaCell), which the delimited reader takes away again; `neutralized`, when
//   given, gets how many cells and names were so written, for the user to be told.
// Other text goes out as stored, control characters included.
QByteArray delimitedTextBytes(const DataTable &table, const DelimitedTextFormat &format, int *neutralized = nullptr);

// Writes delimitedTextBytes() to `path` whole or not at all: through a temporary file renamed into
// place, so a failure (missing or read-only folder, full disk) leaves an old file as it was. A new
// file is readable by its owner only. False with `error` (the system's reason) on failure.
bool writeDelimitedText(const QString &path, const DataTable &table, const DelimitedTextFormat &format,
                        QString *error = nullptr, int *neutralized = nullptr);
