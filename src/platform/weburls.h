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

// --- Following a link of record text -------------------------------------------------------
// The one decision whether a link target of rich text (editors, viewers, stickers, previews,
// reminders, Today, reports) opens. Every place that follows a link asks it, so a link pasted
// from a web page or read from a file can reach the desktop only as a web or mail address.
struct LinkFollow
{
    enum class Action {
        Record, // an internal link ("AmbrDB-..."): the caller opens the record, never the desktop
        Open,   // `url` goes to the desktop
        Refuse, // not opened; the caller says so and names the target
    };
    Action action = Action::Refuse;
    QUrl url;
    // Open only: the link's visible text is an address other than where it leads, so the target
    // is shown and must be confirmed first.
    bool confirm = false;
};

// `target`: the link's stored target; `shownText`: the text the link shows (may be empty).
// http, https and ftp open as web addresses (a target without a scheme gets "http://");
// "mailto:" opens the bare address through mailAddressUrl (query and fragment dropped); any
// other scheme, a local path or a file URL is refused.
LinkFollow linkFollow(const QString &target, const QString &shownText = {});

// The target as a message shows it: one line, control characters as blanks, long ones cut.
QString linkTargetForMessage(const QString &target);
