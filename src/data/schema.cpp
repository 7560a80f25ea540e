#include "data/schema.h"

#include "data/connection.h"
#include "data/shownline.h"
#include "platform/apppaths.h"
#include "shell/texts.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using K = ColumnKind;

const QList<ColumnDef> reminderColumns = {
    {"Remind", K::Moment},          {"Remind_Check", K::Text},     {"Remind_Again", K::Text},
    {"Remind_Before", K::Integer},  {"Remind_Before_Val", K::Text}, {"Alarm_Action", K::Text},
    {"Alarm_Tasks", K::Memo},       {"Play_Sound", K::Text},       {"Sound_File", K::Text},
};

const QList<ColumnDef> stickerColumns = {
    {"S_Visible", K::Text}, {"S_Color", K::Integer},  {"S_Left", K::Integer},
    {"S_Top", K::Integer},  {"S_Width", K::Integer},  {"S_Height", K::Integer},
    {"S_OnTop", K::Text},   {"S_Transparency", K::Integer},
};

QList<TableDef> buildSchema()
{
    QList<TableDef> t;
    t.append({"Additional", {{"ID", K::Id}, {"F_Value", K::Text}}});
    t.append({"Tasks",
              QList<ColumnDef>{
                  {"ID", K::Id},           {"OwnerID", K::Text},     {"Type", K::Text},
                  {"Task", K::Text},       {"Description", K::Blob}, {"B_Date", K::Moment},
                  {"End_Date", K::Moment}, {"Priority", K::Text},    {"Completion", K::Integer},
              } + reminderColumns
                  + QList<ColumnDef>{
                      {"Repeat", K::Text},        {"Count_Val", K::Integer}, {"Week_Days", K::Text},
                      {"Day_M", K::Integer},      {"Month_Y", K::Integer},   {"W_NUM", K::Integer},
                      {"DOW", K::Integer},        {"Per_Type", K::Text},     {"Repeat_Count", K::Integer},
                      {"Per_Date", K::Moment},    {"Modified", K::Moment},
                  } + stickerColumns});
    t.append({"AddressBook",
              QList<ColumnDef>{
                  {"ID", K::Id},          {"OwnerID", K::Text},     {"Type", K::Text},
                  {"State", K::Text},     {"Title", K::Text},       {"CustomTitle", K::Text},
                  {"Photo", K::Blob},     {"Birthday", K::Moment},  {"Email", K::Memo},
                  {"Internet", K::Memo},  {"Description", K::Blob},
              } + reminderColumns + QList<ColumnDef>{{"Modified", K::Moment}} + stickerColumns});
    t.append({"AddressBookFields",
              {{"ID", K::Id}, {"OwnerID", K::Text}, {"RNo", K::Integer}, {"FieldName", K::Text},
               {"Contents", K::Memo}, {"AsTitle", K::Text}, {"Type", K::Text},
               {"Anniversary", K::Moment}, {"Remind", K::Text}}});
    t.append({"ABPreferences",
              {{"ID", K::Id}, {"PName", K::Text}, {"Val1", K::Text}, {"Val2", K::Text},
               {"Val3", K::Text}, {"Fields", K::Memo}}});
    t.append({"Passwords",
              QList<ColumnDef>{{"ID", K::Id}, {"OwnerID", K::Text}, {"Type", K::Text}, {"State", K::Text},
               {"Title", K::Text}, {"Location", K::Text}, {"UserNames", K::Text},
               {"AccountID", K::Text}, {"Passwords", K::Text}, {"Description", K::Blob},
               {"Modified", K::Moment}} + stickerColumns});
    t.append({"Notes",
              QList<ColumnDef>{{"ID", K::Id}, {"OwnerID", K::Text}, {"Type", K::Text},
                               {"State", K::Text}, {"Title", K::Text}, {"Notes", K::Blob},
                               {"Modified", K::Moment}} + stickerColumns});
    // Marks a database whose passwords are encrypted: the ID of the key and the key's encryption
    // of a fixed text, which tells whether a key is the right one.
    t.append({"PasswordProtection", {{"ID", K::Id}, {"KeyId", K::Text}, {"KeyCheck", K::Text}}});
    // Kept for the file format: opened with the others, their rows are never used.
    t.append({"Messages", {{"ID", K::Id}}});
    t.append({"Templates",
              {{"ID", K::Id}, {"IsDefault", K::Text}, {"AsTitle", K::Memo}, {"Type1", K::Memo},
               {"Type2", K::Memo}, {"Type3", K::Memo}}});
    // Opened by the import and export connection; nothing reads or writes their rows.
    t.append({"ToDo", {{"ID", K::Id}}});
    t.append({"Events", {{"ID", K::Id}}});
    return t;
}

const char *sqlType(ColumnKind kind)
{
    switch (kind) {
    case K::Id: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case K::Text:
    case K::Memo: return "TEXT";
    case K::Integer: return "INTEGER";
    case K::Moment: return "REAL";
    case K::Blob: return "BLOB";
    }
    return "TEXT";
}

// Partial indexes match the queue and day statements word for word, so the planner uses them.
const char *const indexStatements[] = {
    "CREATE INDEX IF NOT EXISTS Tasks_ReminderQueue ON Tasks (Remind) "
    "WHERE Remind IS NOT NULL AND Remind_Check = 'Y'",
    "CREATE INDEX IF NOT EXISTS AddressBook_ReminderQueue ON AddressBook (Remind) "
    "WHERE Remind IS NOT NULL AND Remind_Check = 'Y'",
    // Covers the begin and end of single appointments (Repeat too: SQLite reads the condition's
    // columns from the index), so the month's marks read no table row.
    "CREATE INDEX IF NOT EXISTS Tasks_SingleSpan ON Tasks (B_Date, End_Date, Repeat) WHERE Repeat = '0'",
    "CREATE INDEX IF NOT EXISTS Tasks_SingleLength ON Tasks (End_Date - B_Date) WHERE Repeat = '0'",
    // The few single appointments over a day long, by their begin: a day's read walks the begins
    // of one day before it for the short ones and of the longest multi-day ones here.
    "CREATE INDEX IF NOT EXISTS Tasks_SingleMultiDay ON Tasks (B_Date, End_Date, Repeat) "
    "WHERE Repeat = '0' AND End_Date > B_Date + 1",
    // Covers every column the recurrence rules read of a series: the series kept in memory and the
    // day test of series read no table row.
    "CREATE INDEX IF NOT EXISTS Tasks_Series ON Tasks (B_Date, End_Date, Per_Date, Repeat, Count_Val, "
    "Week_Days, Day_M, Month_Y, DOW, W_NUM) WHERE Repeat <> '0'",
    "CREATE INDEX IF NOT EXISTS Tasks_Sticker ON Tasks (S_Visible)",
    // The open stickers reopened at every start: normally a handful, found without a table scan.
    "CREATE INDEX IF NOT EXISTS AddressBook_Sticker ON AddressBook (ID) WHERE S_Visible = 'Y'",
    "CREATE INDEX IF NOT EXISTS Notes_Sticker ON Notes (ID) WHERE S_Visible = 'Y'",
    "CREATE INDEX IF NOT EXISTS AddressBook_TypeTitle ON AddressBook (Type, Title)",
    "CREATE INDEX IF NOT EXISTS AddressBookFields_Owner ON AddressBookFields (OwnerID, RNo)",
    "CREATE INDEX IF NOT EXISTS Passwords_TypeTitle ON Passwords (Type, Title)",
    "CREATE INDEX IF NOT EXISTS Notes_TypeTitle ON Notes (Type, Title)",
    // The small columns a list shows that are stored after the title and the body, and the shown
    // part of a contact's custom title (stored after the title): read from the table, each would
    // walk a huge value's overflow pages.
    "CREATE INDEX IF NOT EXISTS AddressBook_ListShown ON AddressBook (Type, ID, Remind_Check, "
    "substr(CustomTitle, 1, 1000))",
    "CREATE INDEX IF NOT EXISTS Notes_List ON Notes (Type, ID, Modified)",
    // Rows listed by the reminder window and not yet answered: normally none, so the check at
    // every start costs nothing.
    "CREATE INDEX IF NOT EXISTS Tasks_Listed ON Tasks (Remind_Check) WHERE Remind_Check = 'L'",
    "CREATE INDEX IF NOT EXISTS AddressBook_Listed ON AddressBook (Remind_Check) WHERE Remind_Check = 'L'",
};

static_assert(ShownLineLength == 1000, "AddressBook_ListShown holds the shown part of a custom title");
} // namespace

const QStringList &obsoleteIndexes()
{
    // Replaced by covering ones; kept, they would only slow every write.
    static const QStringList names = {QStringLiteral("Tasks_SingleBegin"), QStringLiteral("Tasks_SeriesPattern"),
                                      QStringLiteral("AddressBook_List")};
    return names;
}

namespace {

bool run(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns)
        if (columnName.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<TableDef> &schemaTables()
{
    static const QList<TableDef> tables = buildSchema();
    return tables;
}

const TableDef *findTable(const QString &tableName)
{
    for (const TableDef &t : schemaTables())
        if (tableName.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString createTableStatement(const TableDef &table)
{
    QStringList cols;
    for (const ColumnDef &c : table.columns)
        cols << QStringLiteral("\"%1\" %2").arg(QLatin1String(c.name), QLatin1String(sqlType(c.kind)));
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(QLatin1String(table.name), cols.join(QStringLiteral(", ")));
}

bool createIndexes(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    for (const char *sql : indexStatements)
        if (!run(q, QLatin1String(sql), error))
            return false;
    return true;
}

bool createSchema(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    for (const TableDef &t : schemaTables())
        if (!run(q, createTableStatement(t), error))
            return false;
    if (!createIndexes(db, error))
        return false;
    return run(q, QStringLiteral("INSERT INTO Additional (F_Value) VALUES ('')"), error)
        && run(q, QStringLiteral("INSERT INTO ABPreferences (PName, Val1, Val2, Val3) "
                                 "VALUES ('CustomTitles', 'N', '0', 'Y')"), error);
}

bool createEmptyDatabase(const QString &path, QString *error)
{
    QFile file(path);
    // Created empty and owner-only before SQLite sees it: SQLite gives its journal the
    // permissions of the database file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    bool ok = makeOwnerOnly(path);
    QString why = ok ? QString() : fillPlaceholders(uiText("Permissions not set message", "Cannot set the permissions of <%f>"),
                                             {{QStringLiteral("<%f>"), path}});
    if (ok) {
        SqliteConnection conn(path);
        ok = conn.isOpen();
        if (!ok)
            why = conn.error();
        if (ok) {
            QSqlDatabase db = conn.database();
            ok = db.transaction();
            if (!ok)
                why = db.lastError().text();
            else if (!createSchema(db, &why)) {
                db.rollback();
                ok = false;
            } else if (!db.commit()) {
                why = db.lastError().text();
                ok = false;
            }
        }
    }
    if (!ok) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        if (error)
            *error = why;
    }
    return ok;
}

bool prepareDefaultDatabase(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && (!info.isFile() || info.size() != 0)))
        return true;
    if (info.exists()) {
        // Nothing was ever stored in an empty file; a journal beside it holds nothing either.
        QFile::remove(path + QStringLiteral("-journal"));
        if (!QFile::remove(path)) {
            if (error)
                *error = fillPlaceholders(uiText("Empty file not replaced message", "Cannot replace the empty file <%f>"),
                                          {{QStringLiteral("<%f>"), path}});
            return false;
        }
    }
    return createEmptyDatabase(path, error);
}

std::optional<QStringList> missingCoreTables(const QSqlDatabase &db, QSqlError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        if (error)
            *error = q.lastError();
        return std::nullopt;
    }
    QStringList present;
    while (q.next())
        present.append(q.value(0).toString().toLower());
    QStringList missing;
    for (const char *table : {"Additional", "Tasks", "AddressBook", "AddressBookFields", "Passwords", "Notes"})
        if (!present.contains(QString::fromLatin1(table).toLower()))
            missing.append(QLatin1String(table));
    return missing;
}
