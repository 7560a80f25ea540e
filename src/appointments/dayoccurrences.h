#pragma once

// The appointments of days, for the Today agenda and the link picker. Both read the candidate
// rows with one parameterised range query and let the recurrence rules decide which occur.

#include "appointments/recurrence.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QSqlQuery>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/database.h"

// What the listers need of a candidate row.
struct DayRangeRow
{
    qint64 id = 0;
    QString title;
    qint64 completion = 0;
    QString priority;       // as stored
    QString remindCheck;    // as stored
    bool hasDescription = false;
    RecurrenceRow recurrence;
};
Q_DECLARE_TYPEINFO(DayRangeRow, Q_RELOCATABLE_TYPE);

// The rows that may have an occurrence on the days first to last: single appointments that
// overlap the range, series that begin before it ends and whose end date plus an occurrence's
// length reaches it. None on a database failure (Database::lastError).
std::optional<QList<DayRangeRow>> readDayRange(Database &db, QDate first, QDate last);

// False only where no occurrence of the series row can cover day: a test of a few numbers that
// narrows the series of one day before the recurrence rules decide. True for the anchor's days,
// for occurrences covering more than one day and for malformed or unknown patterns.
bool seriesMayCoverDay(const RecurrenceRow &row, QDate day);

// The numbers seriesMayCoverDay reads of a series, worked out once for the kept series: they place
// a series in SeriesDayIndex and hold the range its days are tested against.
struct SeriesDayFilter
{
    qint64 beginMs = 0;
    qint64 lastStartMs = 0; // an occurrence beginning after it cannot reach a day starting later
    qint64 anchor = 0;      // the begin's serial day
    qint64 cover = 0;       // days an occurrence covers past its begin day
    qint32 countVal = 0;
    RepeatCode repeat = RepeatCode::Once; // Unknown for a malformed pattern: the rules decide
    quint8 weekDays = 0;
    quint8 dayM = 0;
    quint8 monthY = 0;
    quint8 dow = 0;
};
SeriesDayFilter seriesDayFilter(const RecurrenceRow &row);

// The kept series that may fall on a day, looked up by their pattern's place in the week, month or
// year (or the remainder of their interval) and their anchor day rather than by a test of each
// series: a day of a large file visits the series that can fall on it.
class SeriesDayIndex
{
public:
    SeriesDayIndex() = default;
    explicit SeriesDayIndex(QList<SeriesDayFilter> filters);
    const QList<SeriesDayFilter> &filters() const { return m_filters; }
    // Appends the positions, ascending, of the filters whose range reaches day and which
    // seriesMayCoverDay lets through: exactly those.
    void seriesOfDay(QDate day, QList<qsizetype> &out) const;
    void seriesOfDay(const RecurrenceRules::DayParts &day, QList<qsizetype> &out) const;
    // The same without the range test: those and the series out of range on the day, for a caller
    // whose recurrence rules test the range anyway.
    void candidatesOfDay(const RecurrenceRules::DayParts &day, QList<qsizetype> &out) const;

private:
    void collect(const RecurrenceRules::DayParts &day, QList<qsizetype> &out, bool testRange) const;
    QList<SeriesDayFilter> m_filters;
    // Bucket k holds the positions m_members[m_offsets[k]] up to m_offsets[k + 1].
    std::vector<quint32> m_offsets;
    std::vector<qint32> m_members;
    std::vector<std::pair<qint32, qint32>> m_intervals; // every N days: N, its first bucket
    // By the anchor day's low bits: bucket k holds m_anchorMembers[m_anchorOffsets[k]] up to
    // m_anchorOffsets[k + 1].
    qint64 m_anchorMask = 0;
    std::vector<quint32> m_anchorOffsets;
    std::vector<qint32> m_anchorMembers;
    std::vector<qint32> m_tested; // tested one by one
};

// What the day list shows of an appointment besides its occurrence.
struct DayShown
{
    QString title;
    QString priority;    // as stored
    QString remindCheck; // as stored
    qint64 completion = 0;
    bool hasDescription = false;
};

// An occurrence covering the listed day. Its record's texts are the reader's kept ones for a
// series and the listing's for a single appointment, read when first shown: a row copies none.
struct DayListRow
{
    qint64 id = 0;
    Moment begin;
    Moment end;
    qint32 shown = 0; // the series' texts at shown, or the day's singles' at -1 - shown
    bool recurring = false;
};
Q_DECLARE_TYPEINFO(DayListRow, Q_PRIMITIVE_TYPE);

// The texts of the series a reader has listed, shared with the listings it gave: a series takes a
// place when a day first lists it, and its texts are read by ID when a list first shows it. A day
// of a large file lists a thousand series, of which the list shows a screenful.
struct DaySeriesTexts
{
    enum State : quint8 { Unread, Read, Missing };
    std::deque<DayShown> shown;
    std::vector<qint64> ids;
    std::vector<State> states;

    qint32 add(qint64 id)
    {
        shown.emplace_back();
        ids.push_back(id);
        states.push_back(Unread);
        return qint32(ids.size() - 1);
    }
};

struct DayListing
{
    std::shared_ptr<DaySeriesTexts> series;
    // The single appointments' texts by position, with their IDs. They are read when first asked
    // (readTexts): a day of a large file holds many, of which the list shows a few.
    QList<DayShown> singles;
    QList<qint64> singleIds;
    std::vector<bool> singleRead;
    // Reads the texts of the IDs, giving each to `got` with its position in ids; false on a
    // failure or when the database was opened again since the day was read.
    std::function<bool(const QList<qint64> &ids, const std::function<void(qsizetype, DayShown)> &got)> readById;
    // The occurrences in the order of readDayRange's rows: the single appointments, then the
    // series by ID.
    QList<DayListRow> rows;

    // Reads the texts of the rows first to last (excluded) that are not read yet, in one read. A
    // failure or a record gone leaves them empty: the list shows the occurrence still.
    void readTexts(qsizetype first, qsizetype last);
    bool textsRead(const DayListRow &row) const
    {
        return row.shown < 0 ? bool(singleRead[size_t(-1 - row.shown)])
                             : series->states[size_t(row.shown)] != DaySeriesTexts::Unread;
    }
    const DayShown &shownOf(const DayListRow &row) const
    {
        return row.shown >= 0 ? series->shown[size_t(row.shown)] : singles.at(-1 - row.shown);
    }
};

// readDayRange for a view that asks day after day: what the recurrence rules read of the recurring
// series, which every day brings along, is kept in memory and read again only when the database
// has changed since; what a day shows is read for the series that can fall on it. Reads made
// inside a transaction are not kept (it may yet be rolled back).
class DayReader
{
public:
    explicit DayReader(Database &db) : m_db(db) {}
    std::optional<QList<DayRangeRow>> read(QDate first, QDate last);
    // The occurrences covering day, as the rules give them for the rows read(day, day) returns.
    std::optional<DayListing> readDay(QDate day, bool sundayFirst);
    // The same rows with only what the busy-day marks need: the single appointments carry their
    // begin and end alone.
    std::optional<QList<DayRangeRow>> readSpans(QDate first, QDate last);
    // How often the series were read from the database.
    int seriesReads() const { return m_seriesReads; }
    // The statements the reads run, with their values for the days first to last: the kept
    // series, the marks' single appointments, the day's single appointments and a series shown
    // by ID (ID 1). For a look at their query plans.
    static QList<std::pair<QString, QVariantList>> statements(Database &db, QDate first, QDate last);
    // The day list's single appointments of day (readDay), with its values.
    static std::pair<QString, QVariantList> listStatement(Database &db, QDate day);

private:
    // What the rules read of a series, all a kept series holds until a day shows it.
    struct SeriesRules
    {
        qint64 id = 0;
        RecurrenceRow recurrence;
        int shown = -1; // its place in m_texts once a day has listed it
    };
    bool refreshSeries();
    // Steps the singles statement for the days (prepared once per opening into `statement`).
    // `row` takes a function giving a column's value by position.
    template <typename Row>
    bool stepSingles(QSqlQuery &statement, quint64 &preparedFor, const QStringList &columns, QDate first,
                     QDate last, const Row &row);
    bool appendSingles(QDate first, QDate last, QList<DayRangeRow> &rows);
    // Reads what the series at the kept positions show, where no read has read it yet.
    bool readSeriesShown(const QList<qsizetype> &series);
    bool appendShownSeries(const QList<qsizetype> &series, QList<DayRangeRow> &rows);
    void seriesOfRange(QDate first, QDate last, QList<qsizetype> &out) const;
    Database &m_db;
    std::optional<Database::ChangeStamp> m_stamp;
    QList<SeriesRules> m_series;
    SeriesDayIndex m_index; // one filter per kept series
    // The kept series' rules worked out for the day list, each when a day first brings it along,
    // for the week start they were made with, next to what a row copies of the series: a day
    // visits a thousand series spread over the list, a line of memory each.
    struct alignas(64) DaySeries
    {
        RecurrenceRules::PreparedRow rules;
        qint64 id = 0;
        qint32 shown = -1; // as SeriesRules::shown
        bool recurring = false;
    };
    static_assert(sizeof(DaySeries) == 64, "a series' entry fills one line of memory");
    std::vector<DaySeries> m_prepared; // aligned to the lines, as a QList's elements are not
    bool m_preparedSundayFirst = false;
    int m_singlesWindow = 31;          // singlesWindowDays, kept with the series
    // What a day shows of a series, read by ID the first time a list or a read shows it; a list
    // already filled keeps the texts while the series are read again.
    std::shared_ptr<DaySeriesTexts> m_texts = std::make_shared<DaySeriesTexts>();
    int m_seriesReads = 0;
    // The single appointments' statements, prepared once for each opening of the database.
    QSqlQuery m_singles;
    quint64 m_singlesOpening = 0;
    QSqlQuery m_listSingles;
    quint64 m_listSinglesOpening = 0;
};

struct AgendaOccurrence
{
    QString title;
    QString beginText; // the begin's time (long format) on its own day, its date (short format) after
    qint64 id = 0;     // a series gives the same ID for every occurrence
    bool completed = false;
    Moment begin;      // the sort key

    friend bool operator==(const AgendaOccurrence &, const AgendaOccurrence &) = default;
};

// The occurrences covering day among rows read for a range holding it, sorted by begin (equal
// begins by ID).
QList<AgendaOccurrence> occurrencesOfDay(const QList<DayRangeRow> &rows, QDate day, bool sundayFirst,
                                         const QLocale &locale = QLocale());

struct LinkPickerEntry
{
    QString title;
    qint64 id = 0;
    friend bool operator==(const LinkPickerEntry &, const LinkPickerEntry &) = default;
};

// Every appointment that occurs on date, one entry per row however many of its occurrences
// cover the date, sorted by title (ignoring case first; equal titles by ID). None on a database failure.
std::optional<QList<LinkPickerEntry>> appointmentsOfDate(Database &db, QDate date, bool sundayFirst);
