/*
 * Brings the data files of the old program into the current database. Version2FileImporter loads
 * seven tables into a Version2Files, either ahead of time on the thread pool through beginReading
 * or on the spot in prepare, and prepare answers a failed load with a refusal message. A good load
 * is handed to a Version2Job, which must get start first and then step until it returns false, or
 * keepSoFar to end early. The job runs four converters one after another, tasks, addresses, alarms
 * and notes, with a Transaction for each. A converter lists its work as items, fills the shared
 * RowValues from a source row and appends it; rows that can carry a reminder pass through disarm
 * first.
 */
#include "exchange/version2import.h"

#include "addressbook/contactphoto.h"
#include "addressbook/contactwriter.h"
#include "data/database.h"
#include "data/moment.h"
#include "data/recordkind.h"
#include "data/rowappender.h"
#include "exchange/importdisarm.h"
#include "exchange/importrun.h"
#include "platform/clock.h"
#include "richtext/storeddocument.h"
#include "shell/languagetable.h"
#include "shell/notecolors.h"
#include "shell/options.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/version2offer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

// How a field must be typed for the conversions to read it: 'd' a date or date-time, 'i' a whole
// number, 't' text of any length, 'p' a picture.
bool typeFits(const FieldDef &field, char kind)
{
    // A letter outside these four falls through to false, so a mistyped entry in the lists of load
    // makes its file unreadable instead of passing unchecked.
    switch (kind) {
    case 'd': return field.type == FieldType::DateTime || field.type == FieldType::Date;
    case 'i':
        return field.type == FieldType::SmallInt || field.type == FieldType::Integer
            || field.type == FieldType::LargeInt;
    case 't': return field.isText();
    case 'p': return field.type == FieldType::Graphic || field.type == FieldType::Binary;
    }
    return false;
}

// Compares the first four bytes only. A file that cannot be opened or is shorter gives false, so
// read goes on to readDataPacketFile and reports the error found there.
bool startsWithBinarySignature(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4) == QByteArray::fromHex("9619e0bd");
}

// A key of a link: text as it stands, a moment by its milliseconds; none for a null value.
std::optional<QString> linkKey(const QVariant &value)
{
    // Both sides of a link have to go through this function, or equal values would end up under
    // different keys. A date-time one second after the start of 1970 in UTC becomes "1000",
    // whatever text form it would have.
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return QString::number(value.toDateTime().toMSecsSinceEpoch());
    return value.toString();
}

// Row numbers are added in ascending order, so each list keeps the order of the table; sorting the
// table afterwards would make the numbers point at other rows. A row with a null key is in no
// list.
QHash<QString, QList<int>> rowsByKey(const PackedTable &table, int field)
{
    QHash<QString, QList<int>> rows;
    for (int row = 0; row < table.rowCount(); ++row)
        if (const std::optional<QString> key = linkKey(table.value(row, field)))
            rows[*key].append(row);
    return rows;
}

// The text of a source value; a text field's value without a conversion.
QString textOf(const QVariant &value)
{
    // A null value comes out as empty text, so the callers compare codes and names without a null
    // test of their own.
    return value.typeId() == QMetaType::QString ? *static_cast<const QString *>(value.constData()) : value.toString();
}

// Date and time are taken over as the value shows them, with no change of time zone. A null, or a
// value that does not convert to a valid date-time, gives none, and the callers decide whether the
// row can do without it.
std::optional<Moment> momentOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDate)
        return Moment::fromDate(value.toDate());
    const QDateTime dateTime = value.toDateTime();
    if (!dateTime.isValid())
        return std::nullopt;
    return Moment::fromDateTime(dateTime.date(), dateTime.time());
}

// Works on the text form, because the numbers of a note's placement are stored in text fields. "
// 42 " gives 42, while an empty text, "4.5" or a number beyond the range of int gives none.
std::optional<int> wholeNumber(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const int number = textOf(value).trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// The first line of an old plain text, up to its first CR or LF.
QString firstLine(const QString &text)
{
    // "Call\r\nBob" gives "Call"; a text that begins with a break gives an empty line.
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
        ++end;
    return text.left(end);
}

// An old plain text as a stored document; lines break at CR LF, LF or CR, and a break at the end
// adds no line.
void setDocument(RowValues &values, const QString &column, const QString &text)
{
    // For empty text the column is not set at all, so the row carries no value for it.
    if (text.isEmpty())
        return;
    qsizetype length = text.size();
    // CR LF has to be tested first: the LF test alone would take one character off and leave the
    // CR behind as one more break. Only one break is removed, so "a\r\n\r\n" becomes "a\r\n" and
    // keeps its blank last line.
    if (text.endsWith(QLatin1String("\r\n")))
        length -= 2;
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        length -= 1;
    // The stored form breaks paragraphs at every CR LF, LF and CR itself.
    const QByteArray bytes = RichText::storedPlainText({length == text.size() ? text : text.left(length)});
    if (!bytes.isEmpty())
        values.setBlob(column, bytes);
}

// Shifts the old code down by one, "1" to "0" and "2" to "1". For other text there is no state,
// and appendFolder then leaves the State column unset.
std::optional<QString> folderState(const QString &open)
{
    if (open == QLatin1String("1"))
        return QStringLiteral("0");
    if (open == QLatin1String("2"))
        return QStringLiteral("1");
    return std::nullopt;
}

// Drops the time the day came with and puts ReminderTimeOfDay in its place, so a source value of
// 17:30 on 5 May still reminds on 5 May at the common time.
Moment atReminderTime(Moment day) { return day.dateOf().addMSecs(Moment::fromSerial(ReminderTimeOfDay).msOfDay()); }

// The recurrence columns of an old repeat code; the begin gives the weekday, day and month.
void setRecurrence(RowValues &values, const QString &code, const QVariant &perDate, Moment begin)
{
    const bool known = code == QLatin1String("1") || code == QLatin1String("2") || code == QLatin1String("3")
        || code == QLatin1String("4");
    // The detail columns get neutral values first, so a branch below sets only those its kind of
    // repeat uses and the others do not stay unset.
    values.setInt(QStringLiteral("Repeat_Count"), 0);
    values.setText(QStringLiteral("Week_Days"), QString());
    for (const QString &column : {QStringLiteral("Day_M"), QStringLiteral("Month_Y"), QStringLiteral("W_NUM"),
                                  QStringLiteral("DOW")})
        values.setInt(column, 0);
    // A code the old program never wrote makes a one-time appointment, so the row still shows.
    if (!known) {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("0"));
        values.setNull(QStringLiteral("Per_Date"));
        values.setText(QStringLiteral("Per_Type"), QStringLiteral("0"));
        values.setInt(QStringLiteral("Count_Val"), 0);
        return;
    }
    // The end counts as a whole day, so its time is cut off. A Per_Date that is null or not a date
    // gives Per_Type "0" and no end.
    if (const std::optional<Moment> end = momentOf(perDate)) {
        values.setText(QStringLiteral("Per_Type"), QStringLiteral("2"));
        values.setMoment(QStringLiteral("Per_Date"), end->dateOf());
    } else {
        values.setText(QStringLiteral("Per_Type"), QStringLiteral("0"));
        values.setNull(QStringLiteral("Per_Date"));
    }
    // The caller must pass a valid moment, since weekday, day and month are derived from it;
    // convertTask and convertAlarm skip rows without a begin before they come here.
    const QDate day = begin.date();
    if (code == QLatin1String("1")) {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("11"));
        values.setInt(QStringLiteral("Count_Val"), 1);
    } else if (code == QLatin1String("2")) {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("2"));
        values.setInt(QStringLiteral("Count_Val"), 1);
        QString days(7, QLatin1Char('0'));
        // Qt numbers the days from Monday as 1 to Sunday as 7, and the remainder by 7 moves Sunday
        // to position 0. A begin on a Wednesday, day 3, gives "0001000".
        days[day.dayOfWeek() % 7] = QLatin1Char('1'); // Sunday first
        values.setText(QStringLiteral("Week_Days"), days);
    } else if (code == QLatin1String("3")) {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("31"));
        values.setInt(QStringLiteral("Count_Val"), 1);
        values.setInt(QStringLiteral("Day_M"), day.day());
    } else {
        // Code "4" needs both day and month: a begin on 24 December gives Day_M 24 and Month_Y 12.
        // Count_Val is 0 here, unlike the 1 of the three other codes.
        values.setText(QStringLiteral("Repeat"), QStringLiteral("41"));
        values.setInt(QStringLiteral("Count_Val"), 0);
        values.setInt(QStringLiteral("Day_M"), day.day());
        values.setInt(QStringLiteral("Month_Y"), day.month());
    }
}

// The amount and unit of a reminder lead (begin minus reminder), in whole milliseconds.
std::pair<qint64, QString> leadOf(qint64 ms)
{
    // Tries the largest unit first and drops the remainder: 90 minutes are 5400000 ms and give 1
    // with unit "1" (hours), 10 days give 1 with unit "3" (weeks). A reminder at or after the
    // begin, or less than a minute before it, gives 0 minutes. The exact moment is not lost, as
    // convertTask stores it in Remind as well.
    constexpr qint64 Minute = 60000, Hour = 60 * Minute, Day = 24 * Hour;
    if (ms <= 0)
        return {0, QStringLiteral("0")};
    if (ms >= 7 * Day)
        return {ms / Day / 7, QStringLiteral("3")};
    if (ms >= Day)
        return {ms / Day, QStringLiteral("2")};
    if (ms >= Hour)
        return {ms / Hour, QStringLiteral("1")};
    if (ms >= Minute)
        return {ms / Minute, QStringLiteral("0")};
    return {0, QStringLiteral("0")};
}

// One piece of a converter's work: a group's folder (row -1) or one source row.
struct WorkItem
{
    // An index into m_groups; it stays -1 for tasks and alarms, which have no groups.
    int group = -1;
    int row = -1;
};

// The source columns a converter reads, found once when it opens.
struct SourceColumns
{
    // An index of -1 means that the converter under way does not use the column. Names are shared
    // between converters, so title stands for Title in addresses and STitle in notes. The ones
    // looked up are found, because Version2Files::read refuses a file that lacks one of them; a
    // column added here must also go into the lists in load.
    int type = -1, task = -1, description = -1, begin = -1, end = -1, remind = -1, check = -1, complete = -1,
        priority = -1, repeat = -1, perDate = -1, message = -1, fileName = -1;
    int title = -1, photo = -1, birthday = -1, remindNew = -1, remindAgain = -1, email = -1, internet = -1;
    int rno = -1, fieldName = -1, contents = -1;
    int text = -1, modified = -1, open = -1, onTop = -1, color = -1, left = -1, top = -1, width = -1, height = -1;
};

// Between two converters m_savepoint is null and m_next names the one to open; while a converter
// runs, m_savepoint is set and m_next still names it. The step, keepSoFar and endConverter methods
// rely on this pair. Database, clock, settings and options are held by reference or pointer and
// must outlive the job.
class Version2Job final : public ImportJob
{
public:
    Version2Job(Database &db, std::unique_ptr<Version2Files> files, QString folder, const Clock &clock,
                SettingsStore &settings, const Options *options, bool sundayFirst)
        : m_db(db), m_files(std::move(files)), m_folder(std::move(folder)), m_clock(clock), m_settings(settings),
          m_options(options), m_sundayFirst(sundayFirst)
    {
    }

    bool start(ImportProgress &progress) override
    {
        // Background writers (the reminder pass) wait until the import has landed.
        m_busy = std::make_unique<BulkWork>(m_db);
        // Taken once, so all rows are disarmed against the same moment, however long the import
        // runs.
        m_now = m_clock.now();
        progress.setRange(0, ConverterCount);
        return true;
    }

    // A slice converts up to `records` pieces of the converter under way, so the window repaints
    // and can take a close between slices. Each converter writes inside a savepoint of its own,
    // open from its first slice to its last: a failure takes back that converter's rows alone and
    // the next one still runs.
    bool step(int records, ImportProgress &progress) override
    {
        // Also the way out after keepSoFar, which sets m_next to the end and drops the savepoint.
        if (!m_savepoint && m_next >= ConverterCount)
            return false;
        bool ok = true;
        // An exception counts like a database failure: it costs the converter under way its rows
        // through endConverter, and the following converters still run.
        try {
            if (!m_savepoint)
                ok = openConverter();
            // At least one item is done even when records is 0 or negative, so the import cannot
            // stand still. With 250 items and 100 records a slice, the third call converts the
            // last 50 and also ends the converter. The position moves on before the conversion,
            // which does no harm as a failed item ends the converter anyway.
            for (int n = 0; ok && n < qMax(1, records) && m_position < m_items.size(); ++n)
                ok = convert(m_items.at(m_position++));
        } catch (...) {
            ok = false;
        }
        if (!ok || m_position >= m_items.size())
            endConverter(ok, progress);
        if (m_savepoint || m_next < ConverterCount)
            return true;
        // The source tables can be large and are not needed once the last converter has ended, so
        // they go now and not with the job.
        m_files.reset();
        return false;
    }

    // The user keeps what was imported so far: the converter under way keeps its rows too.
    bool keepSoFar() override
    {
        // Set first, so no further converter opens, even when the commit below fails.
        m_next = ConverterCount;
        if (!m_savepoint)
            return true;
        closeWriters();
        const bool ok = m_savepoint->commit();
        m_savepoint.reset();
        if (ok)
            landTally();
        // The rows are now part of m_imported, or were not kept; left standing, they would be
        // counted twice by importedCount.
        m_written = 0;
        m_converterTally = DisarmTally();
        return ok;
    }

    // Includes rows of the converter under way that are not committed yet, so the number can fall
    // again when that converter fails.
    int importedCount() const override { return m_imported + m_written; }
    int failedCount() const override { return m_failed; }
    QString endNotice() const override
    {
        QStringList lines;
        // Only these two converters work by group, so only they can leave rows out for want of
        // one.
        for (int converter : {Addresses, Notes}) {
            if (m_ungroupedLanded[converter] > 0)
                lines << fillPlaceholders(uiText("Import version 2 ungrouped message",
                                                 "<%k>: the file group.cds lists no group of <%n> of the records; they "
                                                 "were not imported."),
                                          {{QStringLiteral("<%k>"), caption(converter)},
                                           {QStringLiteral("<%n>"), QString::number(m_ungroupedLanded[converter])}});
        }
        if (const QString disarmed = disarmedNotice(m_tally); !disarmed.isEmpty())
            lines << disarmed;
        return lines.join(QLatin1Char('\n'));
    }
    QList<RecordKind> kindsWritten() const override
    {
        return {RecordKind::Appointment, RecordKind::Address, RecordKind::Note};
    }
    void landed() override
    {
        // Releases the hold taken in start, so background writers can go on.
        m_busy.reset();
        // The start-up offer is not made again; a settings file that cannot be written shows its
        // own message at the next save.
        Version2Offer::setShowImport(m_settings, false);
    }

private:
    static constexpr int ConverterCount = 4;
    // The order is the order of running, and the values also index m_ungroupedLanded and choose
    // the caption. A new converter needs a higher ConverterCount and a case in openConverter,
    // convert and caption; without one it would be treated as notes, the default there.
    enum Converter { Tasks, Addresses, Alarms, Notes };

    static QString caption(int index)
    {
        switch (index) {
        case Tasks: return uiText("Tasks List", "Tasks List");
        case Addresses: return uiText("Address Book", "Address Book");
        case Alarms: return uiText("Alarms", "Alarms");
        default: return uiText("Notes", "Notes");
        }
    }

    // Opens the savepoint and the writers of the next converter and lists its work.
    bool openConverter()
    {
        // The state of the converter before is cleared ahead of anything that can fail, so
        // endConverter does not report old rows or items when the savepoint cannot be opened.
        // m_next stays as it is; endConverter moves it on.
        m_items.clear();
        m_position = 0;
        m_written = 0;
        m_converterTally = DisarmTally();
        m_sourceRows = 0;
        m_converter = m_next;
        m_ungrouped = 0;
        m_savepoint = std::make_unique<Transaction>(m_db);
        if (!m_savepoint->isActive())
            return false;
        m_c = SourceColumns();
        const auto rowsOf = [this](const PackedTable &table) {
            m_sourceRows = table.rowCount();
            m_items.reserve(table.rowCount());
            for (int row = 0; row < table.rowCount(); ++row)
                m_items.append({-1, row});
        };
        // Rows of a group that group.cds does not list are not converted, as the old program
        // visited its groups only; they are counted for the end message.
        const auto groupedRows = [this](const PackedTable &table, const QString &type, auto rowsOfGroup) {
            m_sourceRows = table.rowCount();
            m_groups = groupsOf(type);
            int grouped = 0;
            for (int group = 0; group < m_groups.size(); ++group) {
                // The folder item comes ahead of its rows because appendFolder sets the
                // m_groupFolder they are filed under. A listed top level with 2 rows and a group
                // with 3 rows give 7 items; if the table has 6 rows, 1 is left over as ungrouped.
                m_items.append({group, -1});
                for (const int row : (m_files.get()->*rowsOfGroup)(m_groups.at(group).first)) {
                    m_items.append({group, row});
                    ++grouped;
                }
            }
            // The subtraction holds because groupsOf gives a name once only, so no row is counted
            // under two groups.
            m_ungrouped = table.rowCount() - grouped;
        };
        switch (m_next) {
        case Tasks: {
            const PackedTable &t = m_files->tasks;
            m_c.type = t.fieldIndex(QStringLiteral("Type"));
            m_c.task = t.fieldIndex(QStringLiteral("Task"));
            m_c.description = t.fieldIndex(QStringLiteral("Description"));
            m_c.begin = t.fieldIndex(QStringLiteral("B_Date"));
            m_c.end = t.fieldIndex(QStringLiteral("End_Date"));
            m_c.remind = t.fieldIndex(QStringLiteral("Remind"));
            m_c.check = t.fieldIndex(QStringLiteral("Remind_Check"));
            m_c.complete = t.fieldIndex(QStringLiteral("Complete"));
            m_c.priority = t.fieldIndex(QStringLiteral("Priority"));
            m_c.repeat = t.fieldIndex(QStringLiteral("Repeat"));
            m_c.perDate = t.fieldIndex(QStringLiteral("Per_Date"));
            m_rows = std::make_unique<RowAppender>(m_db, QStringLiteral("Tasks"));
            rowsOf(t);
            break;
        }
        case Addresses: {
            const PackedTable &a = m_files->addresses;
            const PackedTable &f = m_files->fields;
            m_c.title = a.fieldIndex(QStringLiteral("Title"));
            m_c.photo = a.fieldIndex(QStringLiteral("Photo"));
            m_c.birthday = a.fieldIndex(QStringLiteral("Birthday"));
            m_c.remindNew = a.fieldIndex(QStringLiteral("Remind_New"));
            m_c.remindAgain = a.fieldIndex(QStringLiteral("Remind_Again"));
            m_c.remind = a.fieldIndex(QStringLiteral("Remind"));
            m_c.email = a.fieldIndex(QStringLiteral("Email"));
            m_c.internet = a.fieldIndex(QStringLiteral("Internet"));
            m_c.rno = f.fieldIndex(QStringLiteral("RNo"));
            m_c.fieldName = f.fieldIndex(QStringLiteral("FieldName"));
            m_c.contents = f.fieldIndex(QStringLiteral("Contents"));
            // Settings and options are read once for the whole converter, so its contacts all get
            // the same lead and sound.
            m_lead = m_settings.readInt(QStringLiteral("Address/Remind"), 0);
            m_addressSound = m_options && m_options->address.playSound;
            m_addressSoundFile = m_addressSound ? m_options->address.soundFile : QString();
            m_rows = std::make_unique<RowAppender>(m_db, QStringLiteral("AddressBook"));
            // Two writers work side by side here: m_rows appends the folders, while m_contacts
            // appends a contact together with its free fields.
            m_contacts = std::make_unique<ContactWriter>(m_db);
            groupedRows(a, QStringLiteral("1"), &Version2Files::addressesOf);
            break;
        }
        case Alarms: {
            const PackedTable &t = m_files->alarms;
            m_c.task = t.fieldIndex(QStringLiteral("Task"));
            m_c.message = t.fieldIndex(QStringLiteral("Message"));
            m_c.fileName = t.fieldIndex(QStringLiteral("FileName"));
            m_c.begin = t.fieldIndex(QStringLiteral("B_Date"));
            m_c.repeat = t.fieldIndex(QStringLiteral("Repeat"));
            m_c.perDate = t.fieldIndex(QStringLiteral("Per_Date"));
            m_actionNames = actionNames();
            // Alarms go into the same table as the tasks, since an alarm becomes an appointment
            // there.
            m_rows = std::make_unique<RowAppender>(m_db, QStringLiteral("Tasks"));
            rowsOf(t);
            break;
        }
        default: {
            const PackedTable &n = m_files->notes;
            m_c.title = n.fieldIndex(QStringLiteral("STitle"));
            m_c.text = n.fieldIndex(QStringLiteral("Notes"));
            m_c.modified = n.fieldIndex(QStringLiteral("DTTitle"));
            m_c.open = n.fieldIndex(QStringLiteral("Open"));
            m_c.onTop = n.fieldIndex(QStringLiteral("OnTop"));
            m_c.color = n.fieldIndex(QStringLiteral("Color"));
            m_c.left = n.fieldIndex(QStringLiteral("Left"));
            m_c.top = n.fieldIndex(QStringLiteral("Top"));
            m_c.width = n.fieldIndex(QStringLiteral("Width"));
            m_c.height = n.fieldIndex(QStringLiteral("Height"));
            m_rows = std::make_unique<RowAppender>(m_db, QStringLiteral("Notes"));
            groupedRows(n, QStringLiteral("2"), &Version2Files::notesOf);
            break;
        }
        }
        return true;
    }

    // Lands the converter's rows in its savepoint, or takes them back, and reports it.
    void endConverter(bool ok, ImportProgress &progress)
    {
        // Moves on even after a failure, so that the next converter gets its turn. The writers are
        // closed before the savepoint is committed or rolled back, as in keepSoFar.
        const int index = m_next++;
        closeWriters();
        if (m_savepoint) {
            // A failed commit rolls the savepoint back itself.
            if (ok)
                ok = m_savepoint->commit();
            else
                m_savepoint->rollback();
        }
        m_savepoint.reset();
        // The result is tested again because the commit may have changed it. A failure counts all
        // rows of the source table as failed, and at least 1, so a converter that failed before it
        // knew its rows still shows up in the total.
        if (ok)
            landTally();
        else
            m_failed += qMax(1, m_sourceRows);
        m_written = 0;
        m_converterTally = DisarmTally();
        m_items.clear();
        m_position = 0;
        progress.addStatus(caption(index), ok);
        progress.setPosition(m_next);
    }

    // The converter's rows landed: they count, and so do the ones the import disarmed.
    void landTally()
    {
        m_imported += m_written;
        // Indexed by m_converter and not m_next, because endConverter and keepSoFar have both
        // moved m_next before they come here.
        m_ungroupedLanded[m_converter] += m_ungrouped;
        m_tally.remindersGiven += m_converterTally.remindersGiven;
        m_tally.actionsSwitchedOff += m_converterTally.actionsSwitchedOff;
    }

    // Records from elsewhere do not act on their own: past reminders given, risky actions off.
    void disarm(RowValues &values) { m_converterTally.add(disarmImported(values, m_now, m_sundayFirst)); }

    // The folder ID goes together with the writers, as it names a row of the table they wrote to
    // and means nothing to the next converter.
    void closeWriters()
    {
        m_contacts.reset();
        m_rows.reset();
        m_groupFolder.reset();
    }

    // One piece of the converter under way; false on a database failure.
    bool convert(const WorkItem &item)
    {
        // m_next still names the converter under way here. An item with row -1 asks for the folder
        // of its group; tasks and alarms do not list such items.
        switch (m_next) {
        case Tasks: return convertTask(item.row);
        case Addresses: return item.row < 0 ? appendFolder(item.group) : convertAddress(item.row);
        case Alarms: return convertAlarm(item.row);
        default: return item.row < 0 ? appendFolder(item.group) : convertNote(item.row);
        }
    }

    // Without options, or with sound switched off, the row gets "N" and an empty file name, so a
    // leftover sound file is not carried along.
    void setAppointmentSound(RowValues &values) const
    {
        const bool sound = m_options && m_options->appointments.playSound;
        values.setText(QStringLiteral("Play_Sound"), sound ? QStringLiteral("Y") : QStringLiteral("N"));
        values.setText(QStringLiteral("Sound_File"), sound ? m_options->appointments.soundFile : QString());
    }

    // Only records are counted. A folder is appended by appendFolder directly and so does not
    // raise the imported count.
    bool appendRow()
    {
        if (!m_rows->append(m_values))
            return false;
        ++m_written;
        return true;
    }

    bool convertTask(int row)
    {
        const PackedTable &t = m_files->tasks;
        // A skipped row returns true because false would take back the whole converter. It is
        // counted neither as imported nor as failed.
        if (textOf(t.value(row, m_c.type)) != QLatin1String("0"))
            return true;
        const std::optional<Moment> end = momentOf(t.value(row, m_c.end));
        const std::optional<Moment> begin = momentOf(t.value(row, m_c.begin));
        // Without both moments the row could not be shown in any day.
        if (!end || !begin)
            return true;
        RowValues &values = m_values;
        // The same RowValues serves row after row, so without this a column that the new row
        // leaves unset would keep the value of the row before.
        values.clear();
        values.setText(QStringLiteral("Task"), textOf(t.value(row, m_c.task)));
        setDocument(values, QStringLiteral("Description"), textOf(t.value(row, m_c.description)));
        values.setMoment(QStringLiteral("B_Date"), *begin);
        values.setMoment(QStringLiteral("End_Date"), *end);
        if (const std::optional<Moment> reminder = momentOf(t.value(row, m_c.remind))) {
            // "Y" stays armed and "N" becomes "G", a reminder already given, so its moment is kept
            // without being due. With any other text the column is left unset.
            const QString old = textOf(t.value(row, m_c.check));
            if (old == QLatin1String("Y"))
                values.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
            else if (old == QLatin1String("N"))
                values.setText(QStringLiteral("Remind_Check"), QStringLiteral("G"));
            values.setMoment(QStringLiteral("Remind"), *reminder);
            // A begin at 10:00 with a reminder at 9:30 differs by 1800000 ms and is stored as 30
            // with unit "0".
            const auto [amount, unit] = leadOf(begin->msecs() - reminder->msecs());
            values.setInt(QStringLiteral("Remind_Before"), amount);
            values.setText(QStringLiteral("Remind_Before_Val"), unit);
            values.setText(QStringLiteral("Alarm_Action"), QStringLiteral("0"));
            values.setText(QStringLiteral("Alarm_Tasks"), QString());
            setAppointmentSound(values);
        } else {
            values.setNull(QStringLiteral("Remind"));
            values.setText(QStringLiteral("Remind_Check"), QStringLiteral("N"));
            values.setInt(QStringLiteral("Remind_Before"), 0);
            for (const QString &column : {QStringLiteral("Remind_Before_Val"), QStringLiteral("Alarm_Tasks"),
                                          QStringLiteral("Play_Sound"), QStringLiteral("Sound_File")})
                values.setText(column, QString());
            values.setText(QStringLiteral("Alarm_Action"), QStringLiteral("0"));
        }
        // A completion that is not a whole number from 0 to 100 is taken as none, and the
        // record is kept.
        const std::optional<int> completion = wholeNumber(t.value(row, m_c.complete));
        values.setInt(QStringLiteral("Completion"), completion && *completion >= 0 && *completion <= 100 ? *completion : 0);
        values.setText(QStringLiteral("Priority"), textOf(t.value(row, m_c.priority)));
        setRecurrence(values, textOf(t.value(row, m_c.repeat)), t.value(row, m_c.perDate), *begin);
        // Has to come after the reminder, action and repeat columns are filled, since
        // disarmImported works on the finished row.
        disarm(values);
        return appendRow();
    }

    QStringList actionNames() const
    {
        // The position in this list is the action digit of an old alarm, which convertAlarm uses
        // as an index, so the order must not change. The first text is the key in the language
        // table, the second the English name used when there is no translation.
        static const std::array<std::pair<const char *, const char *>, 5> actions = {{
            {"Alarm action Show message", "Show message"},
            {"Alarm action Execute file", "Execute file"},
            {"Alarm action System shut down", "System shut down"},
            {"Alarm action System restart", "System restart"},
            {"Alarm action User log off", "User log off"},
        }};
        QStringList names;
        for (const auto &action : actions)
            names.append(QString::fromLatin1(action.second));
        // The language comes from the current settings, but its table is looked for in the folder
        // being imported. When the setting is empty or the file is absent or does not load, the
        // English names stand.
        const QString language = m_settings.readString(QStringLiteral("Main/Language"));
        if (language.isEmpty())
            return names;
        const QString path = m_folder + language + QStringLiteral(".lng");
        // A language name cannot lead the file out of the folder.
        if (language.contains(QLatin1Char('/')) || language.contains(QLatin1Char('\\')) || !QFileInfo(path).isFile())
            return names;
        LanguageTable table;
        if (!table.load(path))
            return names;
        // Names are replaced one by one, so a table that lacks some of them gives a mix of
        // translated and English names, not blanks.
        for (size_t k = 0; k < actions.size(); ++k) {
            const QString translated = table.translation(QString::fromLatin1(actions[k].first));
            if (!translated.isEmpty())
                names[qsizetype(k)] = translated;
        }
        return names;
    }

    // Makes an appointment that begins, ends and reminds at the moment of the alarm. A row without
    // a valid moment is skipped in the same way as in convertTask.
    bool convertAlarm(int row)
    {
        const PackedTable &t = m_files->alarms;
        const std::optional<Moment> moment = momentOf(t.value(row, m_c.begin));
        if (!moment)
            return true;
        const QString code = textOf(t.value(row, m_c.task));
        // Only a single digit from "0" to "4" is accepted, so the result can index m_actionNames
        // directly: "3" gives 3, while "", "7" and "12" give -1.
        const int action = code.size() == 1 && code.at(0) >= QLatin1Char('0') && code.at(0) <= QLatin1Char('4')
            ? code.at(0).unicode() - '0'
            : -1;
        RowValues &values = m_values;
        values.clear();
        // The title is the action name plus what tells the alarms apart. The message "Call
        // Bob\r\nat noon" gives "Show message: Call Bob" in English, and the full text goes into
        // the description. For an unknown action, -1, no branch applies and Task stays unset.
        if (action == 0) {
            const QString text = textOf(t.value(row, m_c.message));
            values.setText(QStringLiteral("Task"), text.isEmpty() ? m_actionNames.at(0)
                                                                  : m_actionNames.at(0) + QStringLiteral(": ")
                                                                        + firstLine(text));
            setDocument(values, QStringLiteral("Description"), text);
        } else if (action == 1) {
            const QString file = textOf(t.value(row, m_c.fileName));
            values.setText(QStringLiteral("Task"), m_actionNames.at(1) + QStringLiteral(": ") + file);
            // The file is stored here as well as in the title, because the title is only text for
            // the reader.
            values.setText(QStringLiteral("Alarm_Tasks"), file);
        } else if (action > 1) {
            values.setText(QStringLiteral("Task"), m_actionNames.at(action));
        }
        values.setMoment(QStringLiteral("B_Date"), *moment);
        values.setMoment(QStringLiteral("End_Date"), *moment);
        values.setMoment(QStringLiteral("Remind"), *moment);
        // Armed as the old program kept it; disarming gives the ones already past, so they
        // neither flood the reminder window nor act at the next start.
        values.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
        values.setInt(QStringLiteral("Remind_Before"), 0);
        values.setText(QStringLiteral("Remind_Before_Val"), QStringLiteral("0"));
        // A code the old program never wrote starts no action.
        values.setText(QStringLiteral("Alarm_Action"), action < 0 ? QStringLiteral("0") : code);
        setAppointmentSound(values);
        values.setInt(QStringLiteral("Completion"), 0);
        values.setText(QStringLiteral("Priority"), QStringLiteral("1"));
        setRecurrence(values, textOf(t.value(row, m_c.repeat)), t.value(row, m_c.perDate), *moment);
        disarm(values);
        return appendRow();
    }

    // The groups of one type in the order of visit: (name, folder state). A group listed twice
    // is visited once: its records are converted once.
    QList<std::pair<QString, std::optional<QString>>> groupsOf(const QString &type) const
    {
        // The table was sorted by name in load, so the groups come in that order. A null name
        // reads as empty, which is the top level; it must be listed like any other group, or its
        // rows count as ungrouped.
        const PackedTable &g = m_files->groups;
        const int typeField = g.fieldIndex(QStringLiteral("Type")), name = g.fieldIndex(QStringLiteral("ID0")),
                  open = g.fieldIndex(QStringLiteral("Open"));
        QList<std::pair<QString, std::optional<QString>>> groups;
        QSet<QString> listed;
        for (int row = 0; row < g.rowCount(); ++row) {
            if (textOf(g.value(row, typeField)) != type)
                continue;
            const QString group = textOf(g.value(row, name));
            // The first row of a name also decides the folder state; the state of a repeated one
            // is not looked at.
            if (!listed.contains(group)) {
                listed.insert(group);
                groups.append({group, folderState(textOf(g.value(row, open)))});
            }
        }
        return groups;
    }

    // Appends the folder of a named group, which takes the group's rows after it; the top level
    // has none. False on a database failure.
    bool appendFolder(int group)
    {
        // Cleared before anything else, so rows of the top level do not land in the folder of the
        // group before.
        m_groupFolder.reset();
        const auto &[name, state] = m_groups.at(group);
        if (name.isEmpty())
            return true;
        RowValues &values = m_values;
        values.clear();
        // Folders themselves are not nested: all are placed under owner "0". Type "0" marks a
        // folder, where contacts and notes get "1".
        values.setText(QStringLiteral("OwnerID"), QStringLiteral("0"));
        values.setText(QStringLiteral("Type"), QStringLiteral("0"));
        if (state)
            values.setText(QStringLiteral("State"), *state);
        values.setText(QStringLiteral("Title"), name);
        const std::optional<qint64> folder = m_rows->append(values);
        if (!folder)
            return false;
        // The new row's ID is kept as text because OwnerID is written as text; the group's rows
        // that follow in m_items use it.
        m_groupFolder = QString::number(*folder);
        return true;
    }

    bool convertAddress(int row)
    {
        const PackedTable &a = m_files->addresses;
        const PackedTable &f = m_files->fields;
        RowValues &values = m_values;
        values.clear();
        if (m_groupFolder)
            values.setText(QStringLiteral("OwnerID"), *m_groupFolder);
        values.setText(QStringLiteral("Type"), QStringLiteral("1"));
        const QString name = textOf(a.value(row, m_c.title));
        values.setText(QStringLiteral("Title"), name);
        values.setText(QStringLiteral("Email"), textOf(a.value(row, m_c.email)));
        values.setText(QStringLiteral("Internet"), textOf(a.value(row, m_c.internet)));
        const QByteArray picture = a.value(row, m_c.photo).toByteArray();
        if (!picture.isEmpty()) {
            // Stored as the editor stores a photo; a picture that does not decode is left out.
            if (const ContactPhoto::Loaded loaded = ContactPhoto::fromBytes(picture); loaded.ok())
                values.setBlob(QStringLiteral("Photo"), ContactPhoto::toBytes(loaded.photo));
        }
        setBirthday(values, row);
        m_freeFields.clear();
        // The numbers come from fieldsOf in the order of RNo, as the fields table was sorted by
        // record and RNo in load.
        for (const int field : m_files->fieldsOf(row))
            m_freeFields.append({textOf(f.value(field, m_c.fieldName)), textOf(f.value(field, m_c.contents)), false,
                                 int(f.value(field, m_c.rno).toLongLong())});
        disarm(values);
        if (!m_contacts->append(values, name, m_freeFields))
            return false;
        // Counted by hand, because the contact goes through m_contacts and not through appendRow.
        ++m_written;
        return true;
    }

    void setBirthday(RowValues &values, int row) const
    {
        const PackedTable &a = m_files->addresses;
        const std::optional<Moment> birthday = momentOf(a.value(row, m_c.birthday));
        // Both a birthday and the "Y" mark are needed. Without a birthday the mark is ignored and
        // the reminder columns are written as switched off.
        const bool armed = birthday && textOf(a.value(row, m_c.remind)) == QLatin1String("Y");
        if (birthday)
            values.setMoment(QStringLiteral("Birthday"), birthday->dateOf());
        const std::optional<Moment> again = armed ? momentOf(a.value(row, m_c.remindAgain)) : std::nullopt;
        const std::optional<Moment> next = armed ? momentOf(a.value(row, m_c.remindNew)) : std::nullopt;
        if (!armed) {
            values.setNull(QStringLiteral("Remind"));
            values.setText(QStringLiteral("Remind_Again"), QStringLiteral("N"));
            values.setText(QStringLiteral("Remind_Check"), QStringLiteral("N"));
            values.setInt(QStringLiteral("Remind_Before"), 0);
            for (const QString &column : {QStringLiteral("Remind_Before_Val"), QStringLiteral("Alarm_Action"),
                                          QStringLiteral("Alarm_Tasks"), QStringLiteral("Play_Sound"),
                                          QStringLiteral("Sound_File")})
                values.setText(column, QString());
            return;
        }
        if (again || next) {
            // Remind_Again wins over Remind_New: with 3 May and 10 May the contact reminds on 3
            // May, and Remind_Again is set to "Y" below. With only Remind_New the day is 10 May
            // and the column gets "N".
            values.setMoment(QStringLiteral("Remind"), atReminderTime(again ? *again : *next));
            values.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
        } else {
            // Armed without a day to remind on: kept, not armed.
            values.setNull(QStringLiteral("Remind"));
            values.setText(QStringLiteral("Remind_Check"), QStringLiteral("G"));
        }
        values.setText(QStringLiteral("Remind_Again"), again ? QStringLiteral("Y") : QStringLiteral("N"));
        values.setInt(QStringLiteral("Remind_Before"), m_lead);
        values.setText(QStringLiteral("Remind_Before_Val"), QStringLiteral("0"));
        values.setText(QStringLiteral("Alarm_Action"), QString());
        values.setText(QStringLiteral("Alarm_Tasks"), QString());
        values.setText(QStringLiteral("Play_Sound"), m_addressSound ? QStringLiteral("Y") : QStringLiteral("N"));
        values.setText(QStringLiteral("Sound_File"), m_addressSoundFile);
    }

    bool convertNote(int row)
    {
        const PackedTable &n = m_files->notes;
        RowValues &values = m_values;
        values.clear();
        // At the top level there is no folder, and OwnerID is left unset.
        if (m_groupFolder)
            values.setText(QStringLiteral("OwnerID"), *m_groupFolder);
        values.setText(QStringLiteral("Type"), QStringLiteral("1"));
        values.setText(QStringLiteral("Title"), textOf(n.value(row, m_c.title)));
        setDocument(values, QStringLiteral("Notes"), textOf(n.value(row, m_c.text)));
        if (const std::optional<Moment> modified = momentOf(n.value(row, m_c.modified)))
            values.setMoment(QStringLiteral("Modified"), *modified);
        values.setText(QStringLiteral("S_Visible"),
                       textOf(n.value(row, m_c.open)) == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N"));
        // A placement or colour that is not a number is left unwritten; the note is kept.
        const std::pair<int, QString> placement[] = {{m_c.left, QStringLiteral("S_Left")},
                                                     {m_c.top, QStringLiteral("S_Top")},
                                                     {m_c.width, QStringLiteral("S_Width")},
                                                     {m_c.height, QStringLiteral("S_Height")}};
        // The four values are judged separately: with Left "120" and Top "abc" the note gets
        // S_Left 120 and no S_Top.
        for (const auto &[source, column] : placement)
            if (const std::optional<int> value = wholeNumber(n.value(row, source)))
                values.setInt(column, *value);
        values.setText(QStringLiteral("S_OnTop"),
                       textOf(n.value(row, m_c.onTop)) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"));
        // The old colour is a position in NoteColors, and what is stored is the colour found
        // there. A negative position, or one equal to the size or beyond, writes nothing.
        if (const std::optional<int> index = wholeNumber(n.value(row, m_c.color));
            index && *index >= 0 && *index < int(NoteColors.size()))
            values.setInt(QStringLiteral("S_Color"), qint64(NoteColors.at(size_t(*index))));
        return appendRow();
    }

    Database &m_db;
    std::unique_ptr<Version2Files> m_files;
    QString m_folder;
    const Clock &m_clock;
    SettingsStore &m_settings;
    // May be null; the sound settings then count as off.
    const Options *m_options;
    bool m_sundayFirst = false;
    std::unique_ptr<BulkWork> m_busy;
    int m_next = 0;       // the converter under way, or the next to open
    int m_sourceRows = 0; // rows of its source file, counted as failed when it fails
    int m_imported = 0;
    int m_failed = 0;
    int m_ungroupedLanded[ConverterCount] = {}; // rows of unlisted groups, by converter landed

    // The converter under way: its savepoint, writers and work, kept from slice to slice.
    std::unique_ptr<Transaction> m_savepoint;
    // Members are destroyed in reverse order of declaration, so a job dropped midway lets go of
    // its writers before the savepoint, and of the savepoint before m_busy. Keep this order when
    // adding fields.
    std::unique_ptr<RowAppender> m_rows;
    std::unique_ptr<ContactWriter> m_contacts;
    QList<WorkItem> m_items;
    qsizetype m_position = 0;
    // Records appended since the savepoint was opened; landTally adds them to m_imported only
    // after a commit.
    int m_written = 0;
    // The converter that was opened last. Unlike m_next it does not move when a converter ends.
    int m_converter = 0;
    int m_ungrouped = 0; // its source rows of groups group.cds does not list
    SourceColumns m_c;
    QList<std::pair<QString, std::optional<QString>>> m_groups;
    std::optional<QString> m_groupFolder; // the ID of the folder the group's rows go into
    QStringList m_actionNames;
    Moment m_now;
    DisarmTally m_tally;          // of the converters landed
    DisarmTally m_converterTally; // of the converter under way
    int m_lead = 0;
    bool m_addressSound = false;
    QString m_addressSoundFile;
    RowValues m_values; // one row after another, its room reused
    QList<ContactFieldValue> m_freeFields;
};

} // namespace

namespace {

// Keeps the fields a conversion reads, packed; the file's other fields are read and checked, not
// kept.
class KeptFields final : public DataPacketSink
{
public:
    // The list of required fields is held by reference, so it must live as long as the sink.
    KeptFields(PackedTable &table, const QList<std::pair<const char *, char>> &required)
        : m_table(table), m_required(required)
    {
    }

    void setFields(const QList<FieldDef> &fields) override
    {
        // Starts where the last call stopped, so a repeated call with a longer list adds only the
        // new fields and keeps the columns already given. With ID and Task required, the fields X,
        // ID, Y, Task give -1, 0, -1, 1; fieldCount is read before addField and so is the new
        // column's index.
        for (qsizetype i = m_kept.size(); i < fields.size(); ++i) {
            const bool keep = std::any_of(m_required.cbegin(), m_required.cend(), [&](const auto &field) {
                return fields[i].name.compare(QLatin1String(field.first), Qt::CaseInsensitive) == 0;
            });
            m_kept.append(keep ? m_table.fieldCount() : -1);
            if (keep)
                m_table.addField(fields[i]);
        }
    }

    void addRow(QVariantList &values) override
    {
        // One row buffer serves all rows. The kept values are moved out of the caller's list,
        // which must hold a value for every field announced through setFields.
        m_row.resize(m_table.fieldCount());
        for (qsizetype i = 0; i < m_kept.size(); ++i)
            if (m_kept[i] >= 0)
                m_row[m_kept[i]] = std::move(values[i]);
        m_table.appendRow(m_row);
    }

private:
    PackedTable &m_table;
    const QList<std::pair<const char *, char>> &m_required;
    QList<int> m_kept; // each field's column in the table, -1 when not kept
    QVariantList m_row;
};

} // namespace

bool Version2Files::read(const QString &folder, const QString &name, PackedTable &table,
                         const QList<std::pair<const char *, char>> &required)
{
    const QString path = folder + name;
    // Set up front and cleared only on success, so after a failed return it names the file at
    // fault.
    m_failedFile = name;
    if (startsWithBinarySignature(path)) {
        m_failure = QStringLiteral("binary form");
        return false;
    }
    // Filled apart from the caller's table, which is replaced only when the file has passed all
    // checks; a failure leaves it as it was.
    PackedTable read;
    KeptFields kept(read, required);
    const DataPacketReadResult result = readDataPacketFile(path, kept);
    if (!result.ok) {
        m_failure = result.error;
        return false;
    }
    // Checked after reading, since the sink simply keeps what it finds. A required field that is
    // absent has index -1 and fails here, which is what lets the converters use their column
    // numbers unchecked.
    for (const auto &[field, kind] : required) {
        const int index = read.fieldIndex(QString::fromLatin1(field));
        if (index < 0 || !typeFits(read.fields().at(index), kind)) {
            m_failure = QStringLiteral("field %1 missing or of another type").arg(QString::fromLatin1(field));
            return false;
        }
    }
    table = std::move(read);
    m_failedFile.clear();
    return true;
}

Version2Files::Status Version2Files::load(const QString &folder, const std::atomic_bool *stop)
{
    // The flag may be null, as when prepare loads on its own thread; the load then runs to its
    // end.
    const auto stopped = [stop] { return stop && stop->load(); };
    const QDir dir(folder);
    // Looks for the files before any is read, so an incomplete folder is refused without the cost
    // of reading the others.
    for (const QString &name : Version2Offer::requiredFiles()) {
        if (!QFileInfo(dir.filePath(name)).isFile()) {
            m_failedFile = name;
            return Status::Missing;
        }
    }
    const QString base = dir.absolutePath() + QLatin1Char('/');
    const std::pair<QString, PackedTable *> files[] = {
        {QStringLiteral("tasks.cds"), &tasks},   {QStringLiteral("todo.cds"), &todo},
        {QStringLiteral("group.cds"), &groups},  {QStringLiteral("addr1.cds"), &addresses},
        {QStringLiteral("addr2.cds"), &fields},  {QStringLiteral("alarm.cds"), &alarms},
        {QStringLiteral("notes.cds"), &notes},
    };
    // The entries run parallel to files above and are matched by position, so both lists and the
    // count in the loop must change together. The record IDs are dates, which is why linkKey
    // handles moments, and the numbers of a note are texts, which is why convertNote uses
    // wholeNumber.
    const QList<QList<std::pair<const char *, char>>> required = {
        {{"ID", 'd'}, {"Task", 't'}, {"Description", 't'}, {"Complete", 't'}, {"Type", 't'}, {"Repeat", 't'},
         {"B_Date", 'd'}, {"End_Date", 'd'}, {"Per_Date", 'd'}, {"Remind", 'd'}, {"Priority", 't'},
         {"Remind_Check", 't'}},
        {{"ID", 'd'}, {"ID1", 'd'}},
        {{"Type", 't'}, {"ID0", 't'}, {"Open", 't'}},
        {{"ID0", 't'}, {"ID1", 'd'}, {"Title", 't'}, {"Photo", 'p'}, {"Birthday", 'd'}, {"Remind_New", 'd'},
         {"Remind_Again", 'd'}, {"Remind", 't'}, {"Email", 't'}, {"Internet", 't'}},
        {{"ID1", 'd'}, {"RNo", 'i'}, {"FieldName", 't'}, {"Contents", 't'}},
        {{"ID", 'd'}, {"Task", 't'}, {"Message", 't'}, {"FileName", 't'}, {"Repeat", 't'}, {"B_Date", 'd'},
         {"Per_Date", 'd'}},
        {{"ID0", 't'}, {"ID1", 'd'}, {"DTTitle", 'd'}, {"Left", 't'}, {"Top", 't'}, {"Width", 't'}, {"Height", 't'},
         {"Color", 't'}, {"OnTop", 't'}, {"Open", 't'}, {"Notes", 't'}, {"STitle", 't'}},
    };
    for (int k = 0; k < 7; ++k) {
        // Tested between files only, so a stopped load still finishes the file it is reading.
        if (stopped())
            return Status::Stopped;
        // The text is the one read stores for a file with the binary signature; changing it in one
        // place only would turn Binary into Unreadable.
        if (!read(base, files[k].first, *files[k].second, required.at(k)))
            return m_failure == QLatin1String("binary form") ? Status::Binary : Status::Unreadable;
    }
    if (stopped())
        return Status::Stopped;
    // The old program's indexes give the order of visit.
    const auto sortBy = [](PackedTable &table, std::initializer_list<const char *> names) {
        QList<SortKey> keys;
        for (const char *name : names)
            keys.append(SortKey{table.fieldIndex(QString::fromLatin1(name))});
        table.sort(keys);
    };
    // All sorting has to be done before the lookups below are built, because they hold row
    // numbers.
    sortBy(tasks, {"ID"});
    sortBy(groups, {"ID0", "Type"});
    sortBy(addresses, {"ID0", "Title", "ID1"});
    sortBy(fields, {"ID1", "RNo"});
    sortBy(alarms, {"ID"});
    sortBy(notes, {"ID0", "STitle", "ID1"});
    // A null group name is the top level, as the empty one.
    const auto byGroup = [](const PackedTable &table) {
        QHash<QString, QList<int>> rows;
        const int group = table.fieldIndex(QStringLiteral("ID0"));
        for (int row = 0; row < table.rowCount(); ++row)
            rows[textOf(table.value(row, group))].append(row);
        return rows;
    };
    m_addressesByGroup = byGroup(addresses);
    m_notesByGroup = byGroup(notes);
    // Unlike the groups, a null link key is dropped here: a field without a record belongs to no
    // contact.
    m_fieldsByRecord = rowsByKey(fields, fields.fieldIndex(QStringLiteral("ID1")));
    return Status::Ok;
}

// The key is made by linkKey just as in rowsByKey, so both sides match. A contact with a null ID
// has no fields, and two contacts with the same ID both get the same ones.
QList<int> Version2Files::fieldsOf(int address) const
{
    const std::optional<QString> key = linkKey(addresses.value(address, addresses.fieldIndex(QStringLiteral("ID1"))));
    return key ? m_fieldsByRecord.value(*key) : QList<int>();
}

// Clock and settings are held by reference and options by pointer, so they must outlive the
// importer and the jobs it makes. The week start is a function so that it is asked when a job is
// made, not now.
Version2FileImporter::Version2FileImporter(const Clock &clock, SettingsStore &settings, const Options *options,
                                           std::function<bool()> sundayFirst)
    : m_clock(clock), m_settings(settings), m_options(options), m_sundayFirst(std::move(sundayFirst))
{
}

// A reading on the thread pool; the reader and the importer share it, so a cancelled one is
// dropped by whichever side lets go last.
struct Version2FileImporter::Reading
{
    // Set before the work is started and not changed after, so prepare may compare it while the
    // reading still runs. Status and files belong to the worker until done is set.
    QString folder;
    std::atomic_bool stop = false;
    std::atomic_bool done = false;
    Version2Files::Status status = Version2Files::Status::Stopped;
    std::unique_ptr<Version2Files> files;
};

namespace {

// Both beginReading and prepare use this, so the same file gives the same text to compare.
// "/data/old/group.cds" gives "/data/old/"; a root folder already ends in a slash and gets no
// second one.
QString folderOf(const QString &groupFile)
{
    QString folder = QFileInfo(groupFile).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// Does not wait for the worker. The task holds its own share of the Reading and does not use the
// importer, so it can finish after the importer is gone.
Version2FileImporter::~Version2FileImporter() { cancelReading(); }

bool Version2FileImporter::beginReading(const QString &groupFile)
{
    // At most one reading is current; one begun earlier is told to stop and its result is not
    // used.
    cancelReading();
    auto reading = std::make_shared<Reading>();
    reading->folder = folderOf(groupFile);
    m_reading = reading;
    QThreadPool::globalInstance()->start([reading] {
        auto files = std::make_unique<Version2Files>();
        const Version2Files::Status status = files->load(reading->folder, &reading->stop);
        // A reading stopped by now leaves files and status untouched, and the tables are freed
        // with the local pointer on the worker thread.
        if (!reading->stop) {
            reading->files = std::move(files);
            reading->status = status;
        }
        // The importer looks at the result only once this is set.
        reading->done.store(true, std::memory_order_release);
    });
    return true;
}

bool Version2FileImporter::readingDone() const
{
    // True as well when no reading was begun, so a caller that waits for it does not wait forever.
    // The acquire load pairs with the release store in the worker, which makes status and files
    // visible to this thread.
    return !m_reading || m_reading->done.load(std::memory_order_acquire);
}

void Version2FileImporter::cancelReading()
{
    if (m_reading)
        m_reading->stop = true;
    m_reading.reset();
}

ImportStart Version2FileImporter::prepare(Database &db, const QString &groupFile)
{
    const QString folder = folderOf(groupFile);
    std::unique_ptr<Version2Files> files;
    Version2Files::Status status = Version2Files::Status::Stopped;
    // A finished reading is used only for the same folder. In the other cases, also when the right
    // one is still running, it is cancelled and the files are loaded here, which blocks the caller
    // until they are read.
    if (m_reading && m_reading->folder == folder && readingDone()) {
        status = m_reading->status;
        files = std::move(m_reading->files);
        // The tables have been moved out, so the reading must go too; a second call then loads the
        // files again instead of finding an empty result.
        m_reading.reset();
    } else {
        cancelReading();
        files = std::make_unique<Version2Files>();
        status = files->load(folder);
    }
    ImportStart start;
    switch (status) {
    case Version2Files::Status::Missing:
        start.status = ImportStart::Status::Refused;
        start.message = uiText("Import error message 3",
                               "Some of the Ambrell database files were not found. Import was aborted.");
        return start;
    case Version2Files::Status::Binary:
        start.status = ImportStart::Status::Refused;
        start.message = uiText("Old version binary files message",
                               "The files of Ambrell 2.x are stored in a form this version cannot read. "
                               "Import was aborted.");
        return start;
    case Version2Files::Status::Unreadable:
    case Version2Files::Status::Stopped:
        start.status = ImportStart::Status::Refused;
        start.message = uiText("Import error message 4", "Cannot open the old Ambrell databases. They are probably "
                                                         "damaged. Import was aborted.");
        return start;
    case Version2Files::Status::Ok: break;
    }
    start.status = ImportStart::Status::Ready;
    // The job takes over the tables, so the importer keeps nothing of them. Without a sundayFirst
    // function the week counts as not starting on Sunday.
    start.job = std::make_unique<Version2Job>(db, std::move(files), folder, m_clock, m_settings, m_options,
                                              m_sundayFirst && m_sundayFirst());
    return start;
}
