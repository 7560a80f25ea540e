/*
 * Loads and saves the page settings of printed reports as separate values in a SettingsStore.
 * Reading starts from a default-constructed PrintSettings, whose members serve as fallbacks, and
 * passes margins and fonts through helpers that limit what the store may supply. Writing uses the
 * same value names and ends with one commit. The names are spelled out separately on both sides,
 * so a renamed value must change in both or it silently reads back as its default.
 */
#include "reports/printsettings.h"

#include "shell/settingsstore.h"

namespace {
// The same word as PrintSettings::key() plus the slash before a value name; the two are separate
// literals and must change together.
const QString Key = QStringLiteral("Print/");

// Out-of-range margins move to the nearest limit instead of the fallback: a stored 620 becomes 500
// and -5 becomes 0.
int readMargin(const SettingsStore &settings, const char *name, int fallback)
{
    return qBound(0, settings.readInt(Key + QLatin1String(name), fallback), PrintSettings::MaxMargin);
}

FontSetting readFont(const SettingsStore &settings, const QString &prefix, const FontSetting &fallback)
{
    FontSetting font = fallback;
    const QString name = settings.readString(Key + prefix + QStringLiteral("Name"), fallback.name);
    // A blank name keeps the fallback font; trimming serves only this test, so a name with outer
    // spaces is kept as stored.
    if (!name.trimmed().isEmpty())
        font.name = name;
    const int size = settings.readInt(Key + prefix + QStringLiteral("Size"), fallback.pointSize);
    // Unlike a margin, a bad size is dropped, not clamped: with a fallback of 10, a stored 2000
    // gives 10, not 1638.
    if (size >= 1 && size <= 1638)
        font.pointSize = size;
    font.color = settings.readColor(Key + prefix + QStringLiteral("Color"), fallback.color);
    font.bold = settings.readBool(Key + prefix + QStringLiteral("Bold"), fallback.bold);
    font.italic = settings.readBool(Key + prefix + QStringLiteral("Italic"), fallback.italic);
    font.underline = settings.readBool(Key + prefix + QStringLiteral("Underline"), fallback.underline);
    font.strikeOut = settings.readBool(Key + prefix + QStringLiteral("StrikeOut"), fallback.strikeOut);
    return font;
}

// The prefix and suffix join without a separator, so "HeaderFont" and "Size" become
// "Print/HeaderFontSize". The suffixes must match those in readFont().
void writeFont(SettingsStore &settings, const QString &prefix, const FontSetting &font)
{
    settings.writeString(Key + prefix + QStringLiteral("Name"), font.name);
    settings.writeInt(Key + prefix + QStringLiteral("Size"), font.pointSize);
    settings.writeColor(Key + prefix + QStringLiteral("Color"), font.color);
    settings.writeBool(Key + prefix + QStringLiteral("Bold"), font.bold);
    settings.writeBool(Key + prefix + QStringLiteral("Italic"), font.italic);
    settings.writeBool(Key + prefix + QStringLiteral("Underline"), font.underline);
    settings.writeBool(Key + prefix + QStringLiteral("StrikeOut"), font.strikeOut);
}
} // namespace

// The struct's own member initialisers call this, so it must not construct a PrintSettings, which
// would recurse without end.
FontSetting PrintSettings::defaultFont()
{
    FontSetting font;
    font.name = QStringLiteral("Arial");
    font.pointSize = 10;
    font.color = ColorValues::WindowText;
    return font;
}

PrintSettings PrintSettings::read(const SettingsStore &settings)
{
    // Stays untouched as the source of fallbacks, so the defaults are defined just once, in the
    // struct.
    const PrintSettings d;
    PrintSettings s;
    s.topMargin = readMargin(settings, "TopMargin", d.topMargin);
    s.bottomMargin = readMargin(settings, "BottomMargin", d.bottomMargin);
    s.leftMargin = readMargin(settings, "LeftMargin", d.leftMargin);
    s.rightMargin = readMargin(settings, "RightMargin", d.rightMargin);
    s.headerFont = readFont(settings, QStringLiteral("HeaderFont"), d.headerFont);
    s.footerFont = readFont(settings, QStringLiteral("FooterFont"), d.footerFont);
    // Alignments are not checked here: an unknown word is kept and written back unchanged.
    s.headerAlignment = settings.readString(Key + QStringLiteral("HeaderAlignment"), d.headerAlignment);
    s.headerText = settings.readString(Key + QStringLiteral("HeaderText"), d.headerText);
    s.printHeader = settings.readBool(Key + QStringLiteral("PrintHeader"), d.printHeader);
    s.footerAlignment = settings.readString(Key + QStringLiteral("FooterAlignment"), d.footerAlignment);
    s.footerText = settings.readString(Key + QStringLiteral("FooterText"), d.footerText);
    s.printFooter = settings.readBool(Key + QStringLiteral("PrintFooter"), d.printFooter);
    return s;
}

// Values go out as they stand, without the limits applied on reading: a margin of 620 is stored as
// 620 and comes back as 500.
bool PrintSettings::write(SettingsStore &settings) const
{
    settings.writeInt(Key + QStringLiteral("TopMargin"), topMargin);
    settings.writeInt(Key + QStringLiteral("BottomMargin"), bottomMargin);
    settings.writeInt(Key + QStringLiteral("LeftMargin"), leftMargin);
    settings.writeInt(Key + QStringLiteral("RightMargin"), rightMargin);
    writeFont(settings, QStringLiteral("HeaderFont"), headerFont);
    writeFont(settings, QStringLiteral("FooterFont"), footerFont);
    settings.writeString(Key + QStringLiteral("HeaderAlignment"), headerAlignment);
    settings.writeString(Key + QStringLiteral("HeaderText"), headerText);
    settings.writeBool(Key + QStringLiteral("PrintHeader"), printHeader);
    settings.writeString(Key + QStringLiteral("FooterAlignment"), footerAlignment);
    settings.writeString(Key + QStringLiteral("FooterText"), footerText);
    settings.writeBool(Key + QStringLiteral("PrintFooter"), printFooter);
    // The result rests on this commit alone.
    return settings.commit();
}
