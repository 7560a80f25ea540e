#include "workspace/recordclipboard.h"

#include "addressbook/contactwriter.h"
#include "data/passwordcipher.h"

#include "addressbook/customtitlerule.h"
#include "appointments/appointmentrecord.h"
#include "appointments/seriessplit.h"
#include "data/database.h"
#include "data/passwordvault.h"
#include "passwords_notes/noterecordstore.h"
#include "passwords_notes/passwordrecordstore.h"
#include "platform/clock.h"

#include <QRegularExpression>

namespace {

const QString AddressBook = QStringLiteral("AddressBook");

// The lines of a stored list: a final break ends the last line, it does not start another.
QStringList linesOf(const QString &text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each line followed by CR LF, as the stored lists are written.
QString joinLines(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

Moment midnightOf(QDate day) { return Moment::fromSerialDay(serialDayOf(day)); }

ClipboardResult done(qint64 id) { return {ClipboardResult::Done, id, {}}; }
ClipboardResult notFound() { return {ClipboardResult::NotFound, 0, {}}; }

} // namespace

RecordClipboard::RecordClipboard(Database &db, SessionState &session, const Clock &clock, bool sundayFirst,
                                 const PasswordVault *vault)
    : m_db(db), m_session(session), m_clock(clock), m_sundayFirst(sundayFirst), m_vault(vault)
{
}

namespace {
// Seals copied passwords for the run; made at the first copy, never stored.
const SecretKey &sessionClipboardKey()
{
    static const SecretKey key = SecretKey::generate();
    return key;
}
} // namespace

ClipboardResult RecordClipboard::failed() const { return {ClipboardResult::Failed, 0, m_db.lastError()}; }

ClipboardResult RecordClipboard::copyAppointment(qint64 id, QDate shownDay)
{
    const ReadResult<std::optional<AppointmentRecord>> read = AppointmentStore::read(m_db, id);
    if (read.failed())
        return {ClipboardResult::Failed, 0, read.error()};
    if (!read->has_value())
        return notFound();
    const AppointmentRecord &row = **read;
    const RecurrenceRow rule = row.recurrenceRow();
    // Only the occurrence the list shows is copied; a row that no longer covers the day (changed
    // meanwhile) leaves the buffer as it was rather than guess a neighbour.
    const std::optional<Occurrence> occurrence = RecurrenceRules::occursOnDay(rule, shownDay, m_sundayFirst);
    if (!occurrence)
        return notFound();

    CopiedAppointment c;
    c.full = true;
    c.copiedOnDay = shownDay;
    c.task = row.task.value_or(QString());
    c.description = row.description.value_or(QByteArray());
    c.begin = occurrence->begin;
    c.end = occurrence->end;
    c.priority = row.priority.value_or(QString());
    c.completion = row.completion.value_or(0);
    if (row.remind)
        c.remind = c.begin.addMSecs(row.remind->msecs() - rule.begin.msecs());
    c.remindCheck = row.remindCheck.value_or(QString());
    // Only the original is listed by the reminder window: the copy's reminder is given.
    if (c.remindCheck == QLatin1String("L"))
        c.remindCheck = QStringLiteral("G");
    c.remindBefore = row.remindBefore.value_or(0);
    c.remindBeforeVal = row.remindBeforeVal.value_or(QString());
    bool numeric = false;
    const qint64 action = row.alarmAction.value_or(QString()).trimmed().toLongLong(&numeric);
    c.alarmAction = QString::number(numeric ? action : 0);
    c.alarmTasks = linesOf(row.alarmTasks.value_or(QString()));
    c.playSound = row.playSound.value_or(QString());
    c.soundFile = row.soundFile.value_or(QString());
    m_session.copiedAppointment = std::move(c);
    return done(id);
}

ClipboardResult RecordClipboard::copyAddress(qint64 id)
{
    const ReadResult<std::optional<Row>> read = m_db.readById(AddressBook, id);
    if (read.failed())
        return {ClipboardResult::Failed, 0, read.error()};
    if (!read->has_value())
        return notFound();
    const ReadResult<QList<Row>> fields = m_db.addressBookFields(id);
    if (fields.failed())
        return {ClipboardResult::Failed, 0, fields.error()};
    const Row &row = **read;

    CopiedAddress a;
    a.full = true;
    a.title = row.text(QStringLiteral("Title"));
    a.description = row.blob(QStringLiteral("Description"));
    a.photo = row.blob(QStringLiteral("Photo"));
    a.email = linesOf(row.text(QStringLiteral("Email")));
    a.internet = linesOf(row.text(QStringLiteral("Internet")));
    a.birthday = row.optionalMoment(QStringLiteral("Birthday"));
    a.remind = row.optionalMoment(QStringLiteral("Remind"));
    a.remindCheck = row.text(QStringLiteral("Remind_Check"));
    // Only the original is listed by the reminder window: the copy's birthday reminder is armed.
    if (a.remindCheck == QLatin1String("L"))
        a.remindCheck = QStringLiteral("Y");
    a.remindAgain = row.text(QStringLiteral("Remind_Again"));
    a.remindBefore = row.integer(QStringLiteral("Remind_Before"));
    a.remindBeforeVal = row.text(QStringLiteral("Remind_Before_Val"));
    a.alarmAction = row.text(QStringLiteral("Alarm_Action"));
    a.alarmTasks = linesOf(row.text(QStringLiteral("Alarm_Tasks")));
    a.playSound = row.text(QStringLiteral("Play_Sound"));
    a.soundFile = row.text(QStringLiteral("Sound_File"));
    for (const Row &field : *fields)
        a.fields.append({field.text(QStringLiteral("AsTitle")), field.text(QStringLiteral("FieldName")),
                         field.text(QStringLiteral("Contents"))});
    m_session.copiedAddress = std::move(a);
    return done(id);
}

ClipboardResult RecordClipboard::copyPassword(qint64 id)
{
    if (!m_vault || m_vault->isLocked())
        return {ClipboardResult::Locked, 0, {}};
    const ReadResult<std::optional<LoadedPassword>> read = PasswordRecordStore::load(m_db, *m_vault, id);
    if (read.failed())
        return {ClipboardResult::Failed, 0, read.error()};
    if (!read->has_value())
        return notFound();
    const LoadedPassword &loaded = **read;
    if (loaded.reading == PasswordReading::Locked)
        return {ClipboardResult::Locked, 0, {}};
    // An empty copy of a value that may still read under its own key would let Cut delete the
    // only stored copy.
    if (loaded.reading == PasswordReading::Damaged)
        return {ClipboardResult::Damaged, 0, {}};
    const PasswordRecord &r = loaded.record;
    CopiedPassword p;
    p.full = true;
    p.title = r.title;
    p.location = PasswordRecordStore::storedLocation(r.location);
    p.userNames = r.userName;
    p.accountId = r.accountId;
    // A damaged stored value reads as empty, as the editor shows it. The copy is sealed until the
    // paste, so no clear password sits in memory for the rest of the run.
    p.password = PasswordCipher::encrypt(sessionClipboardKey(), r.password.value_or(QString()));
    p.description = r.description;
    m_session.copiedPassword = std::move(p);
    return done(id);
}

ClipboardResult RecordClipboard::copyNote(qint64 id)
{
    const ReadResult<std::optional<NoteRecord>> read = NoteRecordStore::load(m_db, id);
    if (read.failed())
        return {ClipboardResult::Failed, 0, read.error()};
    if (!read->has_value())
        return notFound();
    m_session.copiedNote = CopiedNote{true, (*read)->title, (*read)->body};
    return done(id);
}

PastedTimes RecordClipboard::placeAppointment(const CopiedAppointment &copied, QDate day, std::optional<Moment> slotStart)
{
    PastedTimes t;
    const Moment &b = copied.begin;
    if (slotStart && b.date() == copied.end.date()) {
        // Into the grid's half-hour slot, keeping the begin's minute within its half hour.
        const int minute = b.time().minute() % 30;
        t.begin = midnightOf(day).addMSecs(slotStart->timeOf().addMinutes(minute).msecs());
        t.end = t.begin.addMSecs(copied.end.msecs() - b.msecs());
        if (copied.remind)
            t.remind = t.begin.addMSecs(copied.remind->msecs() - b.msecs());
        return t;
    }
    // By whole days from the day of the copy: times and the reminder's lead stay.
    const qint64 days = copied.copiedOnDay.daysTo(day);
    t.begin = b.addDays(days);
    t.end = copied.end.addDays(days);
    if (copied.remind)
        t.remind = copied.remind->addDays(days);
    return t;
}

ClipboardResult RecordClipboard::pasteAppointment(QDate day, std::optional<Moment> slotStart)
{
    const CopiedAppointment &c = m_session.copiedAppointment;
    if (!c.full)
        return notFound();
    const PastedTimes times = placeAppointment(c, day, slotStart);
    AppointmentRecord r;
    r.task = c.task;
    if (!c.description.isEmpty())
        r.description = c.description;
    r.bDate = times.begin;
    r.endDate = times.end;
    r.remind = times.remind;
    r.remindCheck = c.remindCheck;
    r.remindBefore = c.remindBefore;
    r.remindBeforeVal = c.remindBeforeVal;
    r.alarmAction = c.alarmAction;
    r.alarmTasks = joinLines(c.alarmTasks);
    r.playSound = c.playSound;
    r.soundFile = c.soundFile;
    r.completion = c.completion;
    r.priority = c.priority;
    // Always a one-time appointment.
    setPlainRecurrence(r);
    r.modified = m_clock.now();
    const std::optional<qint64> id = AppointmentStore::insert(m_db, r);
    return id ? done(*id) : failed();
}

ClipboardResult RecordClipboard::pasteAddress()
{
    const CopiedAddress &a = m_session.copiedAddress;
    if (!a.full)
        return notFound();
    // The record, its fields and its custom title land together or not at all.
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return failed();
    RowValues v;
    v.setText(QStringLiteral("OwnerID"), QStringLiteral("0"))
        .setText(QStringLiteral("Type"), QStringLiteral("1"))
        .setText(QStringLiteral("Title"), a.title)
        .setBlob(QStringLiteral("Description"), a.description);
    if (a.photo.isEmpty())
        v.setNull(QStringLiteral("Photo"));
    else
        v.setBlob(QStringLiteral("Photo"), a.photo);
    v.setText(QStringLiteral("Email"), joinLines(a.email)).setText(QStringLiteral("Internet"), joinLines(a.internet));
    v.setMoment(QStringLiteral("Birthday"), a.birthday ? std::optional<Moment>(a.birthday->dateOf()) : std::nullopt)
        .setMoment(QStringLiteral("Remind"), a.remind)
        .setText(QStringLiteral("Remind_Check"), a.remindCheck)
        .setText(QStringLiteral("Remind_Again"), a.remindAgain)
        .setInt(QStringLiteral("Remind_Before"), a.remindBefore)
        .setText(QStringLiteral("Remind_Before_Val"), a.remindBeforeVal)
        .setText(QStringLiteral("Alarm_Action"), a.alarmAction)
        .setText(QStringLiteral("Alarm_Tasks"), joinLines(a.alarmTasks))
        .setText(QStringLiteral("Play_Sound"), a.playSound)
        .setText(QStringLiteral("Sound_File"), a.soundFile)
        .setMoment(QStringLiteral("Modified"), m_clock.now());
    // The one contact write path: fields numbered as the editor's save numbers them, the custom
    // title by the same rule.
    QList<ContactFieldValue> fields;
    for (const CopiedAddressField &f : a.fields)
        fields.append({f.fieldName, f.contents, f.asTitle == QLatin1String("1"), std::nullopt});
    ContactWriter writer(m_db);
    const std::optional<qint64> id = writer.append(v, a.title, fields);
    if (!id)
        return failed();
    if (!transaction.commit())
        return failed();
    return done(*id);
}

ClipboardResult RecordClipboard::pastePassword()
{
    const CopiedPassword &p = m_session.copiedPassword;
    if (!p.full)
        return notFound();
    // A locked vault cannot protect the password: the paste would lose it.
    if (!m_vault || m_vault->isLocked())
        return {ClipboardResult::Locked, 0, {}};
    PasswordRecord r;
    r.title = p.title;
    r.location = p.location;
    r.userName = p.userNames;
    r.accountId = p.accountId;
    PasswordCipher::Opened opened = PasswordCipher::decrypt(sessionClipboardKey(), p.password);
    if (opened.status != PasswordCipher::Status::Ok)
        return {ClipboardResult::Failed, 0, {}};
    r.password = std::move(opened.text);
    r.description = p.description;
    const TreeRecordSaveResult saved = PasswordRecordStore::save(m_db, *m_vault, r, m_clock.now(), false);
    return saved.stored() ? done(saved.id) : ClipboardResult{ClipboardResult::Failed, 0, saved.error};
}

ClipboardResult RecordClipboard::pasteNote()
{
    const CopiedNote &n = m_session.copiedNote;
    if (!n.full)
        return notFound();
    NoteRecord r;
    r.title = n.title;
    r.body = n.body;
    const TreeRecordSaveResult saved = NoteRecordStore::save(m_db, r, m_clock.now(), false);
    return saved.stored() ? done(saved.id) : ClipboardResult{ClipboardResult::Failed, 0, saved.error};
}
