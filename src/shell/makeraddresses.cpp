/*
 * Supplies the maker's addresses, built-in unless the settings override them, and turns them into
 * mail links.
 */
#include "shell/makeraddresses.h"

#include "shell/settingsstore.h"

MakerAddresses MakerAddresses::fromSettings(const SettingsStore &settings)
{
    MakerAddresses a;
    const auto take = [&settings](const char *name, QString &field) {
        // Trimmed before the test, so a value of blanks counts as missing and the default stays.
        const QString stored = settings.readString(QStringLiteral("Maker/") + QLatin1String(name)).trimmed();
        if (!stored.isEmpty())
            field = stored;
    };
    // Each name is looked up by itself, so one override leaves the other defaults in place.
    take("WebSite", a.webSite);
    take("SupportMail", a.supportMail);
    take("NewsletterSubscribe", a.newsletterSubscribe);
    take("NewsletterUnsubscribe", a.newsletterUnsubscribe);
    return a;
}

QUrl mailLink(const QString &address) { return QUrl(QStringLiteral("mailto:") + address); }

QUrl newsletterSubscribeLink(const MakerAddresses &addresses)
{
    // The subject goes into the URL text as it stands, so its spaces are written as %20.
    return QUrl(QStringLiteral("mailto:") + addresses.newsletterSubscribe +
                QStringLiteral("?subject=Subscribe%20to%20Ambrell%20newsletter"));
}

QUrl newsletterUnsubscribeLink(const MakerAddresses &addresses)
{
    return QUrl(QStringLiteral("mailto:") + addresses.newsletterUnsubscribe +
                QStringLiteral("?subject=Unsubscribe%20from%20Ambrell%20newsletter"));
}
