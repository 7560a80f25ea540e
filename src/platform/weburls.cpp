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
