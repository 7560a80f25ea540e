/*
 * Creates a new database file and fills it with random but plausible appointments, contacts,
 * passwords and notes. writeSampleDatabase() makes the empty file, opens it and runs a Generator,
 * which writes one group of records after another inside a single transaction and stops at the
 * first failed insert. All random choices come from one seeded generator in sequence, so adding or
 * moving a single draw changes the values drawn after it. Recurring appointments are worked out
 * with occursOn(), which steps through the calendar day by day, so that the stored first day,
 * count and end date fit the pattern.
 */
#include "tools/sampledatabase.h"

#include "data/database.h"
#include "data/recordkind.h"
#include "data/schema.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QStringList meetingWords = {"Team meeting", "Dentist", "Call with", "Lunch with", "Review", "Workshop",
                                  "Doctor", "Project sync", "Gym", "Parents evening", "Car service", "Interview",
                                  "Flight to", "Haircut", "Budget planning", "Coffee with", "Train to", "Concert"};
// Contact e-mail addresses are made from these names in lower case, so they are kept to plain
// ASCII letters without spaces.
const QStringList firstNames = {"Anna", "Ben", "Clara", "David", "Eva", "Felix", "Greta", "Hugo", "Ida", "Jonas",
                                "Karin", "Leo", "Mia", "Noah", "Olga", "Paul", "Rosa", "Sven", "Tina", "Uwe"};
const QStringList lastNames = {"Adler", "Berg", "Carlsen", "Dahl", "Eriksen", "Fischer", "Gruber", "Hansen",
                               "Iversen", "Jensen", "Keller", "Lund", "Meyer", "Nilsen", "Olsen", "Petersen",
                               "Quist", "Roth", "Schmidt", "Vogel"};
const QStringList cities = {"Oslo", "Bergen", "Hamburg", "Vienna", "Zurich", "Lyon", "Turin", "Leeds", "Cork"};
const QStringList sites = {"mail", "bank", "shop", "forum", "cloud", "news", "travel", "school", "work", "games"};

// A recurrence rule as it goes into the repeat columns. The code decides which fields count: "11"
// every so many days, "12" Monday to Friday, "2" chosen weekdays, "31" and "32" monthly, "41" and
// "42" yearly. Fields that a code does not use stay zero or empty.
struct Pattern
{
    QString code;
    int count = 0; // Count_Val
    // Seven characters, '0' or '1', starting with Sunday; read for code "2" alone.
    QString weekDays;
    // dayM is a day of the month and may exceed the month's length, monthY is 1 to 12, wNum 1 to
    // 5, and dow runs from 1 for Sunday to 7 for Saturday.
    int dayM = 0, monthY = 0, wNum = 0, dow = 0;
};

int daysInMonth(int y, int m) { return QDate(y, m, 1).daysInMonth(); }

// The W_NUM-th weekday DOW (1 Sunday) of a month; 5 is the fifth when the month has one, else the fourth.
QDate nthWeekday(int y, int m, int wNum, int dow)
{
    // Qt counts Monday as 1 and Sunday as 7, so 1 becomes 7, 2 becomes 1 and 7 becomes 6.
    const int qtDow = dow == 1 ? 7 : dow - 1;
    QDate d(y, m, 1);
    while (d.dayOfWeek() != qtDow)
        d = d.addDays(1);
    // The fifth Friday of June 2024: the first is the 7th, 28 days on is 5 July, so one week back
    // gives 28 June. One step back is enough, since the first weekday falls on the 7th at the
    // latest and 28 days more overshoot by less than a week beyond the fourth.
    d = d.addDays(7 * (wNum - 1));
    if (d.month() != m)
        d = d.addDays(-7);
    return d;
}

// Counts calendar months and ignores the day: from November 2023 to February 2024 is 12 + 2 - 11 =
// 3, and 31 January to 1 February is already 1.
int monthsBetween(QDate a, QDate b) { return (b.year() - a.year()) * 12 + b.month() - a.month(); }

// Whether the series anchored at `start` occurs on `day`; weeks of code "2" start on Sunday.
bool occursOn(const Pattern &p, QDate start, QDate day)
{
    // Besides excluding earlier days, this keeps the differences below from being negative. The
    // codes that divide by count need it to be at least 1, which pattern() provides.
    if (day < start)
        return false;
    const int sundayIndex = day.dayOfWeek() % 7; // 0 Sunday .. 6 Saturday
    if (p.code == QLatin1String("11"))
        return start.daysTo(day) % p.count == 0;
    if (p.code == QLatin1String("12"))
        return day.dayOfWeek() <= 5;
    if (p.code == QLatin1String("2")) {
        if (p.weekDays.at(sundayIndex) != QLatin1Char('1'))
            return false;
        // Both days are moved back to their Sunday, so whole weeks are compared. With a start on
        // Wednesday 10 January 2024 and count 2, Sunday the 14th is one week on and does not
        // match, while Sunday the 21st is two weeks on and does.
        const QDate weekOfStart = start.addDays(-(start.dayOfWeek() % 7));
        const QDate weekOfDay = day.addDays(-sundayIndex);
        return (weekOfStart.daysTo(weekOfDay) / 7) % p.count == 0;
    }
    // A day beyond the end of the month falls on its last day, so dayM 31 gives 30 April. The same
    // holds for the yearly code "41".
    if (p.code == QLatin1String("31"))
        return monthsBetween(start, day) % p.count == 0
            && day.day() == qMin(p.dayM, daysInMonth(day.year(), day.month()));
    if (p.code == QLatin1String("32"))
        return monthsBetween(start, day) % p.count == 0 && day == nthWeekday(day.year(), day.month(), p.wNum, p.dow);
    if (p.code == QLatin1String("41"))
        return day.month() == p.monthY && day.day() == qMin(p.dayM, daysInMonth(day.year(), p.monthY));
    if (p.code == QLatin1String("42"))
        return day.month() == p.monthY && day == nthWeekday(day.year(), p.monthY, p.wNum, p.dow);
    // An unknown code never occurs. A search for its first day, like the one in series(), would
    // not end, so a code added there needs a branch here.
    return false;
}

// The generator's dates are calendar dates near today.
Moment dayOf(QDate date) { return Moment::fromSerialDay(serialDayOf(date)); }

// Writes the sample records into a database that is already open. The sizes, the day everything is
// laid out around and the random generator are shared by all its methods.
class Generator
{
public:
    Generator(Database &db, const SampleSizes &sizes, Moment today)
        : m_db(db), m_sizes(sizes), m_today(today), m_rng(sizes.seed)
    {
    }

    bool run(QString *error)
    {
        Transaction t(m_db);
        // The chain stops at the first step that fails, and commit() is reached only if all groups
        // were written. The order of the groups also fixes the order of the random draws.
        if (!t.isActive() || !appointments() || !series() || !contacts() || !passwords() || !notes() || !t.commit()) {
            *error = m_db.lastError();
            return false;
        }
        return true;
    }

private:
    // Both ends are included; the 1 is added because bounded() excludes its upper limit.
    int between(int lo, int hi) { return int(m_rng.bounded(lo, hi + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The list must not be empty. The result refers into the list, so with a temporary list it has
    // to be copied within the same statement, as pattern() does by assigning to an int.
    template <typename T> const T &pick(const QList<T> &list) { return list.at(between(0, int(list.size()) - 1)); }
    QString person() { return pick(lastNames) + QStringLiteral(", ") + pick(firstNames); }

    // `id` is set only when the row was appended and may be left out when the new key is not
    // needed.
    bool add(const char *table, const RowValues &v, qint64 *id = nullptr)
    {
        const std::optional<qint64> got = m_db.append(QLatin1String(table), v);
        if (got && id)
            *id = *got;
        return got.has_value();
    }

    // Text the rich-text reader shows as plain text.
    QByteArray body(int lines)
    {
        QStringList out;
        for (int i = 0; i < lines; ++i)
            out << QStringLiteral("%1 %2 in %3.").arg(pick(meetingWords), person(), pick(cities));
        return out.join(QLatin1Char('\n')).toUtf8();
    }

    // Sets the same eight columns as reminder(), so an appointment row has them filled whichever
    // way the draw goes.
    void reminderOff(RowValues &v)
    {
        v.setNull("Remind").setText("Remind_Check", "N").setInt("Remind_Before", 0).setText("Remind_Before_Val", "")
            .setText("Alarm_Action", "0").setText("Alarm_Tasks", "").setText("Play_Sound", "").setText("Sound_File", "");
    }

    // Appointment reminder columns for an occurrence at begin: armed when ahead, given when past.
    void reminder(RowValues &v, Moment begin)
    {
        if (chance(40)) {
            reminderOff(v);
            return;
        }
        // Lead times in minutes, stored below as a number and a unit: 15 becomes 15 with "0", 120
        // becomes 2 with "1" for hours, 1440 becomes 1 with "2" for days.
        static const int leadMinutes[] = {0, 5, 10, 15, 30, 60, 120, 1440};
        const int lead = leadMinutes[between(0, 7)];
        // A start that is not after m_today gets the mark "G" and no reminder time; a later one
        // gets "Y" and the start less the lead time.
        const bool armed = begin > m_today;
        v.setText("Remind_Check", armed ? "Y" : "G")
            .setMoment("Remind", armed ? std::optional(begin.addMinutes(-lead)) : std::nullopt)
            .setInt("Remind_Before", lead >= 1440 ? lead / 1440 : lead >= 60 ? lead / 60 : lead)
            .setText("Remind_Before_Val", lead >= 1440 ? "2" : lead >= 60 ? "1" : "0")
            .setText("Alarm_Action", chance(5) ? "1" : "0")
            .setText("Alarm_Tasks", "")
            .setText("Play_Sound", "Y")
            .setText("Sound_File", "appointments.wav");
    }

    // Fills the columns that single appointments and series have in common; the caller must add
    // the repeat columns before the row is stored. Only appointments that ended before m_today can
    // be complete, and Modified lies neither after the start nor after m_today.
    RowValues appointment(Moment begin, Moment end)
    {
        RowValues v;
        v.setText("Task", pick(meetingWords) + QLatin1Char(' ') + pick(firstNames))
            .setBlob("Description", chance(30) ? body(between(1, 4)) : QByteArray())
            .setMoment("B_Date", begin)
            .setMoment("End_Date", end)
            .setText("Priority", QString::number(chance(80) ? 1 : between(0, 2)))
            .setInt("Completion", end < m_today && chance(60) ? 100 : 0)
            .setMoment("Modified", qMin(begin, m_today).addDays(-between(0, 30)))
            .setText("Remind_Again", "")
            .setText("S_Visible", "N");
        reminder(v, begin);
        return v;
    }

    bool appointments()
    {
        // Series are counted within the appointment total: 1000 appointments with 100 series leave
        // 900 single ones. More series than appointments leave none.
        const int singles = qMax(0, m_sizes.appointments - m_sizes.series);
        for (int i = 0; i < singles; ++i) {
            const Moment day = m_today.addDays(between(-3 * 365, 365));
            Moment begin, end;
            if (chance(5)) { // whole days, sometimes several
                begin = day;
                // 23 * 60 + 59 is 1439 minutes, so the appointment ends at 23:59 of its last day,
                // which is up to four days after the first.
                end = day.addDays(between(0, 4)).addMinutes(23 * 60 + 59);
            } else {
                // Quarter hours from the start of the day: 28 to 76 of them give a start between
                // 07:00 and 19:00, and the length is 15 minutes to three hours.
                begin = day.addMinutes(15 * between(7 * 4, 19 * 4));
                end = begin.addMinutes(15 * between(1, 12));
            }
            RowValues v = appointment(begin, end);
            // Not recurring: code "0" with every other repeat column neutral, so that single rows
            // and series fill the same columns.
            v.setText("Repeat", "0").setInt("Count_Val", 0).setText("Week_Days", "").setInt("Day_M", 0)
                .setInt("Month_Y", 0).setInt("W_NUM", 0).setInt("DOW", 0).setText("Per_Type", "0")
                .setInt("Repeat_Count", 0).setNull("Per_Date");
            if (!add("Tasks", v))
                return false;
        }
        return true;
    }

    // Draws just the fields that occursOn() reads for the code. Every pattern made here has an
    // occurrence sooner or later, which the day-by-day search in series() relies on.
    Pattern pattern(const QString &code)
    {
        Pattern p;
        p.code = code;
        if (code == QLatin1String("11"))
            p.count = pick(QList<int>{1, 1, 2, 3, 7, 14});
        if (code == QLatin1String("2")) {
            // Repeated entries act as weights: every week is three times as likely as every second
            // week.
            p.count = pick(QList<int>{1, 1, 1, 2, 3});
            p.weekDays = QStringLiteral("0000000");
            // The draws may hit the same weekday twice, so one to three days are set, but never
            // none.
            const int flags = between(1, 3);
            for (int f = 0; f < flags; ++f)
                p.weekDays[between(0, 6)] = QLatin1Char('1');
        }
        if (code == QLatin1String("31") || code == QLatin1String("32"))
            p.count = pick(QList<int>{1, 1, 2, 3, 6});
        if (code == QLatin1String("31") || code == QLatin1String("41"))
            p.dayM = chance(10) ? 31 : between(1, 28);
        if (code == QLatin1String("41") || code == QLatin1String("42"))
            p.monthY = between(1, 12);
        if (code == QLatin1String("32") || code == QLatin1String("42")) {
            p.wNum = between(1, 5);
            p.dow = between(1, 7);
        }
        return p;
    }

    bool series()
    {
        static const QStringList codes = {"11", "12", "2", "31", "32", "41", "42"};
        for (int i = 0; i < m_sizes.series; ++i) {
            // Going round the list gives each code its share; seven series are enough to have all
            // of them.
            const Pattern p = pattern(codes.at(i % codes.size()));
            // The row describes its next remaining occurrence: the first day of the pattern on
            // or after a chosen start.
            const QDate from = m_today.addDays(between(-2 * 365, 30)).date();
            QDate first = from;
            // The chosen start serves as anchor, so intervals are counted from it and the day
            // found may be the start itself. The search ends because each pattern recurs.
            while (!occursOn(p, from, first))
                first = first.addDays(1);
            const Moment begin = dayOf(first).addMinutes(15 * between(7 * 4, 19 * 4));
            const Moment end = begin.addMinutes(15 * between(1, 8));
            RowValues v = appointment(begin, end);
            v.setText("Repeat", p.code).setInt("Count_Val", p.count).setText("Week_Days", p.weekDays)
                .setInt("Day_M", p.dayM).setInt("Month_Y", p.monthY).setInt("W_NUM", p.wNum).setInt("DOW", p.dow);
            // Five in ten series have no end, two in ten end after a number of occurrences and
            // three in ten by a date.
            const int ending = between(1, 10);
            if (ending <= 5) {
                v.setText("Per_Type", "0").setInt("Repeat_Count", 0).setNull("Per_Date");
            } else {
                // Count and end date agree: walk the occurrences to the chosen end.
                const bool byCount = ending <= 7;
                const int wanted = between(2, 40);
                const QDate limit = first.addDays(between(30, 900));
                int count = 0;
                QDate last = first;
                // The anchor is now the first occurrence, the day stored in the row, so it counts
                // as number one. Every 7 days with a limit 40 days on gives the days 0, 7, 14, 21,
                // 28 and 35: count 6, and the end date is day 35, not the limit.
                for (QDate d = first; byCount ? count < wanted : d <= limit; d = d.addDays(1)) {
                    if (occursOn(p, first, d)) {
                        ++count;
                        last = d;
                    }
                    // Bounds the walk to about 20 years. A yearly series that wanted 40
                    // occurrences stops near 21; the row stores the count reached, so it still
                    // agrees with the end date.
                    if (first.daysTo(d) > 20 * 366)
                        break;
                }
                v.setText("Per_Type", byCount ? "1" : "2").setInt("Repeat_Count", count)
                    .setMoment("Per_Date", dayOf(last));
            }
            if (!add("Tasks", v))
                return false;
        }
        return true;
    }

    // Folders of a folder-tree table: a few at the top level, some nested one level down.
    bool folders(const char *table, int count, QStringList *ids)
    {
        static const QStringList names = {"Family", "Friends", "Work", "Clubs", "Suppliers", "Travel", "Archive",
                                          "Neighbours", "School", "Health"};
        for (int i = 0; i < count; ++i) {
            // The first four folders stay at the top level and are the only possible parents, so
            // nesting is one level deep. `ids` must come in empty, and holds four entries by the
            // time a parent is drawn.
            const QString owner = i >= 4 && chance(50) ? ids->at(between(0, 3)) : QStringLiteral("0");
            RowValues v;
            // Once the names are used up the index is added: folder 10 is called Family10.
            v.setText("OwnerID", owner).setText("Type", "0").setText("State", chance(70) ? "1" : "0")
                .setText("Title", names.at(i % names.size()) + (i >= names.size() ? QString::number(i) : QString()));
            qint64 id = 0;
            if (!add(table, v, &id))
                return false;
            ids->append(QString::number(id));
        }
        return true;
    }

    // Three in ten records lie at the top level, whose owner is "0"; for the others the folder
    // list must not be empty.
    QString ownerIn(const QStringList &folderIds) { return chance(30) ? QStringLiteral("0") : pick(folderIds); }

    bool contacts()
    {
        QStringList folderIds;
        if (!folders("AddressBook", 12, &folderIds))
            return false;
        for (int i = 0; i < m_sizes.contacts; ++i) {
            const QString first = pick(firstNames), last = pick(lastNames);
            RowValues v;
            v.setText("OwnerID", ownerIn(folderIds)).setText("Type", "1").setText("State", "1")
                .setText("Title", last + QStringLiteral(", ") + first)
                .setText("Email", QStringLiteral("%1.%2@example.org").arg(first.toLower(), last.toLower()))
                .setText("Internet", chance(20) ? QStringLiteral("https://www.example.com/%1").arg(last.toLower()) : QString())
                .setBlob("Description", chance(20) ? body(between(1, 3)) : QByteArray())
                .setMoment("Modified", m_today.addDays(-between(0, 1000)))
                .setText("Remind_Again", "N")
                .setText("S_Visible", "N");
            if (chance(60)) {
                // Days stop at 28, so the same day and month form a valid date in any year, which
                // the reminder below needs.
                const QDate birthday(between(1940, 2015), between(1, 12), between(1, 28));
                v.setMoment("Birthday", dayOf(birthday));
                if (chance(50)) {
                    const int lead = between(0, 7);
                    QDate next(m_today.date().year(), birthday.month(), birthday.day());
                    // A reminder day that has passed moves to next year: on 10 June, a birthday on
                    // 12 June with a lead of 5 days would have been due on the 7th.
                    if (next.addDays(-lead) < m_today.date())
                        next = next.addYears(1);
                    v.setText("Remind_Check", "Y")
                        .setMoment("Remind", dayOf(next.addDays(-lead))
                                                 .addMSecs(Moment::fromSerial(ReminderTimeOfDay).msecs()))
                        .setInt("Remind_Before", lead).setText("Remind_Before_Val", "0").setText("Alarm_Action", "0")
                        .setText("Alarm_Tasks", "").setText("Play_Sound", "Y").setText("Sound_File", "address.wav");
                } else {
                    reminderOff(v);
                }
            } else {
                v.setNull("Birthday");
                reminderOff(v);
            }
            // The record is stored before its fields, because their rows name it by this id as
            // their owner.
            qint64 id = 0;
            if (!add("AddressBook", v, &id))
                return false;
            const QList<std::pair<QString, QString>> fields = {
                {"First name", first},
                {"Last name", last},
                {"Phone", QStringLiteral("+47 %1 %2").arg(between(20, 99)).arg(between(100000, 999999))},
                {"Mobile", chance(70) ? QStringLiteral("+47 9%1").arg(between(1000000, 9999999)) : QString()},
                {"Company", chance(40) ? pick(lastNames) + QStringLiteral(" AS") : QString()},
                {"Address", QStringLiteral("%1 Street %2\r\n%3").arg(pick(lastNames)).arg(between(1, 120)).arg(pick(cities))},
            };
            // Counts the rows written, not the entries of the list: without a mobile number the
            // company becomes 4 instead of 5. First and last name are never empty, so they get 1
            // and 2 and with them the AsTitle mark.
            int rno = 0;
            for (const auto &[name, value] : fields) {
                if (value.isEmpty())
                    continue;
                ++rno;
                RowValues f;
                f.setText("OwnerID", QString::number(id)).setInt("RNo", rno).setText("FieldName", name)
                    .setText("Contents", value + QStringLiteral("\r\n"))
                    .setText("AsTitle", rno <= 2 ? "1" : "0");
                if (!add("AddressBookFields", f))
                    return false;
            }
        }
        return true;
    }

    bool passwords()
    {
        QStringList folderIds;
        if (!folders("Passwords", 6, &folderIds))
            return false;
        for (int i = 0; i < m_sizes.passwords; ++i) {
            // Drawn once, so that title and location name the same site. The running number in the
            // title keeps titles apart when a site comes up again.
            const QString site = pick(sites);
            RowValues v;
            v.setText("OwnerID", ownerIn(folderIds)).setText("Type", "1").setText("State", "1")
                .setText("Title", QStringLiteral("%1 %2").arg(site).arg(i))
                .setText("Location", QStringLiteral("https://%1.example.net/login").arg(site))
                .setText("UserNames", pick(firstNames).toLower() + QString::number(between(1, 99)))
                .setText("AccountID", chance(30) ? QString::number(between(100000, 999999)) : QString())
                // Sample values only; the password editor decides how real ones are kept.
                .setText("Passwords", QStringLiteral("sample-%1").arg(m_rng.generate(), 8, 16, QLatin1Char('0')))
                .setBlob("Description", chance(20) ? body(1) : QByteArray())
                .setMoment("Modified", m_today.addDays(-between(0, 1000)));
            if (!add("Passwords", v))
                return false;
        }
        return true;
    }

    bool notes()
    {
        QStringList folderIds;
        if (!folders("Notes", 6, &folderIds))
            return false;
        for (int i = 0; i < m_sizes.notes; ++i) {
            // The first three notes are shown as stickers; with fewer notes there are fewer.
            const bool sticker = i < 3;
            RowValues v;
            v.setText("OwnerID", ownerIn(folderIds)).setText("Type", "1").setText("State", "1")
                .setText("Title", QStringLiteral("Note %1: %2").arg(i + 1).arg(pick(meetingWords)))
                .setBlob("Notes", body(between(1, 12)))
                .setMoment("Modified", m_today.addDays(-between(0, 1000)))
                .setText("S_Visible", sticker ? "Y" : "N");
            // Placed side by side: left edges at 40, 260 and 480 with a width of 200 leave a gap
            // of 20 between them.
            if (sticker)
                v.setInt("S_Left", 40 + 220 * i).setInt("S_Top", 60).setInt("S_Width", 200).setInt("S_Height", 160)
                    .setText("S_OnTop", "N").setInt("S_Transparency", 255);
            if (!add("Notes", v))
                return false;
        }
        return true;
    }

    // Not owned: the database must be open already and outlive the generator.
    Database &m_db;
    SampleSizes m_sizes;
    Moment m_today;
    QRandomGenerator m_rng;
};

} // namespace

// `error` must not be null. If the empty file cannot be created, the function returns before the
// removal below, so whatever lies at the path is not deleted here.
bool writeSampleDatabase(const QString &path, const SampleSizes &sizes, Moment today, QString *error)
{
    if (!createEmptyDatabase(path, error))
        return false;
    bool ok = false;
    {
        // Lives in a scope of its own, so it is destroyed before the file may be removed; Windows
        // refuses to delete a file that is still open.
        Database db;
        const OpenResult opened = db.open(path, true);
        if (!opened.ok()) {
            *error = opened.error;
        } else {
            // The time of day is dropped, because the generator adds its minutes to the start of a
            // day.
            ok = Generator(db, sizes, today.dateOf()).run(error);
        }
    }
    // A failed run leaves no partly filled database behind, and the same path can be used again.
    if (!ok)
        QFile::remove(path);
    return ok;
}
