#pragma once

// Hands freed memory back to the system. Run after start-up, whenever the main window goes to
// the tray, when the program will mostly sit idle, and once a long document dropped in steps is
// gone: the allocator otherwise keeps the hundreds of megabytes of a report for as long as the
// program runs.
void trimWorkingSet();
// How many times it has run in this process (for tests of when memory is handed back).
int workingSetTrims();
