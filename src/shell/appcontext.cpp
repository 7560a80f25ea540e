/*
 * Derives date and weekday settings from a locale and sets up the shared context, which holds
 * references to the clock, shell and settings, so they must outlive it.
 */
#include "shell/appcontext.h"

#include "data/database.h"

LocaleValues LocaleValues::fromLocale(const QLocale &locale)
{
    LocaleValues values;
    values.sundayFirst = locale.firstDayOfWeek() != Qt::Monday;

    // The order in which day, month and year appear in the short date format.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // For "M/d/yy" the month is at 0, the day at 2 and the year at 5, which gives "mm/dd/yyyy". A
    // missing part is -1.
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype year = format.indexOf(QLatin1Char('y'));
    if (year >= 0 && (day < 0 || year < day) && (month < 0 || year < month))
        values.localeDateFormat = QStringLiteral("yyyy/mm/dd");
    else if (month >= 0 && day >= 0 && month < day)
        values.localeDateFormat = QStringLiteral("mm/dd/yyyy");
    else
        values.localeDateFormat = QStringLiteral("dd/mm/yyyy");

    // Qt counts Monday as 1 and Sunday as 7.
    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday)
        values.shortDayNames << locale.dayName(weekday, QLocale::ShortFormat).left(19);
    return values;
}

AppContext::AppContext(AppPaths paths, Clock &clock, Shell &shell, SettingsStore &settings)
    : m_paths(std::move(paths)), m_clock(clock), m_shell(shell), m_settings(settings)
{
}

QString AppContext::databasePath() const { return m_database ? m_database->path() : QString(); }
