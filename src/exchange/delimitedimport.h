#pragma once

#include "exchange/importers.h"

#include <QLocale>

#include <functional>

class Clock;
class PasswordVault;

// Writes the previewed rows of a delimited text file as new appointments, address-book records,
// passwords or notes, one record per row. Each record is written on its own: a record the
// database refuses leaves nothing and is logged as failed, and the import goes on. The whole
// import runs inside the wizard's one transaction (ImportRun), so it lands whole or not at all.
class DelimitedImporter : public DelimitedRowWriter
{
public:
    // `lockedMessage` is what a password import says while the vault cannot protect passwords.
    DelimitedImporter(const Clock &clock, PasswordVault &vault, std::function<QString()> lockedMessage);

    // Dates and times are read by this locale (the user's by default).
    void setLocale(const QLocale &locale) { m_locale = locale; }

    ImportStart prepare(Database &db, const DelimitedImportInput &input) override;

private:
    const Clock &m_clock;
    PasswordVault &m_vault;
    std::function<QString()> m_lockedMessage;
    QLocale m_locale;
};

// The end message's line on how the file was read: its records against its lines below the
// header, and a quoted field that ran to the end of the file; empty for a table not read from a
// file. A count far below the lines shows records taken into one cell.
QString delimitedReadNotice(const DelimitedTable &table);
