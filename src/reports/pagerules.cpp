/*
 * Holds the print preview's rules for zoom input and page margins, as functions without state.
 * parseZoomText() turns the text of the zoom box into a mode or a percentage. marginFault()
 * reports margins that leave too little room, while fittedMargins() shrinks them until the room is
 * there.
 */
#include "reports/pagerules.h"

#include "reports/printsettings.h"

ZoomChoice parseZoomText(const QString &text, const QString &pageWidthText, const QString &wholePageText)
{
    const QString trimmed = text.trimmed();
    ZoomChoice choice;
    if (trimmed == pageWidthText) {
        choice.mode = ZoomChoice::Mode::PageWidth;
        return choice;
    }
    if (trimmed == wholePageText) {
        choice.mode = ZoomChoice::Mode::WholePage;
        return choice;
    }
    QString number = trimmed;
    // "150%" and "150" both give 150; "12.5%" is no whole number, becomes 0 and so ends as
    // Invalid.
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool ok = false;
    const int value = number.toInt(&ok);
    const int percent = ok ? value : 0;
    if (percent < ZoomChoice::Minimum || percent > ZoomChoice::Maximum)
        return choice;
    choice.mode = ZoomChoice::Mode::Percent;
    choice.percent = percent;
    return choice;
}

MarginFault marginFault(const PrintSettings &settings, const QSizeF &paperMm)
{
    // Exactly 20 mm is enough: 210 - 95 - 95 passes. Width is tested first, so faults in both
    // directions report Across.
    if (paperMm.width() - settings.leftMargin - settings.rightMargin < MinimumPrintRoomMm)
        return MarginFault::Across;
    if (paperMm.height() - settings.topMargin - settings.bottomMargin < MinimumPrintRoomMm)
        return MarginFault::Down;
    return MarginFault::None;
}

namespace {

// Shrinks a pair of margins in proportion so that `room` of `length` stays free.
void fitPair(qreal length, qreal &first, qreal &second)
{
    // Paper shorter than the minimum room allows no margin at all, and both shrink to 0.
    const qreal allowed = qMax(0.0, length - MinimumPrintRoomMm);
    const qreal sum = first + second;
    if (sum <= allowed || sum <= 0)
        return;
    // On 210 mm, margins of 150 and 100 may take 190 of their 250, giving 114 and 76. The sum is
    // taken beforehand, so changing the first does not skew the second.
    first = first * allowed / sum;
    second = second * allowed / sum;
}

} // namespace

QMarginsF fittedMargins(const PrintSettings &settings, const QSizeF &paperMm)
{
    qreal left = settings.leftMargin;
    qreal right = settings.rightMargin;
    qreal top = settings.topMargin;
    qreal bottom = settings.bottomMargin;
    fitPair(paperMm.width(), left, right);
    fitPair(paperMm.height(), top, bottom);
    return QMarginsF(left, top, right, bottom);
}
