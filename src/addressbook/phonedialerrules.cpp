/*
 * Holds the phone dialer's stored settings and the rules for what is dialled and listed. Settings
 * and phone field names are loaded from and saved to the settings store. `isDiallable()` guards
 * the text that `dialString()` turns into the modem's form, and `contactNumbers()` picks a
 * contact's phone fields and lays them out as list rows.
 */
#include "addressbook/phonedialerrules.h"

#include "shell/settingsstore.h"
#include "shell/texts.h"

#include <algorithm>

namespace {

const QString Key = QStringLiteral("PhoneDialer/");
const QString FieldsKey = QStringLiteral("PhoneDialer/PhoneFields");

// Shared by loading and saving, so both use the same numbering from Field0.
QString fieldPath(int index) { return FieldsKey + QStringLiteral("/Field") + QString::number(index); }

} // namespace

DialerSettings DialerSettings::load(const SettingsStore &settings)
{
    DialerSettings s;
    s.activeDevName = settings.readString(Key + QStringLiteral("ActiveDevName"));
    s.prefix = settings.readString(Key + QStringLiteral("Prefix"));
    s.dialPrefix = settings.readBool(Key + QStringLiteral("DialPrefix"), false);
    s.pulse = settings.readBool(Key + QStringLiteral("Pulse"), false);
    s.redial = settings.readBool(Key + QStringLiteral("Redial"), true);
    // Clamped on loading only, so a stored 0 becomes 1 and 500 becomes 100; `save()` writes the
    // value as it is.
    s.redialInterval =
        std::clamp(settings.readInt(Key + QStringLiteral("RedialInterval"), 5), MinInterval, MaxInterval);
    return s;
}

void DialerSettings::save(SettingsStore &settings) const
{
    settings.writeString(Key + QStringLiteral("ActiveDevName"), activeDevName);
    settings.writeString(Key + QStringLiteral("Prefix"), prefix);
    settings.writeBool(Key + QStringLiteral("DialPrefix"), dialPrefix);
    settings.writeBool(Key + QStringLiteral("Pulse"), pulse);
    settings.writeBool(Key + QStringLiteral("Redial"), redial);
    settings.writeInt(Key + QStringLiteral("RedialInterval"), redialInterval);
}

QStringList PhoneFieldList::load(const SettingsStore &settings)
{
    QStringList names;
    // Stops at the first gap: with Field0, Field1 and Field3 stored, only two names are read.
    for (int i = 0; settings.contains(fieldPath(i)); ++i)
        names.append(settings.readString(fieldPath(i)));
    if (names.isEmpty())
        names.append(defaultName());
    return names;
}

void PhoneFieldList::save(SettingsStore &settings, const QStringList &names)
{
    // Must come before the writing. Otherwise going from three names to two would leave Field2
    // behind, and `load()` would read it as a third name.
    settings.remove(FieldsKey);
    for (int i = 0; i < names.size(); ++i)
        settings.writeString(fieldPath(i), names.at(i));
}

QString PhoneFieldList::defaultName() { return uiText("Template Phone", "Phone"); }

bool PhoneFieldList::containsName(const QStringList &names, const QString &name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

bool isDiallable(const QString &text)
{
    // "/" separates an area code ("0172/1234567"); the modifiers W, P and T count in either case.
    static const QString allowed = QStringLiteral("0123456789*#+,WPTwpt!@ -()./");
    // An empty text passes, which lets an empty prefix through; `dial()` refuses an empty number
    // by its own check.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return allowed.contains(c); });
}

// Does no checking itself, so number and prefix must have passed `isDiallable()` first. With the
// prefix "0" switched on and tone dialling, "172/55w1" becomes "T017255W1".
QString dialString(const QString &number, const DialerSettings &settings)
{
    // The modem gets the separator "/" as nothing, and the modifiers as its own upper-case letters.
    QString dialled = (settings.dialPrefix ? settings.prefix : QString()) + number;
    dialled.remove(QLatin1Char('/'));
    return (settings.pulse ? QStringLiteral("P") : QStringLiteral("T")) + dialled.toUpper();
}

QList<NumberRow> contactNumbers(const QList<ContactField> &fields, const QStringList &phoneFields)
{
    QList<NumberRow> rows;
    for (const ContactField &field : fields) {
        if (field.value.isEmpty() || !PhoneFieldList::containsName(phoneFields, field.name))
            continue;
        rows.append({NumberRow::FieldName, field.name});
        // A Phone value of "111\n\n222" gives the name row and two number rows, the blank line
        // being skipped; two fillers then bring the list to five rows.
        for (const QString &line : FieldList::lines(field.value))
            if (!line.isEmpty())
                rows.append({NumberRow::Number, line});
    }
    while (rows.size() < MinNumberRows)
        rows.append(NumberRow{});
    return rows;
}

ReadResult<QList<NumberRow>> readContactNumbers(Database &db, qint64 id, const QStringList &phoneFields)
{
    ReadResult<QList<Row>> stored = db.addressBookFields(id);
    if (stored.failed())
        return ReadResult<QList<NumberRow>>::failure(stored.error());
    QList<ContactField> fields;
    // The stored contents need no conversion to the edited form, because `FieldList::lines()`
    // splits at CR LF as well as at a single break.
    for (const Row &row : *stored)
        fields.append({row.text(QStringLiteral("FieldName")), row.text(QStringLiteral("Contents"))});
    return contactNumbers(fields, phoneFields);
}
