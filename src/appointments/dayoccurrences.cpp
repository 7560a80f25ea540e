#include "appointments/dayoccurrences.h"

#include "appointments/appointmentrecord.h"
#include "data/appointmentqueries.h"
#include "data/connection.h"
#include "data/database.h"
#include "data/shownline.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// What the listers show and the recurrence rules need, in the order the readers read them: the
// rules' columns first, which a series kept in memory holds alone.
enum DayColumn { IdCol, BeginCol, EndCol, RepeatCol, CountCol, WeekDaysCol, DayMCol, MonthCol, WNumCol, DowCol,
                 PerDateCol, RuleColumns, TaskCol = RuleColumns, CompletionCol, PriorityCol, RemindCheckCol,
                 HasDescriptionCol };
const QStringList &dayColumns()
{
    static const QStringList columns = {
        QStringLiteral("ID"), QStringLiteral("B_Date"), QStringLiteral("End_Date"), QStringLiteral("Repeat"),
        QStringLiteral("Count_Val"), QStringLiteral("Week_Days"), QStringLiteral("Day_M"), QStringLiteral("Month_Y"),
        QStringLiteral("W_NUM"), QStringLiteral("DOW"), QStringLiteral("Per_Date"), QStringLiteral("Task"),
        QStringLiteral("Completion"), QStringLiteral("Priority"), QStringLiteral("Remind_Check"),
        QLatin1String(HasDescriptionColumn)};
    return columns;
}
const QStringList &ruleColumns()
{
    static const QStringList columns = dayColumns().mid(0, RuleColumns);
    return columns;
}
// What a day shows of a series, read by ID.
enum ShownColumn { ShownIdCol, ShownTaskCol, ShownCompletionCol, ShownPriorityCol, ShownRemindCheckCol,
                   ShownHasDescriptionCol };
const QStringList &shownColumns()
{
    static const QStringList columns = QStringList{QStringLiteral("ID")} + dayColumns().mid(RuleColumns);
    return columns;
}

// What the day list reads of single appointments with the day: the rules need the begin and end
// alone, and the index on them holds the ID too.
enum ListColumn { ListIdCol, ListBeginCol, ListEndCol };
const QStringList &listSingleColumns()
{
    static const QStringList columns = {QStringLiteral("ID"), QStringLiteral("B_Date"), QStringLiteral("End_Date")};
    return columns;
}

// What the marks read of single appointments: the begin and end alone, which an index holds.
const QStringList &spanColumns()
{
    static const QStringList columns = {QStringLiteral("B_Date"), QStringLiteral("End_Date")};
    return columns;
}

// A column of the row a statement stands on, read as a value of it is read (StoredNumber,
// QVariant::toString) without making the value for the usual kinds of storage: the kept series are
// most of what a large file's start, or the first read after a change, reads.
struct StepCell
{
    sqlite3_stmt *stmt;
    int column;
};
std::optional<qint64> wholeOf(const QVariant &value) { return StoredNumber::whole(value); }
std::optional<Moment> momentOf(const QVariant &value) { return StoredNumber::moment(value); }
QString textOf(const QVariant &value) { return value.toString(); }
std::optional<qint64> wholeOf(StepCell cell)
{
    switch (sqlite3_column_type(cell.stmt, cell.column)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(cell.stmt, cell.column));
    case SQLITE_NULL: return std::nullopt;
    default: return StoredNumber::whole(sqliteColumnValue(cell.stmt, cell.column));
    }
}
std::optional<Moment> momentOf(StepCell cell)
{
    const int type = sqlite3_column_type(cell.stmt, cell.column);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return std::nullopt;
    return StoredNumber::momentOfSerial(sqlite3_column_double(cell.stmt, cell.column));
}
QVariant variantOf(const QVariant &value) { return value; }
QVariant variantOf(StepCell cell) { return sqliteColumnValue(cell.stmt, cell.column); }
QString textOf(StepCell cell)
{
    if (sqlite3_column_type(cell.stmt, cell.column) != SQLITE_TEXT)
        return sqliteColumnValue(cell.stmt, cell.column).toString();
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cell.stmt, cell.column)),
                             sqlite3_column_bytes(cell.stmt, cell.column));
}

// The values take the conversions of a whole record (StoredNumber, StoredRecurrence,
// AppointmentRecord::recurrenceRow); the series-end count and kind are not read by the rules.
// False for a row without a begin, which never occurs.
template <typename Value>
bool readRules(const Value &value, qint64 &id, RecurrenceRow &r)
{
    const std::optional<Moment> begin = momentOf(value(BeginCol));
    if (!begin)
        return false;
    const auto number = [&value](int column) { return wholeOf(value(column)); };
    id = number(IdCol).value_or(0);
    r.begin = *begin;
    r.end = momentOf(value(EndCol)).value_or(*begin);
    r.pattern = StoredRecurrence{textOf(value(RepeatCol)), textOf(value(WeekDaysCol)), QString(), number(CountCol),
                                 number(DayMCol), number(MonthCol), number(WNumCol), number(DowCol), std::nullopt,
                                 momentOf(value(PerDateCol))}
                    .pattern();
    return true;
}

// What the lists show of a row; `first` is the position of its title.
template <typename Value>
void readShown(const Value &value, int first, DayRangeRow &row)
{
    row.title = shownLine(textOf(value(first)));
    row.completion = wholeOf(value(first + 1)).value_or(0);
    row.priority = textOf(value(first + 2));
    row.remindCheck = textOf(value(first + 3));
    row.hasDescription = variantOf(value(first + 4)).toInt() != 0;
}

// What a row read by ID with shownColumns() shows.
DayShown shownOf(const QVariantList &values)
{
    DayRangeRow row;
    readShown([&values](int column) { return values.at(column); }, ShownTaskCol, row);
    return {std::move(row.title), std::move(row.priority), std::move(row.remindCheck), row.completion,
            row.hasDescription};
}

// Reads the day columns by position into rows: a month view reads thousands of them, and a row
// by name (every column, looked up by name, then a whole record) costs more than the query.
bool appendRows(QSqlQuery &q, QList<DayRangeRow> &rows)
{
    const auto value = [&q](int column) { return q.value(column); };
    while (q.next()) {
        DayRangeRow row;
        if (!readRules(value, row.id, row.recurrence))
            continue;
        readShown(value, TaskCol, row);
        rows.append(std::move(row));
    }
    return true;
}

bool appendRows(Cursor &c, QList<DayRangeRow> &rows)
{
    return c.isValid() && appendRows(c.query(), rows);
}

// A forward-only statement to step SQLite's own statement of; a failure's text stays with the
// database.
std::optional<QSqlQuery> preparedToStep(Database &db, const QString &sql)
{
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        db.setLastError(q.lastError().text());
        return std::nullopt;
    }
    return q;
}

} // namespace

std::optional<QList<DayRangeRow>> readDayRange(Database &db, QDate first, QDate last)
{
    // Open-ended series come on every day, so only the needed columns are read; one day at a
    // time, series that cannot fall on it stay out as well.
    Cursor c = first == last ? queryDayCandidates(db, serialDayOf(first), dayColumns())
                             : queryDayRange(db, serialDayOf(first), serialDayOf(last), dayColumns());
    QList<DayRangeRow> rows;
    if (!appendRows(c, rows))
        return std::nullopt;
    return rows;
}

QList<std::pair<QString, QVariantList>> DayReader::statements(Database &db, QDate first, QDate last)
{
    const QVariantList days = singleAppointmentsValues(serialDayOf(first), serialDayOf(last));
    return {{allSeriesStatement(db, ruleColumns()).value_or(QString()), {}},
            {singleAppointmentsStatement(db, spanColumns()).value_or(QString()), days},
            {singleAppointmentsStatement(db, dayColumns()).value_or(QString()), days},
            {appointmentByIdStatement(db, shownColumns()).value_or(QString()), {qint64(1)}}};
}

std::pair<QString, QVariantList> DayReader::listStatement(Database &db, QDate day)
{
    return {singleAppointmentsStatement(db, listSingleColumns()).value_or(QString()),
            singleAppointmentsValues(serialDayOf(day), serialDayOf(day))};
}

bool DayReader::refreshSeries()
{
    // Rows read inside a transaction may yet be rolled back, which leaves the change stamp as it
    // is: they serve this read only, and the next read reads again.
    std::optional<Database::ChangeStamp> stamp;
    if (!m_db.inTransaction()) {
        stamp = m_db.changeStamp();
        if (!stamp)
            return false;
        if (stamp == m_stamp)
            return true;
    }
    // Only what the rules read, from the covering index: no table row is loaded, and what stays
    // in memory is a few numbers per series.
    QList<SeriesRules> series;
    const std::optional<QString> sql = allSeriesStatement(m_db, ruleColumns());
    if (!sql)
        return false;
    // Stepped here, a column at a time: on a large file the series are most of what the start
    // reads, and a list of values per row cost more than SQLite's own step.
    const std::optional<QSqlQuery> q = preparedToStep(m_db, *sql);
    if (!q)
        return false;
    sqlite3_stmt *stmt = sqliteStatementOf(*q);
    if (!stmt) {
        m_db.setLastError(QStringLiteral("The database is not open."));
        return false;
    }
    const auto value = [stmt](int column) { return StepCell{stmt, column}; };
    int step = SQLITE_DONE;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        SeriesRules s;
        if (readRules(value, s.id, s.recurrence))
            series.append(s);
    }
    if (step != SQLITE_DONE) {
        m_db.setLastError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))));
        sqlite3_reset(stmt);
        return false;
    }
    sqlite3_reset(stmt);
    const std::optional<int> window = singlesWindowDays(m_db);
    if (!window)
        return false;
    // In the order of the rows, as a read of the table gives them.
    std::sort(series.begin(), series.end(), [](const SeriesRules &a, const SeriesRules &b) { return a.id < b.id; });
    series.squeeze();
    QList<SeriesDayFilter> filters;
    filters.reserve(series.size());
    for (const SeriesRules &s : std::as_const(series))
        filters.append(seriesDayFilter(s.recurrence));
    m_series = std::move(series);
    m_index = SeriesDayIndex(std::move(filters));
    m_prepared.clear();
    m_singlesWindow = *window;
    m_texts = std::make_shared<DaySeriesTexts>();
    m_stamp = stamp;
    ++m_seriesReads;
    return true;
}

template <typename Row>
bool DayReader::stepSingles(QSqlQuery &statement, quint64 &preparedFor, const QStringList &columns, QDate first,
                            QDate last, const Row &row)
{
    // Prepared once: a day switch would otherwise parse the statement again every time.
    const quint64 opening = m_db.opening();
    if (opening == 0) {
        m_db.setLastError(QStringLiteral("The database is not open."));
        return false;
    }
    if (preparedFor != opening) {
        const std::optional<QString> sql = singleAppointmentsStatement(m_db, columns);
        if (!sql)
            return false;
        std::optional<QSqlQuery> q = preparedToStep(m_db, *sql);
        if (!q)
            return false;
        statement = std::move(*q);
        preparedFor = opening;
    }
    const QVariantList values = singleAppointmentsValues(serialDayOf(first), serialDayOf(last), m_singlesWindow);
    // The driver's statement is stepped here: a day of a large file holds a few hundred singles,
    // and the driver's copy of every value of every row cost more than SQLite's own step.
    if (sqlite3_stmt *stmt = sqliteStatementOf(statement)) {
        sqlite3_reset(stmt);
        bool ok = true;
        for (qsizetype i = 0; ok && i < values.size(); ++i)
            ok = bindSqliteValue(stmt, int(i + 1), values.at(i)) == SQLITE_OK;
        int step = SQLITE_DONE;
        const auto value = [stmt](int column) { return StepCell{stmt, column}; };
        while (ok && (step = sqlite3_step(stmt)) == SQLITE_ROW)
            row(value);
        ok = ok && step == SQLITE_DONE;
        if (!ok)
            m_db.setLastError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))));
        // Nothing stays open between reads.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return ok;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bindValue(int(i), values.at(i));
    bool ok = statement.exec();
    const auto value = [&statement](int column) { return statement.value(column); };
    while (ok && statement.next())
        row(value);
    if (ok && statement.lastError().isValid())
        ok = false;
    if (!ok)
        m_db.setLastError(statement.lastError().text());
    // Nothing stays open between reads.
    statement.finish();
    return ok;
}

bool DayReader::appendSingles(QDate first, QDate last, QList<DayRangeRow> &rows)
{
    return stepSingles(m_singles, m_singlesOpening, dayColumns(), first, last, [&rows](const auto &value) {
        DayRangeRow row;
        if (!readRules(value, row.id, row.recurrence))
            return;
        readShown(value, TaskCol, row);
        rows.append(std::move(row));
    });
}

std::optional<QList<DayRangeRow>> DayReader::read(QDate first, QDate last)
{
    if (!Moment::fromDate(first) || !Moment::fromDate(last))
        return QList<DayRangeRow>(); // no days, no rows
    if (!refreshSeries())
        return std::nullopt;
    QList<DayRangeRow> rows;
    if (!appendSingles(first, last, rows))
        return std::nullopt;
    // A day view asks one day at a time: only the series that can fall on it come along, so a
    // day costs what it shows rather than every series kept.
    QList<qsizetype> series;
    if (first == last)
        m_index.seriesOfDay(first, series);
    else
        seriesOfRange(first, last, series);
    if (!appendShownSeries(series, rows))
        return std::nullopt;
    return rows;
}

bool DayReader::readSeriesShown(const QList<qsizetype> &series)
{
    // What a series shows is read once, when first shown: a day reads the rows of what it shows,
    // not the whole table, and the next days that show it read nothing.
    DaySeriesTexts &texts = *m_texts;
    QList<qint64> ids;
    QList<qint32> at;
    for (qsizetype i : series) {
        SeriesRules &s = m_series[i];
        if (s.shown < 0) {
            s.shown = texts.add(s.id);
            if (size_t(i) < m_prepared.size())
                m_prepared[size_t(i)].shown = s.shown;
        }
        if (texts.states[size_t(s.shown)] == DaySeriesTexts::Unread) {
            ids.append(s.id);
            at.append(s.shown);
        }
    }
    if (ids.isEmpty())
        return true;
    const std::optional<QString> sql = appointmentByIdStatement(m_db, shownColumns());
    if (!sql)
        return false;
    const bool ok = m_db.readEachId(*sql, ids, [&](qsizetype n, const QVariantList &values) {
        texts.shown[size_t(at.at(n))] = shownOf(values);
        texts.states[size_t(at.at(n))] = DaySeriesTexts::Read;
    });
    // A series not found is gone since the series were read; after a failure the next read tries
    // again.
    if (ok)
        for (qint32 k : std::as_const(at))
            if (texts.states[size_t(k)] == DaySeriesTexts::Unread)
                texts.states[size_t(k)] = DaySeriesTexts::Missing;
    return ok;
}

bool DayReader::appendShownSeries(const QList<qsizetype> &series, QList<DayRangeRow> &rows)
{
    if (!readSeriesShown(series))
        return false;
    rows.reserve(rows.size() + series.size());
    for (qsizetype i : series) {
        const SeriesRules &s = m_series.at(i);
        if (m_texts->states[size_t(s.shown)] != DaySeriesTexts::Read)
            continue; // gone since the series were read
        const DayShown &shown = m_texts->shown[size_t(s.shown)];
        DayRangeRow &row = rows.emplaceBack();
        row.id = s.id;
        row.title = shown.title;
        row.completion = shown.completion;
        row.priority = shown.priority;
        row.remindCheck = shown.remindCheck;
        row.hasDescription = shown.hasDescription;
        row.recurrence = s.recurrence;
    }
    return true;
}

std::optional<DayListing> DayReader::readDay(QDate day, bool sundayFirst)
{
    DayListing out;
    if (!Moment::fromDate(day))
        return out; // no day, no rows
    if (!refreshSeries())
        return std::nullopt;
    out.series = m_texts;
    // A single appointment needs its begin and end alone for the rules, which its index holds;
    // its texts wait until the list shows it.
    const bool ok = stepSingles(m_listSingles, m_listSinglesOpening, listSingleColumns(), day, day,
                                [&](const auto &value) {
        const std::optional<Moment> begin = momentOf(value(ListBeginCol));
        if (!begin)
            return;
        const RecurrenceRow rules{*begin, momentOf(value(ListEndCol)).value_or(*begin), {}};
        const auto occurrence = RecurrenceRules::occursOnDay(rules, day, sundayFirst);
        if (!occurrence)
            return;
        const qint64 id = wholeOf(value(ListIdCol)).value_or(0);
        out.singleIds.append(id);
        out.rows.append({id, occurrence->begin, occurrence->end, qint32(-out.singleIds.size()), false});
    });
    if (!ok)
        return std::nullopt;
    out.singles.resize(out.singleIds.size());
    out.singleRead.assign(size_t(out.singleIds.size()), false);
    out.readById = [db = &m_db, opening = m_db.opening()](const QList<qint64> &ids,
                                                          const std::function<void(qsizetype, DayShown)> &got) {
        if (db->opening() != opening)
            return false;
        const std::optional<QString> sql = appointmentByIdStatement(*db, shownColumns());
        return sql && db->readEachId(*sql, ids,
                                     [&got](qsizetype n, const QVariantList &values) { got(n, shownOf(values)); });
    };
    const RecurrenceRules::DayParts parts(day);
    // The rules decide alone: the series' range is theirs to test too, in the entry they read
    // anyway rather than in the filter's.
    QList<qsizetype> series;
    m_index.candidatesOfDay(parts, series);
    if (m_prepared.size() != size_t(m_series.size()) || m_preparedSundayFirst != sundayFirst) {
        m_prepared = std::vector<DaySeries>(size_t(m_series.size()));
        m_preparedSundayFirst = sundayFirst;
    }
    // A series takes its place for texts when a day first lists it; the list reads the texts of
    // the rows it shows.
    DaySeries *const prepared = m_prepared.data();
    const qsizetype singles = out.rows.size();
    out.rows.resize(singles + series.size());
    DayListRow *const rows = out.rows.data();
    qsizetype found = singles;
    for (qsizetype i : std::as_const(series)) {
        DaySeries &p = prepared[i];
        if (p.rules.isNull()) {
            const SeriesRules &s = m_series.at(i);
            p = {RecurrenceRules::PreparedRow(s.recurrence, sundayFirst), s.id, s.shown,
                 s.recurrence.pattern.repeat != RepeatCode::Once};
        }
        if (const auto occurrence = p.rules.occursOnDay(parts)) {
            if (p.shown < 0)
                p.shown = m_series[i].shown = m_texts->add(p.id);
            rows[found++] = {p.id, occurrence->begin, occurrence->end, p.shown, p.recurring};
        }
    }
    out.rows.resize(found);
    return out;
}

void DayListing::readTexts(qsizetype first, qsizetype last)
{
    QList<qint64> ids;
    QList<qint32> at; // the rows' places of texts, by position in ids
    for (qsizetype r = std::max<qsizetype>(0, first); r < std::min(last, rows.size()); ++r) {
        const qint32 shown = rows.at(r).shown;
        if (shown < 0) {
            const qsizetype single = -1 - shown;
            if (singleRead[size_t(single)])
                continue;
            singleRead[size_t(single)] = true;
            ids.append(singleIds.at(single));
        } else {
            // Missing until read: a failed read is not tried again for every cell asked.
            DaySeriesTexts::State &state = series->states[size_t(shown)];
            if (state != DaySeriesTexts::Unread)
                continue;
            state = DaySeriesTexts::Missing;
            ids.append(series->ids[size_t(shown)]);
        }
        at.append(shown);
    }
    if (ids.isEmpty() || !readById)
        return;
    readById(ids, [&](qsizetype n, DayShown shown) {
        const qint32 k = at.at(n);
        if (k < 0) {
            singles[-1 - k] = std::move(shown);
        } else {
            series->shown[size_t(k)] = std::move(shown);
            series->states[size_t(k)] = DaySeriesTexts::Read;
        }
    });
}

std::optional<QList<DayRangeRow>> DayReader::readSpans(QDate first, QDate last)
{
    if (!Moment::fromDate(first) || !Moment::fromDate(last))
        return QList<DayRangeRow>(); // no days, no rows
    if (!refreshSeries())
        return std::nullopt;
    const std::optional<QString> sql = singleAppointmentsStatement(m_db, spanColumns());
    QList<DayRangeRow> rows;
    const bool ok = sql && m_db.readEach(*sql, singleAppointmentsValues(serialDayOf(first), serialDayOf(last)),
                                         [&rows](const QVariantList &values) {
        DayRangeRow &row = rows.emplaceBack();
        row.recurrence.begin = StoredNumber::moment(values.at(0)).value_or(Moment());
        row.recurrence.end = StoredNumber::moment(values.at(1)).value_or(Moment());
    });
    if (!ok)
        return std::nullopt;
    QList<qsizetype> series;
    seriesOfRange(first, last, series);
    rows.reserve(rows.size() + series.size());
    for (qsizetype i : std::as_const(series)) {
        DayRangeRow &row = rows.emplaceBack();
        row.id = m_series.at(i).id;
        row.recurrence = m_series.at(i).recurrence;
    }
    return rows;
}

SeriesDayFilter seriesDayFilter(const RecurrenceRow &r)
{
    SeriesDayFilter f;
    f.beginMs = r.begin.msecs();
    // The range condition of the series query: not ended (with one occurrence's length) before
    // the day starts.
    const qint64 length = std::max<qint64>(0, r.end.msecs() - r.begin.msecs());
    f.lastStartMs = r.pattern.perDate ? r.pattern.perDate->addMSecs(length).addDays(1).msecs()
                                      : std::numeric_limits<qint64>::max();
    f.anchor = r.begin.serialDay();
    // The days an occurrence covers past its begin, as the rules count them.
    qint64 lastCovered = r.end.serialDay();
    if (r.end != r.begin && r.end.isMidnight())
        --lastCovered;
    f.cover = std::max<qint64>(0, lastCovered - f.anchor);
    const RecurrencePattern &p = r.pattern;
    f.repeat = p.isWellFormed() ? p.repeat : RepeatCode::Unknown;
    if (f.repeat != RepeatCode::Unknown) {
        // A well-formed pattern's numbers are in range (isWellFormed).
        f.countVal = p.countVal;
        f.weekDays = p.weekDays;
        f.dayM = quint8(std::clamp(p.dayM, 0, 255));
        f.monthY = quint8(std::clamp(p.monthY, 0, 255));
        f.dow = quint8(std::clamp(p.dow, 0, 255));
    }
    return f;
}

void DayReader::seriesOfRange(QDate first, QDate last, QList<qsizetype> &out) const
{
    const std::optional<Moment> rangeStart = Moment::fromDate(first);
    const std::optional<Moment> lastDay = Moment::fromDate(last);
    if (!rangeStart || !lastDay)
        return;
    const qint64 rangeEnd = lastDay->addDays(1).msecs();
    const qint64 start = rangeStart->msecs();
    // The series condition of the range query: begun before the range ends, and not ended (with
    // one occurrence's length) before it starts.
    const QList<SeriesDayFilter> &filters = m_index.filters();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const SeriesDayFilter &f = filters.at(i);
        if (f.beginMs < rangeEnd && f.lastStartMs >= start)
            out.append(i);
    }
}

namespace {

bool mayCoverDay(const SeriesDayFilter &f, const RecurrenceRules::DayParts &day)
{
    const qint64 d = day.serial;
    if (f.cover > 0 || d == f.anchor)
        return true;
    // From here an occurrence covers only the day it begins on, so the day must fit the pattern.
    const int sundayFirstWeekday = day.sundayIndex + 1; // 1 Sunday .. 7 Saturday
    const auto fitsDayOfMonth = [&day](int dayM) {
        return day.dayOfMonth == dayM || (day.dayOfMonth == day.daysInMonth && dayM > day.dayOfMonth);
    };
    switch (f.repeat) {
    case RepeatCode::Once: return false; // the anchor only
    case RepeatCode::EveryNDays: return (d - f.anchor) % f.countVal == 0;
    case RepeatCode::EveryWeekday: return day.sundayIndex >= 1 && day.sundayIndex <= 5;
    case RepeatCode::Weekly: return (f.weekDays & RecurrencePattern::weekDayBit(sundayFirstWeekday)) != 0;
    case RepeatCode::MonthlyOnDay: return fitsDayOfMonth(f.dayM);
    case RepeatCode::MonthlyOnWeekday: return f.dow == sundayFirstWeekday;
    case RepeatCode::YearlyOnDay: return f.monthY == day.month && fitsDayOfMonth(f.dayM);
    case RepeatCode::YearlyOnWeekday: return f.monthY == day.month && f.dow == sundayFirstWeekday;
    case RepeatCode::Unknown: return true; // malformed: the rules decide, the anchor alone or nothing
    }
    return true;
}

} // namespace

bool seriesMayCoverDay(const RecurrenceRow &row, QDate day)
{
    if (!Moment::fromDate(day))
        return false;
    return mayCoverDay(seriesDayFilter(row), RecurrenceRules::DayParts(day));
}

namespace {

// The buckets of SeriesDayIndex: a series with occurrences inside one day is in the buckets of the
// days its pattern can fall on, as mayCoverDay tests them.
constexpr int WeekdayKeys = 0;                          // 0 Sunday .. 6 Saturday
constexpr int MonthDayKeys = WeekdayKeys + 7;           // Day_M 1 .. 31
constexpr int MonthWeekdayKeys = MonthDayKeys + 31;     // DOW 1 .. 7
constexpr int YearDayKeys = MonthWeekdayKeys + 7;       // Month_Y and Day_M
constexpr int YearWeekdayKeys = YearDayKeys + 12 * 31;  // Month_Y and DOW
constexpr int IntervalKeys = YearWeekdayKeys + 12 * 7;  // every N days: N buckets by the remainder
// Longer intervals would cost more buckets than their series cost tested one by one.
constexpr qint32 LongestKeyedInterval = 366;

} // namespace

SeriesDayIndex::SeriesDayIndex(QList<SeriesDayFilter> filters) : m_filters(std::move(filters))
{
    for (const SeriesDayFilter &f : std::as_const(m_filters))
        if (f.cover == 0 && f.repeat == RepeatCode::EveryNDays && f.countVal <= LongestKeyedInterval)
            m_intervals.emplace_back(f.countVal, 0);
    std::sort(m_intervals.begin(), m_intervals.end());
    m_intervals.erase(std::unique(m_intervals.begin(), m_intervals.end()), m_intervals.end());
    int keys = IntervalKeys;
    for (auto &[n, first] : m_intervals) {
        first = keys;
        keys += n;
    }
    std::vector<std::pair<int, qint32>> keyed; // bucket, position
    keyed.reserve(size_t(m_filters.size()) * 2);
    m_anchorMembers.reserve(size_t(m_filters.size()));
    for (qint32 i = 0; i < qint32(m_filters.size()); ++i) {
        const SeriesDayFilter &f = m_filters.at(i);
        // A malformed or unknown pattern, and an occurrence reaching later days, may cover any day.
        if (f.cover > 0 || f.repeat == RepeatCode::Unknown) {
            m_tested.push_back(i);
            continue;
        }
        m_anchorMembers.push_back(i);
        switch (f.repeat) {
        case RepeatCode::EveryNDays:
            if (f.countVal > LongestKeyedInterval) {
                m_tested.push_back(i);
            } else {
                const auto at = std::lower_bound(m_intervals.begin(), m_intervals.end(), std::pair(f.countVal, 0));
                keyed.emplace_back(at->second + int(floorMod(f.anchor, f.countVal)), i);
            }
            break;
        case RepeatCode::EveryWeekday:
            for (int w = 1; w <= 5; ++w)
                keyed.emplace_back(WeekdayKeys + w, i);
            break;
        case RepeatCode::Weekly:
            for (int w = 0; w < 7; ++w)
                if (f.weekDays & (1u << w))
                    keyed.emplace_back(WeekdayKeys + w, i);
            break;
        case RepeatCode::MonthlyOnDay: keyed.emplace_back(MonthDayKeys + f.dayM - 1, i); break;
        case RepeatCode::MonthlyOnWeekday: keyed.emplace_back(MonthWeekdayKeys + f.dow - 1, i); break;
        case RepeatCode::YearlyOnDay: keyed.emplace_back(YearDayKeys + (f.monthY - 1) * 31 + f.dayM - 1, i); break;
        case RepeatCode::YearlyOnWeekday:
            keyed.emplace_back(YearWeekdayKeys + (f.monthY - 1) * 7 + f.dow - 1, i);
            break;
        default: break; // once: its anchor only
        }
    }
    m_offsets.assign(size_t(keys) + 1, 0);
    for (const auto &[key, i] : keyed)
        ++m_offsets[size_t(key) + 1];
    for (size_t k = 1; k < m_offsets.size(); ++k)
        m_offsets[k] += m_offsets[k - 1];
    m_members.resize(keyed.size());
    std::vector<quint32> next(m_offsets.begin(), m_offsets.end() - 1);
    for (const auto &[key, i] : keyed)
        m_members[next[size_t(key)]++] = i;
    // The anchors by the low bits of their day, about one series a bucket.
    const std::vector<qint32> anchored = std::move(m_anchorMembers);
    m_anchorMask = qint64(std::bit_ceil(anchored.size() | 1)) - 1;
    m_anchorOffsets.assign(size_t(m_anchorMask) + 2, 0);
    for (qint32 i : anchored)
        ++m_anchorOffsets[size_t(m_filters.at(i).anchor & m_anchorMask) + 1];
    for (size_t k = 1; k < m_anchorOffsets.size(); ++k)
        m_anchorOffsets[k] += m_anchorOffsets[k - 1];
    m_anchorMembers.resize(anchored.size());
    next.assign(m_anchorOffsets.begin(), m_anchorOffsets.end() - 1);
    for (qint32 i : anchored)
        m_anchorMembers[next[size_t(m_filters.at(i).anchor & m_anchorMask)]++] = i;
}

void SeriesDayIndex::seriesOfDay(QDate day, QList<qsizetype> &out) const
{
    if (Moment::fromDate(day))
        seriesOfDay(RecurrenceRules::DayParts(day), out);
}

void SeriesDayIndex::seriesOfDay(const RecurrenceRules::DayParts &facts, QList<qsizetype> &out) const
{
    collect(facts, out, true);
}

void SeriesDayIndex::candidatesOfDay(const RecurrenceRules::DayParts &facts, QList<qsizetype> &out) const
{
    collect(facts, out, false);
}

void SeriesDayIndex::collect(const RecurrenceRules::DayParts &facts, QList<qsizetype> &out, bool testRange) const
{
    if (m_filters.isEmpty())
        return;
    const qint64 start = facts.serial * Moment::MsPerDay;
    const qint64 end = start + Moment::MsPerDay;
    // The buckets mark the series in a bitmap, which gives them in the order of the filters and
    // each once.
    std::vector<quint64> marked(size_t(m_filters.size() + 63) / 64, 0);
    const auto markPosition = [&marked](qint32 i) { marked[size_t(i) >> 6] |= quint64(1) << (i & 63); };
    const auto markBucket = [&](int key) {
        for (quint32 p = m_offsets[size_t(key)], stop = m_offsets[size_t(key) + 1]; p < stop; ++p)
            markPosition(m_members[p]);
    };
    const int sundayIndex = facts.sundayIndex;
    const bool lastOfMonth = facts.dayOfMonth == facts.daysInMonth;
    // On a month's last day, the days of the month it lacks fall on it.
    const int lastDayM = lastOfMonth ? 31 : facts.dayOfMonth;
    markBucket(WeekdayKeys + sundayIndex);
    markBucket(MonthWeekdayKeys + sundayIndex);
    markBucket(YearWeekdayKeys + (facts.month - 1) * 7 + sundayIndex);
    for (int dayM = facts.dayOfMonth; dayM <= lastDayM; ++dayM) {
        markBucket(MonthDayKeys + dayM - 1);
        markBucket(YearDayKeys + (facts.month - 1) * 31 + dayM - 1);
    }
    for (const auto &[n, first] : m_intervals)
        markBucket(first + int(floorMod(facts.serial, n)));
    const size_t anchorBucket = size_t(facts.serial & m_anchorMask);
    for (quint32 p = m_anchorOffsets[anchorBucket], stop = m_anchorOffsets[anchorBucket + 1]; p < stop; ++p)
        if (m_filters.at(m_anchorMembers[p]).anchor == facts.serial)
            markPosition(m_anchorMembers[p]);
    for (qint32 i : m_tested)
        if (mayCoverDay(m_filters.at(i), facts))
            markPosition(i);
    qsizetype count = 0;
    for (quint64 word : marked)
        count += std::popcount(word);
    qsizetype at = out.size();
    out.resize(at + count);
    qsizetype *const positions = out.data();
    for (size_t w = 0; w < marked.size(); ++w) {
        for (quint64 word = marked[w]; word != 0; word &= word - 1) {
            const qint32 i = qint32(w * 64 + size_t(std::countr_zero(word)));
            const SeriesDayFilter &f = m_filters.at(i);
            if (!testRange || (f.beginMs < end && f.lastStartMs >= start))
                positions[at++] = i;
        }
    }
    out.resize(at);
}

QList<AgendaOccurrence> occurrencesOfDay(const QList<DayRangeRow> &rows, QDate day, bool sundayFirst,
                                         const QLocale &locale)
{
    QList<AgendaOccurrence> out;
    const QString timeFormat = naiveTimeFormat(locale, QLocale::LongFormat);
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    for (const DayRangeRow &row : rows) {
        const auto occurrence = RecurrenceRules::occursOnDay(row.recurrence, day, sundayFirst);
        if (!occurrence)
            continue;
        const QDate beginDay = occurrence->begin.date();
        const QString text = beginDay == day ? locale.toString(occurrence->begin.time(), timeFormat)
                                             : locale.toString(beginDay, dateFormat);
        out.append({row.title, text, row.id, row.completion == 100, occurrence->begin});
    }
    std::sort(out.begin(), out.end(), [](const AgendaOccurrence &a, const AgendaOccurrence &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.id < b.id;
    });
    return out;
}

std::optional<QList<LinkPickerEntry>> appointmentsOfDate(Database &db, QDate date, bool sundayFirst)
{
    const auto rows = readDayRange(db, date, date);
    if (!rows)
        return std::nullopt;
    QList<LinkPickerEntry> out;
    for (const DayRangeRow &row : *rows)
        if (RecurrenceRules::occursOnDay(row.recurrence, date, sundayFirst))
            out.append({row.title, row.id});
    std::sort(out.begin(), out.end(), [](const LinkPickerEntry &a, const LinkPickerEntry &b) {
        int c = a.title.compare(b.title, Qt::CaseInsensitive);
        if (c == 0)
            c = a.title.localeAwareCompare(b.title);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    return out;
}
