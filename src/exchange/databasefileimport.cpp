/*
 * Copies appointments, address records, passwords and notes from another database file into the
 * open one. prepare() checks the file, opens it read-only inside one read transaction, verifies
 * the tables and columns it needs and builds one SELECT for each kind, all before a job exists
 * that writes. The job then copies rows in slices through step(), noting old and new IDs and the
 * texts that may hold internal links, and rewrites those links after the last kind. The source
 * connection and its transaction pass to the job, whose destructor ends them.
 */
#include "exchange/databasefileimport.h"

#include "addressbook/contactwriter.h"
#include "data/connection.h"
#include "data/databasefaulttext.h"
#include "data/database.h"
#include "data/importrules.h"
#include "data/internallink.h"
#include "data/passwordvault.h"
#include "data/rowappender.h"
#include "data/schema.h"
#include "exchange/importdisarm.h"
#include "exchange/importrun.h"
#include "exchange/recordcopy.h"
#include "exchange/samefile.h"
#include "platform/clock.h"
#include "richtext/hyperlinks.h"
#include "shell/texts.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace {

// The plans are made in this order, and step() works through them from first to last.
const QList<RecordKind> &importOrder()
{
    static const QList<RecordKind> order = {RecordKind::Appointment, RecordKind::Address, RecordKind::Password,
                                            RecordKind::Note};
    return order;
}

// The name goes in as it is, without doubling a quote inside it, so it has to come from the
// program's own table and column lists.
QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The column that holds a kind's rich text.
QString descriptionColumn(RecordKind kind)
{
    return kind == RecordKind::Note ? QStringLiteral("Notes") : QStringLiteral("Description");
}

QString captionOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Appointment:
        return uiText("Appointments", "Appointments");
    case RecordKind::Address:
        return uiText("Address Book", "Address Book");
    case RecordKind::Password:
        return uiText("Passwords", "Passwords");
    case RecordKind::Note:
        break;
    }
    return uiText("Notes", "Notes");
}

// `what` is a table name, or table and column joined by a dot when only the column is absent.
QString incompleteMessage(const QString &file, const QString &what)
{
    return fillPlaceholders(uiText("Database file incomplete message",
                                   "The file <%f> is not a complete Ambrell database (<%s> is missing)."),
                            {{QStringLiteral("<%f>"), file}, {QStringLiteral("<%s>"), what}});
}

QString foreignMessage(const QString &file)
{
    return fillPlaceholders(uiText("Database file foreign message",
                                   "The file <%f> is not an Ambrell database. Import was aborted."),
                            {{QStringLiteral("<%f>"), file}});
}

QString damagedMessage(const QString &file)
{
    return fillPlaceholders(uiText("Database file damaged message",
                                   "The file <%f> is damaged and cannot be imported. Import was aborted."),
                            {{QStringLiteral("<%f>"), file}});
}

// Why the source cannot be read, in the user's words, with SQLite's text after it.
QString sourceProblemMessage(const QString &path, const QString &file, const QString &technical)
{
    QString cause;
    QFile header(path);
    // Byte 18 is the write version in SQLite's file header, so 20 bytes are enough. A file that
    // cannot be opened gives an empty array, and the size test below then rules that case out.
    const QByteArray start = header.open(QIODevice::ReadOnly) ? header.read(20) : QByteArray();
    if (QFileInfo::exists(path + QStringLiteral("-journal"))
        && technical.contains(QLatin1String("readonly database"), Qt::CaseInsensitive)) {
        // A journal left beside it: the program that last wrote it stopped in the middle of a
        // change, which only a connection that may write can undo.
        cause = uiText("Import unfinished change message",
                       "The database <%f> was left in the middle of a change by the program that last wrote it. "
                       "Let that program open it once, which undoes the unfinished change, then import it.");
    } else if (start.size() == 20 && start.at(18) == 2
               && technical.contains(QLatin1String("unable to open"), Qt::CaseInsensitive)) {
        // A database in write-ahead mode is read through a file made beside it.
        cause = uiText("Import read-only folder message",
                       "The database <%f> can only be read where files may be written beside it. "
                       "Copy it to a folder of your own, then import it.");
    } else {
        cause = databaseCauseText(technical);
    }
    // With no known cause, SQLite's text stands alone; with both, the cause comes first and the
    // technical text on a line of its own.
    if (cause.isEmpty())
        return technical;
    cause = fillPlaceholders(cause, {{QStringLiteral("<%f>"), file}});
    return technical.isEmpty() ? cause : cause + QLatin1Char('\n') + technical;
}

// Whether the source's last failure was SQLite finding the file damaged or no database.
bool sourceDamaged(Database &source)
{
    // SQLite keeps only the outcome of the connection's latest call, so this has to be asked
    // before another statement runs on the source. The mask cuts an extended code to its primary
    // one: 267 & 0xff is 11, SQLITE_CORRUPT. A source that is not open counts as undamaged.
    sqlite3 *handle = source.isOpen() ? sqliteHandleOf(source.connection()) : nullptr;
    const int code = handle ? sqlite3_errcode(handle) & 0xff : SQLITE_OK;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// The columns a table of the source has (lower case); a view or a virtual table counts as missing.
std::optional<QSet<QString>> tableColumns(Database &source, const QString &table, QString *error)
{
    // Two outcomes have to be kept apart: nullopt with `error` set means the source could not be
    // read, while an empty set means it was read and has no such ordinary table.
    ReadResult<QList<Row>> kind = source.readRows(
        QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {table});
    if (kind.failed()) {
        *error = kind.error();
        return std::nullopt;
    }
    QSet<QString> out;
    if (kind->size() != 1 || kind->first().rawValue(QStringLiteral("type")).toString() != QLatin1String("table")
        || kind->first().rawValue(QStringLiteral("sql")).toString().trimmed().startsWith(QLatin1String("CREATE VIRTUAL"),
                                                                                          Qt::CaseInsensitive))
        return out;
    ReadResult<QList<Row>> columns = source.readRows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    if (columns.failed()) {
        *error = columns.error();
        return std::nullopt;
    }
    // Lower case because SQLite matches column names without regard to case; prepare() lowers its
    // own names the same way before looking them up.
    for (const Row &row : *columns)
        out.insert(row.rawValue(QStringLiteral("name")).toString().toLower());
    return out;
}

struct KindPlan
{
    RecordKind kind;
    QString sql;  // every row, in the visiting order
    int rows = 0; // folders included
};

// One run of the import. Its state lies between calls of step(): the open cursor, the kind it
// reads and the index of the next plan. It keeps references to the target database and its vault,
// so both must outlive it.
class DatabaseFileJob : public ImportJob
{
public:
    DatabaseFileJob(Database &db, std::unique_ptr<Database> source, QString file, PasswordVault &vault,
                    PasswordVault sourceVault, QList<KindPlan> plans, QString keyMissing, Moment now, bool sundayFirst)
        : m_db(db), m_source(std::move(source)), m_file(std::move(file)), m_vault(vault),
          m_sourceVault(std::move(sourceVault)), m_plans(std::move(plans)), m_contacts(db),
          m_keyMissing(std::move(keyMissing)), m_now(now), m_sundayFirst(sundayFirst)
    {
    }
    ~DatabaseFileJob() override
    {
        // The cursor's statement is let go first, so that no read is under way when the
        // transaction begun by prepare() ends.
        m_cursor = Cursor();
        m_source->exec(QStringLiteral("ROLLBACK"));
    }

    bool start(ImportProgress &progress) override
    {
        int total = 0;
        for (const KindPlan &plan : m_plans)
            total += plan.rows;
        progress.setRange(0, total);
        m_total = total;
        return true;
    }

    // Reads up to `records` rows and returns true while there may be more. False means either the
    // end or a failure: fail() leaves a text in m_error even when no cause is known, so an empty
    // error() marks a run that came through whole.
    bool step(int records, ImportProgress &progress) override
    {
        int budget = records;
        while (budget > 0) {
            if (!m_cursor.isValid()) {
                // Kinds without rows are passed over before they enter m_visited, so they get no
                // status line and are not listed as written.
                while (m_next < m_plans.size() && m_plans.at(m_next).rows == 0)
                    ++m_next;
                if (m_next >= m_plans.size()) {
                    // No plan is left, so the ID of every copied record is known. The kinds are
                    // reported as successful only after the links are rewritten, since that can
                    // still fail.
                    if (!remapLinks())
                        return fail(m_error.isEmpty() ? m_db.lastError() : m_error, progress);
                    for (RecordKind kind : std::as_const(m_visited))
                        progress.addStatus(captionOf(kind), true);
                    // Folder rows are part of the total but do not move the position: with 10 rows
                    // of which 3 are folders it counts to 7, and this brings it to 10.
                    progress.setPosition(m_total);
                    return false;
                }
                m_current = m_plans.at(m_next++).kind;
                m_visited.append(m_current);
                // The free fields have to be in m_fields before the first address record is
                // copied, because copy() takes them from there.
                if (m_current == RecordKind::Address && !readFields())
                    return fail(m_error, progress);
                m_cursor = m_source->select(planOf(m_current).sql);
                if (!m_cursor.isValid())
                    return fail(m_source->lastError(), progress);
                // Appender and column positions belong to one table. Positions kept from the kind
                // before would read the wrong columns; copy() finds them anew when the list is
                // empty.
                m_records.emplace(m_db, RecordCopy::tableOf(m_current));
                m_positions.clear();
            }
            if (!m_cursor.next()) {
                if (m_cursor.hasError())
                    return fail(m_cursor.errorText(), progress);
                // An invalid cursor sends the next turn of the loop to the following plan. No
                // budget is spent on the change.
                m_cursor = Cursor();
                continue;
            }
            // Rows that are skipped cost budget too, so a long run of folders still returns to the
            // caller in time: a budget of 100 that meets 60 folders ends the call after 40 copied
            // records.
            --budget;
            const Row row = m_cursor.row();
            // Folders stay behind: their items arrive at the top level.
            if (m_current != RecordKind::Appointment && row.rawValue(QStringLiteral("Type")).toString() != QLatin1String("1"))
                continue;
            if (!copy(row))
                return fail(m_error.isEmpty() ? m_db.lastError() : m_error, progress);
            ++m_imported;
            progress.setPosition(++m_position);
        }
        return true;
    }

    int importedCount() const override { return m_imported; }
    // A record that cannot be copied ends the run through fail() instead of being counted and
    // passed over.
    int failedCount() const override { return 0; }
    QString error() const override { return m_error; }
    // Holds each kind from the moment its turn starts, so after a failure it can name one of which
    // no record arrived.
    QList<RecordKind> kindsWritten() const override { return m_visited; }
    // Empty when no link was turned into text and nothing was disarmed.
    QString endNotice() const override
    {
        QStringList lines;
        // One text for one and one for more: each language words its own singular.
        if (m_linksToText == 1)
            lines << uiText("Import link to text message",
                            "1 link to a record that was not imported was turned into plain text.");
        else if (m_linksToText > 1)
            lines << fillPlaceholders(uiText("Import links to text message",
                                             "<%n> links to records that were not imported were turned into plain "
                                             "text."),
                                      {{QStringLiteral("<%n>"), QString::number(m_linksToText)}});
        if (const QString disarmed = disarmedNotice(m_tally); !disarmed.isEmpty())
            lines << disarmed;
        return lines.join(QLatin1Char('\n'));
    }
    // What was copied so far lands with its links rewritten as after a whole run: a link to a
    // record not brought along becomes plain text.
    bool keepSoFar() override { return remapLinks(); }

private:
    const KindPlan &planOf(RecordKind kind) const
    {
        for (const KindPlan &plan : m_plans)
            if (plan.kind == kind)
                return plan;
        // prepare() makes a plan for each kind, so the search above succeeds; the fallback needs
        // the list not to be empty.
        return m_plans.first();
    }

    bool fail(const QString &error, ImportProgress &progress)
    {
        // Damage in the source outranks the given text, since SQLite's wording for it would mean
        // little to the user.
        m_error = sourceDamaged(*m_source) ? damagedMessage(m_file)
                  : error.isEmpty()        ? QStringLiteral("Unknown error.")
                                           : error;
        // Kinds that were copied completely before the failure are marked as failed as well.
        for (RecordKind kind : std::as_const(m_visited))
            progress.addStatus(captionOf(kind), false);
        return false;
    }

    // Internal links of the copied texts name the records' new IDs where the import brought the
    // record along, else become plain text. Runs once every ID is known: a link may point forward.
    bool remapLinks()
    {
        const auto remap = [this](const QString &target) { return remapImportedLinkTarget(target, m_ids); };
        // Goes through the remembered texts only, not the whole target. Each was kept as written,
        // so it can be compared and rewritten without reading the record back.
        for (const Linked &linked : std::as_const(m_linked)) {
            int toText = 0;
            const QByteArray rewritten = RichText::rewriteStoredLinks(linked.text, remap, &toText);
            // Nothing changed, for instance because the prefix stands in the text without being a
            // link, so the record needs no update.
            if (rewritten == linked.text)
                continue;
            m_linksToText += toText;
            const QString table = RecordCopy::tableOf(linked.kind);
            if (m_db.updateById(table, linked.id, RowValues().setBlob(descriptionColumn(linked.kind), rewritten))
                != WriteResult::Ok) {
                m_error = m_db.lastError();
                return false;
            }
        }
        // Emptied so that a second call, such as keepSoFar() after a finished run, neither writes
        // the texts again nor counts their links twice.
        m_linked.clear();
        return true;
    }

    // Every free field of the source in one pass, by the text of its record's ID, each
    // record's in RNo order.
    bool readFields()
    {
        // Sorting by OwnerID puts the fields of one record next to each other, which lets the loop
        // below look up the hash only when the owner changes. ID settles the order of fields with
        // equal RNo.
        Cursor c = m_source->select(QStringLiteral("SELECT OwnerID, RNo, FieldName, Contents, AsTitle FROM AddressBookFields "
                                                   "ORDER BY OwnerID, RNo, ID"));
        if (!c.isValid()) {
            m_error = m_source->lastError();
            return false;
        }
        // Points into m_fields and is set anew at every insertion, because adding a key may move
        // the hash's values. Nothing else may insert while the loop runs.
        QList<ContactFieldValue> *current = nullptr;
        QString owner;
        // By position, in the order the statement names them.
        QSqlQuery &q = c.query();
        while (c.next()) {
            const QString fieldOwner = q.value(0).toString();
            if (!current || fieldOwner != owner) {
                owner = fieldOwner;
                current = &m_fields[owner];
            }
            ContactFieldValue value;
            value.name = q.value(2).toString();
            value.contents = q.value(3).toString();
            value.asTitle = q.value(4).toString() == QLatin1String("1");
            bool ok = false;
            const int rno = q.value(1).toInt(&ok);
            // An RNo that does not convert to a number, such as NULL, leaves the default of
            // ContactFieldValue in place.
            if (ok)
                value.rno = rno;
            current->append(value);
        }
        if (c.hasError()) {
            m_error = c.errorText();
            return false;
        }
        return true;
    }

    // Remembers the new ID, and the text when it may hold an internal link.
    void copied(const Row &row, const RowValues &values, qint64 newId)
    {
        // A source ID that is not a whole number gets no entry, so no link can be led to that
        // record's new ID.
        if (const std::optional<qint64> oldId = StoredNumber::whole(row.rawValue(QStringLiteral("ID"))))
            m_ids.insert(m_current, *oldId, newId);
        // Taken from the values just written and not from the source row, so that rewriting the
        // links later keeps whatever disarming changed in them.
        const RowValues::Value *text = values.find(descriptionColumn(m_current));
        if (!text || text->value.isNull())
            return;
        const QByteArray bytes = text->value.toByteArray();
        // Stored documents keep their link targets as UTF-8: a text without the prefix holds none.
        if (bytes.contains(QByteArrayView(InternalLink::Prefix.data(), InternalLink::Prefix.size())))
            m_linked.append({m_current, newId, bytes});
    }

    // Copies one source record: values are picked, disarmed and, for passwords, encrypted anew
    // before the insert; the new ID is noted after it. False leaves the reason in m_error, or
    // leaves that empty for step() to fall back on the target's last error.
    bool copy(const Row &row)
    {
        // The rows of one kind come from one query: their columns' positions are found once.
        if (m_positions.isEmpty())
            m_positions = RecordCopy::positionsOf(m_current, row);
        RowValues values = RecordCopy::valuesOf(m_current, row, m_positions);
        // Records from elsewhere do not act on their own: past reminders given, risky actions off.
        if (m_current == RecordKind::Appointment || m_current == RecordKind::Address)
            m_tally.add(disarmImported(values, m_now, m_sundayFirst));
        if (m_current == RecordKind::Password) {
            // The two files may have different keys, so the password is opened with the source's
            // vault and protected again with this database's. Carrying the stored text over would
            // leave it unreadable here.
            const PasswordVault::Revealed clear = m_sourceVault.reveal(row.rawValue(QStringLiteral("Passwords")).toString());
            // A password the source's key cannot open arrives empty (the user agreed beforehand).
            const std::optional<QString> stored = m_vault.protect(clear.ok() ? clear.text : QString());
            // Protecting fails when this database's key is not available. The run stops then,
            // instead of storing a password unprotected or losing it.
            if (!stored) {
                m_error = m_keyMissing;
                return false;
            }
            values.setText(QStringLiteral("Passwords"), *stored);
        }
        // Kinds other than address records are a single row, which the appender writes. An address
        // record also has free fields, so it goes through the contact writer together with them.
        if (m_current != RecordKind::Address) {
            const std::optional<qint64> id = m_records->append(values);
            if (!id) {
                m_error = m_records->lastError();
                return false;
            }
            copied(row, values, *id);
            return true;
        }
        // Looked up by the ID's text, as OwnerID holds it: record 12 finds its fields under "12".
        // Taking them out frees their memory as the run goes on.
        const QList<ContactFieldValue> written = m_fields.take(row.rawValue(QStringLiteral("ID")).toString());
        const std::optional<qint64> id = m_contacts.append(values, row.rawValue(QStringLiteral("Title")).toString(), written);
        if (!id) {
            m_error = m_contacts.lastError();
            return false;
        }
        copied(row, values, *id);
        return true;
    }

    // A copied text that may hold internal links; `id` is the record's new ID in the target, not
    // the one it had in the source.
    struct Linked
    {
        RecordKind kind;
        qint64 id;
        QByteArray text;
    };

    Database &m_db;
    // Arrives with the read transaction already begun by prepare().
    std::unique_ptr<Database> m_source;
    QString m_file; // the source's name, for the messages
    PasswordVault &m_vault;
    PasswordVault m_sourceVault;
    QList<KindPlan> m_plans;
    ContactWriter m_contacts;
    QString m_keyMissing;
    // Fixed for the whole run, so each record is measured against the same moment however long the
    // copying takes.
    Moment m_now;
    bool m_sundayFirst = false;
    DisarmTally m_tally;
    int m_linksToText = 0; // internal links to records not imported, turned into plain text
    // New IDs by kind and source ID. The kind is needed because the tables number their records
    // separately.
    LinkIdMap m_ids;
    QList<Linked> m_linked;
    QHash<QString, QList<ContactFieldValue>> m_fields; // by the text of the source record's ID
    // Set when a kind begins, since the table is not known before.
    std::optional<RowAppender> m_records;
    QList<int> m_positions;
    Cursor m_cursor;
    // Index of the plan that follows the current one.
    qsizetype m_next = 0;
    RecordKind m_current = RecordKind::Appointment;
    QList<RecordKind> m_visited;
    int m_total = 0;
    int m_position = 0;
    int m_imported = 0;
    QString m_error;
};

// The job stays unset. An empty message is possible: it is what declining the key question gives.
ImportStart refused(const QString &message)
{
    ImportStart start;
    start.status = ImportStart::Status::Refused;
    start.message = message;
    return start;
}

QString busyMessage() { return uiText("Network error message 10", "Error. The database already opened by other user."); }

} // namespace

DatabaseFileImport::DatabaseFileImport(PasswordVault &vault, Services services)
    : m_vault(vault), m_services(std::move(services))
{
}

// Returns either a ready job or a refusal with its message. The checks run from cheap to costly:
// the path first, then the file's first bytes, the connection, the tables, and last the keys,
// where the user may be asked. Nothing is written to `db` here.
ImportStart DatabaseFileImport::prepare(Database &db, const QString &sourceFile, const QString &openDatabasePath)
{
    const QFileInfo info(sourceFile);
    const QString file = info.fileName();
    if (!info.exists())
        return refused(uiText("Import error message 1", "File was not found. Import was aborted."));
    // A pipe or a device would block the window or never end.
    if (!info.isFile())
        return refused(fillPlaceholders(uiText("Import not a file message",
                                               "<%f> is not a regular file. Import was aborted."),
                                        {{QStringLiteral("<%f>"), file}}));
    // Both paths are compared, so the import is refused if either the path handed in or the one
    // the connection reports is the source.
    if (isSameFile(sourceFile, openDatabasePath) || isSameFile(sourceFile, db.path()))
        return refused(uiText("Import error message 2", "Cannot import database to itself."));
    {
        // A file that does not begin as a database file is another kind of file, not a damaged one.
        QFile head(sourceFile);
        // The array's closing zero counts: sizeof gives 16, and the header of an SQLite file has
        // that zero as its 16th byte.
        static constexpr char Magic[] = "SQLite format 3";
        // An empty file goes on, as SQLite opens it as a database without tables, and is refused
        // further down as foreign. One that cannot be opened is left to openReadOnly(), which
        // gives the reason.
        if (head.open(QIODevice::ReadOnly) && info.size() > 0
            && !head.read(sizeof Magic).startsWith(QByteArrayView(Magic, sizeof Magic)))
            return refused(foreignMessage(file));
    }
    auto source = std::make_unique<Database>();
    const OpenResult opened = source->openReadOnly(sourceFile);
    if (opened.status == OpenStatus::InUse)
        return refused(busyMessage());
    if (!opened.ok())
        return refused(opened.problem == OpenProblem::NotDatabase ? damagedMessage(file)
                                                                  : sourceProblemMessage(sourceFile, file, opened.error));
    // One read transaction for the run: nobody changes the file while it is copied.
    if (!source->exec(QStringLiteral("BEGIN")))
        return refused(sourceProblemMessage(sourceFile, file, source->lastError()));
    // A plain BEGIN takes no lock; the first read does. This query makes that read now, so a busy
    // or damaged file shows here, and it fixes the state of the file that all later reads see.
    QSqlQuery lock = source->query();
    if (!lock.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !lock.next()) {
        const QSqlError error = lock.lastError();
        source->exec(QStringLiteral("ROLLBACK"));
        return refused(isBusyError(error)      ? busyMessage()
                       : isDamagedError(error) ? damagedMessage(file)
                                               : sourceProblemMessage(sourceFile, file, error.text()));
    }
    // Ends the statement only; the transaction keeps its hold on the file.
    lock.finish();
    // The way out for every refusal from here on. Damage is asked for before the ROLLBACK, which
    // would replace the connection's error code, and then takes the place of the given message.
    auto giveUp = [&](const QString &message) {
        const bool damaged = sourceDamaged(*source);
        source->exec(QStringLiteral("ROLLBACK"));
        return refused(damaged ? damagedMessage(file) : message);
    };

    // Every table and column read, before anything is written.
    QString error;
    struct Needed
    {
        QString table;
        QList<RecordCopy::Column> columns;
    };
    QList<Needed> needed = {{QStringLiteral("Additional"), {{"F_Value"}}}};
    for (RecordKind kind : importOrder()) {
        // The job itself reads these: ID for the link map, Type to tell folders from records,
        // Title for the order and the contact writer. Columns carried as TopLevel are not
        // requested, because their source value is not taken over.
        QList<RecordCopy::Column> columns = {{"ID"}, {"Type"}, {"Title"}};
        for (const RecordCopy::Column &column : RecordCopy::columnsOf(kind))
            if (column.carry != RecordCopy::Carry::TopLevel)
                columns.append(column);
        // Appointments are sorted by ID and copy() asks for no title of theirs, so a source
        // without that column is still complete.
        if (kind == RecordKind::Appointment)
            columns.removeIf([](const RecordCopy::Column &c) { return qstrcmp(c.name, "Title") == 0; });
        needed.append({RecordCopy::tableOf(kind), columns});
    }
    needed.append({QStringLiteral("AddressBookFields"), QList<RecordCopy::Column>{{"ID"}, {"OwnerID"}} + RecordCopy::fieldColumns()});
    QHash<QString, QString> selectLists;
    // All tables are looked up before any is judged: only then can a file with none of them be
    // told from one that lacks a single table.
    QList<QSet<QString>> present;
    for (const Needed &table : std::as_const(needed)) {
        const std::optional<QSet<QString>> have = tableColumns(*source, table.table, &error);
        if (!have)
            return giveUp(error);
        present.append(*have);
    }
    // None of the tables at all: an empty file, or another program's database.
    if (std::all_of(present.cbegin(), present.cend(), [](const QSet<QString> &columns) { return columns.isEmpty(); }))
        return giveUp(foreignMessage(file));
    for (qsizetype t = 0; t < needed.size(); ++t) {
        const Needed &table = needed.at(t);
        const QSet<QString> *have = &present.at(t);
        if (have->isEmpty())
            return giveUp(incompleteMessage(file, table.table));
        QStringList list;
        // A column can be in the fixed list and again in the kind's own; it is selected once,
        // whatever its case.
        QSet<QString> seen;
        for (const RecordCopy::Column &column : table.columns) {
            const QString name = QLatin1String(column.name);
            if (seen.contains(name.toLower()))
                continue;
            seen.insert(name.toLower());
            // A column the source lacks is selected as NULL under its own name if it is optional,
            // so the rows have the same columns in either case. If it is required, the import is
            // refused and the message names it.
            if (have->contains(name.toLower()))
                list.append(quoted(name));
            else if (column.optional)
                list.append(QStringLiteral("NULL AS ") + quoted(name));
            else
                return giveUp(incompleteMessage(file, table.table + QLatin1Char('.') + name));
        }
        selectLists.insert(table.table, list.join(QStringLiteral(", ")));
    }

    ReadResult<QList<Row>> marker = source->readRows(QStringLiteral("SELECT F_Value FROM Additional LIMIT 1"));
    if (marker.failed())
        return giveUp(marker.error());
    // A table without rows or with an empty value lets the import go on; any other value refuses
    // it.
    if (!marker->isEmpty() && !marker->first().rawValue(QStringLiteral("F_Value")).toString().isEmpty())
        return giveUp(uiText("Database is password protected text", "Database is password protected."));

    QList<KindPlan> plans;
    for (RecordKind kind : importOrder()) {
        const QString table = RecordCopy::tableOf(kind);
        ReadResult<QList<Row>> count = source->readRows(QStringLiteral("SELECT count(*) AS n FROM %1").arg(quoted(table)));
        if (count.failed())
            return giveUp(count.error());
        KindPlan plan{kind, {}, count->first().rawValue(QStringLiteral("n")).toInt()};
        // ID comes last to give rows with the same title a fixed order. "abc" and "Abc" are equal
        // under NOCASE, the plain comparison then puts "Abc" first, and two rows named "Abc"
        // follow their IDs.
        const QString order = kind == RecordKind::Appointment ? QStringLiteral("\"ID\"")
                              : kind == RecordKind::Address ? QStringLiteral("\"Title\" COLLATE NOCASE, \"Title\", \"ID\"")
                                                            : QStringLiteral("\"Type\", \"Title\" COLLATE NOCASE, \"Title\", \"ID\"");
        plan.sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(selectLists.value(table), quoted(table), order);
        plans.append(plan);
    }

    // Passwords: this database's key must be here; the source's missing key is the user's call.
    PasswordVault sourceVault = m_vault.forFile(*source);
    // Counts records with a password stored, not folders; NULL fails the comparison and is left
    // out too. At zero, neither key is asked for.
    ReadResult<QList<Row>> passwords = source->readRows(
        QStringLiteral("SELECT count(*) AS n FROM Passwords WHERE Type = '1' AND Passwords <> ''"));
    if (passwords.failed())
        return giveUp(passwords.error());
    if (passwords->first().rawValue(QStringLiteral("n")).toInt() > 0) {
        if (m_vault.isLocked())
            return giveUp(m_services.keyMissingMessage ? m_services.keyMissingMessage() : QString());
        if (sourceVault.isLocked()) {
            const QString question = fillPlaceholders(
                uiText("Import source key message",
                       "The password key of <%f> is missing; its passwords would arrive empty. Import anyway?"),
                {{QStringLiteral("<%f>"), file}});
            // Without a confirm service the answer counts as no. The refusal then has no message,
            // since a user who declined needs none.
            if (!m_services.confirm || !m_services.confirm(question))
                return giveUp(QString());
        }
    }

    ImportStart start;
    start.status = ImportStart::Status::Ready;
    const Moment now = m_services.now ? m_services.now() : SystemClock().now();
    // From here the job owns the source and its open transaction. giveUp() uses `source` and must
    // not be called after this move.
    start.job = std::make_unique<DatabaseFileJob>(db, std::move(source), file, m_vault, std::move(sourceVault), plans,
                                                  m_services.keyMissingMessage ? m_services.keyMissingMessage() : QString(),
                                                  now, m_services.sundayFirst && m_services.sundayFirst());
    return start;
}
