#pragma once

#include "shell/options.h"

#include <QString>

class SettingsStore;

// The report window's page settings: margins, the page header and footer with their fonts,
// alignments and first-page flags. Kept in the settings key "Print".
struct PrintSettings
{
    // Whole millimetres, 0..500.
    int topMargin = 20;
    int bottomMargin = 20;
    int leftMargin = 20;
    int rightMargin = 20;
    FontSetting headerFont = defaultFont();
    FontSetting footerFont = defaultFont();
    // "Left", "Center" or "Right" exactly; anything else draws nothing.
    QString headerAlignment = QStringLiteral("Center");
    QString headerText = QStringLiteral("- &p -");
    bool printHeader = true;   // also on page 1
    QString footerAlignment = QStringLiteral("Right");
    QString footerText = QStringLiteral("&d");
    bool printFooter = true;   // also on page 1

    static constexpr int MaxMargin = 500;
    static FontSetting defaultFont();
    static QString key() { return QStringLiteral("Print"); }

    // Each value on its own: a missing or unreadable value keeps its default, margins are
    // clamped to 0..500, a font size outside 1..1638 keeps 10.
    static PrintSettings read(const SettingsStore &settings);
    // All 24 values, then stores them; false when the settings could not be stored.
    bool write(SettingsStore &settings) const;

    bool operator==(const PrintSettings &) const = default;
};
