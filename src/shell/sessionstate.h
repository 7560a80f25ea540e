#pragma once

#include "shell/recentlist.h"

// What the program remembers for the run only, shared by every window that offers it.
struct SessionState
{
    // Find in the main window and in the rich-text editors.
    RecentList searchHistory;
    // Numbers typed into the phone dialer.
    RecentList dialHistory;
};
