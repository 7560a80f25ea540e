/*
 * Carries a `Tasks` row between the database and a typed record, and translates its reminder
 * columns for the editor. One column list pairs the names with the fields, and `Reader` and
 * `Writer` run over it, so loading, storing and comparing agree on the columns. `fromRow` leaves a
 * snapshot in the record, and `AppointmentStore::update` later writes only what differs from it.
 * The record must therefore travel with its `loaded` part from reading to updating. The free
 * functions at the end turn the stored reminder texts into box states and settings and back.
 */
#include "appointments/appointmentrecord.h"

#include "data/database.h"
#include "data/rowappender.h"

#include <QRegularExpression>

namespace {

// Visits every column but ID with its stored name; one list serves reading, writing and comparing.
template <typename Visitor, typename... Records>
void forEachColumn(Visitor &&v, Records &...r)
{
    // The pack gives the visitor one value per record: (name, value) for one record, (name, mine,
    // theirs) for two. A column left out of this list would be neither read nor written, and a
    // change to it would go unnoticed.
    v("OwnerID", r.ownerId...);
    v("Type", r.type...);
    v("Task", r.task...);
    v("Description", r.description...);
    v("B_Date", r.bDate...);
    v("End_Date", r.endDate...);
    v("Priority", r.priority...);
    v("Completion", r.completion...);
    v("Remind", r.remind...);
    v("Remind_Check", r.remindCheck...);
    v("Remind_Again", r.remindAgain...);
    v("Remind_Before", r.remindBefore...);
    v("Remind_Before_Val", r.remindBeforeVal...);
    v("Alarm_Action", r.alarmAction...);
    v("Alarm_Tasks", r.alarmTasks...);
    v("Play_Sound", r.playSound...);
    v("Sound_File", r.soundFile...);
    v("Repeat", r.repeat...);
    v("Count_Val", r.countVal...);
    v("Week_Days", r.weekDays...);
    v("Day_M", r.dayM...);
    v("Month_Y", r.monthY...);
    v("W_NUM", r.wNum...);
    v("DOW", r.dow...);
    v("Per_Type", r.perType...);
    v("Repeat_Count", r.repeatCount...);
    v("Per_Date", r.perDate...);
    v("Modified", r.modified...);
    v("S_Visible", r.sVisible...);
    v("S_Color", r.sColor...);
    v("S_Left", r.sLeft...);
    v("S_Top", r.sTop...);
    v("S_Width", r.sWidth...);
    v("S_Height", r.sHeight...);
    v("S_OnTop", r.sOnTop...);
    v("S_Transparency", r.sTransparency...);
}

// The field's type picks the overload, so changing a field's type in the record also changes how
// its column is read and written.
struct Reader
{
    const Row &row;
    QStringList *damagedDates = nullptr;
    // A column the query did not deliver counts as NULL. Each overload asks this first, which
    // keeps an empty stored text apart from no value.
    bool missing(const QString &c) const { return !row.has(c) || row.isNull(c); }
    void operator()(const char *name, std::optional<QString> &out) const
    {
        const QString c = QLatin1String(name);
        out = missing(c) ? std::nullopt : std::optional<QString>(row.text(c));
    }
    void operator()(const char *name, std::optional<qint64> &out) const
    {
        const QString c = QLatin1String(name);
        out = missing(c) ? std::nullopt : row.optionalInteger(c);
    }
    void operator()(const char *name, std::optional<Moment> &out) const
    {
        const QString c = QLatin1String(name);
        out = missing(c) ? std::nullopt : row.optionalMoment(c);
        // The column holds something, yet no moment came out of it: that is a damaged date. A
        // plain NULL is not listed.
        if (!out && !missing(c) && damagedDates)
            damagedDates->append(c);
    }
    void operator()(const char *name, std::optional<QByteArray> &out) const
    {
        const QString c = QLatin1String(name);
        if (missing(c)) {
            out = std::nullopt;
            return;
        }
        QByteArray bytes = row.blob(c);
        // The column is known not to be NULL here, so a null byte array is replaced by an empty
        // one that is not null.
        out = bytes.isNull() ? QByteArray("", 0) : bytes;
    }
};

// The counterpart of `Reader`: a field without a value is written as an explicit NULL, so an
// update clears the column instead of leaving the old value there.
struct Writer
{
    // A reference, so even a const `Writer` fills the caller's values, which must outlive it.
    RowValues &out;
    void operator()(const char *name, const std::optional<QString> &v) const
    {
        v ? out.setText(QLatin1String(name), *v) : out.setNull(QLatin1String(name));
    }
    void operator()(const char *name, const std::optional<qint64> &v) const
    {
        v ? out.setInt(QLatin1String(name), *v) : out.setNull(QLatin1String(name));
    }
    void operator()(const char *name, const std::optional<Moment> &v) const
    {
        out.setMoment(QLatin1String(name), v);
    }
    void operator()(const char *name, const std::optional<QByteArray> &v) const
    {
        v ? out.setBlob(QLatin1String(name), *v) : out.setNull(QLatin1String(name));
    }
};

} // namespace

AppointmentRecord AppointmentRecord::fromRow(const Row &row)
{
    AppointmentRecord r;
    // Without an ID in the row the record has none, and `update` answers `NoSuchRow` for it.
    if (row.has(QStringLiteral("ID")) && !row.isNull(QStringLiteral("ID")))
        r.id = row.id();
    QStringList damaged;
    forEachColumn(Reader{row, &damaged}, r);
    r.loaded.damagedDates = damaged;
    // The copy is made before `loaded.record` is set, so a snapshot holds no further snapshot. It
    // is const and shared: copies of the record are compared with the same original.
    r.loaded.record = std::make_shared<const AppointmentRecord>(r);
    return r;
}

RowValues AppointmentRecord::toRowValues() const
{
    RowValues values;
    forEachColumn(Writer{values}, *this);
    return values;
}

RowValues AppointmentRecord::changesFrom(const AppointmentRecord &before) const
{
    RowValues values;
    const Writer write{values};
    forEachColumn([&](const char *name, const auto &mine, const auto &theirs) {
        // None and an empty text differ, so a column going from NULL to "" is written. With only
        // the completion raised from 40 to 100, the result holds `Completion` alone.
        if (mine != theirs)
            write(name, mine);
    }, *this, before);
    return values;
}

RowValues AppointmentRecord::columnValues(const QStringList &columns) const
{
    RowValues values;
    const Writer write{values};
    forEachColumn([&](const char *name, const auto &value) {
        // Names must be spelled as in `forEachColumn`; any other name, `ID` included, adds nothing
        // and raises no error.
        if (columns.contains(QLatin1String(name)))
            write(name, value);
    }, *this);
    return values;
}

bool AppointmentRecord::isRecurring() const
{
    const RecurrencePattern p = recurrencePattern();
    return p.repeat != RepeatCode::Once && p.repeat != RepeatCode::Unknown && p.isWellFormed();
}

RecurrencePattern AppointmentRecord::recurrencePattern() const
{
    // The order of these values has to match `StoredRecurrence`. Several numbers share one type,
    // so two swapped ones would still compile.
    return StoredRecurrence{repeat.value_or(QString()), weekDays.value_or(QString()), perType.value_or(QString()),
                            countVal, dayM, monthY, wNum, dow, repeatCount, perDate}.pattern();
}

RecurrenceRow AppointmentRecord::recurrenceRow() const
{
    // A missing or damaged end reads as the begin: an occurrence of no length, not one ending in 1899.
    const Moment begin = bDate.value_or(Moment());
    return RecurrenceRow{begin, endDate.value_or(begin), recurrencePattern()};
}

namespace AppointmentStore {

ReadResult<std::optional<AppointmentRecord>> read(Database &db, qint64 id)
{
    using Result = std::optional<AppointmentRecord>;
    const ReadResult<std::optional<Row>> row = db.readById(QLatin1String(TableName), id);
    if (row.failed())
        return ReadResult<Result>::failure(row.error());
    // A missing row is a successful read with no record; callers have to test for failure and for
    // an empty result separately.
    if (!*row)
        return Result();
    return Result(AppointmentRecord::fromRow(**row));
}

std::optional<qint64> insert(Database &db, const AppointmentRecord &record)
{
    RowAppender appender(db, QLatin1String(TableName));
    return insert(appender, record);
}

std::optional<qint64> insert(RowAppender &appender, const AppointmentRecord &record)
{
    // `toRowValues` leaves out the ID, so a record that already has one is stored as a further row
    // under a new ID.
    return appender.append(record.toRowValues());
}

WriteResult update(Database &db, const AppointmentRecord &record)
{
    if (!record.id)
        return WriteResult::NoSuchRow;
    // The record is const, so its snapshot stays as first read: a second update with the same
    // record compares with that state, not with what the first one stored.
    const RowValues values = record.loaded.record ? record.changesFrom(*record.loaded.record) : record.toRowValues();
    return db.updateById(QLatin1String(TableName), *record.id, values);
}

} // namespace AppointmentStore

ReminderBox reminderBoxFromCheck(const std::optional<QString> &remindCheck)
{
    const QString c = remindCheck.value_or(QString());
    if (c == QLatin1String("Y"))
        return ReminderBox::Checked;
    // "L": listed by the reminder window and not answered yet; shown as given.
    if (c == QLatin1String("G") || c == QLatin1String("L"))
        return ReminderBox::Grayed;
    return ReminderBox::Unchecked;
}

// Not an exact inverse of `reminderBoxFromCheck`: "G" and "L" both read as grayed, and grayed
// gives "G". `applyReminderOnSave` therefore looks after "L" itself.
QString remindCheckFromBox(ReminderBox box)
{
    switch (box) {
    case ReminderBox::Checked: return QStringLiteral("Y");
    case ReminderBox::Grayed: return QStringLiteral("G");
    case ReminderBox::Unchecked: break;
    }
    return QStringLiteral("N");
}

ReminderBox clickedReminderBox(ReminderBox box)
{
    return box == ReminderBox::Checked ? ReminderBox::Unchecked : ReminderBox::Checked;
}

ReminderSettings reminderSettingsForEditor(const AppointmentRecord &record, const QString &defaultSoundFile,
                                           bool soundSwitchOn)
{
    ReminderSettings s;
    // For an unchecked box the row's reminder columns are not consulted; the defaults of
    // `ReminderSettings` apply, 15 minutes among them, and only the sound depends on the switch.
    if (reminderBoxFromCheck(record.remindCheck) == ReminderBox::Unchecked) {
        if (soundSwitchOn) {
            s.playSound = QStringLiteral("Y");
            s.soundFile = defaultSoundFile;
        }
        return s;
    }
    s.amount = patternNumber(record.remindBefore);
    bool ok = false;
    const int unit = record.remindBeforeVal.value_or(QString()).toInt(&ok);
    // `toInt` returns 0 on failure, so without `ok` an empty text would read as minutes. "3" gives
    // 3, while "7" and "" give -1.
    s.unit = ok && unit >= 0 && unit <= 3 ? unit : -1;
    s.alarmTasks = record.alarmTasks.value_or(QString());
    s.alarmAction = record.alarmAction.value_or(QString());
    s.playSound = record.playSound.value_or(QString());
    s.soundFile = s.playSound == QLatin1String("Y") ? record.soundFile.value_or(QString()) : defaultSoundFile;
    return s;
}

void applyReminderOnSave(AppointmentRecord &record, ReminderBox box, const ReminderSettings &settings,
                         std::optional<Moment> remindMoment)
{
    // A reminder the reminder window lists stays listed until the window answers it.
    const bool listed = box == ReminderBox::Grayed && record.remindCheck == QLatin1String("L");
    if (!listed)
        record.remindCheck = remindCheckFromBox(box);
    if (box == ReminderBox::Unchecked) {
        record.remind = std::nullopt;
        record.remindBefore = 0;
        // An empty text rather than none: `Writer` stores it as a value, where none would become
        // NULL.
        record.remindBeforeVal = QString(QLatin1String(""));
        record.alarmAction = QStringLiteral("0");
        record.alarmTasks = QString(QLatin1String(""));
        record.playSound = QString(QLatin1String(""));
        record.soundFile = QString(QLatin1String(""));
        return;
    }
    // A checked box takes the given moment even when it is none, which clears `Remind`.
    if (box == ReminderBox::Checked)
        record.remind = remindMoment;
    record.remindBefore = settings.amount;
    // An unknown unit becomes an empty text here; `rowToSave` puts the stored text back
    // afterwards.
    record.remindBeforeVal = settings.unit >= 0 ? QString::number(settings.unit) : QString(QLatin1String(""));
    record.alarmAction = settings.alarmAction;
    record.alarmTasks = settings.alarmTasks;
    record.playSound = settings.playSound;
    record.soundFile = settings.soundFile;
}

std::optional<QString> normalizedAlarmTasks(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return value;
    // CR LF stands first in the alternation so that it counts as one break; otherwise "a\r\nb"
    // would gain an empty line between a and b.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = value->split(lineBreak);
    // A final break ends the last line; it does not start an empty one.
    if (lines.last().isEmpty())
        lines.removeLast();
    // "a\nb" becomes "a\r\nb\r\n", and running the result through again changes nothing. Empty
    // lines within the text are kept.
    QString out;
    for (const QString &line : std::as_const(lines))
        out += line + QStringLiteral("\r\n");
    return out;
}
