#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The addresses that a stored e-mail or web line opens with the desktop. One rule for every
// window that offers them (the address list's menus, Today, the contact editor, reminders).

// A web line with the scheme http, https or ftp (any letter case) opens as it is; a line without
// "://" gets "http://" in front. Any other scheme, control characters or an empty line: none,
// so a stored line cannot open a local file or a program's handler.
std::optional<QUrl> webAddressUrl(const QString &line);

// "mailto:" + the address (one "mailto:" of the line, any case, dropped first), with everything but the plain address characters percent-encoded
// ("?", "&" and "#" included), so a stored line cannot add headers or attachments. None for an
// empty line or one with control characters.
std::optional<QUrl> mailAddressUrl(const QString &line);
