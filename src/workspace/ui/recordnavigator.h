#pragma once

#include "data/recordkind.h"

#include <QtGlobal>

#include <optional>

class AppContext;
class MainWindow;
class Workspace;

// Open by ID: brings a record named by a link, a Find result, a reminder or a sticker into view
// in the main window (its page, an appointment's day, its row) without opening an editor.
class RecordNavigator
{
public:
    RecordNavigator(AppContext &context, MainWindow &window, Workspace &workspace);

    // "Record was not found." when no row has the ID (none: the link named no valid ID); then
    // nothing else changes and a hidden main window stays hidden. True when the record exists.
    bool openById(RecordKind kind, std::optional<qint64> id);

private:
    AppContext &m_context;
    MainWindow &m_window;
    Workspace &m_workspace;
};
