/*
 * Turns an address-book record into a rich-text document, in two separate steps: reading the
 * record into an AddressDetails value, and laying that value out as a three-column table ahead of
 * the description. Building needs no database, only the details, the current day, the captions and
 * a locale. The table carries a private format property, by which the later width fitting finds it
 * again among tables that belong to the description. Building calls the fitting itself when the
 * document already has a text width; otherwise the columns keep their initial constraints until
 * the fitting is called.
 */
#include "workspace/addressdetailsdocument.h"

#include "addressbook/contactphoto.h"
#include "data/database.h"
#include "data/shownline.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextTable>

#include <cmath>

#include <algorithm>

namespace AddressDetailsDocument {

std::optional<int> ageOn(QDate birthday, QDate today)
{
    if (!birthday.isValid() || !today.isValid() || birthday > today)
        return std::nullopt;
    // QDate yields an invalid date for 29 February in a common year. Born 29 February 2000 and
    // asked on 28 February 2025, the birthday becomes 1 March 2025, still ahead, so 25 drops to
    // 24.
    QDate thisYear(today.year(), birthday.month(), birthday.day());
    if (!thisYear.isValid())
        thisYear = QDate(today.year(), 3, 1);
    int age = today.year() - birthday.year();
    if (today < thisYear)
        --age;
    return age;
}

ReadResult<std::optional<AddressDetails>> read(Database &db, qint64 id)
{
    using Result = ReadResult<std::optional<AddressDetails>>;
    const ReadResult<std::optional<Row>> read = db.readById(QStringLiteral("AddressBook"), id);
    if (read.failed())
        return Result::failure(read.error());
    // A lookup that succeeds without a row is a success holding an empty optional, so callers must
    // check for failure and for absence separately.
    if (!*read)
        return std::optional<AddressDetails>();
    const Row &row = **read;
    AddressDetails details;
    if (const std::optional<Moment> birthday = row.optionalMoment(QStringLiteral("Birthday")))
        details.birthday = birthday->date();
    // Left untouched for a NULL column, so that the array stays null, which is what photo() tests
    // for.
    if (!row.isNull(QStringLiteral("Photo")))
        details.photo = row.blob(QStringLiteral("Photo"));
    details.description = row.blob(QStringLiteral("Description"));
    const ReadResult<QList<Row>> fields = db.addressBookFields(id);
    if (fields.failed())
        return Result::failure(fields.error());
    // Empty fields are kept here because build() needs to know whether the record's first field
    // was empty.
    for (const Row &field : *fields)
        details.fields.append(
            {shownLine(field.text(QStringLiteral("FieldName"))), shownLine(field.text(QStringLiteral("Contents")))});
    return std::optional<AddressDetails>(std::move(details));
}

std::optional<QImage> photo(const QByteArray &stored)
{
    if (stored.isNull())
        return std::nullopt;
    // Decoded within the stored photo's limits, at most as wide as it is shown.
    const QImage image = ContactPhoto::decodeStored(stored, QSize(PhotoWidth, PhotoWidth * 8));
    if (image.isNull())
        return std::nullopt;
    return image;
}

namespace {

// Marks the details table among the tables of a description.
constexpr int DetailsTable = QTextFormat::UserProperty + 70;
constexpr int CellLeftPadding = 4;

QTextTable *detailsTable(QTextDocument *document)
{
    // Only direct children of the root frame are searched, which is where build() inserts the
    // table. A table without the property reads as false and is passed over.
    for (QTextFrame *frame : document->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame); table && table->format().boolProperty(DetailsTable))
            return table;
    return nullptr;
}

// The width the label column needs for its widest word, in the labels' own fonts.
qreal widestLabelWord(QTextTable *table)
{
    const QFont base = table->document()->defaultFont();
    qreal widest = 0;
    for (int r = 0; r < table->rows(); ++r) {
        const QTextTableCell cell = table->cellAt(r, 1);
        for (QTextBlock block = cell.firstCursorPosition().block();
             block.isValid() && block.position() <= cell.lastCursorPosition().position(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // A fragment's format may set only some font attributes; resolving against the
                // document's default font supplies the rest, so the measured font is complete.
                const QFontMetricsF metrics(fragment.charFormat().font().resolve(base));
                for (const QString &word : fragment.text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    widest = std::max(widest, metrics.horizontalAdvance(word));
            }
    }
    // The padding is part of the column's width and has to be added to the text. A widest word of
    // 61.3 gives 62 + 1 + 4 = 67.
    return std::ceil(widest) + 1 + CellLeftPadding;
}

void writeCell(QTextTable *table, int row, int column, const QStringList &lines, const QTextCharFormat &format)
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A cell already holds one empty block, so a new one is started only from the second line
        // on; otherwise the cell would open with a blank paragraph.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(lines.at(i), format);
    }
}

} // namespace

void build(QTextDocument *document, const AddressDetails &details, QDate today,
           const AddressDetailsLabels &labels, const QLocale &locale)
{
    using namespace RichText;
    document->clear();
    prepareDocument(document);
    // The description is loaded first so that its pictures stay with the document; the table and
    // the caption go in front of it.
    const bool describe = !details.description.isEmpty();
    if (describe)
        loadDocument(details.description, document);
    const QTextCharFormat heading = standardTextStyle(Heading);
    const QTextCharFormat normal = standardTextStyle(NormalText);
    const std::optional<QImage> picture = photo(details.photo);

    // The rows: the birthday rows, then the fields; the first field of the record takes the
    // first row when no birthday took it (an empty first field leaves it empty).
    struct Line
    {
        QString label;
        QStringList values;
    };
    // One blank row is there from the start, so the table never has zero rows, even for a record
    // without birthday or fields.
    QList<Line> rows{Line{}};
    const bool hasBirthday = details.birthday && details.birthday->isValid();
    if (labels.reminderForm) {
        rows[0].label = labels.birthday;
        if (hasBirthday) {
            const QDate birthday = *details.birthday;
            rows[0].values = QStringList{locale.toString(birthday, QLocale::ShortFormat)};
            QDate thisYear(today.year(), birthday.month(), birthday.day());
            if (!thisYear.isValid())
                thisYear = QDate(today.year(), 3, 1);
            // Unlike ageOn(), this counts the age reached this year even before the day. Born 10
            // May 1980, on 3 March 2025 it shows 45 under `ageWillBe`, where ageOn() gives 44.
            rows.append({today >= thisYear ? labels.age : labels.ageWillBe,
                         {QString::number(today.year() - birthday.year())}});
        }
    } else if (hasBirthday) {
        rows[0] = {labels.birthday, {locale.toString(*details.birthday, QLocale::ShortFormat)}};
        if (const std::optional<int> age = ageOn(*details.birthday, today))
            rows.append({labels.age, {QString::number(*age)}});
    }
    for (qsizetype i = 0; i < details.fields.size(); ++i) {
        const AddressDetails::Field &field = details.fields.at(i);
        if (field.contents.isEmpty())
            continue;
        QStringList lines = field.contents.split(QLatin1Char('\n'));
        for (QString &line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        const Line line{field.name, lines};
        // Tests the field's own index, not the number of rows written: if field 0 is empty and
        // skipped, field 1 is appended as the second row and the blank first row stays.
        if (i == 0 && rows.size() == 1 && rows[0].label.isEmpty() && rows[0].values.isEmpty())
            rows[0] = line;
        else
            rows.append(line);
    }
    if (picture)
        while (rows.size() < 5)
            rows.append(Line{});

    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    if (describe) {
        // Opens an empty paragraph before the description. The table goes in ahead of it, and the
        // paragraph is left between the two to take the caption; without it the caption would run
        // into the description's first paragraph.
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::Start);
    }
    QTextTableFormat format;
    format.setProperty(DetailsTable, true);
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellPadding(0);
    format.setCellSpacing(4);
    format.setMargin(2);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The photo column exists even without a photo, one pixel wide, so labels and values are
    // always columns 1 and 2.
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, picture ? PhotoWidth : 1),
                                      QTextLength(QTextLength::FixedLength, LabelWidth),
                                      QTextLength(QTextLength::VariableLength, 0)});
    QTextTable *table = cursor.insertTable(int(rows.size()), 3, format);
    const qreal labelAscent = QFontMetricsF(heading.font()).ascent();
    const qreal valueAscent = QFontMetricsF(normal.font()).ascent();
    // At most one of the two drops is above zero. With ascents of 11 for the label and 13 for the
    // value, the label moves down by 2 and the value by 0.
    const qreal labelDrop = std::max<qreal>(0, valueAscent - labelAscent);
    const qreal valueDrop = std::max<qreal>(0, labelAscent - valueAscent);
    for (int r = 0; r < rows.size(); ++r) {
        // Cells lie 4 pixels apart vertically and 8 across: the table spaces them by 4, the
        // label and value cells add 4 at their left.
        for (int c = 1; c <= 2; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setLeftPadding(CellLeftPadding);
            // The label's face and the value's differ: the one with the shorter ascent moves down,
            // so that both stand on one baseline.
            cellFormat.setTopPadding(c == 1 ? labelDrop : valueDrop);
            cell.setFormat(cellFormat);
        }
        if (!rows[r].label.isEmpty())
            writeCell(table, r, 1, {rows[r].label}, heading);
        if (!rows[r].values.isEmpty())
            writeCell(table, r, 2, rows[r].values, normal);
    }
    if (picture) {
        table->mergeCells(0, 0, int(rows.size()), 1);
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        insertPicture(cell, *picture);
    }
    if (describe) {
        // The table's last position lies in its last cell, so the next block is the empty
        // paragraph reserved above.
        QTextCursor after = table->lastCursorPosition();
        after.movePosition(QTextCursor::NextBlock);
        after.insertText(labels.description, heading);
    }
    // A document with no width set reports a negative one, which gives nothing to fit to.
    if (document->textWidth() > 0)
        fitColumns(document, document->textWidth());
}

void fitColumns(QTextDocument *document, qreal textWidth)
{
    QTextTable *table = detailsTable(document);
    if (!table || textWidth <= 0)
        return;
    QTextTableFormat format = table->format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    if (widths.size() != 3)
        return;
    // What the label and value columns share (their cells' padding included): the width less the
    // margins, the spacing around the three columns and the photo column.
    const qreal room = textWidth - 2 * document->documentMargin() - 2 * format.margin() - 4 * format.cellSpacing()
                       - widths[0].rawValue();
    // Starts from the constant, not the current width, so a narrowed label grows back when the
    // text widens. With a photo and a document margin of 4, a width of 300 leaves a room of 192:
    // the label gets 92 and the values 100. At 160 the room is 52, and a widest word needing 67
    // sets the label to 67.
    qreal label = LabelWidth;
    if (room < 2 * LabelWidth)
        label = std::min<qreal>(LabelWidth, std::max(widestLabelWord(table), room - LabelWidth));
    // An unchanged width returns early, sparing the document a new layout.
    if (widths[1].type() == QTextLength::FixedLength && qFuzzyCompare(widths[1].rawValue(), label))
        return;
    widths[1] = QTextLength(QTextLength::FixedLength, label);
    format.setColumnWidthConstraints(widths);
    // The format is a modified copy of the table's own, so the marking property survives and the
    // next call still finds the table.
    table->setFormat(format);
}

} // namespace AddressDetailsDocument
