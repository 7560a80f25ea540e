#pragma once

#include <QString>
#include <QUrl>

class SettingsStore;

// The maker's addresses: the web site (splash, About, Help > Visit Ambrell homepage), the support
// mail address (splash, About) and the two newsletter endpoints. Each may be set in the key
// Maker (`WebSite`, `SupportMail`, `NewsletterSubscribe`, `NewsletterUnsubscribe`); the program
// never writes them.
struct MakerAddresses
{
    QString webSite = QStringLiteral("https://ambrell.halvex.example/");
    QString supportMail = QStringLiteral("support@ambrell.halvex.example");
    QString newsletterSubscribe = QStringLiteral("newsletter-join@ambrell.halvex.example");
    QString newsletterUnsubscribe = QStringLiteral("newsletter-leave@ambrell.halvex.example");

    // The defaults above, each replaced by a non-empty stored value.
    static MakerAddresses fromSettings(const SettingsStore &settings);
};

// "mailto:" followed by the address.
QUrl mailLink(const QString &address);
// The newsletter's mail links with their fixed subjects (never translated).
QUrl newsletterSubscribeLink(const MakerAddresses &addresses);
QUrl newsletterUnsubscribeLink(const MakerAddresses &addresses);
