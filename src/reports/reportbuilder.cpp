#include "reports/reportbuilder.h"

#include "reports/reportstyles.h"
#include "reports/reporttemplate.h"
#include "richtext/documentdrop.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "shell/texts.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <vector>
#include <optional>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

namespace {

// A document being assembled is never drawn; without this, every row joined to a long table
// would lay the whole table out again.
class NoLayout : public QAbstractTextDocumentLayout
{
public:
    explicit NoLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document) {}
    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

// Marks what a record brought into the report, so the end of the build restyles none of it.
constexpr int InsertedContent = QTextFormat::UserProperty + 61;

QTextCharFormat lookOf(QTextCharFormat format)
{
    format.clearProperty(RichText::ItemTag);
    format.clearProperty(RichText::ItemId);
    return format;
}

// A link in the look of the text it stands in (font and size: a cell's links print as its other
// text), with the colour and underline of the report's link style.
QTextCharFormat linkIn(const QTextCharFormat &look, const QTextCharFormat &linkStyle, const QString &target)
{
    QTextCharFormat link = look;
    link.clearBackground();
    link.setForeground(linkStyle.foreground());
    link.setUnderlineStyle(linkStyle.underlineStyle());
    link.setAnchor(true);
    link = RichText::withItemTag(link, target);
    link.setProperty(InsertedContent, true);
    return link;
}

// How far the text before `position` in its paragraph reaches: where the lines of a list after
// a caption ("Email: ") line up under the first.
qreal widthBefore(const QTextBlock &block, int position)
{
    qreal width = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() >= position)
            break;
        const QString text = fragment.text().left(position - fragment.position());
        width += QFontMetricsF(fragment.charFormat().font()).horizontalAdvance(text);
    }
    return width;
}

// Only such text may lose its background at the end of the build.
bool mayBeCleared(const QTextCharFormat &format)
{
    return !format.hasProperty(InsertedContent) && format.hasProperty(QTextFormat::BackgroundBrush);
}

// Qt works out a format's hash each time it is handed the format, unless the format's shared
// data holds it already; comparing with another format leaves it there. Formats written many
// times are primed once.
const QTextCharFormat &primed(const QTextCharFormat &format)
{
    static const QTextCharFormat other = [] {
        QTextCharFormat f;
        f.setProperty(QTextFormat::UserProperty + 62, true);
        return f;
    }();
    (void)(format == other);
    return format;
}

template <typename Visit>
void forEachFragment(QTextDocument *document, Visit visit)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            visit(it.fragment());
}

struct Span
{
    int position;
    int length;
    explicit Span(const QTextFragment &fragment) : position(fragment.position()), length(fragment.length()) {}
};

// Formats change no positions, so spans taken before stay valid.
void setSpanFormat(QTextDocument *document, const Span &span, const QTextCharFormat &format)
{
    QTextCursor cursor(document);
    cursor.setPosition(span.position);
    cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

// Gives every picture of `part` a name registered in `target`'s picture store; the pictures are
// those of `source`'s store (by default the part's own).
void adoptPictures(QTextDocument *part, QTextDocument *target, const QTextDocument *source = nullptr)
{
    if (!source)
        source = part;
    if (source == target || !PictureStore::find(source))
        return;
    QList<std::pair<Span, QTextImageFormat>> pictures;
    forEachFragment(part, [&](const QTextFragment &fragment) {
        if (fragment.charFormat().isImageFormat())
            pictures.append({Span(fragment), fragment.charFormat().toImageFormat()});
    });
    for (auto &[fragment, format] : pictures) {
        const QByteArray bytes = RichText::pictureBytes(source, format.name());
        if (bytes.isEmpty())
            continue;
        format.setName(PictureStore::of(target)->add(bytes));
        setSpanFormat(part, fragment, format);
    }
}

void markInserted(QTextDocument *part)
{
    QList<std::pair<Span, QTextCharFormat>> fragments;
    forEachFragment(part, [&](const QTextFragment &fragment) { fragments.append({Span(fragment), fragment.charFormat()}); });
    for (auto &[fragment, format] : fragments) {
        format.setProperty(InsertedContent, true);
        setSpanFormat(part, fragment, format);
    }
}

// The table the document begins with, if it begins with one.
QTextTable *leadingTable(QTextDocument *document)
{
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    if (frames.isEmpty())
        return nullptr;
    auto *table = qobject_cast<QTextTable *>(frames.first());
    return table && table->firstPosition() <= 1 ? table : nullptr;
}

bool cellExists(const QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    return cell.isValid() && cell.row() == row && cell.column() == column;
}

int firstRowCellCount(const QTextTable *table)
{
    int count = 0;
    for (int c = 0; c < table->columns(); ++c)
        count += cellExists(table, 0, c) ? 1 : 0;
    return count;
}

void collectTables(QTextFrame *frame, QList<QTextTable *> *tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables->append(table);
        collectTables(child, tables);
    }
}

QString cellText(QTextDocument *document, const QTextTableCell &cell)
{
    QTextCursor cursor(document);
    cursor.setPosition(cell.firstPosition());
    cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// The one placeholder filling a cell, if the cell holds "AllAddFields" and nothing else.
std::optional<RichText::TextItem> customFieldItem(QTextDocument *document, const QTextTableCell &cell,
                                                  const QList<RichText::TextItem> &items)
{
    static const QString allFields = QStringLiteral("AllAddFields");
    if (cellText(document, cell) != allFields)
        return std::nullopt;
    std::optional<RichText::TextItem> found;
    for (const RichText::TextItem &item : items) {
        if (item.position < cell.firstPosition() || item.position >= cell.lastPosition())
            continue;
        if (found)
            return std::nullopt;
        found = item;
    }
    if (!found || found->text != allFields || found->length != allFields.size())
        return std::nullopt;
    if (found->tag != RichText::fieldNameTag && found->tag != RichText::fieldValueTag)
        return std::nullopt;
    return found;
}

} // namespace

// A joined cell's contents, paragraph by paragraph: far cheaper than a fragment (a document of
// its own) per cell. The first paragraph takes the format of the cell it goes to.
struct ReportCellParagraph
{
    QTextBlockFormat format;
    QTextCharFormat separator;
    QList<std::pair<QString, QTextCharFormat>> runs;
};

static bool breaksParagraph(QChar c)
{
    // Qt's frame marks (U+FDD0, U+FDD1) too.
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar(0xfdd0)
        || c == QChar(0xfdd1);
}

// A paragraph that a cursor writes as Qt's copy would: in no list or other group, no state of its own.
static bool plainParagraph(const QTextBlock &block)
{
    return !block.textList() && block.userState() == -1 && block.blockFormat().objectIndex() == -1;
}

// Splits `text` where QTextCursor::insertText starts a new paragraph (CR LF as one break):
// `piece` gets each non-empty stretch between breaks, `lineEnd` each break, in order.
template <typename Piece, typename LineEnd>
static void splitParagraphs(const QString &text, Piece piece, LineEnd lineEnd)
{
    const auto stretch = [&text](qsizetype start, qsizetype end) {
        return start == 0 && end == text.size() ? text : text.mid(start, end - start);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = i;
        if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        if (!breaksParagraph(text.at(i)))
            continue;
        if (end > start)
            piece(stretch(start, end));
        lineEnd();
        start = i + 1;
    }
    if (start < text.size())
        piece(stretch(start, text.size()));
}

// `text` as QTextCursor::insertText writes it at the end of `paragraphs`: each line end starts a
// paragraph of the current one's format, its separator in `separator`.
static void writeText(QList<ReportCellParagraph> &paragraphs, const QString &text, const QTextCharFormat &format,
                      const QTextCharFormat &separator)
{
    splitParagraphs(
        text, [&](const QString &piece) { paragraphs.last().runs.append({piece, format}); },
        [&] { paragraphs.append(ReportCellParagraph{paragraphs.last().format, separator, {}}); });
}

// `text` in `look` as QTextCursor::insertText writes it, but without the look's background, which
// the end of the build takes from every filled placeholder's look anyway; the paragraph breaks keep
// the look, as there.
static void insertShownText(QTextCursor &cursor, const QString &text, const QTextCharFormat &look)
{
    if (!look.hasProperty(QTextFormat::BackgroundBrush)) {
        cursor.insertText(text, look);
        return;
    }
    QTextCharFormat shown = look;
    shown.clearBackground();
    const QTextBlockFormat block = cursor.blockFormat();
    splitParagraphs(
        text, [&](const QString &piece) { cursor.insertText(piece, shown); },
        [&] { cursor.insertBlock(block, look); });
}

// A details section that is one table row and nothing else, taken apart once: a copy of it that
// joins the table ending the report becomes its cells' paragraphs without a document of its own.
struct ReportRowTemplate
{
    struct Run
    {
        QString text;
        QTextCharFormat format;
        int placeholder = -1; // the placeholder the run is part of
        bool opens = false;   // its first run
        bool clearable = false; // written as it stands, it may lose its background at the build's end
    };
    struct Paragraph
    {
        QTextBlockFormat format;
        QTextCharFormat separator;
        QList<Run> runs;
    };
    struct Cell
    {
        int column;
        QTextCharFormat format;
        bool colourless;
        QList<Paragraph> paragraphs;
    };
    QTextTable *table = nullptr; // in the section's own document
    QList<RichText::TextItem> placeholders;
    QList<QTextCharFormat> looks; // each placeholder's format, less tag and id
    QList<QTextCharFormat> shown; // a set text in the look: without its background, as the build's end leaves it
    QList<QTextCharFormat> inserted; // the look of what a value brings in
    QList<Cell> cells;
    QColor color; // the table's own colour
    // Per placeholder: its look is already among those the build's end clears.
    mutable QList<bool> marked;

    static std::optional<ReportRowTemplate> of(QTextDocument *section)
    {
        ReportRowTemplate row;
        row.table = leadingTable(section);
        QTextTable *table = row.table;
        const QTextBlock last = section->lastBlock();
        if (!table || table->rows() != 1 || last.length() > 1 || last.position() != table->lastPosition() + 1
            || !table->childFrames().isEmpty() || section->rootFrame()->childFrames().size() != 1)
            return std::nullopt;
        for (const RichText::TextItem &item : RichText::taggedItems(section)) {
            if (!RichText::isReportPlaceholder(item))
                continue;
            QTextCursor at(section);
            at.setPosition(item.position + 1);
            row.placeholders.append(item);
            const QTextCharFormat look = lookOf(at.charFormat());
            row.looks.append(primed(look));
            QTextCharFormat shown = look;
            shown.clearBackground();
            row.shown.append(primed(shown));
            QTextCharFormat inserted = look;
            inserted.setProperty(InsertedContent, true);
            row.inserted.append(primed(inserted));
        }
        row.color = RichText::tableLook(table).color;
        row.marked.fill(false, row.placeholders.size());
        int placeholder = 0;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(0, c);
            if (cell.row() != 0 || cell.column() != c || cell.rowSpan() != 1 || cell.columnSpan() != 1)
                return std::nullopt;
            // A custom-fields table is expanded per record.
            if (cellText(section, cell) == QLatin1String("AllAddFields"))
                return std::nullopt;
            // Without its table's object index: compared with the report's cells' formats.
            QTextCharFormat format = cell.format();
            format.clearProperty(QTextFormat::ObjectIndex);
            Cell made{c, format, !RichText::cellColor(table, 0, c).isValid(), {}};
            for (QTextBlock block = section->findBlock(cell.firstPosition());
                 block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
                if (!plainParagraph(block))
                    return std::nullopt;
                Paragraph paragraph{block.blockFormat(), block.charFormat(), {}};
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    if (fragment.charFormat().objectIndex() != -1)
                        return std::nullopt;
                    Run run{fragment.text(), primed(fragment.charFormat()), -1, false, mayBeCleared(fragment.charFormat())};
                    while (placeholder < row.placeholders.size()
                           && row.placeholders.at(placeholder).position + row.placeholders.at(placeholder).length
                               <= fragment.position())
                        ++placeholder;
                    if (placeholder < row.placeholders.size()
                        && fragment.position() >= row.placeholders.at(placeholder).position) {
                        run.placeholder = placeholder;
                        run.opens = fragment.position() == row.placeholders.at(placeholder).position;
                    }
                    paragraph.runs.append(std::move(run));
                }
                made.paragraphs.append(std::move(paragraph));
            }
            row.cells.append(std::move(made));
        }
        return row;
    }
};

// Where the report is put together: straight into the target document, inside one edit block.
// Qt rescans every frame of a document at the end of each edit that adds frames, so appending
// copy by copy in edits of their own is quadratic; in one block it scans once, at the end. Until
// then the document's frame tree is stale (the tables themselves keep their cells), so the table
// ending the report is found from the character before its last paragraph. Rows joined to that
// table wait in a list until it grows once by all of them.
struct ReportBuilder::Assembly
{
    using Paragraph = ReportCellParagraph;

    struct Cell
    {
        int row;      // from the first joined row
        int column;
        QTextCharFormat format;
        QColor color; // the table colour the cell showed, to keep in the other table
        bool hasContent;
        QTextDocumentFragment content; // when the contents are not kept as paragraphs
        QList<Paragraph> paragraphs;
        int rowSpan;
        int columnSpan;
        bool groupHeading = false;   // a group's heading, joined as a row across the list
    };

    QTextDocument *report;
    bool fragmentCells;
    bool undo;
    QSizeF pageSize;
    std::optional<QTextCursor> editing;
    QTextTable *joinTo = nullptr;
    QList<Cell> joined;
    int joinedRows = 0;
    const QTextTable *joinedRow = nullptr; // the table of a row template known to match `joinTo`
    bool joinedClean = true; // the waiting rows hold no text the build's end may restyle
    // Stretches of the report (first and last position) holding no such text: the build's end
    // passes them by.
    QList<std::pair<int, int>> clean;
    const QTextTable *lookedAt = nullptr;  // the table whose colour `lookedAtColor` is
    QColor lookedAtColor;

    // A table's own colour; the report's tables keep their formats while it is built.
    QColor colorOf(const QTextTable *table)
    {
        if (table != lookedAt) {
            lookedAt = table;
            lookedAtColor = RichText::tableLook(table).color;
        }
        return lookedAtColor;
    }

    // Each section is read once; every use refills one working document with its contents (far
    // cheaper than reading it again or making a new document). A section with pictures is read
    // each time, its pictures being named in its own store.
    struct Section
    {
        QByteArray bytes;
        std::unique_ptr<QTextDocument> document;
        QTextDocumentFragment contents;
        std::unique_ptr<QTextDocument> work;
        bool empty = false;
        bool pictures = false;
        std::optional<std::optional<ReportRowTemplate>> row; // worked out on first use
    };
    std::vector<Section> sections;

    Section *sectionOf(const QByteArray &bytes)
    {
        auto found = std::find_if(sections.begin(), sections.end(), [&](const Section &s) { return s.bytes == bytes; });
        return found == sections.end() ? nullptr : &*found;
    }

    static std::unique_ptr<QTextDocument> scratch()
    {
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        document->setDocumentLayout(new NoLayout(document.get()));
        return document;
    }

    // Opens the edit on the emptied, prepared `target`. A null page size keeps its layout from
    // following the edit; restoring it at the end starts the layout's lazy pass afresh. The
    // build leaves no undo step.
    Assembly(QTextDocument *target, bool fragments)
        : report(target), fragmentCells(fragments), undo(target->isUndoRedoEnabled()), pageSize(target->pageSize())
    {
        report->setUndoRedoEnabled(false);
        if (!pageSize.isNull())
            report->setPageSize(QSizeF(0, 0));
        editing.emplace(report);
        editing->beginEditBlock();
    }

    // The table the header ends with: its rows head the rows the details add to it.
    QPointer<QTextTable> headed;
    int headingRows = 0;

    void noteHeadingRows()
    {
        flushJoined();
        headed = trailingTable();
        headingRows = headed ? headed->rows() : 0;
    }

    void finish()
    {
        flushJoined();
        // A list's column headings print again at the top of each page it goes on to (its groups
        // go on in tables of their own).
        if (headed && headingRows > 0
            && (headed->rows() > headingRows || listGoesOn)) {
            QTextTableFormat format = headed->format();
            format.setHeaderRowCount(headingRows);
            headed->setFormat(format);
        }
        editing->endEditBlock();
        editing.reset();
        if (!pageSize.isNull())
            report->setPageSize(pageSize);
        report->setUndoRedoEnabled(undo);
    }

    // The section afresh, to fill; valid until the section is asked for again. Null when it is
    // empty.
    QTextDocument *copyOf(const QByteArray &bytes)
    {
        auto found = std::find_if(sections.begin(), sections.end(), [&](const Section &s) { return s.bytes == bytes; });
        if (found == sections.end()) {
            Section section;
            section.bytes = bytes;
            section.document = scratch();
            section.empty = RichText::loadDocument(bytes, section.document.get()) == RichText::LoadResult::Empty;
            forEachFragment(section.document.get(), [&](const QTextFragment &fragment) {
                section.pictures = section.pictures || fragment.charFormat().isImageFormat();
            });
            sections.push_back(std::move(section));
            found = sections.end() - 1;
        }
        Section &section = *found;
        if (section.empty)
            return nullptr;
        if (section.pictures) {
            if (!section.work)
                section.work = scratch();
            if (RichText::loadDocument(bytes, section.work.get()) == RichText::LoadResult::Empty)
                return nullptr;
            return section.work.get();
        }
        if (!section.work) {
            section.work.reset(section.document->clone());
            section.work->setUndoRedoEnabled(false);
            section.work->setDocumentLayout(new NoLayout(section.work.get()));
            section.contents = QTextDocumentFragment(section.document.get());
            return section.work.get();
        }
        // As a clone is made: the contents, then the root frame's format; the document's own
        // settings stay from the first clone.
        QTextDocument *work = section.work.get();
        work->clear();
        if (PictureStore::find(work))
            PictureStore::of(work)->clear();
        QTextCursor(work).insertFragment(section.contents);
        work->rootFrame()->setFrameFormat(section.document->rootFrame()->frameFormat());
        return work;
    }

    // The table the report ends with: nothing but the closing empty paragraph after it.
    QTextTable *trailingTable() const
    {
        const QTextBlock last = report->lastBlock();
        if (last.length() > 1 || last.position() == 0)
            return nullptr;
        auto *table = qobject_cast<QTextTable *>(report->objectForFormat(last.charFormat()));
        return table && table->lastPosition() + 1 == last.position() ? table : nullptr;
    }

    // The best width of the first cell of the column that exists, going down (the rows waiting
    // to join included); 0 when none does.
    int columnWidth(const QTextTable *table, int column) const
    {
        for (int r = 0; r < table->rows(); ++r)
            if (cellExists(table, r, column))
                return table->cellAt(r, column).format().property(RichText::CellBestWidth).toInt();
        if (table == joinTo) {
            for (const Cell &cell : joined)
                if (cell.column == column)
                    return cell.format.property(RichText::CellBestWidth).toInt();
        }
        return 0;
    }

    bool columnsMatch(const QTextTable *previous, const QTextTable *next) const
    {
        // A table a list goes on in may begin with a group's heading: the list's own columns count.
        if (inList(previous))
            previous = headed;
        if (previous->columns() != next->columns() || firstRowCellCount(previous) != firstRowCellCount(next))
            return false;
        for (int c = 0; c < previous->columns(); ++c)
            if (columnWidth(previous, c) != columnWidth(next, c))
                return false;
        return true;
    }

    // The cell's contents as paragraphs, as inserting them as a fragment would write them; none
    // when they hold what that needs Qt's own copy for (frames, lists, block separators in text).
    static std::optional<QList<Paragraph>> paragraphsOf(QTextDocument *copy, const QTextTableCell &cell)
    {
        QList<Paragraph> paragraphs;
        const int end = cell.lastPosition();
        for (QTextBlock block = copy->findBlock(cell.firstPosition()); block.isValid() && block.position() <= end;
             block = block.next()) {
            if (!plainParagraph(block))
                return std::nullopt;
            Paragraph paragraph{block.blockFormat(), block.charFormat(), {}};
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QString text = fragment.text();
                if (fragment.charFormat().objectIndex() != -1 || std::any_of(text.begin(), text.end(), breaksParagraph))
                    return std::nullopt;
                paragraph.runs.append({text, fragment.charFormat()});
            }
            paragraphs.append(std::move(paragraph));
        }
        return paragraphs;
    }

    // Takes the rows of `next` (the copy's leading table) to join `previous`, and removes the
    // table from the copy. `across`: `next` is one cell that joins as a row spanning every column.
    void takeRows(QTextTable *previous, QTextTable *next, QTextDocument *copy, bool across = false)
    {
        const QColor previousColor = RichText::tableLook(previous).color;
        const QColor nextColor = RichText::tableLook(next).color;
        // A cell holding a frame of its own is copied by Qt.
        const bool asParagraphs = !fragmentCells && next->childFrames().isEmpty();
        joinTo = previous;
        for (int r = 0; r < next->rows(); ++r) {
            for (int c = 0; c < next->columns(); ++c) {
                if (!cellExists(next, r, c))
                    continue;
                const QTextTableCell from = next->cellAt(r, c);
                QTextCharFormat format = from.format();
                format.clearProperty(QTextFormat::ObjectIndex);
                Cell cell{joinedRows + r, c, format, {}, false, {}, {}, from.rowSpan(),
                          across ? previous->columns() : from.columnSpan(), across};
                // A cell without colour showed its table's colour: it keeps that look in the other table.
                if (nextColor != previousColor && !RichText::cellColor(next, r, c).isValid())
                    cell.color = nextColor;
                if (from.lastPosition() > from.firstPosition()) {
                    cell.hasContent = true;
                    std::optional<QList<Paragraph>> paragraphs;
                    if (asParagraphs)
                        paragraphs = paragraphsOf(copy, from);
                    if (paragraphs) {
                        cell.paragraphs = std::move(*paragraphs);
                    } else {
                        QTextCursor source(copy);
                        source.setPosition(from.firstPosition());
                        source.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
                        cell.content = QTextDocumentFragment(source);
                    }
                }
                joined.append(std::move(cell));
            }
        }
        joinedClean = false;
        joinedRows += next->rows();
        QTextCursor remove(copy);
        remove.setPosition(next->firstPosition() - 1);
        remove.setPosition(next->lastPosition() + 1, QTextCursor::KeepAnchor);
        remove.removeSelectedText();
        flushLongList();
    }

    // A list's rows join its tables a table at a time, as the report is made, not all at its end.
    void flushLongList()
    {
        if (joinTo && joinedRows >= ListTableRows && inList(joinTo))
            flushJoined();
    }

    // A row made without a copy joins `previous`.
    void joinRow(QTextTable *previous, const ReportRowTemplate &row, QList<Cell> cells)
    {
        joinTo = previous;
        joinedRow = row.table;
        for (Cell &cell : cells) {
            cell.row = joinedRows;
            joined.append(std::move(cell));
        }
        ++joinedRows;
        flushLongList();
    }

    static QTextCharFormat formatOf(const Cell &cell)
    {
        if (!cell.color.isValid())
            return cell.format;
        QTextCharFormat format = cell.format;
        format.setBackground(cell.color);
        return format;
    }

    // The format most cells of the first waiting row take, with how many take it; only a
    // one-cell format counts.
    std::pair<QTextCharFormat, int> commonFormat() const
    {
        QList<std::pair<QTextCharFormat, int>> counts;
        for (const Cell &cell : joined) {
            if (cell.row > 0)
                break;
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                continue;
            const QTextCharFormat format = formatOf(cell);
            auto found = std::find_if(counts.begin(), counts.end(), [&](const auto &c) { return c.first == format; });
            if (found == counts.end())
                counts.append({format, 1});
            else
                ++found->second;
        }
        std::pair<QTextCharFormat, int> best{{}, 0};
        for (const auto &count : std::as_const(counts))
            if (count.second > best.second)
                best = count;
        return best;
    }

    // Whether the waiting rows can grow `table` by splitting its last row (see growBySplitting),
    // and how many of their cells that spares a change of format.
    int splitSaving(const QTextTable *table, QList<QTextCharFormat> *columnFormats) const
    {
        const int k = table->rows();
        const int columns = table->columns();
        if (fragmentCells || joinedRows < 2)
            return 0;
        for (const Cell &cell : joined)
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                return 0;
        QTextCursor at(report);
        for (int c = 0; c < columns; ++c) {
            if (!cellExists(table, k - 1, c))
                return 0;
            const QTextTableCell cell = table->cellAt(k - 1, c);
            if (cell.rowSpan() != 1 || cell.columnSpan() != 1)
                return 0;
            // A paragraph in a list would have to leave it for the while.
            at.setPosition(cell.lastPosition());
            if (at.blockFormat().objectIndex() != -1)
                return 0;
            QTextCharFormat format = cell.format();
            format.clearProperty(QTextFormat::ObjectIndex);
            columnFormats->append(format);
        }
        int sharing = 0;
        for (const Cell &cell : joined) {
            if (cell.row > 0)
                break;
            sharing += formatOf(cell) == columnFormats->at(cell.column) ? 1 : 0;
        }
        return sharing * (joinedRows - 1);
    }

    // Grows `table` by the waiting rows, all but the last made by splitting cells of its last row
    // made to span them: a split cell's new cells start in its format (and its last paragraph's
    // format, the default for the while), where appended cells all start in one format.
    void growBySplitting(QTextTable *table)
    {
        const int k = table->rows();
        const int columns = table->columns();
        QList<int> firsts;
        QList<int> lasts;
        QList<QTextCharFormat> marks;
        QList<QTextBlockFormat> paragraphs;
        QTextCursor at(report);
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(k - 1, c);
            firsts.append(cell.firstPosition());
            lasts.append(cell.lastPosition());
            at.setPosition(cell.firstPosition());
            marks.append(at.blockCharFormat());
            at.setPosition(cell.lastPosition());
            paragraphs.append(at.blockFormat());
        }
        // Adding cells makes the table work its grid out again, spans included; the cells of
        // this row go below the spanning ones.
        table->appendRows(1);
        for (int c = 0; c < columns; ++c) {
            QTextCharFormat spanning = marks.at(c);
            spanning.setTableCellRowSpan(joinedRows);
            at.setPosition(firsts.at(c));
            at.setBlockCharFormat(spanning);
            if (paragraphs.at(c) != QTextBlockFormat()) {
                at.setPosition(lasts.at(c));
                at.setBlockFormat(QTextBlockFormat());
            }
        }
        for (int c = 0; c < columns; ++c)
            table->splitCell(k - 1, c, 1, 1);
        for (int c = 0; c < columns; ++c) {
            if (paragraphs.at(c) != QTextBlockFormat()) {
                at.setPosition(lasts.at(c));
                at.setBlockFormat(paragraphs.at(c));
            }
        }
    }

    // A list's table or one it goes on in.
    bool inList(const QTextTable *table) const
    {
        return headed && (table == headed || table->format().hasProperty(ReportStyles::ContinuedList));
    }

    // The waiting rows into their table. A list goes on in a new table every ListTableRows rows
    // (a group every GroupTableRows), as Qt lays a table out whole and one long table held the
    // report window and the printout until all of it was laid out. A group's heading row begins
    // a table of its own, as its heading row: printed, the layout keeps it with the group's first
    // row and repeats it at the top of each further page the group goes on to.
    void flushJoined()
    {
        if (!joinTo)
            return;
        if (!inList(joinTo)) {
            growJoined();
            return;
        }
        // Where the waiting rows start new tables: never inside a cell spanning rows.
        QList<int> cuts;
        QList<bool> headings;   // whether each cut is before a group's heading
        int rows = joinTo->rows();
        int spanEnd = 0;
        bool grouped = groupHeading.has_value();
        for (qsizetype i = 0; i < joined.size();) {
            const int row = joined.at(i).row;
            bool heading = false;
            int rowEnd = row + 1;
            for (; i < joined.size() && joined.at(i).row == row; ++i) {
                heading = heading || joined.at(i).groupHeading;
                rowEnd = std::max(rowEnd, row + joined.at(i).rowSpan);
            }
            grouped = grouped || heading;
            if (row >= spanEnd && rows > 0 && (heading || rows >= (grouped ? GroupTableRows : ListTableRows))) {
                cuts.append(row);
                headings.append(heading);
                rows = 0;
            }
            spanEnd = std::max(spanEnd, rowEnd);
            ++rows;
        }
        if (cuts.isEmpty()) {
            for (const Cell &cell : std::as_const(joined))
                if (cell.groupHeading)
                    groupHeading = cell;
            growJoined();
            return;
        }
        fixListColumns();
        const QList<Cell> waiting = std::move(joined);
        const int waitingRows = joinedRows;
        const bool waitingClean = joinedClean;
        QTextTable *table = joinTo;
        cuts.append(waitingRows);
        int from = 0;
        qsizetype next = 0;   // the waiting cells come row by row
        for (qsizetype k = 0; k < cuts.size(); ++k) {
            const int to = cuts.at(k);
            if (k > 0)
                table = newListTable();
            joined.clear();
            // A group going on past a cut is named again above its further rows.
            const bool continues = k > 0 && !headings.at(k - 1) && groupHeading;
            const int offset = continues ? 1 : 0;
            if (continues)
                joined.append(continuedHeading(*groupHeading));
            for (; next < waiting.size() && waiting.at(next).row < to; ++next) {
                joined.append(waiting.at(next));
                joined.last().row += offset - from;
                if (joined.last().groupHeading)
                    groupHeading = joined.last();
            }
            joinedRows = to - from + offset;
            joinedClean = waitingClean;
            from = to;
            if (joinedRows == 0)
                continue;
            joinTo = table;
            const qsizetype cleanBefore = clean.size();
            growJoined();
            if (k > 0) {
                // The row the table was made with goes.
                table->removeRows(0, 1);
                if (clean.size() > cleanBefore)
                    clean.last() = {table->cellAt(0, 0).firstPosition(), table->lastPosition()};
                if (headings.at(k - 1) || continues) {
                    QTextTableFormat format = table->format();
                    format.setHeaderRowCount(1);
                    table->setFormat(format);
                }
            }
        }
        joinTo = nullptr;
    }

    // The heading of the group whose rows are being joined.
    std::optional<Cell> groupHeading;

    // `heading` as the first row of a table its group goes on in.
    static Cell continuedHeading(Cell heading)
    {
        heading.row = 0;
        if (!heading.paragraphs.isEmpty() && !heading.paragraphs.last().runs.isEmpty()) {
            auto &runs = heading.paragraphs.last().runs;
            runs.append({QLatin1Char(' ') + uiText("Continued", "(continued)"), runs.last().second});
        }
        return heading;
    }

    static constexpr int ListTableRows = 60;
    // A group stays in one table as long as Qt lays such a table out in a moment: the layout
    // repeats its heading at the top of each page it goes on to, where a heading opening a
    // further table would stand wherever that table begins, mid-page too.
    static constexpr int GroupTableRows = 600;
    bool listColumnsFixed = false;
    bool listGoesOn = false;   // in tables after the first

    // A list in several tables keeps one geometry: its columns take the shares of their
    // headings' best widths (equal shares where those are missing).
    void fixListColumns()
    {
        if (listColumnsFixed)
            return;
        listColumnsFixed = true;
        QTextTableFormat format = headed->format();
        if (!format.columnWidthConstraints().isEmpty())
            return;
        const int columns = headed->columns();
        QList<int> widths;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = headed->cellAt(0, c);
            widths.append(cell.column() == c && cell.columnSpan() == 1
                              ? cell.format().property(RichText::CellBestWidth).toInt() : 0);
        }
        const bool known = std::all_of(widths.cbegin(), widths.cend(), [](int w) { return w > 0; });
        qreal total = 0;
        for (int &w : widths) {
            if (!known)
                w = 1;
            total += w;
        }
        QList<QTextLength> lengths;
        for (int w : std::as_const(widths))
            lengths.append(QTextLength(QTextLength::PercentageLength, 100.0 * w / total));
        format.setColumnWidthConstraints(lengths);
        headed->setFormat(format);
    }

    // A table at the end of the report that the list goes on in, made with one empty row.
    QTextTable *newListTable()
    {
        listGoesOn = true;
        QTextTableFormat format = headed->format();
        format.setHeaderRowCount(0);
        format.setProperty(ReportStyles::ContinuedList, true);
        QTextCursor at(report);
        at.setPosition(report->characterCount() - 1);
        return at.insertTable(1, headed->columns(), format);
    }

    // The waiting rows into their table, which grows once.
    void growJoined()
    {
        if (!joinTo)
            return;
        QTextTable *table = joinTo;
        const int k = table->rows();
        // Qt makes a cell far cheaper than it changes its format, so the table grows the way
        // that leaves the fewest cells to change.
        QList<QTextCharFormat> columnFormats;
        const int bySplitting = splitSaving(table, &columnFormats);
        // Appended cells all take the format of the table's closing mark: for the while, the
        // format most cells want.
        const auto [common, sharing] = commonFormat();
        const bool marked = !fragmentCells && sharing * joinedRows > 2 && sharing * joinedRows > bySplitting;
        // Splitting makes Qt work the table's grid out again once per column, each time about
        // what a change of format costs for every thirty cells of the table.
        const int cells = (k + joinedRows) * table->columns();
        const bool splitting = !marked && bySplitting > 2 * table->columns()
            && qint64(bySplitting) * 30 > qint64(table->columns()) * cells;
        int splitRows = 0;
        if (splitting) {
            growBySplitting(table);
            splitRows = joinedRows - 1;
        } else {
            QTextCursor closing(report);
            QTextCharFormat closingFormat;
            if (marked) {
                closing.setPosition(table->lastPosition() + 1);
                closingFormat = closing.blockCharFormat();
                QTextCharFormat mark = common;
                mark.setObjectType(QTextFormat::TableCellObject);
                closing.setBlockCharFormat(mark);
            }
            table->appendRows(joinedRows);
            if (marked) {
                closing.setPosition(table->lastPosition() + 1);
                closing.setBlockCharFormat(closingFormat);
            }
        }
        QTextCharFormat fresh = table->cellAt(k + joinedRows - 1, 0).format();
        fresh.clearProperty(QTextFormat::ObjectIndex);
        // Per column, the last format compared: rows made from one template share their formats,
        // and a format compared with itself costs nothing.
        struct Compared
        {
            QTextCharFormat format;
            bool known = false;
            bool split = false;
            bool differs = false;
        };
        QList<Compared> compared(table->columns());
        // Waiting cells that fill the new rows one by one in order follow one another in the
        // document: each begins one mark after where the one before ends.
        const int columns = table->columns();
        bool dense = joined.size() == qsizetype(joinedRows) * columns;
        for (qsizetype i = 0; dense && i < joined.size(); ++i) {
            const Cell &cell = joined.at(i);
            dense = cell.row == i / columns && cell.column == i % columns && cell.rowSpan == 1 && cell.columnSpan == 1;
        }
        int next = -1;
        bool merges = false;
        for (const Cell &cell : std::as_const(joined))
            merges = merges || cell.rowSpan > 1 || cell.columnSpan > 1;
        const int grownFrom = joinedClean && !merges && !fragmentCells ? table->cellAt(k, 0).firstPosition() : -1;
        QTextCursor target(report);
        for (const Cell &cell : std::as_const(joined)) {
            QTextTableCell to;
            if (next < 0)
                to = table->cellAt(k + cell.row, cell.column);
            const int first = next < 0 ? to.firstPosition() : next;
            const QTextCharFormat format = formatOf(cell);
            const bool split = cell.row < splitRows;
            Compared &last = compared[cell.column];
            if (!last.known || last.split != split || last.format != format)
                last = {format, true, split, (split ? columnFormats.at(cell.column) : fresh) != format};
            if (last.differs) {
                if (!to.isValid())
                    to = table->cellAt(k + cell.row, cell.column);
                to.setFormat(format);
            }
            if (!cell.hasContent) {
                next = dense ? first + 1 : -1;
                continue;
            }
            target.setPosition(first);
            if (cell.paragraphs.isEmpty()) {
                target.insertFragment(cell.content);
            } else {
                for (qsizetype i = 0; i < cell.paragraphs.size(); ++i) {
                    const Paragraph &paragraph = cell.paragraphs.at(i);
                    if (i > 0)
                        target.insertBlock(paragraph.format, paragraph.separator);
                    for (const auto &[text, format] : paragraph.runs)
                        target.insertText(text, format);
                }
            }
            next = dense ? target.position() + 1 : -1;
        }
        for (const Cell &cell : std::as_const(joined))
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                table->mergeCells(k + cell.row, cell.column, cell.rowSpan, cell.columnSpan);
        // Only the end of the report grows: the stretch keeps its place.
        if (grownFrom >= 0)
            clean.append({grownFrom, table->lastPosition()});
        joinedClean = true;
        joined.clear();
        joinedRows = 0;
        joinTo = nullptr;
        joinedRow = nullptr;
    }

    // A group's heading. One that is a single cell and nothing else, after a table of more
    // columns, joins that table as a row across all of them: a list keeps one column geometry,
    // and its heading rows, through all its groups.
    // False when the heading joined the list's table as a row.
    bool appendHeading(QTextDocument *copy, ReportBuilder::Begins begins)
    {
        QTextTable *next = leadingTable(copy);
        QTextTable *previous = next ? trailingTable() : nullptr;
        if (previous && previous->columns() > 1 && next->rows() == 1 && next->columns() == 1
            && copy->lastBlock().length() == 1 && next->lastPosition() + 1 == copy->lastBlock().position()) {
            adoptPictures(copy, report);
            takeRows(previous, next, copy, true);
            return false;
        }
        return append(copy, begins);
    }

    // False when nothing was appended as a section of its own (rows joined a table, or empty).
    bool append(QTextDocument *copy, ReportBuilder::Begins begins = ReportBuilder::Begins::Unmarked)
    {
        adoptPictures(copy, report);
        if (QTextTable *next = leadingTable(copy)) {
            if (QTextTable *previous = trailingTable(); previous && columnsMatch(previous, next)) {
                takeRows(previous, next, copy);
                // What follows the joined rows is no section's beginning.
                begins = ReportBuilder::Begins::Unmarked;
                if (copy->isEmpty() && !leadingTable(copy))
                    return false;
            }
        }
        flushJoined();
        QTextCursor cursor(report);
        cursor.setPosition(report->characterCount() - 1);
        // Each section starts a paragraph of its own.
        if (report->lastBlock().length() > 1)
            cursor.insertBlock();
        if (copy->isEmpty() && !leadingTable(copy))
            return false;
        const int start = cursor.position();
        const bool table = leadingTable(copy);
        cursor.insertFragment(QTextDocumentFragment(copy));
        if (begins != ReportBuilder::Begins::Unmarked)
            markBeginning(start, table, begins == ReportBuilder::Begins::Record);
        return true;
    }

    // The first paragraph, or the top-level table, of a copy inserted at `start`.
    void markBeginning(int start, bool table, bool record)
    {
        if (table) {
            QTextFrame *frame = report->frameAt(start + 1);
            while (frame && frame->parentFrame() && frame->parentFrame() != report->rootFrame())
                frame = frame->parentFrame();
            if (!frame || frame == report->rootFrame())
                return;
            QTextFrameFormat format = frame->frameFormat();
            format.setProperty(ReportStyles::SectionBegins, record);
            frame->setFrameFormat(format);
            return;
        }
        QTextBlockFormat format;
        format.setProperty(ReportStyles::SectionBegins, record);
        QTextCursor(report->findBlock(start)).mergeBlockFormat(format);
    }
};

ReportBuilder::ReportBuilder(ReportFieldSource &source) : m_source(source) {}

void ReportBuilder::setProgress(std::function<void(int)> started, std::function<void(int)> advanced)
{
    m_started = std::move(started);
    m_advanced = std::move(advanced);
}

void ReportBuilder::appendDocument(QTextCursor &cursor, QTextDocument *part)
{
    insertDocument(cursor, part, part);
}

void ReportBuilder::insertDocument(QTextCursor &cursor, QTextDocument *part, const QTextDocument *pictures)
{
    if (part->isEmpty() && !leadingTable(part))
        return;
    QTextDocument *document = cursor.document();
    {
        // Renaming the pictures changes formats only: a part with a layout of its own must not lay
        // itself out again for each picture.
        const QSizeF partPage = part->pageSize();
        const bool idle = dynamic_cast<NoLayout *>(part->documentLayout()) || partPage.isNull();
        if (!idle)
            part->setPageSize(QSizeF(0, 0));
        adoptPictures(part, document, pictures);
        if (!idle)
            part->setPageSize(partPage);
    }
    if (dynamic_cast<NoLayout *>(document->documentLayout())) {
        cursor.insertFragment(QTextDocumentFragment(part));
        return;
    }
    // A null page size keeps the layout from following the insertion; restoring it starts the
    // layout's lazy pass, which lays out only what is shown first.
    const QSizeF pageSize = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    cursor.insertFragment(QTextDocumentFragment(part));
    document->setPageSize(pageSize);
}

void ReportBuilder::build(const ReportTemplate &reportTemplate, QTextDocument *target)
{
    m_stopped = false;
    m_markedLooks.clear();
    target->clear();
    RichText::prepareDocument(target);
    Assembly report(target, m_fragmentCells);
    appendSection(reportTemplate.header, report);
    report.noteHeadingRows();
    const int records = m_source.recordCount();
    if (m_started)
        m_started(records);
    for (int i = 0; i < records; ++i) {
        m_source.setRecord(i);
        appendSection(reportTemplate.details, report, Begins::Record);
        if (m_advanced)
            m_advanced(i + 1);
        if (stopping())
            break;
    }
    finishReport(reportTemplate, report);
}

bool ReportBuilder::stopping()
{
    m_stopped = m_stopped || (m_stop && m_stop());
    return m_stopped;
}

void ReportBuilder::finishReport(const ReportTemplate &reportTemplate, Assembly &report)
{
    // The last steps of a long report take a tenth of a second each: the loop turns between them,
    // and a stop asked for meanwhile is still taken.
    if (!m_stopped) {
        appendSection(reportTemplate.footer, report, Begins::OtherSection);
        report.flushJoined();
        if (!stopping())
            clearMarkedLooks(report.report, report.clean);
    }
    if (m_stopped) {
        report.joined.clear();
        report.joinTo = nullptr;
        report.headed = nullptr;
        dropBuilt(report);
        report.finish();
        report.report->clear();
        RichText::prepareDocument(report.report);
        return;
    }
    report.finish();
}

// What a stopped build made goes from the end a stride at a time, still within the build's one
// edit, the stop callback asked between strides (the loop turns there). Closed over the whole
// report, the edit would have Qt's layout, its frame scan and whatever watches the document walk
// all of it in one turn, and then clearing it another.
void ReportBuilder::dropBuilt(Assembly &report)
{
    DocumentDrop drop(*report.editing);
    while (!drop.step(0))
        if (m_stop)
            m_stop();
}

void ReportBuilder::appendSection(const QByteArray &section, Assembly &report, Begins begins)
{
    if (section.isEmpty())
        return;
    // A one-row section joining the report's last table is written into the waiting rows; a
    // record with a value only a copy can hold is filled in a copy with the values read.
    QList<ReportValue> values;
    if (Assembly::Section *known = report.sectionOf(section); known && !m_fragmentCells && !known->empty
                                                               && !known->pictures) {
        if (!known->row)
            known->row = ReportRowTemplate::of(known->document.get());
        if (*known->row && appendRow(**known->row, report, &values))
            return;
    }
    QTextDocument *copy = report.copyOf(section);
    if (!copy)
        return;
    fill(copy, values.isEmpty() ? nullptr : &values);
    appendCopy(copy, report, begins);
}

bool ReportBuilder::appendRow(const ReportRowTemplate &row, Assembly &report, QList<ReportValue> *values)
{
    // While rows wait for their table, the report ends with it.
    QTextTable *previous = report.joinTo ? report.joinTo : report.trailingTable();
    if (!previous || (!(previous == report.joinTo && report.joinedRow == row.table) && !report.columnsMatch(previous, row.table)))
        return false;
    // From the last, as a copy's fill asks for them.
    values->resize(row.placeholders.size());
    for (qsizetype i = row.placeholders.size() - 1; i >= 0; --i)
        (*values)[i] = valueOf(row.placeholders.at(i).text, row.placeholders.at(i).tag);
    for (const ReportValue &value : std::as_const(*values)) {
        if (value.kind == ReportValue::Kind::Document)
            return false;
        if (value.kind == ReportValue::Kind::LinkList)
            for (const auto &[text, target] : value.links)
                if (text.isEmpty() || std::any_of(text.begin(), text.end(), breaksParagraph))
                    return false;
    }
    for (qsizetype i = 0; i < values->size(); ++i) {
        if (values->at(i).kind == ReportValue::Kind::Keep || row.marked.at(i))
            continue;
        row.marked[i] = true;
        if (!m_markedLooks.contains(row.looks.at(i)))
            m_markedLooks.append(row.looks.at(i));
    }
    const QColor previousColor = report.colorOf(previous);
    const QColor &nextColor = row.color;
    QList<Assembly::Cell> cells;
    cells.reserve(row.cells.size());
    for (const ReportRowTemplate::Cell &from : row.cells) {
        Assembly::Cell cell{0, from.column, from.format, {}, false, {}, {}, 1, 1};
        if (nextColor != previousColor && from.colourless)
            cell.color = nextColor;
        QList<ReportCellParagraph> &paragraphs = cell.paragraphs;
        paragraphs.reserve(from.paragraphs.size());
        for (const ReportRowTemplate::Paragraph &paragraph : from.paragraphs) {
            paragraphs.append(ReportCellParagraph{paragraph.format, paragraph.separator, {}});
            for (const ReportRowTemplate::Run &run : paragraph.runs) {
                if (run.placeholder < 0 || values->at(run.placeholder).kind == ReportValue::Kind::Keep) {
                    paragraphs.last().runs.append({run.text, run.format});
                    report.joinedClean = report.joinedClean && !run.clearable;
                }
                else if (run.opens)
                    writeValue(paragraphs, values->at(run.placeholder), row, run.placeholder, report.report);
            }
        }
        int length = int(paragraphs.size()) - 1;
        for (const ReportCellParagraph &paragraph : std::as_const(paragraphs))
            for (const auto &[text, format] : paragraph.runs)
                length += int(text.size());
        cell.hasContent = length > 0;
        if (!cell.hasContent)
            paragraphs.clear();
        cells.append(std::move(cell));
    }
    report.joinRow(previous, row, std::move(cells));
    return true;
}

void ReportBuilder::writeValue(QList<ReportCellParagraph> &paragraphs, const ReportValue &value,
                               const ReportRowTemplate &row, int placeholder, QTextDocument *report) const
{
    // What insertValue() writes, in the report's own terms. A set text's look loses its
    // background at the end of the build anyway: it is written without.
    const QTextCharFormat &look = row.looks.at(placeholder);
    const QTextCharFormat &shown = row.shown.at(placeholder);
    const QTextCharFormat &inserted = row.inserted.at(placeholder);
    const auto linkFormat = [&](const QString &target) { return linkIn(look, m_linkFormat, target); };
    switch (value.kind) {
    case ReportValue::Kind::Keep:
    case ReportValue::Kind::Document:
        break;
    case ReportValue::Kind::Text:
        writeText(paragraphs, value.text, shown, look);
        break;
    case ReportValue::Kind::PlainText: {
        QString text = value.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        writeText(paragraphs, text, shown, look);
        break;
    }
    case ReportValue::Kind::Picture:
        if (PictureStore::isPng(value.bytes) && PictureStore::isKept(value.bytes)) {
            QTextImageFormat picture;
            picture.setName(PictureStore::of(report)->add(value.bytes));
            picture.setVerticalAlignment(QTextCharFormat::AlignBaseline);
            paragraphs.last().runs.append({QString(QChar::ObjectReplacementCharacter), picture});
        }
        break;
    case ReportValue::Kind::Link: {
        const QTextCharFormat link = linkFormat(value.target);
        writeText(paragraphs, value.text, link, link);
        break;
    }
    case ReportValue::Kind::LinkList: {
        // Each paragraph after the first is opened in the format of the text before it, and
        // starts where the first line does, past any caption before it.
        QTextCharFormat before;
        QTextBlockFormat next = paragraphs.last().format;
        qreal caption = 0;
        for (const auto &[text, format] : std::as_const(paragraphs.last().runs))
            caption += QFontMetricsF(format.font()).horizontalAdvance(text);
        if (const qreal shift = next.textIndent() + caption; shift != 0) {
            next.setLeftMargin(next.leftMargin() + shift);
            next.setTextIndent(0);
        }
        for (qsizetype i = 0; i < value.links.size(); ++i) {
            if (i > 0) {
                before.clearProperty(QTextFormat::ObjectType);
                paragraphs.append(ReportCellParagraph{next, before, {}});
            }
            const auto &[text, target] = value.links.at(i);
            before = target.isEmpty() ? inserted : linkFormat(target);
            paragraphs.last().runs.append({text, before});
        }
        break;
    }
    }
}

void ReportBuilder::appendCopy(QTextDocument *copy, Assembly &report, Begins begins)
{
    report.append(copy, begins);
}

void ReportBuilder::build(const ReportTemplate &reportTemplate, QTextDocument *target, const ReportGroups &groups)
{
    m_stopped = false;
    m_markedLooks.clear();
    target->clear();
    RichText::prepareDocument(target);
    Assembly report(target, m_fragmentCells);
    if (groups.count > 0 && groups.open(0) > 0)
        m_source.setRecord(0);
    appendSection(reportTemplate.header, report);
    report.noteHeadingRows();
    if (m_started)
        m_started(groups.count);
    for (int group = 0; group < groups.count; ++group) {
        const int records = groups.open(group);
        bool headed = false;
        if (records > 0 && groups.heading) {
            QTextDocument heading;
            heading.setUndoRedoEnabled(false);
            heading.setDocumentLayout(new NoLayout(&heading));
            RichText::prepareDocument(&heading);
            groups.heading(&heading);
            // A group's heading begins its first record, so that the two stay together.
            headed = report.appendHeading(&heading, Begins::Record);
        }
        for (int i = 0; i < records; ++i) {
            m_source.setRecord(i);
            appendSection(reportTemplate.details, report, i == 0 && headed ? Begins::Unmarked : Begins::Record);
        }
        if (m_advanced)
            m_advanced(group + 1);
        if (stopping())
            break;
    }
    finishReport(reportTemplate, report);
}

void ReportBuilder::fill(QTextDocument *copy, const QList<ReportValue> *values)
{
    if (const auto fields = m_source.customFields())
        expandCustomFieldTables(copy, *fields);
    QList<RichText::TextItem> placeholders;
    for (const RichText::TextItem &item : RichText::taggedItems(copy))
        if (RichText::isReportPlaceholder(item))
            placeholders.append(item);
    if (values && values->size() != placeholders.size())
        values = nullptr;
    // From the last so the positions of the earlier ones hold; what a value inserts is never
    // looked at again.
    for (qsizetype i = placeholders.size() - 1; i >= 0; --i) {
        const RichText::TextItem &item = placeholders.at(i);
        substitute(copy, item.position, item.length, values ? values->at(i) : valueOf(item.text, item.tag));
    }
}

void ReportBuilder::expandCustomFieldTables(QTextDocument *copy, const QList<std::pair<QString, QString>> &fields)
{
    QList<QTextTable *> tables;
    collectTables(copy->rootFrame(), &tables);
    // From the last, so the tables before keep their places.
    std::sort(tables.begin(), tables.end(),
              [](QTextTable *a, QTextTable *b) { return a->firstPosition() > b->firstPosition(); });
    const QList<RichText::TextItem> items = RichText::taggedItems(copy);
    for (QTextTable *table : tables) {
        if (table->rows() != 1 || table->columns() != 2 || !cellExists(table, 0, 0) || !cellExists(table, 0, 1)
            || table->cellAt(0, 0).columnSpan() != 1)
            continue;
        const auto left = customFieldItem(copy, table->cellAt(0, 0), items);
        const auto right = customFieldItem(copy, table->cellAt(0, 1), items);
        if (!left || !right || left->tag == right->tag)
            continue;
        if (fields.isEmpty()) {
            QTextCursor remove(copy);
            remove.setPosition(table->firstPosition() - 1);
            remove.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
            remove.removeSelectedText();
            continue;
        }
        const int nameColumn = left->tag == RichText::fieldNameTag ? 0 : 1;
        const auto lookAt = [&](int position) {
            QTextCursor at(copy);
            at.setPosition(position + 1);
            return lookOf(at.charFormat());
        };
        const QTextCharFormat nameLook = lookAt(nameColumn == 0 ? left->position : right->position);
        const QTextCharFormat valueLook = lookAt(nameColumn == 0 ? right->position : left->position);
        for (const QTextCharFormat &look : {nameLook, valueLook})
            if (!m_markedLooks.contains(look))
                m_markedLooks.append(look);
        table->appendRows(int(fields.size()) - 1);
        for (int r = 0; r < fields.size(); ++r) {
            QString contents = fields.at(r).second;
            contents.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            const std::pair<int, std::pair<QString, QTextCharFormat>> cells[] = {
                {nameColumn, {fields.at(r).first, nameLook}}, {1 - nameColumn, {contents, valueLook}}};
            for (const auto &[column, content] : cells) {
                const QTextTableCell cell = table->cellAt(r, column);
                QTextCursor cursor(copy);
                cursor.setPosition(cell.firstPosition());
                cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                insertShownText(cursor, content.first, content.second);
            }
        }
    }
}

ReportValue ReportBuilder::valueOf(const QString &text, const QString &tag) const
{
    if (tag == RichText::reportTitleTag)
        return ReportValue::plain(m_source.reportTitle());
    if (tag == RichText::fieldNameTag)
        return ReportValue::plain(m_source.fieldCaption(text));
    return m_source.fieldValue(text);
}

void ReportBuilder::substitute(QTextDocument *copy, int position, int length, const ReportValue &value)
{
    if (value.kind == ReportValue::Kind::Keep)
        return;
    QTextCursor cursor(copy);
    cursor.setPosition(position + 1);
    const QTextCharFormat look = lookOf(cursor.charFormat());
    if (!m_markedLooks.contains(look))
        m_markedLooks.append(look);
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setCharFormat(look);
    insertValue(cursor, value, look);
}

void ReportBuilder::insertValue(QTextCursor &cursor, const ReportValue &value, const QTextCharFormat &look)
{
    QTextCharFormat inserted = look;
    inserted.setProperty(InsertedContent, true);
    auto insertLink = [&](const QString &text, const QString &target) {
        cursor.insertText(text, linkIn(look, m_linkFormat, target));
    };
    switch (value.kind) {
    case ReportValue::Kind::Keep:
        break;
    case ReportValue::Kind::Text:
        // The look of a set text is the template's: it loses the placeholder's background with it.
        insertShownText(cursor, value.text, look);
        break;
    case ReportValue::Kind::PlainText: {
        QString text = value.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        insertShownText(cursor, text, look);
        break;
    }
    case ReportValue::Kind::Picture:
        cursor.setCharFormat(inserted);
        RichText::insertPicturePng(cursor, value.bytes);
        break;
    case ReportValue::Kind::Document: {
        QTextDocument part;
        part.setUndoRedoEnabled(false);
        part.setDocumentLayout(new NoLayout(&part));
        if (RichText::loadDocument(value.bytes, &part) == RichText::LoadResult::Empty)
            break;
        markInserted(&part);
        appendDocument(cursor, &part);
        break;
    }
    case ReportValue::Kind::Link:
        insertLink(value.text, value.target);
        break;
    case ReportValue::Kind::LinkList: {
        // The lines after the first start where the first does, past any caption before it.
        QTextBlockFormat next = cursor.blockFormat();
        if (const qreal shift = next.textIndent() + widthBefore(cursor.block(), cursor.position()); shift != 0) {
            next.setLeftMargin(next.leftMargin() + shift);
            next.setTextIndent(0);
        }
        for (qsizetype i = 0; i < value.links.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(next);
            const auto &[text, target] = value.links.at(i);
            if (target.isEmpty())
                cursor.insertText(text, inserted);
            else
                insertLink(text, target);
        }
        break;
    }
    }
}

void ReportBuilder::clearMarkedLooks(QTextDocument *report, const QList<std::pair<int, int>> &clean)
{
    if (m_markedLooks.isEmpty())
        return;
    // A year's report has hundreds of thousands of blocks: a walk of them all holds the loop for
    // a quarter of a second.
    constexpr int BlocksBetweenStops = 256;
    int sinceStop = 0;
    const auto stopHere = [this, &sinceStop] {
        if (++sinceStop < BlocksBetweenStops)
            return false;
        sinceStop = 0;
        return stopping();
    };
    QList<std::pair<Span, QTextCharFormat>> changes;
    qsizetype stretch = 0;
    for (QTextBlock block = report->begin(); block.isValid();) {
        if (stopHere())
            return;
        while (stretch < clean.size() && clean.at(stretch).second < block.position())
            ++stretch;
        if (stretch < clean.size() && block.position() >= clean.at(stretch).first) {
            block = report->findBlock(clean.at(stretch).second + 1);
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!mayBeCleared(format) || !m_markedLooks.contains(lookOf(format)))
                continue;
            QTextCharFormat cleared = format;
            cleared.clearBackground();
            changes.append({Span(fragment), cleared});
        }
        block = block.next();
    }
    for (const auto &[fragment, format] : changes) {
        if (stopHere())
            return;
        setSpanFormat(report, fragment, format);
    }
    stopping();
}
