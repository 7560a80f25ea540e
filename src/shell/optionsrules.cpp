/*
 * Holds the Options window's logic as plain functions without shared state: mapping between tree
 * nodes, pages and help contexts, reading typed numbers, naming the backup file and sizing the day
 * list's columns. The two node mappings must be changed together, so that the node given for a
 * page leads back to that page.
 */
#include "shell/optionsrules.h"

#include <QFileInfo>

#include <limits>

std::optional<OptionsPage> pageOfOptionsNode(int nodeIndex)
{
    switch (nodeIndex) {
    case 0:
    case 1: return OptionsPage::General;
    case 2: return OptionsPage::Sound;
    case 3: return OptionsPage::Additional;
    case 4: return OptionsPage::Backup;
    case 5:
    case 6: return OptionsPage::Appointments;
    case 7: return OptionsPage::AddressBook;
    case 8: return OptionsPage::Reminders;
    default: return std::nullopt;
    }
}

int optionsNodeOfPage(OptionsPage page)
{
    switch (page) {
    case OptionsPage::General: return 1;
    case OptionsPage::Sound: return 2;
    case OptionsPage::Additional: return 3;
    case OptionsPage::Backup: return 4;
    case OptionsPage::Appointments: return 6;
    case OptionsPage::AddressBook: return 7;
    case OptionsPage::Reminders: return 8;
    }
    // Reached only by a value outside the enumeration; falls back to the General node.
    return 1;
}

int helpContextOfOptionsPage(OptionsPage page)
{
    switch (page) {
    case OptionsPage::General: return 10;
    case OptionsPage::Sound: return 11;
    case OptionsPage::Additional: return 12;
    case OptionsPage::Backup: return 13;
    case OptionsPage::Appointments: return 48;
    case OptionsPage::AddressBook: return 49;
    case OptionsPage::Reminders: return 50;
    }
    return 10;
}

std::optional<int> parseOptionsNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Catches empty or blank text and a lone sign.
    if (i >= text.size())
        return std::nullopt;
    // Wider than int, so the digit that goes past the range can be added before the test.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Lets 2147483648 through, one more than int holds, because "-2147483648" is valid;
        // without a minus the check after the loop rejects it. Stopping here also keeps long digit
        // strings from overflowing qint64.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

QString withCabinetExtension(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The comparison is case-sensitive, so "a.CAB" goes on and becomes "a.cab".
    if (dot >= 0 && name.mid(dot) == QLatin1String(".cab"))
        return fileName;
    // A dot in first place starts the name rather than an extension: ".data" becomes ".data.cab",
    // while "a.b.zip" becomes "a.b.cab".
    const QString base = dot > 0 ? name.left(dot) : name;
    // Cut from the original text, so the folder stays exactly as typed.
    const QString folderPart = fileName.left(fileName.size() - name.size());
    return folderPart + base + QStringLiteral(".cab");
}

namespace {
// Integer division drops the fraction: 62 at 120 dpi is 7440 / 96 = 77.
int scaled(int width, int dpi) { return dpi == 96 ? width : width * dpi / 96; }
} // namespace

DayListColumnWidths dayListColumnWidths(const AppointmentPreferences &view, std::optional<int> storedBegin,
                                        std::optional<int> storedEnd, int dpi)
{
    DayListColumnWidths widths;
    // Hiding wins over a stored width; the scaled default serves only when none is stored.
    widths.begin = view.showBegin ? storedBegin.value_or(scaled(62, dpi)) : 0;
    widths.end = view.showEnd ? storedEnd.value_or(scaled(62, dpi)) : 0;
    widths.priority = view.showPriority ? 20 : 0;
    widths.completion = view.showCompletion ? scaled(30, dpi) : 0;
    return widths;
}
