#include "exchange/version2import.h"

#include "addressbook/contactphoto.h"
#include "addressbook/contactwriter.h"
#include "data/database.h"
#include "data/moment.h"
#include "data/recordkind.h"
#include "data/rowappender.h"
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
#include <QRegularExpression>

#include <array>
#include <memory>
#include <optional>

namespace {

// How a field must be typed for the conversions to read it: 'd' a date or date-time, 'i' a whole
// number, 't' text of any length, 'p' a picture.
bool typeFits(const FieldDef &field, char kind)
{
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
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return QString::number(value.toDateTime().toMSecsSinceEpoch());
    return value.toString();
}

QHash<QString, QList<int>> rowsByKey(const DataTable &table, int field)
{
    QHash<QString, QList<int>> rows;
    for (int row = 0; row < table.rowCount(); ++row)
        if (const std::optional<QString> key = linkKey(table.value(row, field)))
            rows[*key].append(row);
    return rows;
}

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

std::optional<int> wholeNumber(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// The lines of an old plain text: broken at CR LF, LF or CR; a break at the end adds no line.
QStringList plainLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void setDocument(RowValues &values, const QString &column, const QString &text)
{
    const QStringList lines = plainLines(text);
    if (lines.isEmpty())
        return;
    const QByteArray bytes = RichText::storedPlainText(lines);
    if (!bytes.isEmpty())
        values.setBlob(column, bytes);
}

std::optional<QString> folderState(const QString &open)
{
    if (open == QLatin1String("1"))
        return QStringLiteral("0");
    if (open == QLatin1String("2"))
        return QStringLiteral("1");
    return std::nullopt;
}

Moment atReminderTime(Moment day) { return day.dateOf().addMSecs(Moment::fromSerial(ReminderTimeOfDay).msOfDay()); }

// The recurrence columns of an old repeat code; the begin gives the weekday, day and month.
void setRecurrence(RowValues &values, const QString &code, const QVariant &perDate, Moment begin)
{
    const bool known = code == QLatin1String("1") || code == QLatin1String("2") || code == QLatin1String("3")
        || code == QLatin1String("4");
    values.setInt(QStringLiteral("Repeat_Count"), 0);
    values.setText(QStringLiteral("Week_Days"), QString());
    for (const char *column : {"Day_M", "Month_Y", "W_NUM", "DOW"})
        values.setInt(QString::fromLatin1(column), 0);
    // A code the old program never wrote makes a one-time appointment, so the row still shows.
    if (!known) {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("0"));
        values.setNull(QStringLiteral("Per_Date"));
        values.setText(QStringLiteral("Per_Type"), QStringLiteral("0"));
        values.setInt(QStringLiteral("Count_Val"), 0);
        return;
    }
    if (const std::optional<Moment> end = momentOf(perDate)) {
        values.setText(QStringLiteral("Per_Type"), QStringLiteral("2"));
        values.setMoment(QStringLiteral("Per_Date"), end->dateOf());
    } else {
        values.setText(QStringLiteral("Per_Type"), QStringLiteral("0"));
        values.setNull(QStringLiteral("Per_Date"));
    }
    const QDate day = begin.date();
    if (code == QLatin1String("1")) {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("11"));
        values.setInt(QStringLiteral("Count_Val"), 1);
    } else if (code == QLatin1String("2")) {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("2"));
        values.setInt(QStringLiteral("Count_Val"), 1);
        QString days(7, QLatin1Char('0'));
        days[day.dayOfWeek() % 7] = QLatin1Char('1'); // Sunday first
        values.setText(QStringLiteral("Week_Days"), days);
    } else if (code == QLatin1String("3")) {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("31"));
        values.setInt(QStringLiteral("Count_Val"), 1);
        values.setInt(QStringLiteral("Day_M"), day.day());
    } else {
        values.setText(QStringLiteral("Repeat"), QStringLiteral("41"));
        values.setInt(QStringLiteral("Count_Val"), 0);
        values.setInt(QStringLiteral("Day_M"), day.day());
        values.setInt(QStringLiteral("Month_Y"), day.month());
    }
}

// The amount and unit of a reminder lead (begin minus reminder), in whole milliseconds.
std::pair<qint64, QString> leadOf(qint64 ms)
{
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

class Version2Job final : public ImportJob
{
public:
    Version2Job(Database &db, std::unique_ptr<Version2Files> files, QString folder, const Clock &clock,
                SettingsStore &settings, const Options *options)
        : m_db(db), m_files(std::move(files)), m_folder(std::move(folder)), m_clock(clock), m_settings(settings),
          m_options(options)
    {
    }

    bool start(ImportProgress &progress) override
    {
        // Background writers (the reminder pass) wait until the import has landed.
        m_busy = std::make_unique<BulkWork>(m_db);
        progress.setRange(0, ConverterCount);
        return true;
    }

    // One converter a step: each writes inside a savepoint of its own, so a failure takes back
    // that converter's rows alone and the next one still runs.
    bool step(int records, ImportProgress &progress) override
    {
        Q_UNUSED(records);
        if (m_next >= ConverterCount)
            return false;
        const int index = m_next++;
        int written = 0;
        bool ok = false;
        try {
            Transaction savepoint(m_db);
            if (savepoint.isActive()) {
                switch (index) {
                case 0: ok = convertTasks(written); break;
                case 1: ok = convertAddresses(written); break;
                case 2: ok = convertAlarms(written); break;
                default: ok = convertNotes(written); break;
                }
                ok = ok && savepoint.commit();
                if (!ok)
                    savepoint.rollback();
            }
        } catch (...) {
            ok = false;
        }
        if (ok) {
            m_imported += written;
        } else {
            m_failed += qMax(1, m_sourceRows);
        }
        progress.addStatus(caption(index), ok);
        progress.setPosition(m_next);
        if (m_next < ConverterCount)
            return true;
        m_files.reset();
        return false;
    }

    int importedCount() const override { return m_imported; }
    int failedCount() const override { return m_failed; }
    QList<RecordKind> kindsWritten() const override
    {
        return {RecordKind::Appointment, RecordKind::Address, RecordKind::Note};
    }
    void landed() override
    {
        m_busy.reset();
        // The start-up offer is not made again; a settings file that cannot be written shows its
        // own message at the next save.
        Version2Offer::setShowImport(m_settings, false);
    }

private:
    static constexpr int ConverterCount = 4;

    static QString caption(int index)
    {
        switch (index) {
        case 0: return uiText("Tasks List", "Tasks List");
        case 1: return uiText("Address Book", "Address Book");
        case 2: return uiText("Alarms", "Alarms");
        default: return uiText("Notes", "Notes");
        }
    }

    bool appointmentSound() const { return m_options && m_options->appointments.playSound; }
    QString appointmentSoundFile() const { return m_options ? m_options->appointments.soundFile : QString(); }

    void setAppointmentSound(RowValues &values) const
    {
        values.setText(QStringLiteral("Play_Sound"), appointmentSound() ? QStringLiteral("Y") : QStringLiteral("N"));
        values.setText(QStringLiteral("Sound_File"), appointmentSound() ? appointmentSoundFile() : QString());
    }

    bool convertTasks(int &written)
    {
        const DataTable &t = m_files->tasks;
        m_sourceRows = t.rowCount();
        RowAppender appender(m_db, QStringLiteral("Tasks"));
        const int type = t.fieldIndex(QStringLiteral("Type")), task = t.fieldIndex(QStringLiteral("Task")),
                  description = t.fieldIndex(QStringLiteral("Description")),
                  beginField = t.fieldIndex(QStringLiteral("B_Date")), endField = t.fieldIndex(QStringLiteral("End_Date")),
                  remind = t.fieldIndex(QStringLiteral("Remind")), check = t.fieldIndex(QStringLiteral("Remind_Check")),
                  complete = t.fieldIndex(QStringLiteral("Complete")), priority = t.fieldIndex(QStringLiteral("Priority")),
                  repeat = t.fieldIndex(QStringLiteral("Repeat")), perDate = t.fieldIndex(QStringLiteral("Per_Date"));
        for (int row = 0; row < t.rowCount(); ++row) {
            if (t.value(row, type).toString() != QLatin1String("0"))
                continue;
            const std::optional<Moment> end = momentOf(t.value(row, endField));
            const std::optional<Moment> begin = momentOf(t.value(row, beginField));
            // Without both moments the row could not be shown in any day.
            if (!end || !begin)
                continue;
            RowValues values;
            values.setText(QStringLiteral("Task"), t.value(row, task).toString());
            setDocument(values, QStringLiteral("Description"), t.value(row, description).toString());
            values.setMoment(QStringLiteral("B_Date"), *begin);
            values.setMoment(QStringLiteral("End_Date"), *end);
            if (const std::optional<Moment> reminder = momentOf(t.value(row, remind))) {
                const QString old = t.value(row, check).toString();
                if (old == QLatin1String("Y"))
                    values.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
                else if (old == QLatin1String("N"))
                    values.setText(QStringLiteral("Remind_Check"), QStringLiteral("G"));
                values.setMoment(QStringLiteral("Remind"), *reminder);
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
                for (const char *column : {"Remind_Before_Val", "Alarm_Tasks", "Play_Sound", "Sound_File"})
                    values.setText(QString::fromLatin1(column), QString());
                values.setText(QStringLiteral("Alarm_Action"), QStringLiteral("0"));
            }
            // A completion that is not a whole number from 0 to 100 is taken as none, and the
            // record is kept.
            const std::optional<int> completion = wholeNumber(t.value(row, complete));
            values.setInt(QStringLiteral("Completion"),
                          completion && *completion >= 0 && *completion <= 100 ? *completion : 0);
            values.setText(QStringLiteral("Priority"), t.value(row, priority).toString());
            setRecurrence(values, t.value(row, repeat).toString(), t.value(row, perDate), *begin);
            if (!appender.append(values))
                return false;
            ++written;
        }
        return true;
    }

    QStringList actionNames() const
    {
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
        for (size_t k = 0; k < actions.size(); ++k) {
            const QString translated = table.translation(QString::fromLatin1(actions[k].first));
            if (!translated.isEmpty())
                names[qsizetype(k)] = translated;
        }
        return names;
    }

    bool convertAlarms(int &written)
    {
        const DataTable &t = m_files->alarms;
        m_sourceRows = t.rowCount();
        const QStringList names = actionNames();
        RowAppender appender(m_db, QStringLiteral("Tasks"));
        const int task = t.fieldIndex(QStringLiteral("Task")), message = t.fieldIndex(QStringLiteral("Message")),
                  fileName = t.fieldIndex(QStringLiteral("FileName")), beginField = t.fieldIndex(QStringLiteral("B_Date")),
                  repeat = t.fieldIndex(QStringLiteral("Repeat")), perDate = t.fieldIndex(QStringLiteral("Per_Date"));
        const Moment now = m_clock.now();
        for (int row = 0; row < t.rowCount(); ++row) {
            const std::optional<Moment> moment = momentOf(t.value(row, beginField));
            if (!moment)
                continue;
            const QString code = t.value(row, task).toString();
            const int action = code.size() == 1 && code.at(0) >= QLatin1Char('0') && code.at(0) <= QLatin1Char('4')
                ? code.at(0).unicode() - '0'
                : -1;
            RowValues values;
            if (action == 0) {
                const QString text = t.value(row, message).toString();
                const QStringList lines = plainLines(text);
                values.setText(QStringLiteral("Task"),
                               lines.isEmpty() ? names.at(0) : names.at(0) + QStringLiteral(": ") + lines.constFirst());
                setDocument(values, QStringLiteral("Description"), text);
            } else if (action == 1) {
                const QString file = t.value(row, fileName).toString();
                values.setText(QStringLiteral("Task"), names.at(1) + QStringLiteral(": ") + file);
                values.setText(QStringLiteral("Alarm_Tasks"), file);
            } else if (action > 1) {
                values.setText(QStringLiteral("Task"), names.at(action));
            }
            values.setMoment(QStringLiteral("B_Date"), *moment);
            values.setMoment(QStringLiteral("End_Date"), *moment);
            values.setMoment(QStringLiteral("Remind"), *moment);
            // Alarms already past are kept but not armed: they neither flood the reminder window
            // nor shut the computer down at the next start.
            values.setText(QStringLiteral("Remind_Check"), *moment > now ? QStringLiteral("Y") : QStringLiteral("G"));
            values.setInt(QStringLiteral("Remind_Before"), 0);
            values.setText(QStringLiteral("Remind_Before_Val"), QStringLiteral("0"));
            // A code the old program never wrote starts no action.
            values.setText(QStringLiteral("Alarm_Action"), action < 0 ? QStringLiteral("0") : code);
            setAppointmentSound(values);
            values.setInt(QStringLiteral("Completion"), 0);
            values.setText(QStringLiteral("Priority"), QStringLiteral("1"));
            setRecurrence(values, t.value(row, repeat).toString(), t.value(row, perDate), *moment);
            if (!appender.append(values))
                return false;
            ++written;
        }
        return true;
    }

    // The groups of one type in the order of visit: (name, folder state).
    QList<std::pair<QString, std::optional<QString>>> groupsOf(const QString &type) const
    {
        const DataTable &g = m_files->groups;
        const int typeField = g.fieldIndex(QStringLiteral("Type")), name = g.fieldIndex(QStringLiteral("ID0")),
                  open = g.fieldIndex(QStringLiteral("Open"));
        QList<std::pair<QString, std::optional<QString>>> groups;
        for (int row = 0; row < g.rowCount(); ++row)
            if (g.value(row, typeField).toString() == type)
                groups.append({g.value(row, name).toString(), folderState(g.value(row, open).toString())});
        return groups;
    }

    // Appends the folder of a named group; none for the top level. False on a database failure.
    bool appendFolder(RowAppender &appender, const QString &name, const std::optional<QString> &state,
                      std::optional<qint64> &folder)
    {
        folder.reset();
        if (name.isEmpty())
            return true;
        RowValues values;
        values.setText(QStringLiteral("OwnerID"), QStringLiteral("0"));
        values.setText(QStringLiteral("Type"), QStringLiteral("0"));
        if (state)
            values.setText(QStringLiteral("State"), *state);
        values.setText(QStringLiteral("Title"), name);
        folder = appender.append(values);
        return folder.has_value();
    }

    bool convertAddresses(int &written)
    {
        const DataTable &a = m_files->addresses;
        const DataTable &f = m_files->fields;
        m_sourceRows = a.rowCount();
        RowAppender folders(m_db, QStringLiteral("AddressBook"));
        ContactWriter contacts(m_db);
        const int title = a.fieldIndex(QStringLiteral("Title")), photo = a.fieldIndex(QStringLiteral("Photo")),
                  birthdayField = a.fieldIndex(QStringLiteral("Birthday")),
                  remindNew = a.fieldIndex(QStringLiteral("Remind_New")),
                  remindAgain = a.fieldIndex(QStringLiteral("Remind_Again")), remind = a.fieldIndex(QStringLiteral("Remind")),
                  email = a.fieldIndex(QStringLiteral("Email")), internet = a.fieldIndex(QStringLiteral("Internet"));
        const int rno = f.fieldIndex(QStringLiteral("RNo")), fieldName = f.fieldIndex(QStringLiteral("FieldName")),
                  contents = f.fieldIndex(QStringLiteral("Contents"));
        const int lead = m_settings.readInt(QStringLiteral("Address/Remind"), 0);
        const bool sound = m_options && m_options->address.playSound;
        const QString soundFile = sound ? m_options->address.soundFile : QString();
        for (const auto &[group, state] : groupsOf(QStringLiteral("1"))) {
            std::optional<qint64> folder;
            if (!appendFolder(folders, group, state, folder))
                return false;
            for (const int row : m_files->addressesOf(group)) {
                RowValues values;
                if (folder)
                    values.setText(QStringLiteral("OwnerID"), QString::number(*folder));
                values.setText(QStringLiteral("Type"), QStringLiteral("1"));
                const QString name = a.value(row, title).toString();
                values.setText(QStringLiteral("Title"), name);
                values.setText(QStringLiteral("Email"), a.value(row, email).toString());
                values.setText(QStringLiteral("Internet"), a.value(row, internet).toString());
                const QByteArray picture = a.value(row, photo).toByteArray();
                if (!picture.isEmpty()) {
                    // Stored as the editor stores a photo; a picture that does not decode is left out.
                    if (const ContactPhoto::Loaded loaded = ContactPhoto::fromBytes(picture); loaded.ok())
                        values.setBlob(QStringLiteral("Photo"), ContactPhoto::toBytes(loaded.photo));
                }
                setBirthday(values, row, birthdayField, remind, remindNew, remindAgain, lead, sound, soundFile);
                QList<ContactFieldValue> freeFields;
                for (const int field : m_files->fieldsOf(row))
                    freeFields.append({f.value(field, fieldName).toString(), f.value(field, contents).toString(), false,
                                       int(f.value(field, rno).toLongLong())});
                if (!contacts.append(values, name, freeFields))
                    return false;
                ++written;
            }
        }
        return true;
    }

    void setBirthday(RowValues &values, int row, int birthdayField, int remind, int remindNew, int remindAgain,
                     int lead, bool sound, const QString &soundFile) const
    {
        const DataTable &a = m_files->addresses;
        const std::optional<Moment> birthday = momentOf(a.value(row, birthdayField));
        const bool armed = birthday && a.value(row, remind).toString() == QLatin1String("Y");
        if (birthday)
            values.setMoment(QStringLiteral("Birthday"), birthday->dateOf());
        const std::optional<Moment> again = armed ? momentOf(a.value(row, remindAgain)) : std::nullopt;
        const std::optional<Moment> next = armed ? momentOf(a.value(row, remindNew)) : std::nullopt;
        if (!armed) {
            values.setNull(QStringLiteral("Remind"));
            values.setText(QStringLiteral("Remind_Again"), QStringLiteral("N"));
            values.setText(QStringLiteral("Remind_Check"), QStringLiteral("N"));
            values.setInt(QStringLiteral("Remind_Before"), 0);
            for (const char *column : {"Remind_Before_Val", "Alarm_Action", "Alarm_Tasks", "Play_Sound", "Sound_File"})
                values.setText(QString::fromLatin1(column), QString());
            return;
        }
        if (again || next) {
            values.setMoment(QStringLiteral("Remind"), atReminderTime(again ? *again : *next));
            values.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
        } else {
            // Armed without a day to remind on: kept, not armed.
            values.setNull(QStringLiteral("Remind"));
            values.setText(QStringLiteral("Remind_Check"), QStringLiteral("G"));
        }
        values.setText(QStringLiteral("Remind_Again"), again ? QStringLiteral("Y") : QStringLiteral("N"));
        values.setInt(QStringLiteral("Remind_Before"), lead);
        values.setText(QStringLiteral("Remind_Before_Val"), QStringLiteral("0"));
        values.setText(QStringLiteral("Alarm_Action"), QString());
        values.setText(QStringLiteral("Alarm_Tasks"), QString());
        values.setText(QStringLiteral("Play_Sound"), sound ? QStringLiteral("Y") : QStringLiteral("N"));
        values.setText(QStringLiteral("Sound_File"), soundFile);
    }

    bool convertNotes(int &written)
    {
        const DataTable &n = m_files->notes;
        m_sourceRows = n.rowCount();
        RowAppender appender(m_db, QStringLiteral("Notes"));
        const int title = n.fieldIndex(QStringLiteral("STitle")), text = n.fieldIndex(QStringLiteral("Notes")),
                  moment = n.fieldIndex(QStringLiteral("DTTitle")), open = n.fieldIndex(QStringLiteral("Open")),
                  onTop = n.fieldIndex(QStringLiteral("OnTop")), color = n.fieldIndex(QStringLiteral("Color"));
        const std::pair<const char *, const char *> placement[] = {
            {"Left", "S_Left"}, {"Top", "S_Top"}, {"Width", "S_Width"}, {"Height", "S_Height"}};
        for (const auto &[group, state] : groupsOf(QStringLiteral("2"))) {
            std::optional<qint64> folder;
            if (!appendFolder(appender, group, state, folder))
                return false;
            for (const int row : m_files->notesOf(group)) {
                RowValues values;
                if (folder)
                    values.setText(QStringLiteral("OwnerID"), QString::number(*folder));
                values.setText(QStringLiteral("Type"), QStringLiteral("1"));
                values.setText(QStringLiteral("Title"), n.value(row, title).toString());
                setDocument(values, QStringLiteral("Notes"), n.value(row, text).toString());
                if (const std::optional<Moment> modified = momentOf(n.value(row, moment)))
                    values.setMoment(QStringLiteral("Modified"), *modified);
                values.setText(QStringLiteral("S_Visible"),
                               n.value(row, open).toString() == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N"));
                // A placement or colour that is not a number is left unwritten; the note is kept.
                for (const auto &[source, column] : placement)
                    if (const std::optional<int> value = wholeNumber(n.value(row, QString::fromLatin1(source))))
                        values.setInt(QString::fromLatin1(column), *value);
                values.setText(QStringLiteral("S_OnTop"),
                               n.value(row, onTop).toString() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"));
                if (const std::optional<int> index = wholeNumber(n.value(row, color));
                    index && *index >= 0 && *index < int(NoteColors.size()))
                    values.setInt(QStringLiteral("S_Color"), qint64(NoteColors.at(size_t(*index))));
                if (!appender.append(values))
                    return false;
                ++written;
            }
        }
        return true;
    }

    Database &m_db;
    std::unique_ptr<Version2Files> m_files;
    QString m_folder;
    const Clock &m_clock;
    SettingsStore &m_settings;
    const Options *m_options;
    std::unique_ptr<BulkWork> m_busy;
    int m_next = 0;
    int m_sourceRows = 0;
    int m_imported = 0;
    int m_failed = 0;
};

} // namespace

bool Version2Files::read(const QString &folder, const QString &name, DataTable &table,
                         const QList<std::pair<const char *, char>> &required)
{
    const QString path = folder + name;
    m_failedFile = name;
    if (startsWithBinarySignature(path)) {
        m_failure = QStringLiteral("binary form");
        return false;
    }
    DataTable read;
    const DataPacketReadResult result = readDataPacketFile(path, &read);
    if (!result.ok) {
        m_failure = result.error;
        return false;
    }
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

Version2Files::Status Version2Files::load(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : Version2Offer::requiredFiles()) {
        if (!QFileInfo(dir.filePath(name)).isFile()) {
            m_failedFile = name;
            return Status::Missing;
        }
    }
    const QString base = dir.absolutePath() + QLatin1Char('/');
    const std::pair<QString, DataTable *> files[] = {
        {QStringLiteral("tasks.cds"), &tasks},   {QStringLiteral("todo.cds"), &todo},
        {QStringLiteral("group.cds"), &groups},  {QStringLiteral("addr1.cds"), &addresses},
        {QStringLiteral("addr2.cds"), &fields},  {QStringLiteral("alarm.cds"), &alarms},
        {QStringLiteral("notes.cds"), &notes},
    };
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
        if (!read(base, files[k].first, *files[k].second, required.at(k)))
            return m_failure == QLatin1String("binary form") ? Status::Binary : Status::Unreadable;
    }
    // The old program's indexes give the order of visit.
    const auto sortBy = [](DataTable &table, std::initializer_list<const char *> names) {
        QList<SortKey> keys;
        for (const char *name : names)
            keys.append(SortKey{table.fieldIndex(QString::fromLatin1(name))});
        table.sort(keys);
    };
    sortBy(tasks, {"ID"});
    sortBy(groups, {"ID0", "Type"});
    sortBy(addresses, {"ID0", "Title", "ID1"});
    sortBy(fields, {"ID1", "RNo"});
    sortBy(alarms, {"ID"});
    sortBy(notes, {"ID0", "STitle", "ID1"});
    // A null group name is the top level, as the empty one.
    const auto byGroup = [](const DataTable &table) {
        QHash<QString, QList<int>> rows;
        const int group = table.fieldIndex(QStringLiteral("ID0"));
        for (int row = 0; row < table.rowCount(); ++row)
            rows[table.value(row, group).toString()].append(row);
        return rows;
    };
    m_addressesByGroup = byGroup(addresses);
    m_notesByGroup = byGroup(notes);
    m_fieldsByRecord = rowsByKey(fields, fields.fieldIndex(QStringLiteral("ID1")));
    return Status::Ok;
}

QList<int> Version2Files::fieldsOf(int address) const
{
    const std::optional<QString> key = linkKey(addresses.value(address, addresses.fieldIndex(QStringLiteral("ID1"))));
    return key ? m_fieldsByRecord.value(*key) : QList<int>();
}

Version2FileImporter::Version2FileImporter(const Clock &clock, SettingsStore &settings, const Options *options)
    : m_clock(clock), m_settings(settings), m_options(options)
{
}

ImportStart Version2FileImporter::prepare(Database &db, const QString &groupFile)
{
    QString folder = QFileInfo(groupFile).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    auto files = std::make_unique<Version2Files>();
    ImportStart start;
    switch (files->load(folder)) {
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
        start.status = ImportStart::Status::Refused;
        start.message = uiText("Import error message 4", "Cannot open the old Ambrell databases. They are probably "
                                                         "damaged. Import was aborted.");
        return start;
    case Version2Files::Status::Ok: break;
    }
    start.status = ImportStart::Status::Ready;
    start.job = std::make_unique<Version2Job>(db, std::move(files), folder, m_clock, m_settings, m_options);
    return start;
}
