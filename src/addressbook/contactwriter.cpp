/*
 * Writes a contact's free fields and the custom title derived from them. `append` works out the
 * title first, so that it goes in with the new row, and then writes the fields; `replaceFields`
 * deletes and rewrites the fields and then updates the title. Both load the title settings before
 * they write anything. A failure midway leaves the earlier writes in place, so the caller has to
 * roll back its transaction.
 */
#include "addressbook/contactwriter.h"

#include <QSqlError>

ContactWriter::ContactWriter(Database &db) : m_db(db), m_records(db, AddressBookTable), m_fields(db, FieldsTable) {}

bool ContactWriter::fail(const QString &error)
{
    // The text is never left empty, so a caller has something to show. The constant false lets the
    // methods here end with `return fail(...)`.
    m_lastError = error.isEmpty() ? QStringLiteral("The database refused the change.") : error;
    m_db.setLastError(m_lastError);
    return false;
}

bool ContactWriter::loadSettings()
{
    // A separate flag, because the settings may legitimately be absent and that answer is
    // remembered too. A failed read leaves it unset, so the next call tries again. Settings
    // changed after the first read are not seen by this writer.
    if (m_settingsRead)
        return true;
    ReadResult<std::optional<CustomTitleSettings>> settings = CustomTitleSettings::read(m_db);
    if (settings.failed())
        return fail(settings.error());
    m_settings = *settings;
    m_settingsRead = true;
    return true;
}

std::optional<QString> ContactWriter::customTitle(const QString &title, const QList<ContactFieldValue> &fields) const
{
    // None means that `CustomTitle` is left out of the write, so `replaceFields` then keeps the
    // stored one.
    if (!m_settings || m_settings->names.isEmpty())
        return std::nullopt;
    QList<CustomTitleRule::Field> written;
    for (const ContactFieldValue &f : fields) {
        if (!f.name.isEmpty())
            written.append({f.name, f.contents});
    }
    return CustomTitleRule::apply(written, *m_settings, title);
}

bool ContactWriter::appendFields(qint64 id, const QList<ContactFieldValue> &fields)
{
    const QString owner = QString::number(id);
    int rno = 0;
    for (const ContactFieldValue &f : fields) {
        if (f.name.isEmpty())
            continue;
        ++rno;
        RowValues field;
        field.setText(QStringLiteral("OwnerID"), owner);
        // The counter advances for every named field, even one that brings its own number: fields
        // with none, 10 and none are stored as 1, 10 and 3.
        field.setInt(QStringLiteral("RNo"), f.rno.value_or(rno));
        field.setText(QStringLiteral("FieldName"), f.name);
        if (!f.contents.isEmpty())
            field.setText(QStringLiteral("Contents"), f.contents);
        field.setText(QStringLiteral("AsTitle"), f.asTitle ? QStringLiteral("1") : QStringLiteral("0"));
        if (!m_fields.append(field))
            return fail(m_fields.lastError());
    }
    return true;
}

std::optional<qint64> ContactWriter::append(RowValues record, const QString &title,
                                            const QList<ContactFieldValue> &fields)
{
    m_lastError.clear();
    if (!loadSettings())
        return std::nullopt;
    if (!record.find(QStringLiteral("OwnerID")))
        record.setText(QStringLiteral("OwnerID"), QStringLiteral("0"));
    if (!record.find(QStringLiteral("Type")))
        record.setText(QStringLiteral("Type"), QStringLiteral("1"));
    if (const std::optional<QString> custom = customTitle(title, fields))
        record.setText(QStringLiteral("CustomTitle"), *custom);
    const std::optional<qint64> id = m_records.append(record);
    // `fail` is called for its effect only. Returning its false directly would convert to an
    // optional holding ID 0, which a caller would take for success.
    if (!id)
        return fail(m_records.lastError()), std::nullopt;
    // A new ID is never below the table's highest, but fields left by a deleted record of the
    // same ID text would join the new one: written anew.
    if (!deleteFields(*id) || !appendFields(*id, fields))
        return std::nullopt;
    return id;
}

bool ContactWriter::deleteFields(qint64 id)
{
    if (!m_deletePrepared) {
        m_deleteFields = m_db.query();
        if (!m_deleteFields.prepare(QStringLiteral("DELETE FROM AddressBookFields WHERE OwnerID = ?")))
            return fail(m_deleteFields.lastError().text());
        m_deletePrepared = true;
    }
    // The delete runs as a raw query and not through the `Database` update calls, so the check for
    // refused writes and the note of a failure are made here by hand.
    if (m_db.refusesWrites())
        return fail(m_db.lastError());
    // Bound as text, the form in which `appendFields` stores the owner.
    m_deleteFields.bindValue(0, QString::number(id));
    if (!m_deleteFields.exec()) {
        m_db.noteWriteFailure(m_deleteFields.lastError());
        return fail(m_deleteFields.lastError().text());
    }
    // Releases the statement, so that it can be bound and run again for the next record.
    m_deleteFields.finish();
    return true;
}

bool ContactWriter::replaceFields(qint64 id, const QString &title, const QList<ContactFieldValue> &fields)
{
    m_lastError.clear();
    // The order matters: unreadable settings stop the call before anything is deleted, and
    // deleting after the append would remove the new fields as well.
    if (!loadSettings() || !deleteFields(id) || !appendFields(id, fields))
        return false;
    if (const std::optional<QString> custom = customTitle(title, fields)) {
        RowValues values;
        values.setText(QStringLiteral("CustomTitle"), *custom);
        if (m_db.updateById(AddressBookTable, id, values) != WriteResult::Ok)
            return fail(m_db.lastError());
    }
    return true;
}
