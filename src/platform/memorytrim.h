#pragma once

#include <functional>

// Hands freed memory back to the system. Run after start-up, whenever the main window goes to
// the tray, when the program will mostly sit idle, and once a long document dropped in steps is
// gone: the allocator otherwise keeps the hundreds of megabytes of a report for as long as the
// program runs. The work is done on a worker thread; this returns at once. Asked for again while
// it runs, it runs once more after.
void trimWorkingSet();
// How many trims have been done in this process (for tests and benchmarks of when memory is
// handed back).
int workingSetTrims();
// For tests: `hook` runs on the trimming thread before each trim; empty: none.
void setWorkingSetTrimHook(std::function<void()> hook);
