#pragma once

#include "data/recordkind.h"
#include "shell/recordhooks.h"

#include <functional>
#include <optional>

class Shell;

// Follows a link of any record's text: an internal link "AmbrDB-<kind>-<ID>" brings its record
// into view (open by ID), never reaching the desktop. Other targets go through the link-follow
// rule: web and mail addresses go to the desktop's handler as a URL (after a question when the
// visible text names another address); anything else is refused with a message naming it.
class RecordLinkFollower final : public LinkFollower
{
public:
    // `openById`: the record in the main window; none names no valid ID.
    using OpenById = std::function<void(RecordKind kind, std::optional<qint64> id)>;

    RecordLinkFollower(Shell &shell, OpenById openById) : m_shell(shell), m_openById(std::move(openById)) {}

    void followLink(const QString &text, const QString &shownText = {}) override;

private:
    Shell &m_shell;
    OpenById m_openById;
};
