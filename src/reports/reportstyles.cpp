/*
 * Builds the character and paragraph formats of report text from a fixed table, and switches the
 * headings of a finished document between bold italic and plain bold. Each character format
 * carries its style number as a property, so a run's style can be read back from the document
 * later. setBoldOnlyHeadings() relies on that tag to find headings, and text without it is left
 * alone.
 */
#include "reports/reportstyles.h"

#include "richtext/richdocument.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ReportStyles {

namespace {
struct StyleRow
{
    const char *name;
    const char *font;
    int pointSize;
    bool bold, italic, underline, strikeOut;
    QRgb color;   // 0: the window text colour (no colour of its own)
};

// Indexed directly by style number, so the order of the rows must follow the enumerators.
constexpr StyleRow Rows[TextStyleCount] = {
    {"Normal text", "MS Sans Serif", 8, false, false, false, false, 0},
    {"Report Title", "Arial", 14, true, true, false, false, qRgb(3, 126, 226)},
    {"Subheading", "Arial", 10, true, true, false, false, qRgb(0, 0, 0)},
    {"Title", "Arial", 10, true, true, false, false, qRgb(3, 126, 226)},
    {"Jump 1", "Arial", 10, false, false, true, false, qRgb(43, 94, 196)},
    {"Normal", "Arial", 10, false, false, false, false, qRgb(0, 0, 0)},
    {"Completed", "Arial", 10, false, false, false, true, qRgb(128, 128, 128)},
    {"Expired", "Arial", 10, false, false, false, false, qRgb(251, 49, 0)},
    {"Birthday", "Arial", 10, false, false, false, false, qRgb(3, 126, 226)},
    {"Event", "Arial", 10, false, false, false, false, qRgb(0, 128, 128)},
};

bool isHeading(int number)
{
    return number == ReportTitle || number == Subheading || number == Title;
}
} // namespace

QString textStyleName(int number)
{
    return number >= 0 && number < TextStyleCount ? QString::fromLatin1(Rows[number].name) : QString();
}

QString paragraphStyleName(int number)
{
    switch (number) {
    case Paragraph: return QStringLiteral("Paragraph Style");
    case Centered: return QStringLiteral("Centered");
    default: return {};
    }
}

// An unknown number gets the first fallback, NormalText, and is tagged as that, so the number read
// back may differ from the one passed.
QTextCharFormat textStyle(int number, bool boldOnlyHeadings)
{
    if (number < 0 || number >= TextStyleCount)
        number = NormalText;
    const StyleRow &row = Rows[number];
    QTextCharFormat format;
    format.setFontFamilies({QString::fromLatin1(row.font)});
    format.setFontPointSize(row.pointSize);
    format.setFontWeight(row.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(row.italic && !(boldOnlyHeadings && isHeading(number)));
    format.setFontUnderline(row.underline);
    format.setFontStrikeOut(row.strikeOut);
    // qRgb() sets alpha to 255, so a black row holds 0xff000000 and gets an explicit black; only a
    // plain 0 leaves the foreground unset.
    if (row.color)
        format.setForeground(QColor::fromRgb(row.color));
    format.setProperty(ReportStyleNumber, number);
    return format;
}

// Any number but Centered gives left alignment, without an error.
QTextBlockFormat paragraphStyle(int number)
{
    QTextBlockFormat format = RichText::standardParagraphStyle(RichText::ParagraphStyle);
    format.setAlignment(number == Centered ? Qt::AlignHCenter : Qt::AlignLeft);
    return format;
}

int styleNumber(const QTextCharFormat &format)
{
    // intProperty() returns 0 for a missing property, which is also a valid row index, hence the
    // check and the -1.
    return format.hasProperty(ReportStyleNumber) ? format.intProperty(ReportStyleNumber) : -1;
}

void setBoldOnlyHeadings(QTextDocument *document, bool boldOnly)
{
    const bool modified = document->isModified();
    struct Run { int position; int length; };
    // Runs are gathered before any is changed, as merging a format can join or split the fragments
    // being iterated.
    QList<Run> runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (isHeading(styleNumber(it.fragment().charFormat())))
                runs.append({it.fragment().position(), it.fragment().length()});
    QTextCharFormat change;
    change.setFontWeight(QFont::Bold);
    // Both values match what textStyle() gives headings, whose rows are all bold and italic, so
    // passing false restores the italics.
    change.setFontItalic(!boldOnly);
    for (const Run &run : std::as_const(runs)) {
        QTextCursor cursor(document);
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        // Merging keeps the run's other properties, the style number among them, so a later call
        // finds the heading again.
        cursor.mergeCharFormat(change);
    }
    // The merges mark the document modified, so the earlier state is put back.
    document->setModified(modified);
}

} // namespace ReportStyles
