#include "reports/reportpaginator.h"

#include "reports/pagemacros.h"
#include "reports/pagerules.h"
#include "reports/reportstyles.h"
#include "reports/tableborders.h"
#include "richtext/picturehandler.h"
#include "richtext/clipboard.h"
#include "richtext/documentdrop.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/steppedlayout.h"
#include "shell/colorvalue.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QTextDocument>
#include <QTextFrame>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr qreal ScreenDpi = 96.0;

Qt::Alignment alignmentOf(const QString &name, bool *valid)
{
    *valid = true;
    if (name == QLatin1String("Left"))
        return Qt::AlignLeft;
    if (name == QLatin1String("Center"))
        return Qt::AlignHCenter;
    if (name == QLatin1String("Right"))
        return Qt::AlignRight;
    *valid = false;
    return {};
}
} // namespace

ReportPaginator::ReportPaginator(const QTextDocument &document, QPagedPaintDevice &device,
                                 const PrintSettings &settings, const QDate &date, const QTime &time)
    : ReportPaginator(std::unique_ptr<QTextDocument>(document.clone()), device, settings, date, time)
{
    // The pictures' bytes come along: the copy's layout has no other way to them.
    RichText::copyPictureBytes(&document, m_layout.get());
    setUp(false);
}

ReportPaginator::ReportPaginator(std::unique_ptr<QTextDocument> copy, QPagedPaintDevice &device,
                                 const PrintSettings &settings, const QDate &date, const QTime &time)
    : m_layout(std::move(copy)), m_settings(settings), m_date(date), m_time(time)
{
    // Stored margins that would cover the paper are reduced so that the text keeps some room.
    device.setPageMargins(fittedMargins(settings, device.pageLayout().fullRect(QPageLayout::Millimeter).size()),
                          QPageLayout::Millimeter);
    const QPageLayout layout = device.pageLayout();
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    m_dpiY = dpiY;
    m_deviceDpiX = dpiX;
    m_pageLayout = layout;
    m_device = &device;
    // Device units: the painter's origin is the top left of the paint rectangle.
    const QRectF paint = layout.paintRectPoints().toRectF();
    const QRectF full = layout.fullRectPoints().toRectF();
    auto toDevice = [dpiX, dpiY](const QRectF &points) {
        return QRectF(points.x() * dpiX / 72.0, points.y() * dpiY / 72.0, points.width() * dpiX / 72.0,
                      points.height() * dpiY / 72.0);
    };
    const QRectF paintDevice = toDevice(paint);
    // Qt's layout counts a page's height in 64ths of a device unit and its painting in exact
    // units: a height of whole 64ths keeps the pages painted where they are laid out (else they
    // drift apart by the difference, pixels after a few hundred pages).
    m_printArea = QRectF(0, 0, paintDevice.width(), std::floor(paintDevice.height() * 64) / 64);
    m_paper = toDevice(full).translated(-paintDevice.topLeft());

    // No layout until the page size is set at the end: the copy keeps the source's page size,
    // and any but an empty one lays the whole copy out again on each change below.
    m_layout->setPageSize(QSizeF(0, 0));
    m_layout->setUndoRedoEnabled(false);
}

void ReportPaginator::setUp(bool inSteps)
{
    m_setUp = true;
    m_inSteps = inSteps;
    RichText::prepareDocument(m_layout.get());
    // A printout draws every picture: no decoding budget (the decoded pictures kept stay
    // bounded by the store's cache).
    PictureStore::of(m_layout.get())->setBudgetPixels(std::numeric_limits<quint64>::max());
    fitPictures(m_layout.get());
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    // Qt's own lazy pass would hold the event loop for seconds at a time.
    m_stepped = new SteppedLayout(m_layout.get());
    layout->setPaintDevice(m_device);
    scaleParagraphMargins();
    m_layout->setDocumentMargin(0);
    headLists();
    findSections();
    findNamingTables();
    if (!inSteps)
        colourCellsFor(-1);
    m_borders = std::make_unique<TableBorders>(*m_layout, m_device,
                                               inSteps ? TableBorders::Steps::Later : TableBorders::Steps::AtOnce);
    if (!inSteps) {
        if (m_records) {
            m_layout->setPageSize(QSizeF(m_printArea.width(), -1));
            planRecords();
        }
        m_layout->setPageSize(m_printArea.size());
        m_paged = true;
        settleWhole();
        nameContinuedRows();
    }
}

void ReportPaginator::findSections()
{
    Element previous;
    const qreal scale = m_dpiY / ScreenDpi;
    for (auto it = m_layout->rootFrame()->begin(); !it.atEnd(); ++it) {
        Element element;
        QTextFormat format;
        if (QTextFrame *frame = it.currentFrame()) {
            element.frame = frame;
            format = frame->frameFormat();
        } else {
            element.block = it.currentBlock();
            format = element.block.blockFormat();
        }
        if (format.hasProperty(ReportStyles::SectionBegins)) {
            Section section;
            section.first = element;
            section.lastBefore = previous;
            section.record = format.boolProperty(ReportStyles::SectionBegins);
            section.policy = QTextFormat::PageBreakFlags(format.intProperty(QTextFormat::PageBreakPolicy));
            // A paragraph after a paragraph keeps the larger of the two margins between them, at
            // a page's top too; after a table, or first, none.
            if (!element.frame && previous.block.isValid()) {
                const qreal margin = std::max(format.toBlockFormat().topMargin(),
                                              previous.block.blockFormat().bottomMargin());
                section.margin = margin > 0 ? margin * scale : 0;
            }
            section.start = element.frame ? element.frame->firstPosition() - 1 : element.block.position();
            m_sections.append(section);
        }
        previous = element;
    }
    m_lastElement = previous;
    m_records = std::any_of(m_sections.cbegin(), m_sections.cend(), [](const Section &s) { return s.record; });
}

namespace {
// The first paragraph of a top-level table, or the paragraph itself.
QTextBlock firstBlockOf(const QTextBlock &block, QTextFrame *frame)
{
    return frame ? frame->firstCursorPosition().block() : block;
}
} // namespace

qreal ReportPaginator::topOf(const Element &element) const
{
    return m_layout->documentLayout()->blockBoundingRect(firstBlockOf(element.block, element.frame)).top();
}

// A table ends with the lowest of its last row's cells.
qreal ReportPaginator::bottomOf(const Element &element) const
{
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    auto *table = qobject_cast<QTextTable *>(element.frame);
    if (!table) {
        const QTextBlock block = element.frame ? m_layout->findBlock(element.frame->lastPosition()) : element.block;
        return layout->blockBoundingRect(block).bottom();
    }
    qreal bottom = 0;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(table->rows() - 1, c);
        bottom = std::max(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
    }
    return bottom;
}

const ReportPaginator::Element &ReportPaginator::lastOf(qsizetype section) const
{
    return section + 1 < m_sections.size() ? m_sections.at(section + 1).lastBefore : m_lastElement;
}

// Everything before this position is laid out and its records are where they stay.
qint64 ReportPaginator::settledTo() const
{
    const qint64 laidOut = laidOutWhole() ? std::numeric_limits<qint64>::max() : m_stepped->laidOutTo();
    if (!m_records || m_settled >= m_sections.size())
        return laidOut;
    return std::min<qint64>(laidOut, m_sections.at(m_settled).start);
}

// The page height as the layout takes it, cut to 64ths of a pixel: its page ends, many
// pages down, are where the layout puts them.
qreal ReportPaginator::laidOutPageHeight() const
{
    return std::floor(m_printArea.height() * 64) / 64;
}

// From `top` to `bottom` crosses a page's end (half a pixel either way is taken as inside).
bool ReportPaginator::crossesPageEnd(qreal top, qreal bottom) const
{
    const qreal edge = 0.5;   // device pixels
    const qreal pageHeight = laidOutPageHeight();
    const qreal page = std::floor((top + edge) / pageHeight);
    return bottom - edge > (page + 1) * pageHeight - m_pageBottomMargin;
}

// Each section's place in a layout with no page ends, the copy laid out so; no layout after it.
void ReportPaginator::measureSections()
{
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    layout->documentSize();
    // Each page's text begins below the root frame's top margin, as the first element does.
    QTextFrame::iterator first = m_layout->rootFrame()->begin();
    if (!first.atEnd()) {
        m_pageTopMargin = first.currentFrame() ? layout->frameBoundingRect(first.currentFrame()).top()
                                               : layout->blockBoundingRect(first.currentBlock()).top();
    }
    const QTextFrameFormat root = m_layout->rootFrame()->frameFormat();
    m_pageBottomMargin = (root.bottomMargin() + root.border() + root.padding()) * m_dpiY / ScreenDpi;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        Section &section = m_sections[i];
        section.anchor = section.first.frame ? layout->frameBoundingRect(section.first.frame).top()
                                             : layout->blockBoundingRect(section.first.block).top();
        section.top = topOf(section.first);
        section.bottom = bottomOf(lastOf(i));
        if (section.lastBefore.frame || section.lastBefore.block.isValid())
            section.before = bottomOf(section.lastBefore);
    }
    m_layout->setPageSize(QSizeF(0, 0));
}

// The breaks from section `from` on, whose content is laid out `shift` lower than measured: a
// record that would cross a page end and fits on a page begins the next page. Stops at the
// first page end that no break avoids (a record taller than a page, another section), whose
// place after it only the layout tells; returns that section, or the count.
qsizetype ReportPaginator::planBreaks(qsizetype from, qreal shift)
{
    const qreal pageHeight = laidOutPageHeight();
    qsizetype stop = m_sections.size();
    for (qsizetype i = from; i < m_sections.size(); ++i) {
        Section &section = m_sections[i];
        section.wanted = false;
        if (stop < m_sections.size())
            continue;
        const bool forced = i == from && section.forced;
        if (!crossesPageEnd(section.top + shift, section.bottom + shift) && !forced)
            continue;
        if (!section.record || section.tall) {
            stop = i;
            continue;
        }
        // The page the flow is on before the record's margin.
        const qreal flow = section.anchor + shift - section.margin;
        const qreal anchor = (std::floor(flow / pageHeight) + 1) * pageHeight + m_pageTopMargin + section.margin;
        const qreal moved = anchor - section.anchor;
        if (crossesPageEnd(section.top + moved, section.bottom + moved)) {
            stop = i;
            continue;
        }
        section.wanted = true;
        shift = moved;
    }
    return stop;
}

// The breaks planned from section `from` on, set in one edit.
void ReportPaginator::applyBreaks(qsizetype from)
{
    QTextCursor edit(m_layout.get());
    int changed = -1;
    for (qsizetype i = from; i < m_sections.size(); ++i) {
        Section &section = m_sections[i];
        if (section.wanted == section.broken)
            continue;
        if (changed < 0) {
            edit.beginEditBlock();
            changed = section.start;
        }
        section.broken = section.wanted;
        auto policy = section.broken ? section.policy | QTextFormat::PageBreak_AlwaysBefore : section.policy;
        if (!section.first.frame && m_brokenBefore.contains(section.first.block.position()))
            policy |= QTextFormat::PageBreak_AlwaysBefore;
        if (section.first.frame) {
            QTextFrameFormat format = section.first.frame->frameFormat();
            format.setPageBreakPolicy(policy);
            section.first.frame->setFrameFormat(format);
        } else {
            QTextBlockFormat format = section.first.block.blockFormat();
            format.setPageBreakPolicy(policy);
            edit.setPosition(section.first.block.position());
            edit.setBlockFormat(format);
        }
    }
    if (changed < 0)
        return;
    // Qt would lay out again the paragraphs changed alone and move those after them as they
    // are, those not laid out yet too, which would stay empty: all after the first change are
    // taken anew, as far as the lazy layout had got.
    m_layout->markContentsDirty(changed, m_layout->characterCount() - changed);
    edit.endEditBlock();
    m_linesCheckedTo = std::min<qint64>(m_linesCheckedTo, changed);
}

// Qt's layout moves a line that would cross a page's end to the next page, but where it goes on
// from a point where it noted its progress (every 2000 device pixels, at a top-level paragraph)
// it may leave that paragraph's first line across the page's end: drawn in halves on two pages,
// its text in both. Such a paragraph begins the next page, as its first line would have. For the
// top-level paragraphs ending before `limit`, from where they were checked last.
void ReportPaginator::keepFirstLinesWhole(qint64 limit)
{
    const qreal pageHeight = m_layout->pageSize().height();
    if (pageHeight <= 0)
        return;
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    QTextFrame *root = m_layout->rootFrame();
    QTextBlock block = m_layout->findBlock(int(m_linesCheckedTo));
    while (block.isValid() && block.position() + block.length() <= limit) {
        QTextFrame *frame = m_layout->frameAt(block.position());
        if (frame != root) {
            // A table or frame: on after it.
            while (frame->parentFrame() != root)
                frame = frame->parentFrame();
            block = m_layout->findBlock(frame->lastPosition() + 1);
            continue;
        }
        layout->blockBoundingRect(block);   // laid out as far as it
        const QTextLayout *lines = block.layout();
        // An empty paragraph shows nothing across a page's end (and Qt hides one before a table
        // in the table's edge, where a break would leave a page empty).
        if (lines && lines->lineCount() > 0 && block.length() > 1) {
            const QTextLine first = lines->lineAt(0);
            const qreal top = lines->position().y() + first.y();
            if (first.height() < pageHeight && crossesPageEnd(top, top + first.height())) {
                QTextBlockFormat format = block.blockFormat();
                format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
                m_brokenBefore.insert(block.position());
                QTextCursor edit(block);
                edit.beginEditBlock();
                edit.setBlockFormat(format);
                // As for the records' breaks: all after it are laid out anew.
                m_layout->markContentsDirty(block.position(), m_layout->characterCount() - block.position());
                edit.endEditBlock();
                // The records from the one holding it on are checked again where they now are.
                for (qsizetype i = std::min(m_settled, m_sections.size() - 1); i >= 0; --i) {
                    if (m_sections.at(i).start <= block.position()) {
                        m_settled = std::min(m_settled, i);
                        break;
                    }
                }
            }
        }
        block = block.next();
        m_linesCheckedTo = block.isValid() ? block.position() : m_layout->characterCount();
    }
}

// The layout before `limit` as printed: no first line across a page's end, records settled.
void ReportPaginator::settle(qint64 limit)
{
    keepFirstLinesWhole(limit);
    settleRecords(limit);
    // The records' new breaks are checked in turn.
    keepFirstLinesWhole(limit);
}

// The whole layout as printed. Qt's last passes may lay out again paragraphs checked before
// (from where it noted its progress): checked once more when all is laid out, until none moves.
void ReportPaginator::settleWhole()
{
    constexpr qint64 all = std::numeric_limits<qint64>::max();
    for (;;) {
        settle(all);
        m_layout->documentLayout()->documentSize();
        const qsizetype broken = m_brokenBefore.size();
        m_linesCheckedTo = 0;
        keepFirstLinesWhole(all);
        if (m_brokenBefore.size() == broken)
            return;
    }
}

// Checks the records laid out before position `limit` on the pages, and plans anew from the first
// that the plan did not keep on one page (measured otherwise than laid out), or after a page end
// the plan stopped at. The layout goes on lazily as far as it is read, and each new plan lays out
// again only from its first change to there. True once every section is settled.
bool ReportPaginator::settleRecords(qint64 limit)
{
    if (!m_records)
        return true;
    while (m_settled < m_sections.size()) {
        const qsizetype i = m_settled;
        Section &section = m_sections[i];
        const qsizetype next = i + 1;
        const qint64 end = next < m_sections.size() ? m_sections.at(next).start : m_layout->characterCount();
        if (end > limit)
            return false;
        if (i == m_planStop) {
            // The plan stopped at this page end: it goes on after it, from where it is laid out.
            m_settled = next;
            if (next < m_sections.size()) {
                const Section &after = m_sections.at(next);
                m_planStop = planBreaks(next, topOf(after.first) - after.top);
                applyBreaks(next);
            }
            continue;
        }
        if (!section.record || section.tall) {
            m_settled = next;
            continue;
        }
        const bool hasBefore = section.lastBefore.frame || section.lastBefore.block.isValid();
        qreal shift = 0;
        if (crossesPageEnd(topOf(section.first), bottomOf(lastOf(i)))) {
            if (section.broken) {
                // At a page's top still too tall: it goes on where it was, after what is before.
                section.tall = true;
                shift = hasBefore ? bottomOf(section.lastBefore) - section.before : 0;
            } else {
                // Split though planned whole: planned again from where it is, and broken before
                // at once the second time.
                section.forced = section.replans > 0;
                shift = topOf(section.first) - section.top;
            }
        } else if (section.broken && section.replans == 0 && hasBefore) {
            // Broken before, though it may have fitted where it was.
            shift = bottomOf(section.lastBefore) - section.before;
            if (crossesPageEnd(section.top + shift, section.bottom + shift)) {
                m_settled = next;
                continue;
            }
        } else {
            m_settled = next;
            continue;
        }
        ++section.replans;
        m_planStop = planBreaks(i, shift);
        applyBreaks(i);
    }
    return true;
}

// The records kept on one page where they fit: measured once without page ends, the breaks
// planned from that and set while the copy has no layout; checked as the copy is laid out.
void ReportPaginator::planRecords()
{
    if (!m_records)
        return;
    measureSections();
    m_planStop = planBreaks(0, 0);
    applyBreaks(0);
}

void ReportPaginator::findNamingTables()
{
    // Such tables stand in a cell of a top-level table, or at the top level.
    for (QTextFrame *frame : m_layout->rootFrame()->childFrames()) {
        QList<QTextFrame *> frames{frame};
        frames.append(frame->childFrames());
        for (QTextFrame *inner : std::as_const(frames)) {
            auto *table = qobject_cast<QTextTable *>(inner);
            if (table && table->format().hasProperty(ReportStyles::NamesItsRows))
                m_namingTables.append(table);
        }
    }
}

// A first-column cell naming several rows is drawn once, where it begins: where a page break
// cuts its rows, it is split there and the rows on the next page get their own cell with its
// name. Each split lays the document out again from there, so page by page.
void ReportPaginator::nameContinuedRows()
{
    if (m_namingTables.isEmpty())
        return;
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    layout->documentSize();
    const qreal pageHeight = m_layout->pageSize().height();
    if (pageHeight <= 0)
        return;
    for (QTextTable *table : std::as_const(m_namingTables)) {
        if (table->columns() < 2)
            continue;
        // A row's page: where its second cell's text begins.
        const auto pageOf = [&](int row) {
            return int(layout->blockBoundingRect(table->cellAt(row, 1).firstCursorPosition().block()).top() / pageHeight);
        };
        for (int r = 0; r < table->rows();) {
            const QTextTableCell named = table->cellAt(r, 0);
            const int span = std::max(1, named.rowSpan());
            const int page = pageOf(r);
            int next = r + 1;
            while (next < r + span && pageOf(next) == page)
                ++next;
            if (next < r + span) {
                QTextCursor source(m_layout.get());
                source.setPosition(named.firstPosition());
                source.setPosition(named.lastPosition(), QTextCursor::KeepAnchor);
                const QTextDocumentFragment name(source);
                table->splitCell(r, 0, next - r, 1);
                if (r + span - next > 1)
                    table->mergeCells(next, 0, r + span - next, 1);
                QTextCursor at = table->cellAt(next, 0).firstCursorPosition();
                at.insertFragment(name);
                layout->documentSize();
            }
            r = next;
        }
    }
}

// Sizes in the document are screen pixels, as the report window shows them; the copy is laid
// out in the device's pixels (12.5 for a screen pixel on a 1200-dpi printer). Pictures wider
// than the print area are drawn scaled to fit.
void ReportPaginator::fitPictures(QTextDocument *document) const
{
    if (auto *pictures = dynamic_cast<PictureHandler *>(document->documentLayout()->handlerForObject(QTextFormat::ImageObject)))
        pictures->setDeviceScale(m_printArea.width() * ScreenDpi / m_deviceDpiX,
                                 QSizeF(m_deviceDpiX / ScreenDpi, m_dpiY / ScreenDpi));
}

// The layout scales a paragraph's top and bottom margins and its indent level to the device,
// but takes its left and right margins and first-line indent as device pixels: on a printer
// they are given in the device's pixels here (an e-mail address's second line starts under the
// first, past the caption, as on the screen).
void ReportPaginator::scaleParagraphMargins()
{
    const qreal scale = m_deviceDpiX / ScreenDpi;
    if (scale == 1)
        return;
    QHash<int, bool> plain;   // by block format: no horizontal margin to scale
    QTextCursor cursor(m_layout.get());
    cursor.beginEditBlock();
    for (QTextBlock block = m_layout->begin(); block.isValid(); block = block.next()) {
        auto known = plain.constFind(block.blockFormatIndex());
        if (known == plain.cend()) {
            const QTextBlockFormat f = block.blockFormat();
            known = plain.insert(block.blockFormatIndex(),
                                 f.leftMargin() == 0 && f.rightMargin() == 0 && f.textIndent() == 0);
        }
        if (*known)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(format.leftMargin() * scale);
        format.setRightMargin(format.rightMargin() * scale);
        format.setTextIndent(format.textIndent() * scale);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

// Qt repeats a table's heading rows only within that table: a list that goes on in further
// tables gets its headings drawn here, in a band the layout leaves free at the top of every page.
void ReportPaginator::headLists()
{
    const QList<QTextFrame *> frames = m_layout->rootFrame()->childFrames();
    List *current = nullptr;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        auto *table = qobject_cast<QTextTable *>(frames.at(i));
        if (current && table && table->format().hasProperty(ReportStyles::ContinuedList)) {
            current->last = table;
            continue;
        }
        current = nullptr;
        const int headingRows = table ? table->format().headerRowCount() : 0;
        auto *next = i + 1 < frames.size() ? qobject_cast<QTextTable *>(frames.at(i + 1)) : nullptr;
        if (headingRows <= 0 || headingRows > table->rows() || !next
            || !next->format().hasProperty(ReportStyles::ContinuedList))
            continue;
        List list;
        list.first = list.last = table;
        list.heading = std::make_unique<QTextDocument>();
        QTextDocument *heading = list.heading.get();
        RichText::copySettings(*m_layout, heading);
        QTextCursor rows(m_layout.get());
        rows.setPosition(table->cellAt(0, 0).firstPosition());
        rows.setPosition(table->cellAt(headingRows - 1, table->columns() - 1).lastPosition(), QTextCursor::KeepAnchor);
        RichText::copySelection(rows, heading);
        if (auto *copied = qobject_cast<QTextTable *>(heading->rootFrame()->childFrames().value(0))) {
            QTextTableFormat format = table->format();
            format.setHeaderRowCount(0);
            format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            copied->setFormat(format);
        }
        fitPictures(heading);
        heading->documentLayout()->setPaintDevice(m_device);
        heading->setTextWidth(m_printArea.width());
        // The list's first table keeps its headings where they are.
        QTextTableFormat format = table->format();
        format.setHeaderRowCount(0);
        table->setFormat(format);
        m_lists.push_back(std::move(list));
        current = &m_lists.back();
    }
    qreal band = 0;
    for (const List &list : m_lists)
        band = std::max(band, list.heading->size().height());
    if (band > 0) {
        QTextFrameFormat root = m_layout->rootFrame()->frameFormat();
        // The layout takes frame margins in pixels of a 96-dpi screen.
        root.setTopMargin(band * ScreenDpi / m_dpiY);
        m_layout->rootFrame()->setFrameFormat(root);
    }
}

// A table's colour shows wherever its cells leave room, and where a table goes on to the next
// page that is a strip under the page's last row. A table whose cells leave no room between
// them gives its colour to the cells that showed it. For about `ms` milliseconds (unbounded
// with -1), a table at a time; true once done.
bool ReportPaginator::colourCellsFor(int ms)
{
    if (m_coloured)
        return true;
    QElapsedTimer clock;
    clock.start();
    const QList<QTextFrame *> frames = m_layout->rootFrame()->childFrames();
    for (; m_colourNext < frames.size(); ++m_colourNext) {
        if (ms >= 0 && clock.elapsed() >= ms)
            return false;
        auto *table = qobject_cast<QTextTable *>(frames.at(m_colourNext));
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        const QBrush colour = format.background();
        if (colour.style() == Qt::NoBrush || format.cellSpacing() > 0 || format.padding() > 0)
            continue;
        const int rows = table->rows();
        const int columns = table->columns();
        // Cells share a few formats: each is looked at once.
        QHash<int, bool> coloured;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                const int index = cell.tableCellFormatIndex();
                auto known = coloured.constFind(index);
                if (known == coloured.cend())
                    known = coloured.insert(index, cell.format().background().style() != Qt::NoBrush);
                if (*known || cell.row() != r || cell.column() != c)
                    continue;
                QTextCharFormat own = cell.format();
                own.clearProperty(QTextFormat::ObjectIndex);
                own.setBackground(colour);
                cell.setFormat(own);
            }
        }
        format.clearBackground();
        table->setFormat(format);
    }
    m_coloured = true;
    return true;
}

// The pages each list's rows are on; while the copy is laid out in steps, as far as it is (a
// list not yet laid out begins or goes on past the pages that can be painted).
void ReportPaginator::placeLists() const
{
    if (m_listsPlaced)
        return;
    const bool whole = laidOutWhole();
    const qint64 laidOutTo = whole ? std::numeric_limits<qint64>::max() : m_stepped->laidOutTo();
    const qreal pageHeight = m_layout->pageSize().height();
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    const auto pageOf = [&](const QTextTableCell &cell) {
        if (cell.lastPosition() >= laidOutTo)
            return std::numeric_limits<int>::max();
        const qreal top = layout->blockBoundingRect(cell.firstCursorPosition().block()).top();
        return pageHeight > 0 ? int(top / pageHeight) + 1 : 1;
    };
    for (const List &list : m_lists) {
        list.firstPage = pageOf(list.first->cellAt(0, 0));
        list.lastPage = pageOf(list.last->cellAt(list.last->rows() - 1, 0));
    }
    m_listsPlaced = whole;
}

bool ReportPaginator::layOutStep(int ms)
{
    if (!m_setUp) {
        setUp(true);   // a step of its own
        return false;
    }
    if (m_laidOut)
        return true;
    QElapsedTimer clock;
    clock.start();
    // The tables are taken over before the layout begins, with the page size.
    if (!m_paged) {
        if (!colourCellsFor(ms))
            return false;
        if (!m_borders->takeFor(std::max<int>(1, ms - int(clock.elapsed()))))
            return false;
        // Records to keep on one page are measured in a layout of their own first.
        if (m_records && !m_planned) {
            if (!m_measuring) {
                m_measuring = true;
                m_layout->setPageSize(QSizeF(m_printArea.width(), -1));
                m_stepped->restart();
                return false;
            }
            if (!m_stepped->step(ms))
                return false;
            planRecords();
            m_planned = true;
            m_stepped->restart();
            return false;
        }
        m_layout->setPageSize(m_printArea.size());
        m_paged = true;
        return false;
    }
    // While the tables can be read before the layout ends, reading them takes half of each
    // step: the pages above both can be shown.
    const bool early = m_borders->readsEarly() && m_namingTables.isEmpty();
    if (!m_stepped->step(early ? std::max(1, ms / 2) : ms)) {
        settle(m_stepped->laidOutTo());
        if (early) {
            m_borders->prepareAbove(std::max(1, ms - int(clock.elapsed())), int(settledTo()));
            updateReady();
        }
        return false;
    }
    m_layout->documentLayout()->documentSize();   // whatever the strides left
    settleWhole();
    nameContinuedRows();
    // The tables' geometry and cells are read in steps too.
    const bool prepared = m_borders->prepareFor(std::max<int>(1, ms - int(clock.elapsed())));
    updateReady();
    if (!prepared)
        return false;
    m_borders->prepare();
    m_laidOut = true;
    placeLists();
    return true;
}

// The pages wholly above what is laid out and prepared so far can be shown.
void ReportPaginator::updateReady()
{
    const qreal pageHeight = m_layout->pageSize().height();
    const int to = int(std::min<qint64>(settledTo(), m_borders->walkedTo()));
    if (pageHeight <= 0 || to <= 0)
        return;
    // Qt draws a page without laying out further only above the top of the last paragraph laid
    // out (the layout stops where it notes its progress, at the next paragraph or table).
    const QRectF last = m_layout->documentLayout()->blockBoundingRect(m_layout->findBlock(to - 1));
    m_ready = std::max(m_ready, int(std::floor(last.top() / pageHeight)));
}

int ReportPaginator::readyPages() const
{
    return laidOutWhole() ? pageCount() : m_ready;
}

double ReportPaginator::laidOutShare() const
{
    return m_laidOut ? 1.0 : m_stepped ? m_stepped->share() : 0.0;
}

ReportPaginator::~ReportPaginator() = default;

void ReportPaginator::dropLater(ReportPaginator *pages)
{
    if (!pages)
        return;
    std::shared_ptr<ReportPaginator> held(pages);
    DocumentDrop::stepOnEventLoop([held](int ms) { return held->dropStep(ms); });
}

bool ReportPaginator::dropStep(int ms)
{
    if (!m_drop) {
        m_borders.reset();
        m_lists.clear();
        m_namingTables.clear();
        m_drop = std::make_unique<DocumentDrop>(m_layout.get());
        return false;
    }
    return m_drop->step(ms);
}

int ReportPaginator::pageCount() const
{
    return m_layout->pageCount();
}

bool ReportPaginator::fits(QPagedPaintDevice &device) const
{
    device.setPageMargins(fittedMargins(m_settings, device.pageLayout().fullRect(QPageLayout::Millimeter).size()),
                          QPageLayout::Millimeter);
    return device.pageLayout().isEquivalentTo(m_pageLayout) && device.logicalDpiX() == m_deviceDpiX
        && device.logicalDpiY() == int(m_dpiY);
}

void ReportPaginator::paintPage(QPainter &painter, int page) const
{
    const qreal height = m_printArea.height();
    const QRectF view(0, (page - 1) * height, m_printArea.width(), height);
    const qint64 laidOutTo = laidOutWhole() ? -1 : m_stepped->laidOutTo();
    // The slice from `top` to `bottom` of the page, drawn `up` higher.
    const auto paintSlice = [&](qreal top, qreal bottom, qreal up) {
        painter.save();
        painter.translate(0, -(page - 1) * height - up);
        const QRectF slice(view.left(), top, view.width(), bottom - top);
        painter.setClipRect(slice);
        QAbstractTextDocumentLayout::PaintContext context;
        // Only this page's lines: one that starts where the page ends belongs to the next page,
        // and its accents, which reach above its top, would show under this page's last line.
        const qreal edge = 0.5;   // device pixels, well inside any line
        context.clip = slice.adjusted(0, top <= view.top() ? edge : 0, 0, bottom >= view.bottom() ? -edge : 0);
        context.palette.setColor(QPalette::Text, Qt::black);
        m_borders->paintPage(painter, context, paragraphAcross(context.clip.top(), laidOutTo),
                             framedParagraphsAcross(context.clip.top(), laidOutTo));
        painter.restore();
    };
    // A row the layout stretched to the page's end ends at its own height: the table's lower
    // edges, drawn at the page's end, move up under it.
    const std::optional<TableBorders::Stretch> stretch = m_borders->stretchedRow(page - 1, laidOutTo);
    const qreal up = stretch ? std::floor(stretch->drawn - stretch->own) : 0;
    // A table begun at the page's end whose rows all go to the next page would show its frame's
    // start here.
    const std::optional<qreal> started = m_borders->tableStartedAtEnd(page - 1, laidOutTo);
    const qreal bottom = started && *started >= view.top() ? std::min(std::ceil(*started), view.bottom()) : view.bottom();
    if (up >= 1) {
        const qreal cut = stretch->drawn - up + stretch->rowBorder;
        paintSlice(view.top(), cut, 0);
        paintSlice(stretch->drawn + stretch->rowBorder, view.bottom(), up);
    } else {
        paintSlice(view.top(), bottom, 0);
    }
    placeLists();
    for (const List &list : m_lists) {
        if (page > list.firstPage && page <= list.lastPage) {
            painter.save();
            QAbstractTextDocumentLayout::PaintContext band;
            band.palette.setColor(QPalette::Text, Qt::black);
            band.clip = QRectF(QPointF(0, 0), list.heading->size());
            painter.setClipRect(band.clip);
            list.heading->documentLayout()->draw(&painter, band);
            painter.restore();
            break;
        }
    }
    paintBand(painter, Band::Header, page);
    paintBand(painter, Band::Footer, page);
}

// The top-level paragraph whose lines go on from above `y` to below it (a page's top), of those
// laid out before `laidOutTo` (-1: all); none when `y` falls elsewhere.
QTextBlock ReportPaginator::paragraphAcross(qreal y, qint64 laidOutTo) const
{
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    int count = m_layout->blockCount();
    if (laidOutTo >= 0)
        count = laidOutTo > 0 ? m_layout->findBlock(int(laidOutTo - 1)).blockNumber() + 1 : 0;
    // The last paragraph beginning above `y`: those before a paragraph that goes on below it all
    // begin above it, those after it below (a table's cells may come in any order, but then no
    // paragraph goes across).
    int low = 0, high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (layout->blockBoundingRect(m_layout->findBlockByNumber(middle)).top() < y)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return {};
    const QTextBlock block = m_layout->findBlockByNumber(low - 1);
    // Its lines' extent, as Qt draws it: a line moved to the next page leaves its paragraph's
    // top above it.
    if (m_layout->frameAt(block.position()) != m_layout->rootFrame() || !block.layout()
        || block.layout()->boundingRect().translated(block.layout()->position()).bottom() <= y)
        return {};
    return block;
}

// The paragraphs inside the top-level frame that goes on from above `y` to below it (of those laid
// out before `laidOutTo`, -1: all), which Qt would draw with a line above `y`.
QList<QTextBlock> ReportPaginator::framedParagraphsAcross(qreal y, qint64 laidOutTo) const
{
    if (!m_topFramesKnown) {
        m_topFrames = m_layout->rootFrame()->childFrames();
        m_topFramesKnown = true;
    }
    // Nothing past the layout is read: that would lay it out (frameBoundingRect() lays out all).
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    const auto laidOut = laidOutTo < 0 ? m_topFrames.cend()
                                       : std::partition_point(m_topFrames.cbegin(), m_topFrames.cend(), [&](const QTextFrame *f) {
                                             return f->lastPosition() < laidOutTo;
                                         });
    const auto below = std::partition_point(m_topFrames.cbegin(), laidOut, [&](const QTextFrame *f) {
        return layout->blockBoundingRect(m_layout->findBlock(f->firstPosition())).top() < y;
    });
    QList<QTextBlock> out;
    if (below != m_topFrames.cbegin())
        addParagraphsAcross(*(below - 1), y, out);
    return out;
}

QString ReportPaginator::bandText(Band band, int page) const
{
    const bool header = band == Band::Header;
    const QString &text = header ? m_settings.headerText : m_settings.footerText;
    const bool onFirst = header ? m_settings.printHeader : m_settings.printFooter;
    bool valid = false;
    alignmentOf(header ? m_settings.headerAlignment : m_settings.footerAlignment, &valid);
    if (text.isEmpty() || !valid || (page == 1 && !onFirst))
        return {};
    const bool known = m_countKnown && laidOutWhole();
    return expandPageMacros(text, page, known ? pageCount() : -1, m_date, m_time);
}

QRectF ReportPaginator::bandRect(Band band, qreal textHeight) const
{
    const qreal gap = 10.0 * m_dpiY / ScreenDpi;
    QRectF rect(m_printArea.left(), 0, m_printArea.width(), textHeight);
    if (band == Band::Header)
        rect.moveTop(qMax(m_printArea.top() - gap - textHeight, m_paper.top()));
    else
        rect.moveBottom(qMin(m_printArea.bottom() + gap + textHeight, m_paper.bottom()));
    return rect;
}

void ReportPaginator::paintBand(QPainter &painter, Band band, int page) const
{
    const QString text = bandText(band, page);
    if (text.isEmpty())
        return;
    const bool header = band == Band::Header;
    const FontSetting &setting = header ? m_settings.headerFont : m_settings.footerFont;
    bool valid = false;
    const Qt::Alignment alignment = alignmentOf(header ? m_settings.headerAlignment : m_settings.footerAlignment, &valid);
    const QFont font(setting.toQFont(), painter.device());
    const QRectF rect = bandRect(band, QFontMetricsF(font, painter.device()).height());
    painter.save();
    painter.setFont(font);
    painter.setPen(toQColor(setting.color));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), text);
    painter.restore();
}
