#include "reports/reportbuilder.h"

#include "reports/reporttemplate.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QAbstractTextDocumentLayout>
#include <algorithm>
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

// Gives every picture of `part` a name registered in `target`'s picture store.
void adoptPictures(QTextDocument *part, QTextDocument *target)
{
    if (part == target || !PictureStore::find(part))
        return;
    QList<std::pair<Span, QTextImageFormat>> pictures;
    forEachFragment(part, [&](const QTextFragment &fragment) {
        if (fragment.charFormat().isImageFormat())
            pictures.append({Span(fragment), fragment.charFormat().toImageFormat()});
    });
    for (auto &[fragment, format] : pictures) {
        const QByteArray png = RichText::picturePng(part, format.name());
        if (png.isEmpty())
            continue;
        format.setName(PictureStore::of(target)->add(png));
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

// The table the document ends with: nothing but the closing empty paragraph after it.
QTextTable *trailingTable(QTextDocument *document)
{
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    if (frames.isEmpty())
        return nullptr;
    auto *table = qobject_cast<QTextTable *>(frames.last());
    if (!table)
        return nullptr;
    const QTextBlock last = document->lastBlock();
    return last.length() <= 1 && last.position() == table->lastPosition() + 1 ? table : nullptr;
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

// The best width of the first cell of the column that exists, going down; 0 when none does.
int columnWidth(const QTextTable *table, int column)
{
    for (int r = 0; r < table->rows(); ++r)
        if (cellExists(table, r, column))
            return table->cellAt(r, column).format().property(RichText::CellBestWidth).toInt();
    return 0;
}

bool columnsMatch(const QTextTable *previous, const QTextTable *next)
{
    if (previous->columns() != next->columns() || firstRowCellCount(previous) != firstRowCellCount(next))
        return false;
    for (int c = 0; c < previous->columns(); ++c)
        if (columnWidth(previous, c) != columnWidth(next, c))
            return false;
    return true;
}

// Moves the rows of `next` (the copy's leading table) to the end of `previous`.
void joinRows(QTextTable *previous, QTextTable *next, QTextDocument *copy)
{
    const QColor previousColor = RichText::tableLook(previous).color;
    const QColor nextColor = RichText::tableLook(next).color;
    const int k = previous->rows();
    const int m = next->rows();
    previous->appendRows(m);
    for (int r = 0; r < m; ++r) {
        for (int c = 0; c < next->columns(); ++c) {
            if (!cellExists(next, r, c))
                continue;
            const QTextTableCell from = next->cellAt(r, c);
            QTextTableCell to = previous->cellAt(k + r, c);
            to.setFormat(from.format());
            // A cell without colour showed its table's colour: it keeps that look in the other table.
            if (nextColor != previousColor && !RichText::cellColor(next, r, c).isValid())
                RichText::setCellColor(previous, k + r, c, nextColor);
            QTextCursor source(copy);
            source.setPosition(from.firstPosition());
            source.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
            if (source.hasSelection()) {
                QTextCursor target = to.firstCursorPosition();
                target.insertFragment(QTextDocumentFragment(source));
            }
        }
    }
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < next->columns(); ++c)
            if (cellExists(next, r, c)) {
                const QTextTableCell from = next->cellAt(r, c);
                if (from.rowSpan() > 1 || from.columnSpan() > 1)
                    previous->mergeCells(k + r, c, from.rowSpan(), from.columnSpan());
            }
    QTextCursor remove(copy);
    remove.setPosition(next->firstPosition() - 1);
    remove.setPosition(next->lastPosition() + 1, QTextCursor::KeepAnchor);
    remove.removeSelectedText();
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

ReportBuilder::ReportBuilder(ReportFieldSource &source) : m_source(source) {}

void ReportBuilder::setProgress(std::function<void(int)> started, std::function<void(int)> advanced)
{
    m_started = std::move(started);
    m_advanced = std::move(advanced);
}

void ReportBuilder::appendDocument(QTextCursor &cursor, QTextDocument *part)
{
    if (part->isEmpty() && !leadingTable(part))
        return;
    adoptPictures(part, cursor.document());
    cursor.insertFragment(QTextDocumentFragment(part));
}

void ReportBuilder::build(const ReportTemplate &reportTemplate, QTextDocument *target)
{
    m_markedLooks.clear();
    m_batch.reset();
    m_batched = 0;
    target->clear();
    RichText::prepareDocument(target);
    QTextDocument assembly;
    assembly.setDocumentLayout(new NoLayout(&assembly));
    RichText::prepareDocument(&assembly);
    QTextDocument *report = &assembly;
    appendSection(reportTemplate.header, report);
    const int records = m_source.recordCount();
    if (m_started)
        m_started(records);
    for (int i = 0; i < records; ++i) {
        m_source.setRecord(i);
        appendSection(reportTemplate.details, report);
        if (m_advanced)
            m_advanced(i + 1);
    }
    finishReport(reportTemplate, report, target);
}

void ReportBuilder::finishReport(const ReportTemplate &reportTemplate, QTextDocument *report, QTextDocument *target)
{
    appendSection(reportTemplate.footer, report);
    flushBatch(report);
    clearMarkedLooks(report);
    QTextCursor cursor(target);
    appendDocument(cursor, report);
}

void ReportBuilder::appendSection(const QByteArray &section, QTextDocument *report)
{
    if (section.isEmpty())
        return;
    QTextDocument copy;
    copy.setDocumentLayout(new NoLayout(&copy));
    if (RichText::loadDocument(section, &copy) == RichText::LoadResult::Empty)
        return;
    fill(&copy);
    appendBatched(&copy, report);
}

void ReportBuilder::appendBatched(QTextDocument *copy, QTextDocument *report)
{
    constexpr int BatchSize = 32;
    if (!m_batch) {
        m_batch = std::make_unique<QTextDocument>();
        m_batch->setDocumentLayout(new NoLayout(m_batch.get()));
        RichText::prepareDocument(m_batch.get());
    }
    appendCopy(copy, m_batch.get());
    if (++m_batched >= BatchSize)
        flushBatch(report);
}

void ReportBuilder::flushBatch(QTextDocument *report)
{
    std::unique_ptr<QTextDocument> batch = std::move(m_batch);
    m_batched = 0;
    if (batch && !batch->isEmpty())
        appendCopy(batch.get(), report);
}

void ReportBuilder::appendCopy(QTextDocument *copy, QTextDocument *report)
{
    adoptPictures(copy, report);
    if (QTextTable *next = leadingTable(copy)) {
        if (QTextTable *previous = trailingTable(report); previous && columnsMatch(previous, next))
            joinRows(previous, next, copy);
    }
    QTextCursor end(report);
    end.movePosition(QTextCursor::End);
    // Each section starts a paragraph of its own.
    if (report->lastBlock().length() > 1)
        end.insertBlock();
    // The pictures already carry the report's names: adopted once only, or a name the copy's
    // own store also holds would take the wrong picture.
    end.insertFragment(QTextDocumentFragment(copy));
}

void ReportBuilder::build(const ReportTemplate &reportTemplate, QTextDocument *target, const ReportGroups &groups)
{
    m_markedLooks.clear();
    m_batch.reset();
    m_batched = 0;
    target->clear();
    RichText::prepareDocument(target);
    QTextDocument assembly;
    assembly.setDocumentLayout(new NoLayout(&assembly));
    RichText::prepareDocument(&assembly);
    QTextDocument *report = &assembly;
    if (groups.count > 0 && groups.open(0) > 0)
        m_source.setRecord(0);
    appendSection(reportTemplate.header, report);
    if (m_started)
        m_started(groups.count);
    for (int group = 0; group < groups.count; ++group) {
        const int records = groups.open(group);
        if (records > 0 && groups.heading) {
            QTextDocument heading;
            heading.setDocumentLayout(new NoLayout(&heading));
            RichText::prepareDocument(&heading);
            groups.heading(&heading);
            appendBatched(&heading, report);
        }
        for (int i = 0; i < records; ++i) {
            m_source.setRecord(i);
            appendSection(reportTemplate.details, report);
        }
        if (m_advanced)
            m_advanced(group + 1);
    }
    finishReport(reportTemplate, report, target);
}

void ReportBuilder::fill(QTextDocument *copy)
{
    if (const auto fields = m_source.customFields())
        expandCustomFieldTables(copy, *fields);
    QList<RichText::TextItem> placeholders;
    for (const RichText::TextItem &item : RichText::taggedItems(copy))
        if (RichText::isReportPlaceholder(item))
            placeholders.append(item);
    // From the last so the positions of the earlier ones hold; what a value inserts is never
    // looked at again.
    for (qsizetype i = placeholders.size() - 1; i >= 0; --i) {
        const RichText::TextItem &item = placeholders.at(i);
        substitute(copy, item.position, item.length, item.text, item.tag);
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
                cursor.insertText(content.first, content.second);
            }
        }
    }
}

void ReportBuilder::substitute(QTextDocument *copy, int position, int length, const QString &text, const QString &tag)
{
    QTextCursor cursor(copy);
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    ReportValue value;
    if (tag == RichText::reportTitleTag)
        value = ReportValue::plain(m_source.reportTitle());
    else if (tag == RichText::fieldNameTag)
        value = ReportValue::plain(m_source.fieldCaption(text));
    else
        value = m_source.fieldValue(text);
    if (value.kind == ReportValue::Kind::Keep)
        return;
    const QTextCharFormat look = lookOf(format);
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
        QTextCharFormat link = RichText::withItemTag(m_linkFormat, target);
        link.setProperty(InsertedContent, true);
        cursor.insertText(text, link);
    };
    switch (value.kind) {
    case ReportValue::Kind::Keep:
        break;
    case ReportValue::Kind::Text:
        // The look of a set text is the template's: it loses the placeholder's background with it.
        cursor.insertText(value.text, look);
        break;
    case ReportValue::Kind::PlainText: {
        QString text = value.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        cursor.insertText(text, look);
        break;
    }
    case ReportValue::Kind::Picture:
        cursor.setCharFormat(inserted);
        RichText::insertPicturePng(cursor, value.bytes);
        break;
    case ReportValue::Kind::Document: {
        QTextDocument part;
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
    case ReportValue::Kind::LinkList:
        for (qsizetype i = 0; i < value.links.size(); ++i) {
            if (i > 0)
                cursor.insertBlock();
            const auto &[text, target] = value.links.at(i);
            if (target.isEmpty())
                cursor.insertText(text, inserted);
            else
                insertLink(text, target);
        }
        break;
    }
}

void ReportBuilder::clearMarkedLooks(QTextDocument *report) const
{
    if (m_markedLooks.isEmpty())
        return;
    QList<std::pair<Span, QTextCharFormat>> changes;
    forEachFragment(report, [&](const QTextFragment &fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (format.hasProperty(InsertedContent) || !format.hasProperty(QTextFormat::BackgroundBrush))
            return;
        if (!m_markedLooks.contains(lookOf(format)))
            return;
        QTextCharFormat cleared = format;
        cleared.clearBackground();
        changes.append({Span(fragment), cleared});
    });
    for (const auto &[fragment, format] : changes)
        setSpanFormat(report, fragment, format);
}
