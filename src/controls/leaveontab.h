#pragma once

#include <QAbstractItemView>

// A list or table that Tab leaves for the window's next control, instead of walking its cells
// (a table view's default, which traps Tab once it has rows); the arrows still move in it.
inline void leaveOnTab(QAbstractItemView *view)
{
    view->setTabKeyNavigation(false);
}
