#pragma once

#include "shell/colorvalue.h"

#include <QFont>
#include <QString>

// The options of the whole run. Every subsystem reads the values it needs straight from the one
// `Options` object at the moment it needs them (nothing keeps a copy), so a change the Options
// window applies is seen at once. `SettingsStore` loads and saves it; the comments name the
// stored value ("Key\Value") of each field.

// A font as the settings keep it (`DefaultFont`, the font of new descriptions and notes).
struct FontSetting
{
    QString name = QStringLiteral("MS Sans Serif"); // Fonts\FontName
    int pointSize = 8;                                // Fonts\FontSize
    ColorValue color = ColorValues::WindowText;       // Fonts\FontColor
    bool bold = false;                                // Fonts\FontBold
    bool italic = false;                              // Fonts\FontItalic
    bool underline = false;                           // Fonts\FontUnderline
    bool strikeOut = false;                           // Fonts\FontStrikeOut

    // The font to apply (its colour is `color`, painted apart).
    QFont toQFont() const;
    bool operator==(const FontSetting &) const = default;
};

// Item indexes of the option lists, as stored.
namespace OptionIndex {
// Main\OpenAtRun: the page the main window opens on.
enum StartPage { LastUsedPage = 0, AppointmentsPage = 1, AddressBookPage = 2, PasswordsPage = 3, NotesPage = 4 };
// Tasks\Period: unit of the age of appointments deleted at start.
enum AgeUnit { Years = 0, Months = 1, Days = 2 };
// Preferences\Appointments\BeginType and EndType: how the day list shows the moment.
enum MomentFormat { Automatic = 0, DateOnly = 1, TimeOnly = 2, DateAndTime = 3 };
// Lead times and snooze amounts of appointments.
enum TimeUnit { Minutes = 0, Hours = 1, TimeDays = 2, Weeks = 3 };
// Preferences\AddressBook\ReminderPeriod.
enum BirthdayUnit { BirthdayDays = 0, BirthdayWeeks = 1 };
// Notes\Color: 0 to 9 an entry of `NoteColors`, 10 the custom sticker colour.
constexpr int CustomStickerColorIndex = 10;
} // namespace OptionIndex

// Key Main.
struct GeneralOptions
{
    bool splash = true;                // Splash: show the splash window at start-up
    bool openAtStart = true;           // Open: show the main window at start-up ("Open Ambrell at run")
    int startPage = OptionIndex::LastUsedPage; // OpenAtRun
    bool openToday = false;            // OpenToday: open the Today window at start-up
    bool showClock = true;             // ShowClock
    bool deleteConfirmation = true;    // DeleteConfirmation: ask before deleting an entry
    QString hotkey;                    // Hotkey: "", "F1".."F12" or "Ctrl+Alt+" and a digit or capital letter
    bool autoBackup = false;           // AutoBackup: run the automatic backup
    QString autoBackupFile;            // BackupFile (`AutoBackupFile`): the cabinet it writes
    int backupInterval = 10;           // BackupInterval: days between automatic backups, 1 to 60
    bool backupConfirmation = true;    // BackupConfirmation: ask before the automatic backup runs

    bool operator==(const GeneralOptions &) const = default;
};

// Key Tasks: what a new appointment starts with, and the deletion of old appointments.
struct AppointmentOptions
{
    bool playSound = false;            // Sound
    QString soundFile;                 // File (`AppointmentSoundFile`)
    bool deleteOld = false;            // Delete: delete old appointments when the main window opens
    int deleteAge = 1;                 // Value: age limit, in units of `deleteAgeUnit`
    int deleteAgeUnit = OptionIndex::Years; // Period

    // Upper bound of `deleteAge` for its unit: 5 years, 12 months or 365 days.
    int maximumDeleteAge() const;
    bool operator==(const AppointmentOptions &) const = default;
};

// Key Address: what a new address-book record's birthday reminder starts with.
struct AddressOptions
{
    bool playSound = false;            // Sound
    QString soundFile;                 // File (`AddressSoundFile`)

    bool operator==(const AddressOptions &) const = default;
};

// Key Notes: the colour of a new sticker.
struct StickerOptions
{
    bool randomColor = true;           // Random: a random entry of `NoteColors`
    bool selectedColor = false;        // Selected: the entry `colorIndex`
    int colorIndex = 0;                // Color: 0 to 9 `NoteColors`, 10 `CustomStickerColor`
    ColorValue customStickerColor = ColorValues::Black; // S_Color (`CustomStickerColor`)

    bool operator==(const StickerOptions &) const = default;
};

// Key Preferences\Appointments: the day list's columns and a new appointment's reminder.
struct AppointmentPreferences
{
    bool showBegin = true;             // BeginDate
    bool showEnd = true;               // EndDate
    int beginFormat = OptionIndex::Automatic; // BeginType
    int endFormat = OptionIndex::Automatic;   // EndType
    bool showPriority = true;          // Priority
    bool showCompletion = true;        // Completion
    bool defaultReminder = true;       // DefaultReminder
    int reminderValue = 15;            // ReminderValue, 0 to 100
    int reminderUnit = OptionIndex::Minutes; // ReminderPeriod

    bool operator==(const AppointmentPreferences &) const = default;
};

// Key Preferences\AddressBook: a new record's birthday reminder.
struct AddressBookPreferences
{
    bool defaultReminder = true;       // DefaultReminder
    int reminderValue = 0;             // ReminderValue, 0 to 100
    int reminderUnit = OptionIndex::BirthdayDays; // ReminderPeriod

    bool operator==(const AddressBookPreferences &) const = default;
};

// Key Preferences\Reminders: the snooze amounts the reminder windows offer.
struct ReminderPreferences
{
    int appointmentSnoozeValue = 5;    // AppointmentsValue, 1 to 100
    int appointmentSnoozeUnit = OptionIndex::Minutes; // AppointmentsPeriod
    int addressSnoozeValue = 5;        // AddressValue, 1 to 100
    int addressSnoozeUnit = OptionIndex::Minutes;     // AddressPeriod

    bool operator==(const ReminderPreferences &) const = default;
};

class Options
{
public:
    GeneralOptions general;
    FontSetting defaultFont;           // `DefaultFont`
    AppointmentOptions appointments;
    AddressOptions address;
    StickerOptions stickers;
    AppointmentPreferences appointmentView;
    AddressBookPreferences addressBookView;
    ReminderPreferences reminders;

    // The Default button: every option takes its default. The sound options follow
    // "appointments.wav" and "address.wav" in `resourceDir`. Left as they are: the hot key, the
    // custom sticker colour and `defaultFont` (the Options window resets its pending font to
    // `FontSetting{}` itself; the font changes only when saved).
    void restoreDefaults(const QString &resourceDir);

    // Brings every number and list index into the range its control allows.
    void clampToRanges();

    bool operator==(const Options &) const = default;
};

// Placement of the main window (Main\Left, Top, Height, Width, Maximized), read once at start-up.
struct MainWindowBounds
{
    int left = 0;
    int top = 0;
    int height = 0;
    int width = 0;
    bool maximized = false;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const MainWindowBounds &) const = default;
};

// Values settled once by the settings' start-up steps.
struct StartupValues
{
    // `FirstRun`: started with "/install", or Main\Splash was missing.
    bool firstRun = false;
    // `MainWindowBounds`: all five stored values, or all zero when any is missing.
    MainWindowBounds mainWindowBounds;
    // `DeleteEmptyFields` (Address\DeleteFields): the address-book editor drops empty fields on save.
    bool deleteEmptyFields = true;
    // `HidePasswordTyping` (Passwords\HidePassword): the password editor hides the typed password.
    bool hidePasswordTyping = true;
    // False when a settings write of the start-up failed (see SettingsStore::errorText()).
    bool settingsWritten = true;
};
