/*
 * Derives the extension, save filter and default file of an export from its format and page. The
 * filter and the default name are both built on exportExtension(), so a change there reaches all
 * of them.
 */
#include "exchange/exportformat.h"

#include "platform/apppaths.h"

#include <QDir>

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::DelimitedText: return QStringLiteral(".csv");
    case ExportFormat::Xml: return QStringLiteral(".xml");
    case ExportFormat::Database: return QStringLiteral(".abx");
    }
    // Reached only by a value that is none of the enumerators.
    return QStringLiteral(".csv");
}

QString exportSaveFilter(ExportFormat format) { return u'*' + exportExtension(format); }

QString exportDefaultName(MainPage page, ExportFormat format)
{
    QString base;
    switch (page) {
    case MainPage::AddressBook: base = QStringLiteral("Address"); break;
    case MainPage::Passwords: base = QStringLiteral("Passwords"); break;
    case MainPage::Notes: base = QStringLiteral("Notes"); break;
    case MainPage::Appointments:
    case MainPage::None: base = QStringLiteral("Appointments"); break;
    }
    return base + exportExtension(format);
}

QString exportDefaultTarget(const AppPaths &paths, MainPage page, ExportFormat format)
{
    return QDir(paths.user(QStringLiteral("Export"))).filePath(exportDefaultName(page, format));
}

QString forceExtension(const QString &name, const QString &extension)
{
    // The last dot counts only behind the last separator, so a dot in a folder name is left alone.
    // Without a separator `slash` is -1 and the dot must lie above 0: ".csv" becomes ".csv.csv".
    const qsizetype slash = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(QDir::separator()));
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot that starts the file name ("/home/u/.csv") names no extension.
    const bool hasExtension = dot > slash + 1;
    const QString stem = hasExtension ? name.left(dot) : name;
    // The comparison is case-sensitive, so "x.CSV" is rewritten.
    if (hasExtension && name.mid(dot) == extension)
        return name;
    return stem + extension;
}
