#pragma once

#include "data/datapacket.h"
#include "data/packedtable.h"
#include "exchange/importers.h"

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>


class Clock;
class Options;
class SettingsStore;

// The seven data files of version 2 of the program, read into memory (the fields the conversions
// read, packed), sorted by the keys the old program visited them in, with the links from a group to its records and from a record
// to its free fields.
class Version2Files
{
public:
    enum class Status { Ok, Missing, Binary, Unreadable, Stopped };

    // Reads the files of `folder` (ending with a separator) in the order of
    // Version2Offer::requiredFiles(). Stops at the first file that is missing, binary or does not
    // read with the fields the conversions need, and between files once `stop` is set. Touches
    // nothing but itself, so it may run on any thread.
    Status load(const QString &folder, const std::atomic_bool *stop = nullptr);
    // The file that stopped load(), and why, for the log.
    const QString &failedFile() const { return m_failedFile; }
    const QString &failure() const { return m_failure; }

    PackedTable tasks, todo, groups, addresses, fields, alarms, notes;

    // Rows of `addresses` or `notes` under a group name, in the file's order of visit.
    QList<int> addressesOf(const QString &group) const { return m_addressesByGroup.value(group); }
    QList<int> notesOf(const QString &group) const { return m_notesByGroup.value(group); }
    // Rows of `fields` of the record in row `address` of `addresses`.
    QList<int> fieldsOf(int address) const;

private:
    bool read(const QString &folder, const QString &name, PackedTable &table,
              const QList<std::pair<const char *, char>> &required);

    QString m_failedFile;
    QString m_failure;
    QHash<QString, QList<int>> m_addressesByGroup;
    QHash<QString, QList<int>> m_notesByGroup;
    QHash<QString, QList<int>> m_fieldsByRecord;
};

// The "Ambrell files v 2.x" format of the import wizard: converts the appointments, address
// book, alarms and notes of a version-2 folder into the open database, each group a folder.
class Version2FileImporter : public Version2Importer
{
public:
    // `options` may be null (no sounds). The settings give Address\Remind and Main\Language, and
    // take Main\ShowImport once an import has landed.
    // `sundayFirst` says whether weeks start on Sunday (none: Monday), for the next occurrence
    // of an imported series.
    Version2FileImporter(const Clock &clock, SettingsStore &settings, const Options *options,
                         std::function<bool()> sundayFirst = {});

    ~Version2FileImporter() override;

    // Reads on the global thread pool (which the application waits for when it ends).
    bool beginReading(const QString &groupFile) override;
    bool readingDone() const override;
    void cancelReading() override;
    ImportStart prepare(Database &db, const QString &groupFile) override;

private:
    struct Reading;
    std::shared_ptr<Reading> m_reading;
    const Clock &m_clock;
    SettingsStore &m_settings;
    const Options *m_options;
    std::function<bool()> m_sundayFirst;
};
