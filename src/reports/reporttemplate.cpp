/*
 * Stores a report template as a one-row data packet, reads it back, and lists the templates of one
 * owner in a folder. Reading loads the file into a table, then takes each field through a helper
 * that gives nothing for a missing or wrongly typed one, so a single bad field rejects the whole
 * template. Writing uses the same field names, so both directions must change together. The
 * listing parses each candidate in full but keeps only path and caption.
 */
#include "reports/reporttemplate.h"

#include "data/datapacket.h"
#include "richtext/storeddocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>

namespace {

const QString ownerField = QStringLiteral("ReportOwner");
const QString captionField = QStringLiteral("TemplateCaption");
const QString headerField = QStringLiteral("Header");
const QString detailsField = QStringLiteral("Details");
const QString footerField = QStringLiteral("Footer");

std::optional<QString> textOf(const DataTable &table, const QString &field)
{
    const int index = table.fieldIndex(field);
    if (index < 0 || !table.fields().at(index).isText())
        return std::nullopt;
    const QVariant value = table.value(0, index);
    // A null value still counts as present and becomes an empty string; only a missing or non-text
    // field gives none.
    return value.isNull() ? QString() : value.toString();
}

std::optional<QByteArray> sectionOf(const DataTable &table, const QString &field)
{
    const int index = table.fieldIndex(field);
    if (index < 0)
        return std::nullopt;
    const FieldType type = table.fields().at(index).type;
    if (type != FieldType::Binary && type != FieldType::Graphic)
        return std::nullopt;
    const QByteArray bytes = table.value(0, index).toByteArray();
    // An empty section is valid, so it returns an empty array rather than none, which would reject
    // the template.
    if (bytes.isEmpty())
        return QByteArray();
    // A section the reader takes only as plain text would print the wrong thing.
    QTextDocument probe;
    if (!RichText::isStoredDocument(bytes) || RichText::loadDocument(bytes, &probe) != RichText::LoadResult::Document)
        return std::nullopt;
    return bytes;
}

} // namespace

namespace ReportTemplates {

std::optional<ReportTemplate> read(const QString &path)
{
    const QFileInfo info(path);
    // Checked before parsing, so an oversized file is never loaded; exactly 64 MiB still passes.
    if (!info.isFile() || info.size() > maxFileSize)
        return std::nullopt;
    DataTable table;
    if (!readDataPacketFile(path, &table).ok || table.rowCount() < 1)
        return std::nullopt;
    const std::optional<QString> owner = textOf(table, ownerField);
    const std::optional<QString> caption = textOf(table, captionField);
    if (!owner || !caption)
        return std::nullopt;
    const std::optional<QByteArray> header = sectionOf(table, headerField);
    // Each section is read only if the one before was accepted, so a footer proves all three and
    // the dereferences below are valid.
    const std::optional<QByteArray> details = header ? sectionOf(table, detailsField) : std::nullopt;
    const std::optional<QByteArray> footer = details ? sectionOf(table, footerField) : std::nullopt;
    if (!footer)
        return std::nullopt;
    return ReportTemplate{*owner, *caption, *header, *details, *footer};
}

bool write(const QString &path, const ReportTemplate &reportTemplate, QString *error)
{
    DataTable table({{ownerField, FieldType::String, 30},
                     {captionField, FieldType::String, 100},
                     {headerField, FieldType::Binary, 0},
                     {detailsField, FieldType::Binary, 0},
                     {footerField, FieldType::Binary, 0}});
    // Empty sections are stored as null, which sectionOf() turns back into an empty array.
    auto blob = [](const QByteArray &bytes) { return bytes.isEmpty() ? QVariant() : QVariant(bytes); };
    table.appendRow({reportTemplate.owner, reportTemplate.caption, blob(reportTemplate.header),
                     blob(reportTemplate.details), blob(reportTemplate.footer)});
    return writeDataPacketFile(path, table, error);
}

} // namespace ReportTemplates

TemplateList TemplateList::load(const QString &folder, const QString &owner)
{
    TemplateList list;
    QDir dir(folder);
    // QDir takes an empty path as the current directory, so without the first test that would be
    // listed.
    if (folder.isEmpty() || !dir.exists())
        return list;
    // Any case of the extension, then one order on every machine.
    QStringList names;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.endsWith(QStringLiteral(".rep"), Qt::CaseInsensitive))
            names.append(name);
    // QString's operator compares code units, not locale: "B.rep" (0x42) comes before "a.rep"
    // (0x61).
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        const std::optional<ReportTemplate> read = ReportTemplates::read(path);
        if (read && read->owner == owner)
            list.m_entries.append({path, read->caption});
    }
    return list;
}
