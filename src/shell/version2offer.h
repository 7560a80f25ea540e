#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// The offer at start-up to import the data files of version 2 of the program.
namespace Version2Offer {

// All seven must be present, in this order of testing.
QStringList requiredFiles();
// The file the import wizard starts from.
inline QString wizardSourceFile() { return QStringLiteral("group.cds"); }

// The folder of the root value `File` (the program's path, written at every start); the folder
// of `programFile` when that value is empty. Ends with a separator.
QString folder(const SettingsStore &settings, const QString &programFile);
bool filesPresent(const QString &folder);

// Main\ShowImport, true when missing.
bool showImport(const SettingsStore &settings);
bool setShowImport(SettingsStore &settings, bool show);

// The offer is made when ShowImport allows and every file is in `folder`.
bool shouldOffer(const SettingsStore &settings, const QString &folder);

} // namespace Version2Offer

// Opens the import wizard on its first page, preset to the version-2 format with
// `folder` + `sourceFile` as its source. Does nothing until the import subsystem provides it.
class ImportWizardLauncher
{
public:
    virtual ~ImportWizardLauncher() = default;
    virtual void openVersion2Import(const QString &folder, const QString &sourceFile) {}
};
