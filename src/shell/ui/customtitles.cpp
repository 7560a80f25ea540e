/*
 * Reads and writes the custom title choice in the preferences row with the lowest ID. Nothing is
 * cached: each call queries the row again, and a missing or closed database, a failed query or an
 * empty table makes the readers answer false or an empty string.
 */
#include "shell/ui/customtitles.h"

#include "data/database.h"
#include "shell/appcontext.h"

namespace {

// The first row of ABPreferences, as the address book keeps it ("CustomTitles").
std::optional<Row> firstPreferencesRow(Database *db)
{
    if (!db || !db->isOpen())
        return std::nullopt;
    Cursor rows = db->select(QStringLiteral("SELECT ID, Val1, Fields FROM ABPreferences ORDER BY ID LIMIT 1"));
    if (!rows.isValid() || !rows.next())
        return std::nullopt;
    return rows.row();
}

} // namespace

bool DatabaseCustomTitles::isCustomTitleChosen() const
{
    const auto row = firstPreferencesRow(m_context.database());
    // The comparison is exact, so "y" or an empty value counts as the default title.
    return row && row->text(QStringLiteral("Val1")) == QLatin1String("Y");
}

bool DatabaseCustomTitles::storeCustomTitleChosen(bool custom)
{
    Database *db = m_context.database();
    const auto row = firstPreferencesRow(db);
    if (!row) {
        // A database that is closed or has no row ends in false; only a null pointer counts as
        // success.
        m_lastError = db ? db->lastError() : QString();
        return db == nullptr; // no database open: nothing to store
    }
    RowValues values;
    values.setText(QStringLiteral("Val1"), custom ? QStringLiteral("Y") : QStringLiteral("N"));
    if (db->updateById(QStringLiteral("ABPreferences"), row->id(), values) != WriteResult::Ok) {
        m_lastError = db->lastError();
        return false;
    }
    return true;
}

QString DatabaseCustomTitles::titleFields() const
{
    const auto row = firstPreferencesRow(m_context.database());
    return row ? row->text(QStringLiteral("Fields")) : QString();
}
