// Writes the report templates the program ships into "<resource folder>/Templates.RPT":
//   ambrell_report_templates --output <folder>
// The files are made the same way on every run, so their bytes only change with this tool.

#include "reports/reporttemplate.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cstdio>
#include <functional>

namespace {

using Build = std::function<void(QTextCursor &)>;

const QColor markColor(255, 255, 160);

// A pointSize of 0 keeps the size that the standard style brings along.
QTextCharFormat look(int style, int pointSize = 0)
{
    QTextCharFormat format = RichText::standardTextStyle(style);
    if (pointSize > 0)
        format.setFontPointSize(pointSize);
    return format;
}

// Works on its own copy, so the caller's format stays without the background.
QTextCharFormat marked(QTextCharFormat format)
{
    format.setBackground(markColor);
    return format;
}

void placeholder(QTextCursor &cursor, const QString &tag, const QString &field, const QTextCharFormat &format)
{
    RichText::insertTaggedText(cursor, field, tag, marked(format));
}

// Runs one build function on a fresh document and returns the stored bytes. An empty function
// gives an empty array without making a document, which is how the templates here leave out their
// footer.
QByteArray section(const Build &build)
{
    if (!build)
        return {};
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    build(cursor);
    return RichText::saveDocument(&document);
}

// Ends with a new block, so what follows starts in its own paragraph. Its signature fits Build, so
// it also serves directly as a whole header section.
void title(QTextCursor &cursor)
{
    placeholder(cursor, RichText::reportTitleTag, QStringLiteral("Title"), look(RichText::Heading, 14));
    cursor.insertBlock();
}

// One row of cells of equal widths, each filled by `cell`.
void tableRow(QTextCursor &cursor, const QStringList &fields, const QList<int> &widths,
              const std::function<void(QTextCursor &, const QString &, int)> &cell, const QColor &color = {})
{
    // `widths` needs at least as many entries as `fields`, since both are read by the same column
    // index.
    QTextTable *table = RichText::insertStandardTable(cursor, 1, int(fields.size()));
    // The look is read, changed in its colour and set again, so its other settings survive.
    // Without a valid colour the row becomes white.
    RichText::TableLook tableLook = RichText::tableLook(table);
    tableLook.color = color.isValid() ? color : QColor(255, 255, 255);
    RichText::setTableLook(table, tableLook);
    for (int c = 0; c < fields.size(); ++c) {
        QTextTableCell tableCell = table->cellAt(0, c);
        // Starts from the cell's present format for the same reason: just the width property is
        // added to it.
        QTextTableCellFormat format = tableCell.format().toTableCellFormat();
        format.setProperty(RichText::CellBestWidth, widths.at(c));
        tableCell.setFormat(format);
        QTextCursor inCell = tableCell.firstCursorPosition();
        cell(inCell, fields.at(c), c);
    }
    // Leaves the table, so that the next insertion goes behind it and not into a cell. This makes
    // tableRow() fit for appending at the end of a document, not for inserting in the middle.
    cursor.movePosition(QTextCursor::End);
}

// The header holds the title and a tinted row of column captions. It must get the same fields and
// widths as listDetails(), or the captions would not stand above their values.
void listHeader(QTextCursor &cursor, const QStringList &fields, const QList<int> &widths)
{
    title(cursor);
    tableRow(cursor, fields, widths, [](QTextCursor &c, const QString &field, int) {
        placeholder(c, RichText::fieldNameTag, field, look(RichText::Heading));
    }, QColor(230, 240, 250));
}

// Lays out a single row for the values of one record; the captions are not repeated because they
// stand in the header.
void listDetails(QTextCursor &cursor, const QStringList &fields, const QList<int> &widths)
{
    tableRow(cursor, fields, widths, [](QTextCursor &c, const QString &field, int) {
        placeholder(c, RichText::fieldValueTag, field, look(RichText::NormalText));
    });
}

// "Caption: value" lines, then the long fields under their captions, then a rule.
void fullDetails(QTextCursor &cursor, const QStringList &lines, const QStringList &blocks)
{
    // `lines` must not be empty: its first field becomes a subheading without a caption. {"Title",
    // "Modified"} with the block {"Text"} gives the title value, then "Modified: value", then the
    // caption Text, its value below it, and the rule.
    placeholder(cursor, RichText::fieldValueTag, lines.first(), look(RichText::Subheading));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        cursor.insertBlock();
        placeholder(cursor, RichText::fieldNameTag, lines.at(i), look(RichText::Heading));
        // The separator gets its own format, so it does not take on the marked background of the
        // placeholder before it.
        cursor.insertText(QStringLiteral(": "), look(RichText::NormalText));
        placeholder(cursor, RichText::fieldValueTag, lines.at(i), look(RichText::NormalText));
    }
    for (const QString &block : blocks) {
        cursor.insertBlock();
        placeholder(cursor, RichText::fieldNameTag, block, look(RichText::Heading));
        cursor.insertBlock();
        placeholder(cursor, RichText::fieldValueTag, block, look(RichText::NormalText));
    }
    cursor.insertBlock();
    RichText::insertHorizontalLine(cursor, 1, QColor(128, 128, 128));
}

// One template to write: its file name inside the output folder, the owner and caption stored with
// it, and the functions that build its three sections. An empty function stands for an empty
// section.
struct Shipped
{
    QString file;
    QString owner;
    QString caption;
    Build header;
    Build details;
    Build footer;
};

QList<Shipped> shippedTemplates()
{
    // Each list of columns pairs with its list of widths by position, so a column added to one
    // needs an entry in the other. Header and details use the same pair.
    const QStringList passwordColumns{"Title", "Location", "User Name", "Account ID"};
    const QList<int> passwordWidths{180, 200, 140, 140};
    const QStringList noteColumns{"Title", "Modified"};
    const QList<int> noteWidths{460, 160};
    const QStringList addressColumns{"Title", "EMail", "Birthday"};
    const QList<int> addressWidths{240, 240, 120};
    const QStringList appointmentColumns{"Title", "Begin Date", "Begin Time", "End Date", "End Time", "Completion"};
    const QList<int> appointmentWidths{200, 80, 60, 80, 60, 70};
    // The functions that use the column lists capture them by value, because main() runs them
    // after this function has returned and its locals are gone.
    return {
        {"AddressBook1.rep", ReportTemplates::addressBookOwner, "Address Book - cards", title,
         [](QTextCursor &c) {
             // No long fields are passed, so this part ends with a rule right after the birthday.
             // The custom fields and the uncaptioned values follow below it, and a second rule
             // closes the card.
             fullDetails(c, {"Title", "EMail", "Birthday"}, {});
             c.insertBlock();
             // The custom fields: one row per field of the record.
             tableRow(c, {"AllAddFields", "AllAddFields"}, {200, 400}, [](QTextCursor &cell, const QString &field, int column) {
                 // Both cells carry the same field; the column alone decides whether its name or
                 // its value is shown.
                 const bool name = column == 0;
                 placeholder(cell, name ? RichText::fieldNameTag : RichText::fieldValueTag, field,
                             look(name ? RichText::Heading : RichText::NormalText));
             });
             c.insertBlock();
             placeholder(c, RichText::fieldValueTag, "Photo", look(RichText::NormalText));
             c.insertBlock();
             placeholder(c, RichText::fieldValueTag, "Internet", look(RichText::NormalText));
             c.insertBlock();
             placeholder(c, RichText::fieldValueTag, "Description", look(RichText::NormalText));
             c.insertBlock();
             RichText::insertHorizontalLine(c, 1, QColor(128, 128, 128));
         },
         {}},
        {"AddressBook2.rep", ReportTemplates::addressBookOwner, "Address Book - list",
         [=](QTextCursor &c) { listHeader(c, addressColumns, addressWidths); },
         [=](QTextCursor &c) { listDetails(c, addressColumns, addressWidths); }, {}},
        {"Appointments1.rep", ReportTemplates::appointmentsOwner, "Appointments - list",
         [=](QTextCursor &c) { listHeader(c, appointmentColumns, appointmentWidths); },
         [=](QTextCursor &c) { listDetails(c, appointmentColumns, appointmentWidths); }, {}},
        {"Appointments2.rep", ReportTemplates::appointmentsOwner, "Appointments - details", title,
         [](QTextCursor &c) {
             // Description goes in as a block, so its text starts in a paragraph of its own below
             // the caption instead of following a colon.
             fullDetails(c, {"Title", "Begin Date", "Begin Time", "End Date", "End Time", "Priority", "Completion"},
                         {"Description"});
         },
         {}},
        {"Notes1.rep", ReportTemplates::notesOwner, "Notes - full text", title,
         [](QTextCursor &c) { fullDetails(c, {"Title", "Modified"}, {"Text"}); }, {}},
        {"Notes2.rep", ReportTemplates::notesOwner, "Notes - titles",
         [=](QTextCursor &c) { listHeader(c, noteColumns, noteWidths); },
         [=](QTextCursor &c) { listDetails(c, noteColumns, noteWidths); }, {}},
        {"Passwords1.rep", ReportTemplates::passwordsOwner, "Passwords - list without passwords",
         [=](QTextCursor &c) { listHeader(c, passwordColumns, passwordWidths); },
         [=](QTextCursor &c) { listDetails(c, passwordColumns, passwordWidths); }, {}},
        {"Passwords2.rep", ReportTemplates::passwordsOwner, "Passwords - full", title,
         [](QTextCursor &c) {
             // The password itself appears in this template; the columns of the list template
             // above leave it out.
             fullDetails(c, {"Title", "Location", "User Name", "Account ID", "Password"}, {"Description"});
         },
         {}},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QGuiApplication, which loads its platform plugin when it is
    // constructed. The offscreen plugin lets the tool run on a machine without a display; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const qsizetype at = args.indexOf(QStringLiteral("--output"));
    // Also catches --output as the last argument, with no folder behind it.
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: ambrell_report_templates --output <folder>\n");
        return 2;
    }
    const QString folder = args.at(at + 1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    for (const Shipped &shipped : shippedTemplates()) {
        // The build functions run here, once the application object exists, which Qt needs for
        // fonts and text layout.
        const ReportTemplate made{shipped.owner, shipped.caption, section(shipped.header), section(shipped.details),
                                  section(shipped.footer)};
        QString error;
        if (!ReportTemplates::write(QDir(folder).filePath(shipped.file), made, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(shipped.file), qPrintable(error));
            // Stops at the first failure; templates written before it stay in the folder.
            return 1;
        }
    }
    return 0;
}
