#include "exchange/delimitedtext.h"

#include "data/datapacket.h"
#include "data/moment.h"

#include <QFileInfo>
#include <QSaveFile>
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

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString cellText(const FieldDef &field, const QVariant &value, const DelimitedTextFormat &format)
{
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Date: return value.toDate().toString(format.dateFormat);
    case FieldType::Time: return format.locale.toString(value.toTime(), format.timeFormat);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.date().toString(format.dateFormat) + u' ' + format.locale.toString(dt.time(), format.timeFormat);
    }
    case FieldType::Memo:
    case FieldType::WideMemo: {
        QStringList lines = linesOf(value.toString());
        if (lines.size() > 1 && lines.constLast().isEmpty())
            lines.removeLast();
        return lines.join(CrLf);
    }
    default:
        return linesOf(value.toString()).join(CrLf);
    }
}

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

QByteArray delimitedTextBytes(const DataTable &table, const DelimitedTextFormat &format)
{
    QString text;
    const QList<FieldDef> &fields = table.fields();
    QStringList cells;
    cells.reserve(fields.size());
    for (const FieldDef &field : fields)
        cells.append(quoted(field.name));
    text += cells.join(u',') + CrLf;
    for (int row = 0; row < table.rowCount(); ++row) {
        cells.clear();
        for (int f = 0; f < table.fieldCount(); ++f) {
            const QString cell = cellText(fields[f], table.value(row, f), format);
            cells.append(cell.isEmpty() ? QString() : quoted(cell));
        }
        text += cells.join(u',') + CrLf;
    }
    return text.toUtf8();
}

bool writeDelimitedText(const QString &path, const DataTable &table, const DelimitedTextFormat &format, QString *error)
{
    const auto failWith = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QByteArray bytes = delimitedTextBytes(table, format);
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(file.errorString());
    // A replaced file keeps its permissions; a new one holds the user's data and is theirs alone.
    if (isNew && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString message = file.errorString();
        file.cancelWriting();
        return failWith(message);
    }
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        const QString message = file.errorString();
        file.cancelWriting();
        return failWith(message);
    }
    if (!file.commit())
        return failWith(file.errorString());
    return true;
}
