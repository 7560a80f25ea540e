#pragma once

#include "addressbook/fieldlist.h"
#include "data/database.h"

#include <QList>
#include <QString>
#include <QStringList>

class SettingsStore;

// The phone dialer's settings, kept under the key PhoneDialer and written when it closes.
struct DialerSettings
{
    QString activeDevName; // the chosen line; empty: the default line
    QString prefix;        // the local area call prefix
    bool dialPrefix = false;
    bool pulse = false;
    bool redial = true;
    int redialInterval = 5; // seconds, 1 to 100

    static constexpr int MinInterval = 1;
    static constexpr int MaxInterval = 100;
    static constexpr int MaxPrefixLength = 250;

    // A missing value keeps its default; the interval is kept within its bounds.
    static DialerSettings load(const SettingsStore &settings);
    void save(SettingsStore &settings) const;

    friend bool operator==(const DialerSettings &, const DialerSettings &) = default;
};

// The free-field names whose values are phone numbers, in order, under PhoneDialer\PhoneFields
// as Field0, Field1, ...
namespace PhoneFieldList {
// Read by position from Field0 up to the first missing one (text order would put Field10
// before Field2); an empty list gives the one default name.
QStringList load(const SettingsStore &settings);
// The key holds exactly the list afterwards: values of a longer earlier list are removed.
void save(SettingsStore &settings, const QStringList &names);
// "Phone" in the loaded language.
QString defaultName();
// Whether `names` holds `name` in any letter case.
bool containsName(const QStringList &names, const QString &name);
} // namespace PhoneFieldList

// What a dial string may hold: digits, * # + , W P T ! @, blanks, - ( ) and ".". Anything else
// (a line break or ";" from an imported field) would reach the modem as further commands.
bool isDiallable(const QString &text);
// "P" (pulse) or "T" (tone), the prefix when it is to be dialled, then the number as typed.
QString dialString(const QString &number, const DialerSettings &settings);

// One row of the dialer's numbers list.
struct NumberRow
{
    enum Kind { Filler, FieldName, Number };
    Kind kind = Filler;
    QString text;
    friend bool operator==(const NumberRow &, const NumberRow &) = default;
};

// The list always has at least this many rows, empty ones filling it up.
inline constexpr int MinNumberRows = 5;

// A contact's numbers: in the contact's field order each non-empty field named in
// `phoneFields` (any letter case), its name then one row per non-empty line of its value.
QList<NumberRow> contactNumbers(const QList<ContactField> &fields, const QStringList &phoneFields);
// The same for the stored record `id` (no rows for a record without fields).
ReadResult<QList<NumberRow>> readContactNumbers(Database &db, qint64 id, const QStringList &phoneFields);
