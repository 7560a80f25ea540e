// Fuzz entry point for the delimited text reader: any bytes read without a crash into a table
// that keeps its promises (a column and a record at least, non-blank header names unique without
// regard to case, no cell beyond the limit), and a table whose cells hold no line breaks reads
// back equal from the quoted form the export writes.

#include "data/exportrules.h"
#include "exchange/delimitedreader.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

DelimitedLimits fuzzLimits()
{
    // Smaller than the defaults so that one input stays fast; the checks are the same code.
    DelimitedLimits limits;
    limits.maxCellLength = 4096;
    limits.maxColumns = 64;
    return limits;
}

DelimitedReadStatus read(const QString &text, QChar separator, DelimitedTable *table)
{
    DelimitedReader reader = DelimitedReader::fromText(text, separator, fuzzLimits());
    reader.start();
    while (reader.step(7)) {
    }
    if (reader.status() == DelimitedReadStatus::Done)
        *table = reader.takeTable();
    return reader.status();
}

// As the export writes a cell: neutralised, quotes doubled, in quotes.
QString quoted(const QString &cell)
{
    QString out = neutralizeFormulaCell(cell);
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString written(const DelimitedTable &table, QChar separator)
{
    QStringList lines;
    QStringList cells;
    for (const QString &name : table.header)
        cells.append(quoted(name));
    lines.append(cells.join(separator));
    for (int r = 0; r < table.rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < table.columnCount(); ++c)
            cells.append(quoted(table.cell(r, c)));
        lines.append(cells.join(separator));
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool holdsLineBreaks(const DelimitedTable &table)
{
    const auto breaks = [](const QString &s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
    for (const QString &name : table.header)
        if (breaks(name))
            return true;
    for (int r = 0; r < table.rowCount(); ++r)
        for (const QString &cell : table.row(r))
            if (breaks(cell))
                return true;
    return false;
}

void check(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QChar separator = delimitedSeparator(uchar(bytes.at(0)) % 3);
    const QString text = decodeDelimitedBytes(bytes.mid(1));
    DelimitedTable table;
    const DelimitedReadStatus status = read(text, separator, &table);
    if (status == DelimitedReadStatus::Malformed)
        return;
    if (status != DelimitedReadStatus::Done)
        std::abort();
    const DelimitedLimits limits = fuzzLimits();
    if (table.columnCount() < 1 || table.columnCount() > limits.maxColumns)
        std::abort();
    const QLocale locale;
    QSet<QString> names;
    for (const QString &name : table.header) {
        if (name.trimmed().isEmpty() || names.contains(locale.toLower(name)))
            std::abort();
        names.insert(locale.toLower(name));
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        const QStringList row = table.row(r);
        if (row.size() > table.columnCount())
            std::abort();
        for (const QString &cell : row)
            if (cell.size() > limits.maxCellLength)
                std::abort();
    }
    if (holdsLineBreaks(table))
        return;
    DelimitedTable again;
    if (read(written(table, separator), separator, &again) != DelimitedReadStatus::Done)
        std::abort();
    if (again.header != table.header || again.rowCount() != table.rowCount())
        std::abort();
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            if (again.cell(r, c) != table.cell(r, c))
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_delimited";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
