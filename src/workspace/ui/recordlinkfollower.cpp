/*
 * Carries out what linkFollow decides for a clicked link. A record link is parsed and handed to
 * m_openById, a refused one only shows a message, and one to open leaves the switch for the
 * question, if needed, and then the desktop.
 */
#include "workspace/ui/recordlinkfollower.h"

#include "data/internallink.h"
#include "platform/shell.h"
#include "platform/weburls.h"
#include "shell/texts.h"
#include "shell/ui/desktopopen.h"
#include "shell/ui/messagebox.h"

#include <QUrl>

void RecordLinkFollower::followLink(const QString &text, const QString &shownText)
{
    const LinkFollow follow = linkFollow(text, shownText);
    switch (follow.action) {
    // Returns even when the link does not parse or no opener is set, so a record link cannot fall
    // through to the desktop.
    case LinkFollow::Action::Record:
        // An unknown kind names nothing to open.
        if (const std::optional<InternalLink::Target> target = InternalLink::parse(text); target && m_openById)
            m_openById(target->kind, target->id);
        return;
    case LinkFollow::Action::Refuse:
        showMessage(nullptr, MessageKind::Warning,
                    fillPlaceholders(uiText("Link Not Opened",
                                            "The link was not opened:\n<%v1>\n\nOnly web addresses (http, https, "
                                            "ftp), e-mail addresses and links to records open from record text."),
                                     {{QStringLiteral("<%v1>"), linkTargetForMessage(text)}}));
        return;
    case LinkFollow::Action::Open:
        break;
    }
    // The question names the shown text and the real target. No is the default, and any answer but
    // Yes opens nothing.
    if (follow.confirm) {
        const QString question = fillPlaceholders(
            uiText("Link Leads Elsewhere", "The link shows \"<%v1>\" but leads to:\n<%v2>\n\nOpen it?"),
            {{QStringLiteral("<%v1>"), linkTargetForMessage(shownText)},
             {QStringLiteral("<%v2>"), linkTargetForMessage(follow.url.toString())}});
        if (askQuestion(nullptr, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    openOnDesktop(m_shell, follow.url, nullptr);
}
