#pragma once

#include "data/moment.h"
#include "exchange/importers.h"

#include <functional>

class PasswordVault;

// Imports the appointments, address-book records with their free fields, passwords and notes of
// another database file of the program. The file is opened read-only and held under one read
// transaction for the run; every table and column the import reads is checked before anything
// is written, and the rows land whole in the wizard's one transaction. Items arrive at the top
// level; passwords are read with the source's key and stored with this database's.
class DatabaseFileImport : public DatabaseFileImporter
{
public:
    struct Services
    {
        // Asks a Yes/No question; true for Yes.
        std::function<bool(const QString &question)> confirm;
        // The message for this database's password key being missing.
        std::function<QString()> keyMissingMessage;
        // Now, for the reminders already past; the system clock when empty.
        std::function<Moment()> now;
        // Whether weeks start on Sunday, for the next occurrence of an imported series.
        std::function<bool()> sundayFirst;
    };

    DatabaseFileImport(PasswordVault &vault, Services services);
    ImportStart prepare(Database &db, const QString &sourceFile, const QString &openDatabasePath) override;

private:
    PasswordVault &m_vault;
    Services m_services;
};
