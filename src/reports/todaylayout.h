#pragma once

#include "reminders/todayagenda.h"
#include "richtext/richdocument.h"

#include <QImage>

class QTextCursor;
class QTextDocument;

// The Today window's agenda as a report: the window's caption and view heading, then an outer
// table holding the section heading and the agenda table (day, entry, time), one row per agenda
// row, each day's cells merged into one and coloured as the Today window colours them.
namespace TodayLayout {

// The five round markers of the printout, 16 x 10; birthdays use Blue.
enum class Marker { Red, DarkGrey, LightGrey, Blue, Teal };
QImage markerPicture(Marker marker);

// The looks of the three tables, as they are kept with the report.
RichText::TableLook outerLook();
RichText::TableLook headingLook();
RichText::TableLook agendaLook();
// Width of the day and the time column, in pixels; the entry column takes the rest.
constexpr int SideColumnWidth = 90;

// Empties the document and builds the printout into it. With `boldOnlyHeadings` the caption and
// the two headings are bold without italics.
void build(const TodayAgenda &agenda, QTextDocument *document, bool boldOnlyHeadings = false);
// Builds the printout at the cursor of an emptied document; the cursor ends after it.
void build(const TodayAgenda &agenda, QTextCursor &cursor, bool boldOnlyHeadings = false);

} // namespace TodayLayout
