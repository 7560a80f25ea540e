#include "shell/appcontext.h"

#include "data/database.h"
#include "data/passwordvault.h"
#include "platform/keystore.h"
#include "shell/settingsstore.h"

LocaleValues LocaleValues::fromLocale(const QLocale &locale)
{
    LocaleValues values;
    values.sundayFirst = locale.firstDayOfWeek() != Qt::Monday;

    // The order in which day, month and year appear in the short date format.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype year = format.indexOf(QLatin1Char('y'));
    if (year >= 0 && (day < 0 || year < day) && (month < 0 || year < month))
        values.localeDateFormat = QStringLiteral("yyyy/mm/dd");
    else if (month >= 0 && day >= 0 && month < day)
        values.localeDateFormat = QStringLiteral("mm/dd/yyyy");
    else
        values.localeDateFormat = QStringLiteral("dd/mm/yyyy");

    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday)
        values.shortDayNames << locale.dayName(weekday, QLocale::ShortFormat).left(19);
    return values;
}

AppContext::AppContext(AppPaths paths, Clock &clock, Shell &shell, SettingsStore &settings)
    : m_paths(std::move(paths)), m_clock(clock), m_shell(shell), m_settings(settings),
      m_passwords(std::make_unique<PasswordVault>(
          std::make_shared<UserKeyStore>(),
          PasswordVault::KeyIdSetting{[&settings] { return settings.readString(QStringLiteral("Passwords/KeyId")); },
                                      [&settings](const QString &id) {
                                          // A lost ID costs a new key for new databases only:
                                          // every marker names the key it was made with.
                                          settings.writeString(QStringLiteral("Passwords/KeyId"), id);
                                          settings.commit();
                                      }}))
{
}

QString AppContext::databasePath() const { return m_database ? m_database->path() : QString(); }
AppContext::~AppContext() = default;
