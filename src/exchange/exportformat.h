#pragma once

#include "shell/mainwindowstate.h"

#include <QString>

class AppPaths;

// The export formats in the order of the export window's format list.
enum class ExportFormat { DelimitedText = 0, Xml = 1, Database = 2 };

// ".csv", ".xml" or ".abx".
QString exportExtension(ExportFormat format);
// The save dialog's filter of the format ("*.csv").
QString exportSaveFilter(ExportFormat format);
// The file name a page exports to by default ("Appointments.csv", "Address.xml", ...).
QString exportDefaultName(MainPage page, ExportFormat format);
// The default target: that name in the "Export" folder of the user folder. The folder is not
// created here; the export creates it when it writes there.
QString exportDefaultTarget(const AppPaths &paths, MainPage page, ExportFormat format);
// `name` with exactly the extension `extension` (".csv"): an extension in other letters or of
// other letter case is replaced, a name without one gets it ("x", "x.txt", "x.CSV" -> "x.csv").
QString forceExtension(const QString &name, const QString &extension);
