#include "exchange/databasefileexport.h"

#include "data/database.h"
#include "data/rowappender.h"
#include "data/schema.h"
#include "exchange/recordcopy.h"
#include "exchange/samefile.h"
#include "shell/texts.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

RecordKind kindOf(MainPage page)
{
    switch (page) {
    case MainPage::AddressBook:
        return RecordKind::Address;
    case MainPage::Passwords:
        return RecordKind::Password;
    case MainPage::Notes:
        return RecordKind::Note;
    default:
        return RecordKind::Appointment;
    }
}

// Removes the temporary file unless it became the target.
struct TemporaryFile
{
    QString path;
    bool kept = false;
    ~TemporaryFile()
    {
        if (!kept && !path.isEmpty()) {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    }
};

DatabaseExportWriter::Result failure(const QString &why)
{
    QString text = uiText("Export error message 1", "Cannot create new database.");
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
    return {false, text};
}

// Fills the new file; false with `error` on any failure (the caller drops the file).
bool fill(Database &source, Database &out, const ExportSelection &selection,
          const std::function<void(int, int)> &progress, QString *error)
{
    const RecordKind kind = kindOf(selection.page);
    QList<Row> rows;
    if (!selection.read(source, &rows, error))
        return false;
    QHash<qint64, QList<Row>> fields;
    if (kind == RecordKind::Address) {
        ReadResult<QHash<qint64, QList<Row>>> read = source.allAddressBookFields();
        if (read.failed()) {
            *error = read.error();
            return false;
        }
        fields = std::move(read).value();
    }
    ReadResult<QList<Row>> marker = source.readRows(QStringLiteral("SELECT KeyId, KeyCheck FROM PasswordProtection"));
    if (marker.failed()) {
        *error = marker.error();
        return false;
    }
    const int total = int(rows.size());
    if (progress)
        progress(0, total);
    Transaction transaction(out);
    if (!transaction.isActive()) {
        *error = out.lastError();
        return false;
    }
    RowAppender markers(out, QStringLiteral("PasswordProtection"));
    for (const Row &row : *marker) {
        RowValues values;
        values.setStored(QStringLiteral("KeyId"), row.rawValue(QStringLiteral("KeyId")));
        values.setStored(QStringLiteral("KeyCheck"), row.rawValue(QStringLiteral("KeyCheck")));
        if (!markers.append(values)) {
            *error = markers.lastError();
            return false;
        }
    }
    RowAppender records(out, RecordCopy::tableOf(kind));
    RowAppender fieldRows(out, QStringLiteral("AddressBookFields"));
    QStringList fieldNames;
    for (const RecordCopy::Column &column : RecordCopy::fieldColumns())
        fieldNames.append(QLatin1String(column.name));
    int done = 0;
    const QList<int> positions = rows.isEmpty() ? QList<int>() : RecordCopy::positionsOf(kind, rows.first());
    for (const Row &row : rows) {
        const std::optional<qint64> id = records.append(RecordCopy::valuesOf(kind, row, positions));
        if (!id) {
            *error = records.lastError();
            return false;
        }
        if (kind == RecordKind::Address) {
            const qint64 oldId = row.rawValue(QStringLiteral("ID")).toLongLong();
            const QString owner = QString::number(*id);
            for (const Row &field : fields.value(oldId)) {
                RowValues values;
                values.reserve(fieldNames.size() + 1);
                values.setText(QStringLiteral("OwnerID"), owner);
                for (const QString &name : fieldNames)
                    values.addStored(name, field.rawValue(name));
                if (!fieldRows.append(values)) {
                    *error = fieldRows.lastError();
                    return false;
                }
            }
        }
        if (progress)
            progress(++done, total);
    }
    if (!transaction.commit()) {
        *error = out.lastError();
        return false;
    }
    return true;
}

} // namespace

DatabaseExportWriter::Result DatabaseFileExportWriter::write(Database &source, const ExportSelection &selection,
                                                             const QString &target,
                                                             const std::function<void(int, int)> &progress)
{
    // Never replace the open database, by whatever path it is named.
    if (isSameFile(target, source.path()))
        return {false, uiText("Export error message 3", "Cannot export database to itself.")};
    const QFileInfo info(target);
    TemporaryFile temporary;
    temporary.path = info.absolutePath() + QStringLiteral("/.") + info.fileName()
                     + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate64(), 0, 36);
    QString why;
    if (!createEmptyDatabase(temporary.path, &why)) {
        temporary.path.clear(); // nothing was left behind
        return failure(why);
    }
    {
        Database out;
        const OpenResult opened = out.open(temporary.path, false);
        if (!opened.ok())
            return failure(opened.error);
        if (!fill(source, out, selection, progress, &why))
            return failure(why);
        out.close();
    }
    // One step: the old target stays whole until the new file replaces it.
    if (std::rename(QFile::encodeName(temporary.path).constData(), QFile::encodeName(info.absoluteFilePath()).constData())
        != 0)
        return failure(QString::fromLocal8Bit(std::strerror(errno)));
    temporary.kept = true;
    return {true, {}};
}
