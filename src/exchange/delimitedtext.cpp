#include "exchange/delimitedtext.h"

#include "data/exportrules.h"

#include "data/datapacket.h"
#include "data/moment.h"

#include <QFileInfo>
#include <QHash>
#include <QTime>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The lines of a text split at CR LF, lone CR and lone LF.
QStringList linesOf(const QString &text)
{
    QString unified = text;
    unified.replace(CrLf, QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

bool hasLineBreak(const QString &text) { return text.contains(u'\n') || text.contains(u'\r'); }

// Appends a non-empty cell in double quotes with its double quotes doubled; nothing for an empty one.
void appendCell(QByteArray &out, const QString &text)
{
    if (text.isEmpty())
        return;
    out += '"';
    if (text.contains(u'"')) {
        QString doubled = text;
        doubled.replace(u'"', QStringLiteral("\"\""));
        out += doubled.toUtf8();
    } else {
        out += text.toUtf8();
    }
    out += '"';
}

// Dates and times repeat over thousands of rows: each is formatted once.
class CellFormatter
{
public:
    explicit CellFormatter(const DelimitedTextFormat &format) : m_format(format) {}

    // A text cell is neutralised: a spreadsheet runs none as a formula.
    QString text(const FieldDef &field, const QVariant &value)
    {
        if (value.isNull())
            return {};
        switch (field.type) {
        case FieldType::String:
        case FieldType::WideString:
        case FieldType::Memo:
        case FieldType::WideMemo:
        {
            const QString shown = plain(field, value);
            QString written = neutralizeFormulaCell(shown);
            if (written.size() != shown.size())
                ++m_neutralized;
            return written;
        }
        default:
            return plain(field, value);
        }
    }

private:
    QString plain(const FieldDef &field, const QVariant &value)
    {
        switch (field.type) {
        case FieldType::Date: return date(value.toDate());
        case FieldType::Time: return time(value.toTime());
        case FieldType::DateTime: {
            const QDateTime dt = value.toDateTime();
            return date(dt.date()) + u' ' + time(dt.time());
        }
        case FieldType::Memo:
        case FieldType::WideMemo: {
            const QString s = value.toString();
            if (!hasLineBreak(s))
                return s;
            QStringList lines = linesOf(s);
            // A trailing line break adds no empty line.
            if (lines.size() > 1 && lines.constLast().isEmpty())
                lines.removeLast();
            return lines.join(CrLf);
        }
        default: {
            const QString s = value.toString();
            return hasLineBreak(s) ? linesOf(s).join(CrLf) : s;
        }
        }
    }

    QString date(QDate d)
    {
        auto it = m_dates.constFind(d.toJulianDay());
        if (it == m_dates.constEnd())
            it = m_dates.insert(d.toJulianDay(), d.toString(m_format.dateFormat));
        return *it;
    }
    QString time(QTime t)
    {
        auto it = m_times.constFind(t.msecsSinceStartOfDay());
        if (it == m_times.constEnd())
            it = m_times.insert(t.msecsSinceStartOfDay(), m_format.locale.toString(t, m_format.timeFormat));
        return *it;
    }

public:
    // Text cells written with an apostrophe in front.
    int neutralized() const { return m_neutralized; }

private:
    const DelimitedTextFormat &m_format;
    int m_neutralized = 0;
    QHash<qint64, QString> m_dates;
    QHash<int, QString> m_times;
};

} // namespace

DelimitedTextFormat DelimitedTextFormat::fromLocale(const QLocale &locale, const QString &listDateFormat)
{
    // The separator is the first character of the short date format that is not part of a field.
    QChar separator = u'/';
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && c != u'\'' && !c.isSpace()) {
            separator = c;
            break;
        }
    }
    DelimitedTextFormat format;
    QString dateFormat = listDateFormat.isEmpty() ? QStringLiteral("mm/dd/yyyy") : listDateFormat;
    dateFormat.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    dateFormat.replace(u'/', separator);
    format.dateFormat = dateFormat;
    format.timeFormat = naiveTimeFormat(locale, QLocale::LongFormat);
    format.locale = locale;
    return format;
}

QByteArray delimitedTextBytes(const DataTable &table, const DelimitedTextFormat &format, int *neutralized)
{
    int names = 0;
    QByteArray out;
    out.reserve(qsizetype(table.rowCount() + 1) * 64 * qMax(1, table.fieldCount()) / 4);
    const QList<FieldDef> &fields = table.fields();
    for (int f = 0; f < fields.size(); ++f) {
        if (f)
            out += ',';
        // Names are quoted even when empty; a free field's name is the user's text.
        out += '"';
        QString name = neutralizeFormulaCell(fields[f].name);
        if (name.size() != fields[f].name.size())
            ++names;
        out += name.replace(u'"', QStringLiteral("\"\"")).toUtf8();
        out += '"';
    }
    out += "\r\n";
    CellFormatter cells(format);
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int f = 0; f < table.fieldCount(); ++f) {
            if (f)
                out += ',';
            appendCell(out, cells.text(fields[f], table.value(row, f)));
        }
        out += "\r\n";
    }
    if (neutralized)
        *neutralized = names + cells.neutralized();
    return out;
}

bool writeDelimitedText(const QString &path, const DataTable &table, const DelimitedTextFormat &format, QString *error,
                        int *neutralized)
{
    return saveUserFile(path, delimitedTextBytes(table, format, neutralized), error);
}
