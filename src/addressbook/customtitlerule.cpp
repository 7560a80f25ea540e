/*
 * Turns the free fields of address book records into custom titles and stores them for the whole
 * book. The settings come from the first preferences row through `read()`; `run()` writes them
 * back, loads all records and fields into memory, then updates the records one by one inside a
 * single transaction. `build()` holds the rule for choosing values, and both `apply()` for one
 * title and `run()` for the whole book go through it, so a change there affects both.
 */
#include "addressbook/customtitlerule.h"

#include "addressbook/fieldlist.h"

#include <QMap>

QString CustomTitleSettings::fieldsText() const
{
    QString text;
    for (const QString &name : names)
        text += name + QStringLiteral("\r\n");
    return text;
}

// Three results are kept apart: a failure when the query or the first step fails, an empty
// optional when the table has no row, and otherwise the settings.
ReadResult<std::optional<CustomTitleSettings>> CustomTitleSettings::read(Database &db)
{
    using Result = ReadResult<std::optional<CustomTitleSettings>>;
    Cursor c = db.select(QStringLiteral("SELECT ID, Val2, Val3, Fields FROM ABPreferences ORDER BY ID LIMIT 1"));
    if (!c.isValid())
        return Result::failure(db.lastError());
    if (!c.next())
        return c.hasError() ? Result::failure(c.errorText()) : Result(std::nullopt);
    CustomTitleSettings s;
    s.rowId = c.id();
    // The trim only tests for blank lines. The name itself is kept untrimmed, because `build()`
    // compares names exactly and a stored field name may have outer blanks.
    for (const QString &line : FieldList::lines(c.text(QStringLiteral("Fields"))))
        if (!line.trimmed().isEmpty())
            s.names.append(line);
    s.commaSeparator = c.text(QStringLiteral("Val2")) == QLatin1String("1");
    s.fallBack = c.text(QStringLiteral("Val3")) == QLatin1String("Y");
    return Result(std::optional<CustomTitleSettings>(s));
}

// `rowId` must come from `read()`, as the update addresses the row by that ID.
bool CustomTitleSettings::write(Database &db) const
{
    RowValues values;
    values.setText(QStringLiteral("Val2"), commaSeparator ? QStringLiteral("1") : QStringLiteral("0"));
    values.setText(QStringLiteral("Val3"), fallBack ? QStringLiteral("Y") : QStringLiteral("N"));
    values.setText(QStringLiteral("Fields"), fieldsText());
    return db.updateById(QStringLiteral("ABPreferences"), rowId, values) == WriteResult::Ok;
}

namespace CustomTitleRule {

QString firstLine(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
        ++end;
    return text.left(end);
}

// The order of `names` decides the order of the title, not the order of the fields. With names
// City, Phone, the separator ", " and the fields Phone "12" and City "Rome\r\nItaly", the result
// is "Rome, 12". A name listed twice adds its value twice.
QString build(const QList<Field> &fields, const QStringList &names, const QString &separator)
{
    QString result;
    for (const QString &name : names) {
        for (const Field &f : fields) {
            if (f.name != name)
                continue;
            const QString value = firstLine(f.contents);
            // An empty first line does not end the search: a later field of the same name may
            // still supply the value.
            if (value.isEmpty())
                continue;
            // The separator goes in only before a further value, so names without a value leave no
            // doubled or leading separator.
            if (!result.isEmpty())
                result += separator;
            result += value;
            break;
        }
    }
    return result;
}

QString apply(const QList<Field> &fields, const CustomTitleSettings &settings, const QString &title)
{
    const QString result = build(fields, settings.names, settings.separator());
    // The cut comes after the choice, so a title taken as the fall-back is held to the same width
    // as a built one.
    return (result.isEmpty() && settings.fallBack ? title : result).left(CustomTitleMaxLength);
}

} // namespace CustomTitleRule

namespace CustomTitleBuild {

ReadResult<QStringList> fieldNames(Database &db)
{
    Cursor c = db.select(QStringLiteral("SELECT OwnerID, FieldName FROM AddressBookFields ORDER BY ID"));
    if (!c.isValid())
        return ReadResult<QStringList>::failure(db.lastError());
    // The key is the case-folded name, which gives the sorting, and the value is the spelling to
    // show. Rows come by ID, so of "phone" and a later "Phone" only "phone" is kept.
    QMap<QString, QString> byFolded;
    while (c.next()) {
        bool ok = false;
        const qint64 owner = c.text(QStringLiteral("OwnerID")).trimmed().toLongLong(&ok);
        if (!ok || owner < 0)
            continue;
        const QString name = c.text(QStringLiteral("FieldName"));
        if (name.isEmpty())
            continue;
        const QString folded = name.toCaseFolded();
        if (!byFolded.contains(folded))
            byFolded.insert(folded, name);
    }
    // `next()` returns false both at the end and on an error, so a partial list must be ruled out
    // here.
    if (c.hasError())
        return ReadResult<QStringList>::failure(c.errorText());
    return QStringList(byFolded.values());
}

Outcome run(Database &db, const CustomTitleSettings &settings, bool replaceTitles,
            const std::function<void(int, int)> &progress)
{
    Outcome out;
    // Suits only failures that the database object reports. Cursor and field-read errors are
    // copied from their own objects below.
    auto fail = [&] {
        out.error = db.lastError();
        return out;
    };
    Transaction transaction(db);
    if (!transaction.isActive() || !settings.write(db))
        return fail();

    // Everything is read before the first write: the rows are then written by ID only.
    struct Record
    {
        qint64 id;
        // Folders stay in the list so that the progress and the record count include them; they
        // are skipped when titles are written.
        bool folder;
        QString title;
    };
    QList<Record> records;
    {
        Cursor c = db.select(QStringLiteral("SELECT ID, Type, Title FROM AddressBook ORDER BY ID"));
        if (!c.isValid())
            return fail();
        while (c.next())
            records.append({c.id(), c.text(QStringLiteral("Type")) == QLatin1String("0"),
                            c.text(QStringLiteral("Title"))});
        if (c.hasError()) {
            out.error = c.errorText();
            return out;
        }
    }
    ReadResult<QHash<qint64, QList<Row>>> allFields = db.allAddressBookFields();
    if (allFields.failed()) {
        out.error = allFields.error();
        return out;
    }

    const int total = int(records.size());
    if (progress)
        progress(0, total);
    const QString table = QStringLiteral("AddressBook");
    for (int i = 0; i < total; ++i) {
        const Record &r = records[i];
        if (!r.folder) {
            QList<CustomTitleRule::Field> fields;
            for (const Row &row : allFields->value(r.id))
                fields.append({row.text(QStringLiteral("FieldName")), row.text(QStringLiteral("Contents"))});
            // `apply()` is not used here because its result hides whether the text was built or is
            // the fall-back. Only a built text may replace `Title` and clear the marks.
            const QString result =
                CustomTitleRule::build(fields, settings.names, settings.separator()).left(CustomTitleMaxLength);
            RowValues values;
            if (result.isEmpty()) {
                // Nothing to replace the title with: title and marks stay.
                values.setText(QStringLiteral("CustomTitle"),
                               settings.fallBack ? r.title.left(CustomTitleMaxLength) : QString(QLatin1String("")));
            } else {
                values.setText(QStringLiteral("CustomTitle"), result);
                if (replaceTitles) {
                    values.setText(QStringLiteral("Title"), result);
                    // The marks go because the title no longer comes from the ticked fields. This
                    // runs before the record's own update, and a failure of either ends the run
                    // before the commit.
                    if (!db.exec(QStringLiteral("UPDATE AddressBookFields SET AsTitle = '0' "
                                                "WHERE OwnerID = ? AND AsTitle = '1'"),
                                 {QString::number(r.id)}))
                        return fail();
                }
            }
            if (db.updateById(table, r.id, values) != WriteResult::Ok)
                return fail();
        }
        if (progress)
            progress(i + 1, total);
    }
    if (!transaction.commit())
        return fail();
    out.ok = true;
    out.records = total;
    return out;
}

} // namespace CustomTitleBuild
