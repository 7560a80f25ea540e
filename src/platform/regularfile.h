#pragma once

#include <QString>

// Whether `path` names a regular file (links followed). Every file the user picks is checked
// before it is opened: opening a named pipe blocks until something writes to it, and a device
// such as /dev/zero reads without end.
bool isRegularFile(const QString &path);
