#pragma once

// Hands freed memory back to the system. Run after start-up and whenever the main window goes to
// the tray, when the program will mostly sit idle.
void trimWorkingSet();
