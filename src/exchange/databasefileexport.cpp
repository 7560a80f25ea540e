#include "exchange/databasefileexport.h"

#include "data/database.h"
#include "data/databasefaulttext.h"
#include "data/rowappender.h"
#include "data/schema.h"
#include "exchange/importrun.h"
#include "exchange/recordcopy.h"
#include "exchange/samefile.h"
#include "platform/atomicfile.h"
#include "platform/filefaulttext.h"
#include "shell/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

DatabaseExportWriter::Result failure(const QString &why)
{
    QString text = uiText("Export error message 1", "Cannot create new database.");
    // Whichever step met a full disk, SQLite's words for it become the user's.
    const QString cause = databaseCauseText(why);
    if (!why.isEmpty())
        text += QLatin1Char('\n') + (cause.isEmpty() ? why : cause);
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


// The attachment name of the new file on the source connection.
const QString kOut = QStringLiteral("abx_out");

// Whether the rows of `kind` can be copied by SQLite itself, file to file: appointments and
// address records, whose columns travel as stored (a birthday as its day), never passwords,
// which keep the marker of the file they came from. A read-only connection, an open
// transaction (ATTACH is refused inside one) or a birthday that is not a number keep the
// row-by-row copy, which handles all of them.
bool copiesInSql(Database &source, const ExportSelection &selection, RecordKind kind)
{
    if (kind != RecordKind::Appointment && kind != RecordKind::Address)
        return false;
    if (source.inTransaction())
        return false;
    ReadResult<QList<Row>> queryOnly = source.readRows(QStringLiteral("PRAGMA query_only"));
    if (queryOnly.failed() || queryOnly->isEmpty() || queryOnly->first().value(0).toLongLong() != 0)
        return false;
    if (kind == RecordKind::Address) {
        const ExportSelection::Query ids = selection.query({QStringLiteral("ID")});
        // Only numbers in a sane range are cut to their day in SQL; text takes the slow path.
        const QString sql = QStringLiteral("SELECT count(*) FROM (%1) WHERE ID IN (SELECT ID FROM AddressBook WHERE "
                                           "Birthday IS NOT NULL AND (typeof(Birthday) NOT IN ('integer', 'real') "
                                           "OR abs(Birthday) >= 1e15))")
                                .arg(ids.sql);
        ReadResult<QList<Row>> count = source.readRows(sql, ids.values);
        if (count.failed() || count->isEmpty() || count->first().value(0).toLongLong() != 0)
            return false;
    }
    return true;
}

// Detaches the new file from the source connection on every path.
struct Attachment
{
    Database &db;
    bool attached = false;
    ~Attachment()
    {
        if (attached)
            db.exec(QStringLiteral("DETACH DATABASE %1").arg(kOut));
    }
};

// The same copy as `fill`, run by SQLite between the source and the new file attached to it:
// the new IDs follow the source IDs' order from 1, as the appender gives them, and the free
// fields are linked to them.
bool fillInSql(Database &source, const QString &file, const ExportSelection &selection,
               const std::function<void(int, int)> &progress, QString *error)
{
    const RecordKind kind = kindOf(selection.page);
    const QString table = RecordCopy::tableOf(kind);
    QStringList names;
    QStringList values;
    for (const RecordCopy::Column &column : RecordCopy::columnsOf(kind)) {
        const QString name = QLatin1String(column.name);
        names.append(name);
        switch (column.carry) {
        case RecordCopy::Carry::TopLevel:
            values.append(QStringLiteral("'0'"));
            break;
        case RecordCopy::Carry::DatePart:
            // floor() as a real, as the row copy writes it; only numbers get here.
            values.append(QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE CAST(CAST(%1 AS INTEGER) - (%1 < "
                                         "CAST(%1 AS INTEGER)) AS REAL) END")
                              .arg(name));
            break;
        case RecordCopy::Carry::Stored:
            values.append(name);
            break;
        }
    }
    const ExportSelection::Query count = selection.query({QStringLiteral("count(*)")});
    ReadResult<QList<Row>> counted = source.readRows(count.sql, count.values);
    if (counted.failed()) {
        *error = counted.error();
        return false;
    }
    const int total = counted->isEmpty() ? 0 : int(counted->first().value(0).toLongLong());
    if (progress)
        progress(0, total);

    Attachment attachment{source};
    if (!source.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(kOut), {file})) {
        *error = source.lastError();
        return false;
    }
    attachment.attached = true;
    {
        Transaction transaction(source);
        if (!transaction.isActive()) {
            *error = source.lastError();
            return false;
        }
        if (!source.exec(QStringLiteral("INSERT INTO %1.PasswordProtection (KeyId, KeyCheck) "
                                        "SELECT KeyId, KeyCheck FROM main.PasswordProtection ORDER BY ID")
                             .arg(kOut))) {
            *error = source.lastError();
            return false;
        }
        // The chosen rows numbered in ID order: the new ID of each.
        QStringList picked{QStringLiteral("ID AS OldID")};
        QStringList aliases;
        for (qsizetype i = 0; i < values.size(); ++i) {
            picked.append(values.at(i) + QStringLiteral(" AS c%1").arg(i));
            aliases.append(QStringLiteral("c%1").arg(i));
        }
        const ExportSelection::Query chosen = selection.query(picked);
        const QString sql = QStringLiteral("INSERT INTO %1.%2 (ID, %3) SELECT row_number() OVER (ORDER BY OldID), %4 "
                                           "FROM (%5) ORDER BY OldID")
                                .arg(kOut, table, names.join(QStringLiteral(", ")), aliases.join(QStringLiteral(", ")),
                                     chosen.sql);
        if (!source.exec(sql, chosen.values)) {
            *error = source.lastError();
            return false;
        }
        if (kind == RecordKind::Address) {
            const ExportSelection::Query ids = selection.query({QStringLiteral("ID")});
            QStringList fieldNames;
            for (const RecordCopy::Column &column : RecordCopy::fieldColumns())
                fieldNames.append(QStringLiteral("f.") + QLatin1String(column.name));
            QString fieldList = fieldNames.join(QStringLiteral(", "));
            QString targetList = fieldList;
            targetList.remove(QStringLiteral("f."));
            // OwnerID holds the record's ID as its own text; each record's fields in RNo order.
            const QString sql =
                QStringLiteral("INSERT INTO %1.AddressBookFields (OwnerID, %2) "
                               "SELECT CAST(s.NewID AS TEXT), %3 FROM (SELECT row_number() OVER (ORDER BY ID) AS NewID, ID "
                               "FROM (%4)) s JOIN main.AddressBookFields f ON f.OwnerID = CAST(s.ID AS TEXT) "
                               "ORDER BY s.NewID, f.RNo, f.ID")
                    .arg(kOut, targetList, fieldList, ids.sql);
            if (!source.exec(sql, ids.values)) {
                *error = source.lastError();
                return false;
            }
        }
        if (!transaction.commit()) {
            *error = source.lastError();
            return false;
        }
    }
    if (progress)
        progress(total, total);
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
    // The new file is made beside the target under a name of its own and takes the target's
    // place in one step: the old target stays whole until then.
    AtomicFile file(target);
    if (!file.prepare())
        return failure(fileFaultText(file.fault(), file.errorString()));
    const QString temporary = file.temporaryPath();
    QString why;
    if (!createEmptyDatabase(temporary, &why))
        return failure(why);
    // A fault SQLite met inside a transaction, which its own text may not name.
    const auto writeFailure = [&why](Database &written) {
        const QString fault = storageFaultText(written.storageFault());
        return failure(fault.isEmpty() ? why : fault);
    };
    if (copiesInSql(source, selection, kindOf(selection.page))) {
        source.forgetStorageFault();
        if (!fillInSql(source, temporary, selection, progress, &why))
            return writeFailure(source);
    } else {
        Database out;
        const OpenResult opened = out.open(temporary, false);
        if (!opened.ok())
            return failure(opened.error);
        if (!fill(source, out, selection, progress, &why))
            return writeFailure(out);
        out.close();
    }
    if (!file.commit())
        return failure(fileFaultText(file.fault(), file.errorString()));
    return {true, {}};
}
