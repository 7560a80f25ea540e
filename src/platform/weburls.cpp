#include "platform/weburls.h"

#include <QRegularExpression>

namespace {

bool hasControlCharacters(const QString &text)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

std::optional<QUrl> webAddressUrl(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || hasControlCharacters(text))
        return std::nullopt;
    QString address = text;
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd < 0) {
        address = QStringLiteral("http://") + text;
    } else {
        static const QRegularExpression allowed(QStringLiteral("^(https?|ftp)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (!allowed.match(text.left(schemeEnd)).hasMatch())
            return std::nullopt;
    }
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> mailAddressUrl(const QString &line)
{
    QString address = line.trimmed();
    // A line stored with its own scheme gets it once, not twice.
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7).trimmed();
    if (address.isEmpty() || hasControlCharacters(address))
        return std::nullopt;
    // "?", "&", "#", "%", "/" and blanks are encoded; the rest of an address stays readable.
    const QByteArray encoded = QUrl::toPercentEncoding(address, QByteArrayLiteral("@!$'()*+,;=:~-._"));
    const QUrl url = QUrl::fromEncoded(QByteArrayLiteral("mailto:") + encoded, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

namespace {

// The link's own scheme, lower-cased: the letters before the first ":" when they form a scheme
// and the colon is no port ("example.org:8080"); empty without one.
QString schemeOf(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(?!\\d+(/|$))"));
    const QRegularExpressionMatch match = scheme.match(text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// What a target opens as, without the check of its visible text; none when it is not opened.
std::optional<QUrl> openableUrl(const QString &target)
{
    const QString text = target.trimmed();
    if (text.isEmpty() || hasControlCharacters(text))
        return std::nullopt;
    const QString scheme = schemeOf(text);
    if (scheme == QLatin1String("mailto")) {
        QString address = QUrl::fromPercentEncoding(text.mid(7).toUtf8());
        // Headers and attachments ride in the query; only the address is kept.
        const qsizetype cut = address.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (cut >= 0)
            address.truncate(cut);
        if (address.trimmed().isEmpty())
            return std::nullopt;
        return mailAddressUrl(address);
    }
    if (!scheme.isEmpty()) {
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp"))
            return std::nullopt;
        if (!text.mid(scheme.size() + 1).startsWith(QLatin1String("//")))
            return std::nullopt;
        return webAddressUrl(text);
    }
    // No scheme: a host name such as "www.example.org"; paths are never opened.
    static const QRegularExpression hostStart(QStringLiteral("^[\\w\\-]+(\\.[\\w\\-]+)*(:\\d+)?([/?#]|$)"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    if (!hostStart.match(text).hasMatch())
        return std::nullopt;
    return webAddressUrl(text);
}

// The visible text reads as an address of its own: one word with a scheme, "www.", an "@"
// between name and domain, or a dotted host.
bool looksLikeAddress(const QString &shown)
{
    const QString text = shown.trimmed();
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.isSpace())
            return false;
    if (!schemeOf(text).isEmpty() || text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return true;
    static const QRegularExpression mail(QStringLiteral("^[^@]+@[^@.]+(\\.[^@.]+)+$"));
    static const QRegularExpression host(QStringLiteral("^[\\w\\-]+(\\.[\\w\\-]+)*\\.[A-Za-z]{2,}(:\\d+)?([/?#].*)?$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return mail.match(text).hasMatch() || host.match(text).hasMatch();
}

// Where an address leads, as far as the user can tell: the mail address, or the web host (a
// visible "example.org" for a target "https://example.org/login" is no other address).
QString destinationOf(const QUrl &url)
{
    if (url.scheme() == QLatin1String("mailto"))
        return QLatin1String("mailto:") + url.path().toLower();
    return QLatin1String("web:") + url.host().toLower();
}

} // namespace

LinkFollow linkFollow(const QString &target, const QString &shownText)
{
    LinkFollow follow;
    if (target.startsWith(QLatin1String("AmbrDB-"))) {
        follow.action = LinkFollow::Action::Record;
        return follow;
    }
    const std::optional<QUrl> url = openableUrl(target);
    if (!url)
        return follow;
    follow.action = LinkFollow::Action::Open;
    follow.url = *url;
    if (looksLikeAddress(shownText)) {
        std::optional<QUrl> shown = openableUrl(shownText);
        // A bare mail address shows what a "mailto:" target opens.
        if (!shown && schemeOf(shownText.trimmed()).isEmpty() && shownText.contains(QLatin1Char('@')))
            shown = mailAddressUrl(shownText);
        follow.confirm = !shown || destinationOf(*shown) != destinationOf(*url);
    }
    return follow;
}

QString linkTargetForMessage(const QString &target)
{
    QString text = target.trimmed();
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    constexpr qsizetype limit = 300;
    if (text.size() > limit)
        text = text.left(limit) + QChar(0x2026);
    return text;
}
