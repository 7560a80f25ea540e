/*
 * Turns the rows of a parsed delimited table into appointments, address records, passwords or
 * notes. The importer's prepare either refuses with a message or hands back a job that owns its
 * copy of the input. The job picks one writer by import kind, and each step call passes it the
 * next rows in file order, counting and logging what the writer reports. The writers find their
 * cells through a shared map from destination names to column numbers, so a destination without a
 * column reads as an empty cell. A row that cannot be stored is counted as failed and the run goes
 * on with the next one.
 */
#include "exchange/delimitedimport.h"

#include "addressbook/contactwriter.h"
#include "data/database.h"
#include "data/importrules.h"
#include "data/passwordvault.h"
#include "data/recordkind.h"
#include "data/rowappender.h"
#include "exchange/delimitedvalues.h"
#include "platform/clock.h"
#include "richtext/storeddocument.h"
#include "shell/notecolors.h"
#include "shell/texts.h"

#include <algorithm>
#include <memory>

namespace {

const QString TextEmpty;

// What one row gives: the record text of the log and whether it was stored.
struct RowOutcome
{
    // Filled as early as possible, so that a row that fails later can still be recognised in the
    // log.
    QString text;
    bool stored = false;
};

// The job calls write once per row, in rising row order. Work that is the same for all rows, such
// as finding columns, belongs in the constructor of the derived class.
class KindWriter
{
public:
    virtual ~KindWriter() = default;
    virtual RowOutcome write(int row) = 0;
};

// The columns of the mapped destinations: the first column whose header equals the paired
// source name exactly.
class MappedColumns
{
public:
    // Keeps a reference to the input, which must therefore outlive this object and stay at its
    // address.
    explicit MappedColumns(const DelimitedImportInput &input) : m_input(input)
    {
        // The two lists pair up by position, and surplus names in the longer one are ignored. A
        // source name absent from the header is stored as -1, which reads the same as not mapped.
        // If a destination occurs twice, the later pair replaces the earlier.
        for (qsizetype k = 0; k < input.destFieldNames.size() && k < input.sourceFieldNames.size(); ++k)
            m_columns.insert(input.destFieldNames.at(k), int(input.table.header.indexOf(input.sourceFieldNames.at(k))));
    }
    bool isMapped(const QString &destination) const { return m_columns.value(destination, -1) >= 0; }
    // The column of a destination, -1 when it is not mapped.
    int column(const QString &destination) const { return m_columns.value(destination, -1); }
    // A negative column gives a null string, so callers can pass the column of an unmapped
    // destination without testing it first.
    QString cell(int row, int column) const { return column < 0 ? QString() : m_input.table.cell(row, column); }
    QString cell(int row, const QString &destination) const
    {
        const int column = m_columns.value(destination, -1);
        return column < 0 ? QString() : m_input.table.cell(row, column);
    }

private:
    const DelimitedImportInput &m_input;
    QHash<QString, int> m_columns;
};

// The whole trimmed cell must be a decimal number: " 42 " gives 42, while "50%", "4.5" and an
// empty cell give nothing.
std::optional<int> readInteger(const QString &cell)
{
    bool ok = false;
    const int value = cell.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A rich-text column's bytes: one paragraph per line; none when the cell has no line.
QByteArray documentOf(const QString &cell)
{
    const QStringList lines = splitCellLines(cell);
    return lines.isEmpty() ? QByteArray() : RichText::storedPlainText(lines);
}

// A cell without content leaves the column out of the row instead of writing an empty document.
void setCellDocument(RowValues &values, const QString &column, const QString &cell)
{
    const QByteArray bytes = documentOf(cell);
    if (!bytes.isEmpty())
        values.setBlob(column, bytes);
}

// As with documents, an empty result leaves the column unset.
void setLines(RowValues &values, const QString &column, const QString &cell)
{
    const QString lines = cellAsLines(cell);
    if (!lines.isEmpty())
        values.setText(column, lines);
}

// Stores one-time appointments. Both the begin and the end must be readable, each from a date cell
// and a time cell; otherwise the row is reported as failed and nothing is written for it.
class AppointmentWriter final : public KindWriter
{
public:
    AppointmentWriter(Database &db, const DelimitedImportInput &input, const QLocale &locale, QDate today)
        : m_columns(input), m_tasks(db, QStringLiteral("Tasks")), m_locale(locale), m_today(today)
    {
        // Columns are looked up once here and kept as numbers, which spares a hash lookup by name
        // for each cell of each row.
        m_task = m_columns.column(QStringLiteral("Task"));
        m_description = m_columns.column(QStringLiteral("Description"));
        m_completion = m_columns.column(QStringLiteral("%Complete"));
        m_beginDate = m_columns.column(QStringLiteral("BeginDate"));
        m_beginTime = m_columns.column(QStringLiteral("BeginTime"));
        m_endDate = m_columns.column(QStringLiteral("EndDate"));
        m_endTime = m_columns.column(QStringLiteral("EndTime"));
        // The columns every row gets alike: a one-time appointment of normal priority without
        // reminder, alarm or sound.
        m_fixed.setNull(QStringLiteral("Remind"));
        m_fixed.setText(QStringLiteral("Remind_Check"), QStringLiteral("N"));
        m_fixed.setInt(QStringLiteral("Remind_Before"), 0);
        m_fixed.setText(QStringLiteral("Remind_Before_Val"), TextEmpty);
        m_fixed.setText(QStringLiteral("Alarm_Action"), QStringLiteral("0"));
        m_fixed.setText(QStringLiteral("Alarm_Tasks"), TextEmpty);
        m_fixed.setText(QStringLiteral("Play_Sound"), TextEmpty);
        m_fixed.setText(QStringLiteral("Sound_File"), TextEmpty);
        m_fixed.setText(QStringLiteral("Priority"), QStringLiteral("1"));
        m_fixed.setText(QStringLiteral("Repeat"), QStringLiteral("0"));
        m_fixed.setNull(QStringLiteral("Per_Date"));
        m_fixed.setInt(QStringLiteral("Repeat_Count"), 0);
        m_fixed.setText(QStringLiteral("Per_Type"), QStringLiteral("0"));
        m_fixed.setInt(QStringLiteral("Count_Val"), 0);
        m_fixed.setText(QStringLiteral("Week_Days"), TextEmpty);
        for (const char *column : {"Day_M", "Month_Y", "W_NUM", "DOW"})
            m_fixed.setInt(QString::fromLatin1(column), 0);
    }

    RowOutcome write(int row) override
    {
        RowOutcome outcome;
        // Set before the dates are checked, so that a row refused for its dates is still logged
        // with its task text.
        if (m_task >= 0)
            outcome.text = cellAsText(m_columns.cell(row, m_task));
        const std::optional<Moment> begin = momentOf(row, m_beginDate, m_beginTime);
        std::optional<Moment> end = momentOf(row, m_endDate, m_endTime);
        if (!begin || !end)
            return outcome;
        // An end before the begin is replaced by the begin plus 30 minutes: 10:00 to 09:00 becomes
        // 10:00 to 10:30. An end equal to the begin is kept.
        if (*end < *begin)
            end = begin->addMinutes(30);
        const std::optional<int> completion = readInteger(m_columns.cell(row, m_completion));

        // Works on a copy of the fixed columns. Writing into m_fixed itself would carry a value
        // such as the description over to a later row whose cell is empty.
        RowValues values = m_fixed;
        if (m_task >= 0)
            values.setText(QStringLiteral("Task"), outcome.text);
        setCellDocument(values, QStringLiteral("Description"), m_columns.cell(row, m_description));
        // A value outside 0 to 100 is not clamped but counts as unreadable: 150 becomes 0, not
        // 100.
        values.setInt(QStringLiteral("Completion"), completion && *completion >= 0 && *completion <= 100 ? *completion : 0);
        values.setMoment(QStringLiteral("B_Date"), *begin);
        values.setMoment(QStringLiteral("End_Date"), *end);
        outcome.stored = m_tasks.append(values).has_value();
        return outcome;
    }

private:
    // Gives nothing as soon as one of the two cells does not read; a missing time is not replaced
    // by a default here, unlike for notes.
    std::optional<Moment> momentOf(int row, int dateColumn, int timeColumn) const
    {
        const std::optional<QDate> date = readLocaleDate(m_columns.cell(row, dateColumn), m_locale, m_today);
        if (!date)
            return std::nullopt;
        const std::optional<QTime> time = readLocaleTime(m_columns.cell(row, timeColumn), m_locale);
        if (!time)
            return std::nullopt;
        return Moment::fromDateTime(*date, *time);
    }

    MappedColumns m_columns;
    RowAppender m_tasks;
    LocaleDateTimeFormat m_locale;
    // Fixed when the writer is built, so a run that passes midnight reads all its dates against
    // the same day.
    QDate m_today;
    RowValues m_fixed;
    int m_task = -1, m_description = -1, m_completion = -1;
    int m_beginDate = -1, m_beginTime = -1, m_endDate = -1, m_endTime = -1;
};

// Stores a contact together with its free fields, which come from the source columns left
// unpaired. Unreadable optional cells such as the birthday are left out and do not fail the row.
class AddressWriter final : public KindWriter
{
public:
    AddressWriter(Database &db, const DelimitedImportInput &input, const QLocale &locale, QDate today)
        : m_db(db), m_columns(input), m_table(input.table), m_contacts(db), m_locale(locale), m_today(today)
    {
        // The free fields in the order of the file's columns, which is also their RNo order.
        for (const QString &source : input.unpairedSources) {
            // A name resolves to the first column with that header. Names missing from the header
            // are skipped, and a column already in the list is not added again, so no column
            // yields two fields.
            const int column = int(input.table.header.indexOf(source));
            if (column >= 0 && !m_freeColumns.contains(column))
                m_freeColumns.append(column);
        }
        // The names below are collected after the sort because m_freeNames is matched to
        // m_freeColumns by index.
        std::sort(m_freeColumns.begin(), m_freeColumns.end());
        for (const int column : std::as_const(m_freeColumns))
            m_freeNames.append(freeFieldNameOf(input.table.header, column));
    }

    RowOutcome write(int row) override
    {
        RowOutcome outcome;
        RowValues values;
        if (m_columns.isMapped(QStringLiteral("Title"))) {
            outcome.text = cellAsText(m_columns.cell(row, QStringLiteral("Title")));
            values.setText(QStringLiteral("Title"), outcome.text);
        }
        if (const std::optional<QDate> birthday =
                readLocaleDate(m_columns.cell(row, QStringLiteral("Birthday")), m_locale, m_today)) {
            // A date can be readable and still have no Moment; the birthday is then left unset and
            // the contact is stored without it.
            if (const std::optional<Moment> moment = Moment::fromDate(*birthday))
                values.setMoment(QStringLiteral("Birthday"), *moment);
        }
        setLines(values, QStringLiteral("Email"), m_columns.cell(row, QStringLiteral("Email")));
        setLines(values, QStringLiteral("Internet"), m_columns.cell(row, QStringLiteral("Internet")));
        setCellDocument(values, QStringLiteral("Description"), m_columns.cell(row, QStringLiteral("Description")));
        values.setNull(QStringLiteral("OwnerID"));
        values.setNull(QStringLiteral("Remind"));
        values.setText(QStringLiteral("Remind_Check"), QStringLiteral("N"));
        values.setText(QStringLiteral("Remind_Again"), QStringLiteral("N"));
        values.setInt(QStringLiteral("Remind_Before"), 0);
        for (const char *column : {"Remind_Before_Val", "Alarm_Action", "Alarm_Tasks", "Play_Sound", "Sound_File"})
            values.setText(QString::fromLatin1(column), TextEmpty);
        values.setText(QStringLiteral("Type"), QStringLiteral("1"));

        QList<ContactFieldValue> fields;
        // An empty cell makes no field, so contacts of the same file can end up with different
        // numbers of free fields.
        for (qsizetype k = 0; k < m_freeColumns.size(); ++k) {
            const int column = m_freeColumns.at(k);
            const QString cell = m_table.cell(row, column);
            if (!cell.isEmpty())
                fields.append({m_freeNames.at(k), cellAsLines(cell), false, column});
        }
        // The record and its fields land together or not at all.
        Transaction record(m_db);
        // Without an active transaction nothing is written and the row counts as failed, since a
        // partial contact could not be undone.
        if (!record.isActive())
            return outcome;
        // The custom title takes the record's title as stored.
        const QString title = values.find(QStringLiteral("Title")) ? outcome.text : QString();
        if (!m_contacts.append(values, title, fields)) {
            record.rollback();
            return outcome;
        }
        // The row counts as stored only once the commit succeeds, not when the append does.
        outcome.stored = record.commit();
        return outcome;
    }

private:
    Database &m_db;
    MappedColumns m_columns;
    // Refers to the same table that m_columns reads, owned by the job's input.
    const DelimitedTable &m_table;
    ContactWriter m_contacts;
    QList<int> m_freeColumns;
    QStringList m_freeNames; // of each free column
    LocaleDateTimeFormat m_locale;
    QDate m_today;
};

// Stores password records. The password cell goes through the vault before it reaches the row, so
// the vault must be able to protect values during the run.
class PasswordWriter final : public KindWriter
{
public:
    PasswordWriter(Database &db, const DelimitedImportInput &input, const PasswordVault &vault)
        : m_columns(input), m_passwords(db, QStringLiteral("Passwords")), m_vault(vault)
    {
    }

    RowOutcome write(int row) override
    {
        RowOutcome outcome;
        RowValues values;
        if (m_columns.isMapped(QStringLiteral("Title"))) {
            outcome.text = cellAsText(m_columns.cell(row, QStringLiteral("Title")));
            values.setText(QStringLiteral("Title"), outcome.text);
        }
        setCellDocument(values, QStringLiteral("Description"), m_columns.cell(row, QStringLiteral("Description")));
        // Pairs a destination name with the database column it fills; the two differ for UserName,
        // which goes to UserNames. These cells are stored exactly as read, without the text
        // conversion used for the title.
        const std::pair<const char *, const char *> plain[] = {
            {"Location", "Location"}, {"UserName", "UserNames"}, {"AccountID", "AccountID"}};
        for (const auto &[destination, column] : plain) {
            if (m_columns.isMapped(QString::fromLatin1(destination)))
                values.setText(QString::fromLatin1(column), m_columns.cell(row, QString::fromLatin1(destination)));
        }
        if (m_columns.isMapped(QStringLiteral("Password"))) {
            // Whatever the cell holds is what the user typed, "ENC1:" included.
            const std::optional<QString> stored = m_vault.protect(m_columns.cell(row, QStringLiteral("Password")));
            // When the vault cannot protect the value the whole row fails. Going on would store a
            // record that lacks its password, with nothing in the log to show it.
            if (!stored)
                return outcome;
            values.setText(QStringLiteral("Passwords"), *stored);
        }
        values.setText(QStringLiteral("Type"), QStringLiteral("1"));
        outcome.stored = m_passwords.append(values).has_value();
        return outcome;
    }

private:
    MappedColumns m_columns;
    RowAppender m_passwords;
    const PasswordVault &m_vault;
};

// Stores notes. It takes the clock instead of a fixed date because a note without a usable
// creation date gets the current time.
class NoteWriter final : public KindWriter
{
public:
    NoteWriter(Database &db, const DelimitedImportInput &input, const QLocale &locale, const Clock &clock)
        : m_columns(input), m_notes(db, QStringLiteral("Notes")), m_locale(locale), m_clock(clock)
    {
    }

    RowOutcome write(int row) override
    {
        RowOutcome outcome;
        RowValues values;
        const bool titleMapped = m_columns.isMapped(QStringLiteral("Title"));
        if (titleMapped)
            outcome.text = cellAsText(m_columns.cell(row, QStringLiteral("Title")));
        const QStringList lines = splitCellLines(m_columns.cell(row, QStringLiteral("Text")));
        if (!lines.isEmpty()) {
            const QByteArray document = RichText::storedPlainText(lines);
            if (!document.isEmpty())
                values.setBlob(QStringLiteral("Notes"), document);
            // A note without a title takes its first text line: an empty title with the text lines
            // "Buy milk" and "Eggs" gives "Buy milk", both in the log and in the Title column.
            if (outcome.text.isEmpty())
                outcome.text = lines.constFirst();
        }
        // A mapped title is written even when it is empty. Without a mapped title and without
        // text, the column is left unset.
        if (titleMapped || !outcome.text.isEmpty())
            values.setText(QStringLiteral("Title"), outcome.text);
        // The creation date is stored in the Modified column. When DateCreate is not mapped, this
        // writer leaves that column unset.
        if (m_columns.isMapped(QStringLiteral("DateCreate")))
            values.setMoment(QStringLiteral("Modified"), created(row));
        // The cell holds an index into NoteColors, and what is stored is the colour found there.
        // The range is tested before the lookup; an index below 0 or past the last colour leaves
        // the column unset.
        if (const std::optional<int> color = readInteger(m_columns.cell(row, QStringLiteral("Color")));
            color && *color >= 0 && *color < int(NoteColors.size()))
            values.setInt(QStringLiteral("S_Color"), qint64(NoteColors.at(size_t(*color))));
        values.setText(QStringLiteral("Type"), QStringLiteral("1"));
        outcome.stored = m_notes.append(values).has_value();
        return outcome;
    }

private:
    // Falls back in steps so that a moment is always returned: no usable date gives the current
    // time, and a date without a readable time gets the default time of day.
    Moment created(int row) const
    {
        const std::optional<QDate> date =
            readLocaleDate(m_columns.cell(row, QStringLiteral("DateCreate")), m_locale, m_clock.today().date());
        if (!date)
            return m_clock.now();
        // Stays empty both when TimeCreate is not mapped and when its cell does not read; the two
        // cases are treated alike below.
        std::optional<QTime> time;
        if (m_columns.isMapped(QStringLiteral("TimeCreate")))
            time = readLocaleTime(m_columns.cell(row, QStringLiteral("TimeCreate")), m_locale);
        const std::optional<Moment> day = Moment::fromDate(*date);
        if (!day)
            return m_clock.now();
        // The time is added as milliseconds since midnight: 14:30 adds 52,200,000. Without a time,
        // the time-of-day part of ReminderTimeOfDay is added in its place.
        return time ? day->addMSecs(time->msecsSinceStartOfDay())
                    : day->addMSecs(Moment::fromSerial(ReminderTimeOfDay).msOfDay());
    }

    MappedColumns m_columns;
    RowAppender m_notes;
    LocaleDateTimeFormat m_locale;
    const Clock &m_clock;
};

RecordKind recordKindOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Appointments: return RecordKind::Appointment;
    case ImportKind::AddressBook: return RecordKind::Address;
    case ImportKind::Passwords: return RecordKind::Password;
    case ImportKind::Notes: return RecordKind::Note;
    }
    // Reached only when kind holds none of the values listed above.
    return RecordKind::Appointment;
}

// Runs the import in slices. The caller calls start once, then step until it returns false; the
// position and the counts are kept between the calls.
class DelimitedImportJob final : public ImportJob
{
public:
    DelimitedImportJob(Database &db, DelimitedImportInput input, const QLocale &locale, const Clock &clock,
                       const PasswordVault &vault)
        : m_db(db), m_input(std::move(input))
    {
        const QDate today = clock.today().date();
        // Reads m_input, not the parameter input, which has been moved from by now. The writers
        // also keep references into m_input, so they must be built on the member.
        switch (m_input.kind) {
        case ImportKind::Appointments: m_writer = std::make_unique<AppointmentWriter>(db, m_input, locale, today); break;
        case ImportKind::AddressBook: m_writer = std::make_unique<AddressWriter>(db, m_input, locale, today); break;
        case ImportKind::Passwords: m_writer = std::make_unique<PasswordWriter>(db, m_input, vault); break;
        case ImportKind::Notes: m_writer = std::make_unique<NoteWriter>(db, m_input, locale, clock); break;
        }
    }

    bool start(ImportProgress &progress) override
    {
        // Background writers (the reminder pass) wait until the import has landed.
        m_busy = std::make_unique<BulkWork>(m_db);
        // The upper end matches the position reported in step, which is the row index plus one and
        // so reaches the row count on the last row.
        progress.setRange(0, m_input.table.rowCount());
        return true;
    }

    // Writes up to the given number of rows and returns whether any remain. With 250 rows and 100
    // per call the results are true, true, false. A table without rows returns false on the first
    // call.
    bool step(int records, ImportProgress &progress) override
    {
        // Asked anew on each call, after earlier rows were released. The loop relies on released
        // rows still being counted and on row numbers not shifting, because m_next counts from the
        // start of the table.
        const int rows = m_input.table.rowCount();
        for (int done = 0; done < records && m_next < rows; ++done, ++m_next) {
            progress.setPosition(m_next + 1);
            const RowOutcome outcome = m_writer->write(m_next);
            if (outcome.stored)
                ++m_imported;
            else
                ++m_failed;
            // Failed rows are logged too, with whatever text the writer had found before it gave
            // up.
            progress.addStatus(outcome.text, outcome.stored);
        }
        // Written rows are not read again: a large file's records go as they are written.
        m_input.table.releaseRowsBefore(m_next);
        if (m_next < rows)
            return true;
        // Lets the background writers go on as soon as the last row has been handled, without
        // waiting for the landed call.
        m_busy.reset();
        return false;
    }

    int importedCount() const override { return m_imported; }
    int failedCount() const override { return m_failed; }
    QList<RecordKind> kindsWritten() const override { return {recordKindOf(m_input.kind)}; }
    QString endNotice() const override { return delimitedReadNotice(m_input.table); }
    qsizetype sourceBytesHeld() const override { return m_input.table.heldBytes(); }
    // Resetting again after the last step does nothing; the call matters when the hold is still in
    // place.
    void landed() override { m_busy.reset(); }

private:
    Database &m_db;
    // Declared before m_writer, so it is destroyed after the writer that refers to it. Keep this
    // order.
    DelimitedImportInput m_input;
    std::unique_ptr<KindWriter> m_writer;
    std::unique_ptr<BulkWork> m_busy;
    int m_next = 0;
    int m_imported = 0;
    int m_failed = 0;
};

} // namespace

// Returns an empty string when there is nothing below the header. Otherwise it sets lines against
// records: 120 lines and 118 records tell the user that the two counts differ.
QString delimitedReadNotice(const DelimitedTable &table)
{
    if (table.linesBelowHeader <= 0)
        return {};
    QString notice = fillPlaceholders(uiText("Import lines read message",
                                             "Lines below the header: <%l>; records read from them: <%n>."),
                                      {{QStringLiteral("<%n>"), QString::number(table.rowCount())},
                                       {QStringLiteral("<%l>"), QString::number(table.linesBelowHeader)}});
    // The value is a line number, and zero or less means that no quoted field was left open. The
    // warning goes on a line of its own below the counts.
    if (table.unclosedFieldLine > 0)
        notice += QLatin1Char('\n')
                  + fillPlaceholders(uiText("Import unclosed field message",
                                            "The quoted field that begins on line <%n> runs to the end of the file: "
                                            "a closing quote may be missing."),
                                     {{QStringLiteral("<%n>"), QString::number(table.unclosedFieldLine)}});
    return notice;
}

DelimitedImporter::DelimitedImporter(const Clock &clock, PasswordVault &vault, std::function<QString()> lockedMessage)
    : m_clock(clock), m_vault(vault), m_lockedMessage(std::move(lockedMessage))
{
}

// Does all its checks before the job is built, so a refusal leaves the database untouched. The job
// gets a copy of the input but only refers to the database, the clock and the vault, which must
// outlive it.
ImportStart DelimitedImporter::prepare(Database &db, const DelimitedImportInput &input)
{
    ImportStart start;
    // The lock matters for passwords alone; the other kinds can be imported while the vault is
    // locked.
    if (input.kind == ImportKind::Passwords && m_vault.isLocked()) {
        start.status = ImportStart::Status::Refused;
        // The message function may be empty, and calling an empty std::function throws, hence the
        // test.
        start.message = m_lockedMessage ? m_lockedMessage() : QString();
        return start;
    }
    // A pair naming a column the table does not have would store its records without the value.
    for (const QString &source : input.sourceFieldNames) {
        // Compares names exactly, case included, as the column lookup of the writers does.
        // Unpaired sources are not checked here; the address writer skips those it cannot find.
        if (!input.table.header.contains(source)) {
            start.status = ImportStart::Status::Refused;
            start.message = fillPlaceholders(uiText("Import missing column message",
                                                    "The source field <%s> is not a column of the file. Please "
                                                    "pair the fields again."),
                                             {{QStringLiteral("<%s>"), source}});
            return start;
        }
    }
    start.status = ImportStart::Status::Ready;
    start.job = std::make_unique<DelimitedImportJob>(db, input, m_locale, m_clock, m_vault);
    return start;
}
