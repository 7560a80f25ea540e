#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>

class QTextDocument;

// The report's style sheet: the ten text styles every print path addresses by number and the two
// paragraph styles. Runs made from a style carry its number in `ReportStyleNumber`, which is never
// stored, so the look of the headings can be changed in place after the report is built.
namespace ReportStyles {

enum TextStyle : int {
    NormalText = 0, ReportTitle, Subheading, Title, Jump1, Normal, Completed, Expired, Birthday, Event,
    TextStyleCount
};
enum ParagraphStyle : int { Paragraph = 0, Centered, ParagraphStyleCount };

// Char format property: the report text style a run was made from.
constexpr int ReportStyleNumber = QTextFormat::UserProperty + 60;
// Table format property: the table goes on with the rows of the list before it, whose first
// table has the column headings.
constexpr int ContinuedList = QTextFormat::UserProperty + 63;
// Table format property: a cell of the first column spanning rows names them (a day); printed,
// a page its rows go on to names them again at their first row there.
constexpr int NamesItsRows = QTextFormat::UserProperty + 64;
// Block or table format property, never stored: a copy of a section begins here, true for a
// record's. Printed, a record that fits on one page is kept on one page.
constexpr int SectionBegins = QTextFormat::UserProperty + 65;

QString textStyleName(int number);
QString paragraphStyleName(int number);
// The style as the window starts with it; with `boldOnlyHeadings` styles 1-3 lose their italics.
// An unknown number gives style 0.
QTextCharFormat textStyle(int number, bool boldOnlyHeadings = false);
QTextBlockFormat paragraphStyle(int number);
// The report style a format was made from, -1 for none.
int styleNumber(const QTextCharFormat &format);

// Gives every run of styles 1, 2 and 3 (table cells included) bold alone, or bold italic again.
// Leaves the modified flag as it was.
void setBoldOnlyHeadings(QTextDocument *document, bool boldOnly);

} // namespace ReportStyles
