#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QString>

struct PrintSettings;

// The zoom typed or picked in the print preview's zoom box.
struct ZoomChoice
{
    enum class Mode { WholePage, PageWidth, Percent, Invalid };
    Mode mode = Mode::Invalid;
    int percent = 0;   // for Percent only

    static constexpr int Minimum = 10;
    static constexpr int Maximum = 500;
};

// Trimmed; the two mode names as they stand; otherwise one trailing "%" dropped and the rest read
// as a whole number (anything else, also one beyond the integer range, counts as 0). Outside
// 10..500 the choice is Invalid.
ZoomChoice parseZoomText(const QString &text, const QString &pageWidthText, const QString &wholePageText);

// Margins may each be 0..500 mm, which alone would let them cover the whole sheet: at least this
// much of the paper stays for the text across and down.
constexpr int MinimumPrintRoomMm = 20;

enum class MarginFault { None, Across, Down };

// Whether the margins of `settings` leave the minimum room on paper of `paperMm`.
MarginFault marginFault(const PrintSettings &settings, const QSizeF &paperMm);

// The margins of `settings` in millimetres, each pair reduced in its own proportion where it
// would leave less than the minimum room on paper of `paperMm`.
QMarginsF fittedMargins(const PrintSettings &settings, const QSizeF &paperMm);
