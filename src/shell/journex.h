#pragma once

#include <QString>

// The maker's sibling program Journex: its settings ("Halvex"/"Journex", value `File`) name the
// program. Read each time it is needed, never written.
QString journexSettingsFile();
// The program path the settings file names; empty when the file or the value is missing.
QString journexProgramPath(const QString &settingsFile = journexSettingsFile());
// True when the path is not empty and names an existing file.
bool journexInstalled(const QString &programPath);
