#pragma once

#include "appointments/dayoccurrences.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class Database;

// The three views of the Today window, in the order of its buttons.
enum class AgendaView { Day = 0, Week = 1, Month = 2 };

// "Day", "Week" or "Month" as the settings store it; anything else reads as Day.
AgendaView agendaViewFromText(const QString &text);
QString agendaViewText(AgendaView view);

struct AgendaRange
{
    QDate first;
    QDate last;
    friend bool operator==(const AgendaRange &, const AgendaRange &) = default;
};

// The days a view of `day` covers: the day; its week (Sunday to Saturday, or Monday to Sunday);
// its month.
AgendaRange agendaRange(AgendaView view, QDate day, bool sundayFirst);
// Previous (-1) or next (+1) from `day`: a day, seven days, or the same day of the neighbouring
// month, clamped to that month's last day.
QDate agendaStep(AgendaView view, QDate day, int direction);
// `word` + ":  " + the first day in the long date format; for Week and Month " - " and the last.
QString agendaHeading(const QString &word, AgendaView view, const AgendaRange &range,
                      const QLocale &locale = QLocale());
// The day column's background: RGB(255,240,240) on Saturdays and Sundays, RGB(230,248,236) else.
QColor agendaDayColor(QDate day);

// One row of the agenda.
struct AgendaRow
{
    enum Kind { None = 0, Appointment = 1, Birthday = 3 }; // the record kind of column 4
    QDate day;
    bool firstOfDay = false; // shows the date
    bool lastOfDay = false;  // closes the day's frame
    Kind kind = None;
    QString text;            // the entry: title, birthday text, or the empty-day text
    QString timeText;        // an appointment's begin time, or its begin date from an earlier day
    qint64 id = 0;
    bool completed = false;
    friend bool operator==(const AgendaRow &, const AgendaRow &) = default;
};

// What the Today window shows, as the printout takes it over.
struct TodayAgenda
{
    QString caption;
    QString heading;
    QString section;
    QLocale locale;
    QList<AgendaRow> rows;
    // Column 0 of a row: the day's date in the short format on its first row.
    QString dayText(const AgendaRow &row) const;
};

struct AgendaTexts
{
    QString birthdayPrefix = QStringLiteral("Birthday:");
    QString none = QStringLiteral("None");
};

// Builds the rows of a range: per day its birthdays (ID order; a day beyond the month's length,
// 29 February in a common year, on the month's last day), then its appointments and the
// occurrences of series by begin. The Day view shows the empty-day text on a day without
// entries; the others show such a day as its date alone. Each build reads the appointments of
// the range once and the birthdays once.
class AgendaBuilder
{
public:
    AgendaBuilder(Database &db, bool sundayFirst, const QLocale &locale = QLocale());

    // None when the database failed (lastError()).
    std::optional<QList<AgendaRow>> build(AgendaView view, const AgendaRange &range, const AgendaTexts &texts);
    QString lastError() const { return m_lastError; }
    // How many rebuilds read the series again (the reader keeps them while the database is unchanged).
    int seriesReads() const { return m_reader.seriesReads(); }

private:
    struct Birthday
    {
        qint64 id = 0;
        int month = 0;
        int day = 0;
        QString title;
    };
    std::optional<QList<Birthday>> readBirthdays();

    Database &m_db;
    DayReader m_reader;
    bool m_sundayFirst;
    QLocale m_locale;
    QString m_lastError;
};
