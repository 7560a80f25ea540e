/*
 * Keeps a handler and an optional condition for each registered command; listeners learn of
 * changes through stateChanged and ask isEnabled() again, as run() does before each call.
 */
#include "richtext/ui/editorcommands.h"

void EditorCommands::setHandler(EditorCommand command, Handler handler, Condition enabledWhen)
{
    // An empty handler takes the command out, which disables it.
    if (handler)
        m_entries.insert(command, Entry{std::move(handler), std::move(enabledWhen)});
    else
        m_entries.remove(command);
    emit stateChanged();
}

bool EditorCommands::isEnabled(EditorCommand command) const
{
    const auto it = m_entries.constFind(command);
    if (it == m_entries.constEnd())
        return false;
    return !it->enabledWhen || it->enabledWhen();
}

bool EditorCommands::run(EditorCommand command)
{
    if (!isEnabled(command))
        return false;
    // A copy: the handler may replace itself.
    const Handler handler = m_entries.value(command).handler;
    handler();
    return true;
}
