/*
 * Turns the stored font into a QFont, resets the options to their defaults and forces numbers into
 * range. Resetting looks at the disk, because a sound is switched on only when its file exists.
 * Clamping changes values in place and reports nothing.
 */
#include "shell/options.h"

#include <QFileInfo>

#include <algorithm>

QFont FontSetting::toQFont() const
{
    QFont font(name);
    // QFont accepts only sizes above zero; for others the font keeps its default size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

int AppointmentOptions::maximumDeleteAge() const
{
    switch (deleteAgeUnit) {
    case OptionIndex::Years: return 5;
    case OptionIndex::Months: return 12;
    default: return 365;
    }
}

namespace {

QString existingSound(const QString &resourceDir, const QString &fileName)
{
    // With an empty folder the bare name is tested, relative to the current directory.
    const QString path = resourceDir.isEmpty() ? fileName : resourceDir + QLatin1Char('/') + fileName;
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

void Options::restoreDefaults(const QString &resourceDir)
{
    appointments.soundFile = existingSound(resourceDir, QStringLiteral("appointments.wav"));
    appointments.playSound = !appointments.soundFile.isEmpty();
    address.soundFile = existingSound(resourceDir, QStringLiteral("address.wav"));
    address.playSound = !address.soundFile.isEmpty();

    // Set one by one, since assigning a fresh StickerOptions would also reset customStickerColor.
    stickers.randomColor = true;
    stickers.selectedColor = false;
    stickers.colorIndex = 0;

    // Saved across the assignment, which replaces the whole struct.
    const QString hotkey = general.hotkey;
    general = GeneralOptions{};
    general.hotkey = hotkey;

    appointments.deleteOld = false;
    appointments.deleteAge = 1;
    appointments.deleteAgeUnit = OptionIndex::Years;

    appointmentView = AppointmentPreferences{};
    addressBookView = AddressBookPreferences{};
    reminders = ReminderPreferences{};
}

void Options::clampToRanges()
{
    // Takes the number of entries, not the last index: a count of 5 allows 0 to 4.
    auto clampIndex = [](int &index, int count) { index = std::clamp(index, 0, count - 1); };
    clampIndex(general.startPage, 5);
    general.backupInterval = std::clamp(general.backupInterval, 1, 60);
    clampIndex(appointments.deleteAgeUnit, 3);
    // Needs the unit clamped first, as the upper bound depends on it: a unit of 7 becomes 2
    // (days), and an age of 400 is then cut to 365.
    appointments.deleteAge = std::clamp(appointments.deleteAge, 1, appointments.maximumDeleteAge());
    // Eleven entries: the ten of NoteColors and CustomStickerColorIndex, 10.
    clampIndex(stickers.colorIndex, 11);
    clampIndex(appointmentView.beginFormat, 4);
    clampIndex(appointmentView.endFormat, 4);
    appointmentView.reminderValue = std::clamp(appointmentView.reminderValue, 0, 100);
    clampIndex(appointmentView.reminderUnit, 4);
    addressBookView.reminderValue = std::clamp(addressBookView.reminderValue, 0, 100);
    clampIndex(addressBookView.reminderUnit, 2);
    reminders.appointmentSnoozeValue = std::clamp(reminders.appointmentSnoozeValue, 1, 100);
    clampIndex(reminders.appointmentSnoozeUnit, 4);
    reminders.addressSnoozeValue = std::clamp(reminders.addressSnoozeValue, 1, 100);
    clampIndex(reminders.addressSnoozeUnit, 4);
}
