/*
 * Translates between the typed option structures and the path and value pairs of a settings
 * backend. Reads go through tolerant converters that turn missing or unusable values into a
 * fallback, so load() can fill the options from a partial store and clamp them afterwards. Writes
 * are handed to the backend first; commit() then asks it to store them and builds the message when
 * that fails. startUp() ties these together: it records the program's identity, completes a new
 * configuration, loads the options and commits once at the end.
 */
#include "shell/settingsstore.h"

#include "shell/texts.h"

#include <QDir>

#include <climits>
#include <optional>

namespace {

// Each prefix ends in a slash so that a value name can be appended directly; the keyExists() calls
// below take the key without it.
const QString kMain = QStringLiteral("Main/");
const QString kFonts = QStringLiteral("Fonts/");
const QString kTasks = QStringLiteral("Tasks/");
const QString kAddress = QStringLiteral("Address/");
const QString kNotes = QStringLiteral("Notes/");
const QString kAppointmentPrefs = QStringLiteral("Preferences/Appointments/");
const QString kAddressBookPrefs = QStringLiteral("Preferences/AddressBook/");
const QString kReminderPrefs = QStringLiteral("Preferences/Reminders/");

// A member stored under its own value name, as 1/0 (flag) or as a number. Loading and saving walk
// the same list, so each name is spelled once; a missing value takes the member's default.
template<typename Group>
struct MemberValue
{
    // Exactly one of `flag` and `number` is set and the other is null; readMembers() and
    // writeMembers() decide by `flag` alone.
    const char *name;
    bool Group::*flag;
    int Group::*number;
};

template<typename Group>
constexpr MemberValue<Group> flagValue(const char *name, bool Group::*member)
{
    return {name, member, nullptr};
}

template<typename Group>
constexpr MemberValue<Group> numberValue(const char *name, int Group::*member)
{
    return {name, nullptr, member};
}

template<typename Group, std::size_t N>
void readMembers(const SettingsStore &store, const QString &key, const MemberValue<Group> (&values)[N], Group &out)
{
    // The fallbacks come from a freshly constructed group, not from what `out` held, so a listed
    // member whose value is missing is reset rather than kept.
    const Group defaults;
    for (const MemberValue<Group> &value : values) {
        const QString path = key + QLatin1String(value.name);
        if (value.flag)
            out.*value.flag = store.readBool(path, defaults.*value.flag);
        else
            out.*value.number = store.readInt(path, defaults.*value.number);
    }
}

template<typename Group, std::size_t N>
void writeMembers(SettingsStore &store, const QString &key, const MemberValue<Group> (&values)[N], const Group &group)
{
    for (const MemberValue<Group> &value : values) {
        const QString path = key + QLatin1String(value.name);
        if (value.flag)
            store.writeBool(path, group.*value.flag);
        else
            store.writeInt(path, group.*value.number);
    }
}

// The placement is valid only as a complete set. A name added here makes a placement stored
// without it read as the default bounds until the bounds are saved again.
constexpr MemberValue<MainWindowBounds> kPlacementValues[] = {
    numberValue("Left", &MainWindowBounds::left),
    numberValue("Top", &MainWindowBounds::top),
    numberValue("Height", &MainWindowBounds::height),
    numberValue("Width", &MainWindowBounds::width),
    flagValue("Maximized", &MainWindowBounds::maximized),
};

// The stored names differ from the member names ("BeginType" holds beginFormat). Members can be
// renamed freely, but changing a string here would lose the choice users have stored.
constexpr MemberValue<AppointmentPreferences> kAppointmentPrefsValues[] = {
    flagValue("BeginDate", &AppointmentPreferences::showBegin),
    flagValue("EndDate", &AppointmentPreferences::showEnd),
    numberValue("BeginType", &AppointmentPreferences::beginFormat),
    numberValue("EndType", &AppointmentPreferences::endFormat),
    flagValue("Priority", &AppointmentPreferences::showPriority),
    flagValue("Completion", &AppointmentPreferences::showCompletion),
    flagValue("DefaultReminder", &AppointmentPreferences::defaultReminder),
    numberValue("ReminderValue", &AppointmentPreferences::reminderValue),
    numberValue("ReminderPeriod", &AppointmentPreferences::reminderUnit),
};

constexpr MemberValue<AddressBookPreferences> kAddressBookPrefsValues[] = {
    flagValue("DefaultReminder", &AddressBookPreferences::defaultReminder),
    numberValue("ReminderValue", &AddressBookPreferences::reminderValue),
    numberValue("ReminderPeriod", &AddressBookPreferences::reminderUnit),
};

constexpr MemberValue<ReminderPreferences> kReminderPrefsValues[] = {
    numberValue("AppointmentsValue", &ReminderPreferences::appointmentSnoozeValue),
    numberValue("AppointmentsPeriod", &ReminderPreferences::appointmentSnoozeUnit),
    numberValue("AddressValue", &ReminderPreferences::addressSnoozeValue),
    numberValue("AddressPeriod", &ReminderPreferences::addressSnoozeUnit),
};

// Goes through text, so a number set during this run and the same number read back from a file as
// a string give the same result. No value means missing or unreadable, which the callers answer
// with their fallback.
std::optional<qint64> toNumber(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // Spaces around the digits are accepted, so " 12 " gives 12, while "12abc" and "1.5" leave
    // `ok` false and end without a number.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (ok)
        return number;
    // Hand-edited files may say true/false.
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    return std::nullopt;
}

} // namespace

bool isInstallArgument(const QStringList &arguments)
{
    // The switch counts only as the first entry and in exactly this spelling, so a list that still
    // begins with the program's own path does not match.
    return !arguments.isEmpty() && arguments.first() == QLatin1String("/install");
}

SettingsStore::SettingsStore(SettingsBackend &backend)
    : m_backend(backend)
{
}

bool SettingsStore::contains(const QString &path) const { return m_backend.contains(path); }
bool SettingsStore::keyExists(const QString &key) const { return m_backend.keyExists(key); }

bool SettingsStore::readBool(const QString &path, bool fallback) const
{
    const auto number = toNumber(m_backend.value(path));
    // Any number except 0 is true, so 2 and -1 read like 1.
    return number ? *number != 0 : fallback;
}

int SettingsStore::readInt(const QString &path, int fallback) const
{
    const auto number = toNumber(m_backend.value(path));
    // A number outside the int range is refused, not cut down: 4294967296 would otherwise turn
    // into 0 and look like a real setting.
    if (!number || *number < INT_MIN || *number > INT_MAX)
        return fallback;
    return int(*number);
}

QString SettingsStore::readString(const QString &path, const QString &fallback) const
{
    const QVariant value = m_backend.value(path);
    // Only a missing value takes the fallback; a stored empty text is returned as empty.
    if (!value.isValid())
        return fallback;
    // An unquoted text with commas reads back as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

ColorValue SettingsStore::readColor(const QString &path, ColorValue fallback) const
{
    // Stored as the unsigned 32-bit value; a signed form (system colours below zero) reads the same.
    const auto number = toNumber(m_backend.value(path));
    // The range covers both forms: -1 and 4294967295 each become 0xFFFFFFFF, while anything beyond
    // 32 bits takes the fallback.
    if (!number || *number < INT_MIN || *number > UINT_MAX)
        return fallback;
    return ColorValue(quint32(*number));
}

// These writers report no failure themselves; whether the values could be stored shows only in the
// result of commit().
void SettingsStore::writeBool(const QString &path, bool value) { m_backend.setValue(path, value ? 1 : 0); }
void SettingsStore::writeInt(const QString &path, int value) { m_backend.setValue(path, value); }
void SettingsStore::writeString(const QString &path, const QString &value) { m_backend.setValue(path, value); }
void SettingsStore::writeColor(const QString &path, ColorValue value) { m_backend.setValue(path, quint32(value)); }

bool SettingsStore::commit()
{
    if (m_backend.sync())
        return true;
    // The text is set on failure only and a later success does not clear it here, so callers
    // should go by the returned flag.
    m_errorText = fillPlaceholders(uiText("Settings not saved", "Settings could not be saved to <%f>."),
                                   {{QStringLiteral("<%f>"), m_backend.location()}});
    // The cause goes on a line of its own, and is left out when the backend does not know it.
    if (const QString cause = m_backend.syncError(); !cause.isEmpty())
        m_errorText += QLatin1Char('\n') + cause;
    return false;
}

QString SettingsStore::damagedMessage() const
{
    const QString copy = m_backend.damagedCopy();
    // No copy means that the backend had nothing to mend; the empty result then stands for "no
    // message to show".
    if (copy.isEmpty())
        return {};
    return fillPlaceholders(uiText("Settings damaged message",
                                   "The settings file <%f> was damaged. A copy was kept as <%g>; default settings are used."),
                            {{QStringLiteral("<%f>"), QDir::toNativeSeparators(m_backend.location())},
                             {QStringLiteral("<%g>"), QDir::toNativeSeparators(copy)}});
}

StartupValues SettingsStore::startUp(Options &options, const QStringList &arguments, const QString &programFile,
                                     const QString &resourceDir)
{
    StartupValues values;

    // Written before load(), so the root already holds values there and load() reads setting by
    // setting instead of restoring plain defaults.
    m_backend.setValue(QStringLiteral("Program"), programName());
    m_backend.setValue(QStringLiteral("Version"), programVersion());
    m_backend.setValue(QStringLiteral("File"), programFile);

    // writeOptions() always stores Splash, so its absence marks a configuration not written yet.
    // The install switch takes the same path even when the value is there.
    if (isInstallArgument(arguments) || !m_backend.contains(kMain + QStringLiteral("Splash"))) {
        writeMissingPlacement();
        // An install over existing settings finds the Tasks key and leaves the user's options
        // alone; it then only completes the placement and reports a first run.
        if (!m_backend.keyExists(QStringLiteral("Tasks"))) {
            // A new configuration holds every value from the start.
            options.restoreDefaults(resourceDir);
            writeOptions(options);
        }
        values.firstRun = true;
    }

    // Runs after a fresh write as well, so new and existing configurations both end with values
    // that were read back and clamped.
    load(options, resourceDir);

    values.mainWindowBounds = readMainWindowBounds();

    const QString deleteFields = kAddress + QStringLiteral("DeleteFields");
    // writeOptions() does not cover this flag or the password one below, so each is added here
    // when absent. A stored 0 is present and therefore survives.
    if (!m_backend.contains(deleteFields))
        writeBool(deleteFields, true);
    values.deleteEmptyFields = readBool(deleteFields, true);

    const QString hidePassword = QStringLiteral("Passwords/HidePassword");
    if (!m_backend.contains(hidePassword))
        writeBool(hidePassword, true);
    values.hidePasswordTyping = readBool(hidePassword, true);

    // One commit covers everything written above. If it fails, the loaded options remain usable
    // for this run and the caller learns of it through settingsWritten.
    values.settingsWritten = commit();
    return values;
}

void SettingsStore::writeMissingPlacement()
{
    for (const auto &value : kPlacementValues) {
        // One missing value replaces the whole set: a stored Left without a Width is overwritten
        // too, since old and default numbers mixed could describe a rectangle that never existed.
        if (!m_backend.contains(kMain + QLatin1String(value.name))) {
            writeMembers(*this, kMain, kPlacementValues, MainWindowBounds{});
            return;
        }
    }
}

MainWindowBounds SettingsStore::readMainWindowBounds() const
{
    for (const auto &value : kPlacementValues) {
        // The same all-or-nothing rule for reading. It matters when startUp() did not take its
        // first-run branch and so did not complete the placement.
        if (!m_backend.contains(kMain + QLatin1String(value.name)))
            return {};
    }
    MainWindowBounds bounds;
    readMembers(*this, kMain, kPlacementValues, bounds);
    return bounds;
}

bool SettingsStore::saveMainWindowBounds(const MainWindowBounds &bounds)
{
    writeMembers(*this, kMain, kPlacementValues, bounds);
    // commit() has no narrower scope than the backend, so other changes still pending there are
    // stored along with the bounds.
    return commit();
}

bool SettingsStore::saveDeleteEmptyFields(bool on)
{
    writeBool(kAddress + QStringLiteral("DeleteFields"), on);
    return commit();
}

bool SettingsStore::saveHidePasswordTyping(bool on)
{
    writeBool(QStringLiteral("Passwords/HidePassword"), on);
    return commit();
}

void SettingsStore::load(Options &options, const QString &resourceDir) const
{
    // The empty path asks for the root, so this is the case of a store that holds nothing at all.
    if (!m_backend.keyExists(QString())) {
        options.restoreDefaults(resourceDir);
        return;
    }
    // Values the program always writes ("required") fall back to their defaults as well, so a
    // damaged or hand-edited file still loads.
    const Options defaults = [&] {
        // Restored on a copy, because `options` must keep its current values for now: the font
        // name and the custom sticker colour below fall back to them.
        Options d = options;
        d.restoreDefaults(resourceDir);
        return d;
    }();

    GeneralOptions &g = options.general;
    const GeneralOptions &dg = defaults.general;
    g.splash = readBool(kMain + QStringLiteral("Splash"), dg.splash);
    g.openAtStart = readBool(kMain + QStringLiteral("Open"), dg.openAtStart);
    // Many fallbacks from here on are literals and not taken from `defaults`. When such a default
    // changes in Options, change it here as well, or a missing value may load differently from a
    // restored one.
    g.startPage = readInt(kMain + QStringLiteral("OpenAtRun"), 0);
    g.openToday = readBool(kMain + QStringLiteral("OpenToday"), false);
    g.showClock = readBool(kMain + QStringLiteral("ShowClock"), true);
    g.deleteConfirmation = readBool(kMain + QStringLiteral("DeleteConfirmation"), true);
    g.hotkey = readString(kMain + QStringLiteral("Hotkey"));
    g.autoBackup = readBool(kMain + QStringLiteral("AutoBackup"), false);
    g.autoBackupFile = readString(kMain + QStringLiteral("BackupFile"));
    g.backupInterval = readInt(kMain + QStringLiteral("BackupInterval"), 10);
    g.backupConfirmation = readBool(kMain + QStringLiteral("BackupConfirmation"), true);

    // Starts from a new FontSetting, so without a Fonts key the whole font is reset, its name
    // included; only with the key can the earlier name be kept.
    FontSetting font;
    if (m_backend.keyExists(QStringLiteral("Fonts"))) {
        // A missing or empty name keeps the name the font had.
        const QString name = readString(kFonts + QStringLiteral("FontName"));
        font.name = name.isEmpty() ? options.defaultFont.name : name;
        font.pointSize = readInt(kFonts + QStringLiteral("FontSize"), font.pointSize);
        font.color = readColor(kFonts + QStringLiteral("FontColor"), font.color);
        font.bold = readBool(kFonts + QStringLiteral("FontBold"), false);
        font.italic = readBool(kFonts + QStringLiteral("FontItalic"), false);
        font.underline = readBool(kFonts + QStringLiteral("FontUnderline"), false);
        font.strikeOut = readBool(kFonts + QStringLiteral("FontStrikeOut"), false);
    }
    options.defaultFont = font;

    AppointmentOptions &t = options.appointments;
    t.playSound = readBool(kTasks + QStringLiteral("Sound"), defaults.appointments.playSound);
    t.soundFile = readString(kTasks + QStringLiteral("File"));
    // With nothing stored, deletion is off and the age beside it reads as 1 year.
    t.deleteOld = readBool(kTasks + QStringLiteral("Delete"), false);
    t.deleteAge = readInt(kTasks + QStringLiteral("Value"), 1);
    t.deleteAgeUnit = readInt(kTasks + QStringLiteral("Period"), OptionIndex::Years);

    options.address.playSound = readBool(kAddress + QStringLiteral("Sound"), defaults.address.playSound);
    options.address.soundFile = readString(kAddress + QStringLiteral("File"));

    StickerOptions &n = options.stickers;
    n.randomColor = readBool(kNotes + QStringLiteral("Random"), true);
    n.selectedColor = readBool(kNotes + QStringLiteral("Selected"), false);
    n.colorIndex = readInt(kNotes + QStringLiteral("Color"), 0);
    // The fallback is the colour `options` already holds, so a missing value leaves it unchanged.
    n.customStickerColor = readColor(kNotes + QStringLiteral("S_Color"), n.customStickerColor);

    // Without the key the three groups are replaced whole. With it, only the members listed in the
    // tables are set, each falling back on its own.
    if (m_backend.keyExists(QStringLiteral("Preferences"))) {
        readMembers(*this, kAppointmentPrefs, kAppointmentPrefsValues, options.appointmentView);
        readMembers(*this, kAddressBookPrefs, kAddressBookPrefsValues, options.addressBookView);
        readMembers(*this, kReminderPrefs, kReminderPrefsValues, options.reminders);
    } else {
        options.appointmentView = AppointmentPreferences{};
        options.addressBookView = AddressBookPreferences{};
        options.reminders = ReminderPreferences{};
    }

    // Has to come last: readInt() only makes sure that a number fits an int, so an index such as
    // 99999 arrives here unchanged.
    options.clampToRanges();
}

bool SettingsStore::save(const Options &options)
{
    // The options are written as given, without clamping; load() applies the ranges when they are
    // read again.
    writeOptions(options);
    return commit();
}

// Must use the same paths as load(): a value added to only one of the two would either never be
// stored or never be read. It does not commit, which lets startUp() gather further writes first.
// The window placement and the two flags with save methods of their own are not touched.
void SettingsStore::writeOptions(const Options &options)
{
    const GeneralOptions &g = options.general;
    writeBool(kMain + QStringLiteral("Splash"), g.splash);
    writeBool(kMain + QStringLiteral("Open"), g.openAtStart);
    writeBool(kMain + QStringLiteral("OpenToday"), g.openToday);
    writeBool(kMain + QStringLiteral("ShowClock"), g.showClock);
    writeInt(kMain + QStringLiteral("OpenAtRun"), g.startPage);
    writeBool(kMain + QStringLiteral("DeleteConfirmation"), g.deleteConfirmation);
    writeString(kMain + QStringLiteral("Hotkey"), g.hotkey);
    writeBool(kMain + QStringLiteral("AutoBackup"), g.autoBackup);
    writeString(kMain + QStringLiteral("BackupFile"), g.autoBackupFile);
    writeInt(kMain + QStringLiteral("BackupInterval"), g.backupInterval);
    writeBool(kMain + QStringLiteral("BackupConfirmation"), g.backupConfirmation);

    const FontSetting &f = options.defaultFont;
    // An empty name is stored as it is; load() then keeps the name that the options hold at that
    // moment.
    writeString(kFonts + QStringLiteral("FontName"), f.name);
    writeInt(kFonts + QStringLiteral("FontSize"), f.pointSize);
    writeColor(kFonts + QStringLiteral("FontColor"), f.color);
    writeBool(kFonts + QStringLiteral("FontBold"), f.bold);
    writeBool(kFonts + QStringLiteral("FontItalic"), f.italic);
    writeBool(kFonts + QStringLiteral("FontUnderline"), f.underline);
    writeBool(kFonts + QStringLiteral("FontStrikeOut"), f.strikeOut);

    const AppointmentOptions &t = options.appointments;
    writeBool(kTasks + QStringLiteral("Sound"), t.playSound);
    writeString(kTasks + QStringLiteral("File"), t.soundFile);
    writeBool(kTasks + QStringLiteral("Delete"), t.deleteOld);
    writeInt(kTasks + QStringLiteral("Value"), t.deleteAge);
    writeInt(kTasks + QStringLiteral("Period"), t.deleteAgeUnit);

    writeBool(kAddress + QStringLiteral("Sound"), options.address.playSound);
    writeString(kAddress + QStringLiteral("File"), options.address.soundFile);

    const StickerOptions &n = options.stickers;
    writeBool(kNotes + QStringLiteral("Random"), n.randomColor);
    writeBool(kNotes + QStringLiteral("Selected"), n.selectedColor);
    writeInt(kNotes + QStringLiteral("Color"), n.colorIndex);
    writeColor(kNotes + QStringLiteral("S_Color"), n.customStickerColor);

    // These writes also create the Preferences key, after which load() reads the groups member by
    // member.
    writeMembers(*this, kAppointmentPrefs, kAppointmentPrefsValues, options.appointmentView);
    writeMembers(*this, kAddressBookPrefs, kAddressBookPrefsValues, options.addressBookView);
    writeMembers(*this, kReminderPrefs, kReminderPrefsValues, options.reminders);
}
