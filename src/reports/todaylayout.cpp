/*
 * Lays an agenda out as a rich text document: a caption line, a rule, a heading line, then an
 * outer table of two rows whose cells hold one nested table each. The document overload of build
 * empties and prepares the document, then passes a cursor to the other overload, which does the
 * rest. The look functions describe the tables, and outerFormat turns a look into a Qt table
 * format. The agenda table is filled row by row by the cell helpers, while a day's first cell is
 * merged only once the following day or the end is reached.
 */
#include "reports/todaylayout.h"

#include "reports/reportstyles.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace TodayLayout {

namespace {

const QColor Grey(128, 128, 128);
const QColor HeadingColor(236, 245, 253);

// Entries print as typed: every kind of line break starts a new paragraph of the cell, nothing
// else is read as markup.
QString plainLines(QString text)
{
    // The pair has to go first: if lone returns were replaced before it, "a\r\nb" would become
    // "a\n\nb" and print an empty paragraph between the two lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The cell's one paragraph, in paragraph style 0, holding `text` in `style`.
void fillCell(QTextTable *table, int row, int column, const QString &text, const QTextCharFormat &style)
{
    QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
    cell.setBlockFormat(ReportStyles::paragraphStyle(ReportStyles::Paragraph));
    // A cell's first block character carries the cell's own format: merge, never replace.
    cell.mergeBlockCharFormat(style);
    cell.insertText(plainLines(text), style);
}

// The cell's paragraph in style 0, with nothing in it yet.
QTextCursor emptyCell(QTextTable *table, int row, int column)
{
    // Also serves to get a cursor for cells that are filled in several steps, such as a picture
    // followed by text.
    QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
    cell.setBlockFormat(ReportStyles::paragraphStyle(ReportStyles::Paragraph));
    cell.mergeBlockCharFormat(ReportStyles::textStyle(ReportStyles::NormalText));
    return cell;
}

// Starts from the cell's present format and writes it back whole, so that settings made on the
// cell earlier survive the change to one side.
void hideBorder(QTextTable *table, int row, int column, bool left)
{
    QTextTableCell cell = table->cellAt(row, column);
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    if (left) {
        format.setLeftBorder(0);
        format.setLeftBorderStyle(QTextFrameFormat::BorderStyle_None);
    } else {
        format.setRightBorder(0);
        format.setRightBorderStyle(QTextFrameFormat::BorderStyle_None);
    }
    cell.setFormat(format);
}

// A table nested as the only content of a cell of `outer`: the paragraphs Qt keeps around it
// take no height.
QTextTable *insertNestedTable(QTextTable *outer, int row, int rows, int columns, const QTextTableFormat &format)
{
    QTextCursor cursor = emptyCell(outer, row, 0);
    QTextBlockFormat flat = ReportStyles::paragraphStyle(ReportStyles::Paragraph);
    flat.setLineHeight(0, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(flat);
    QTextTable *table = cursor.insertTable(rows, columns, format);
    // The last position is still inside the nested table, in its final cell; one block further is
    // the paragraph that Qt keeps behind the table, which needs the flat format as well.
    QTextCursor after = table->lastCursorPosition();
    after.movePosition(QTextCursor::NextBlock);
    after.setBlockFormat(flat);
    return table;
}

QTextTableFormat outerFormat(const RichText::TableLook &look)
{
    return RichText::applyTableLook(QTextTableFormat(), look);
}

} // namespace

QImage markerPicture(Marker marker)
{
    // Indexed by the enum's value, so the order here must follow the order of Marker, with one
    // colour for each marker.
    static const QColor Colors[] = {QColor(220, 40, 40), QColor(96, 96, 96), QColor(192, 192, 192),
                                    QColor(30, 100, 220), QColor(0, 128, 128)};
    const QColor color = Colors[int(marker)];
    QImage image(16, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.darker(140), 1));
    painter.setBrush(color);
    // With half of the 1 pixel pen on each side the circle covers x 4 to 13 and y 1 to 10, so it
    // just fits the height of 10. A larger circle or pen would be cut off at the bottom.
    painter.drawEllipse(QRectF(4.5, 1.5, 8, 8));
    painter.setPen(Qt::NoPen);
    // A translucent white spot in the upper left makes the disc look round.
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawEllipse(QRectF(6, 3, 3, 2.5));
    return image;
}

RichText::TableLook outerLook()
{
    RichText::TableLook look;
    look.color = Qt::white;
    look.borderColor = look.cellBorderColor = Grey;
    look.bestWidth = -100;
    look.borderWidth = 0;
    look.borderVSpacing = look.borderHSpacing = 0;
    look.cellBorderWidth = 0;
    look.cellPadding = 2;
    look.cellVSpacing = look.cellHSpacing = 0;
    return look;
}

// Starts from outerLook, as agendaLook does, so a change made there reaches all three tables
// unless it is overridden here.
RichText::TableLook headingLook()
{
    RichText::TableLook look = outerLook();
    look.color = HeadingColor;
    look.borderWidth = 1;
    return look;
}

RichText::TableLook agendaLook()
{
    RichText::TableLook look = outerLook();
    look.borderWidth = 1;
    look.borderVSpacing = look.borderHSpacing = -1;
    look.cellBorderWidth = 1;
    look.cellVSpacing = look.cellHSpacing = -1;
    return look;
}

void build(const TodayAgenda &agenda, QTextDocument *document, bool boldOnlyHeadings)
{
    document->clear();
    RichText::prepareDocument(document);
    QTextCursor cursor(document);
    build(agenda, cursor, boldOnlyHeadings);
}

void build(const TodayAgenda &agenda, QTextCursor &cursor, bool boldOnlyHeadings)
{
    using namespace ReportStyles;
    // Binds the flag once, so that every style taken through this helper follows boldOnlyHeadings.
    auto style = [boldOnlyHeadings](int number) { return textStyle(number, boldOnlyHeadings); };
    const QTextBlockFormat paragraph = paragraphStyle(Paragraph);

    // Groups all insertions into one undo step and holds back layout work until endEditBlock. A
    // return added in between would leave the block open.
    cursor.beginEditBlock();
    cursor.setBlockFormat(paragraph);
    cursor.setBlockCharFormat(style(NormalText));
    cursor.insertText(QStringLiteral("  "), style(NormalText));
    cursor.insertText(plainLines(agenda.caption), style(ReportTitle));
    RichText::insertHorizontalLine(cursor, 1, Grey);
    cursor.insertBlock(paragraph, style(NormalText));
    cursor.insertBlock(paragraph, style(NormalText));
    cursor.insertText(QStringLiteral("  "), style(NormalText));
    cursor.insertText(plainLines(agenda.heading), style(Subheading));
    // The empty paragraph; Qt puts the table after it.
    cursor.insertBlock(paragraph, style(NormalText));

    QTextTable *outer = cursor.insertTable(2, 1, outerFormat(outerLook()));

    QTextTable *heading = insertNestedTable(outer, 0, 1, 1, outerFormat(headingLook()));
    fillCell(heading, 0, 0, agenda.section, style(Title));

    // Made at its final size: a table grown row by row costs time quadratic in its rows.
    const int rows = qMax(1, int(agenda.rows.size()));
    QTextTableFormat agendaFormat = outerFormat(agendaLook());
    // The overlapping borders of the look draw as collapsed borders.
    agendaFormat.setBorderCollapse(true);
    // Set after outerFormat, so that these values win over the spacing of -1 that the look
    // carries.
    agendaFormat.setCellSpacing(0);
    agendaFormat.setPadding(0);
    agendaFormat.setProperty(ReportStyles::NamesItsRows, true);
    agendaFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, SideColumnWidth),
                                            QTextLength(QTextLength::VariableLength, 0),
                                            QTextLength(QTextLength::FixedLength, SideColumnWidth)});
    QTextTable *table = insertNestedTable(outer, 1, rows, 3, agendaFormat);

    int dayStart = -1;
    // Merges the day cells from dayStart up to, but not including, end. With day texts at rows 0
    // and 3 of 5, reaching row 3 merges rows 0 to 2, and the call after the loop merges rows 3 and
    // 4. A day of one row needs no merge, and -1 means that no day has begun.
    auto closeDay = [table, &dayStart](int end) {
        if (dayStart >= 0 && end - dayStart > 1)
            table->mergeCells(dayStart, 0, end - dayStart, 1);
    };
    for (int i = 0; i < agenda.rows.size(); ++i) {
        const AgendaRow &row = agenda.rows.at(i);
        for (int c = 0; c < 3; ++c)
            emptyCell(table, i, c);
        // The right side of the entry and the left side of the time both go, since either one
        // alone would still draw a line between the two columns.
        hideBorder(table, i, 1, false);
        hideBorder(table, i, 2, true);
        RichText::setCellColor(table, i, 0, agendaDayColor(row.day));
        const QString day = agenda.dayText(row);
        // An empty day text means that the row belongs to the day above. The earlier day has to be
        // closed before dayStart moves on, or its first row would be lost.
        if (!day.isEmpty()) {
            closeDay(i);
            dayStart = i;
            fillCell(table, i, 0, day, style(Normal));
        }
        // Comes after the day handling, so a day without entries still shows its name and colour.
        if (row.text.isEmpty())
            continue;
        switch (row.kind) {
        case AgendaRow::Appointment: {
            const QTextCharFormat look = style(row.completed ? Completed : Normal);
            fillCell(table, i, 1, row.text, look);
            fillCell(table, i, 2, row.timeText, look);
            break;
        }
        case AgendaRow::Birthday: {
            // The picture goes in first and the text follows at the same cursor. Like the default
            // case, this one leaves the time column blank.
            QTextCursor cell = emptyCell(table, i, 1);
            RichText::insertPicture(cell, markerPicture(Marker::Blue));
            cell.insertText(plainLines(row.text), style(Birthday));
            break;
        }
        default:
            fillCell(table, i, 1, row.text, style(Normal));
            break;
        }
    }
    // The last day has no following day to close it.
    closeDay(int(agenda.rows.size()));

    // Nested tables were filled through cursors of their own, so the caller's cursor is moved by
    // hand out of the last cell and behind the outer table.
    cursor = outer->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.endEditBlock();
}

} // namespace TodayLayout
