#include "workspace/ui/recordlinkfollower.h"

#include "data/internallink.h"
#include "platform/shell.h"

#include <QUrl>

void RecordLinkFollower::followLink(const QString &text)
{
    if (InternalLink::isInternal(text)) {
        // An unknown kind names nothing to open.
        if (const std::optional<InternalLink::Target> target = InternalLink::parse(text); target && m_openById)
            m_openById(target->kind, target->id);
        return;
    }
    const QUrl url = QUrl::fromUserInput(text);
    // What the desktop cannot open stays without effect.
    if (url.isValid())
        m_shell.openUrl(url);
}
