/*
 * Shows a list model as a table whose cells and header are drawn by hand, and turns mouse and
 * keyboard input into selection, sorting and signals. Record data is reached through m_access,
 * which becomes null when the model is destroyed, so its users test it first; rows from
 * recordCount() onwards are empty filler. Scrolling, resizing and model resets lead back to
 * fillRows(), fitColumns() and updateSpans(), which keep filler rows, widths and title spans in
 * step with the viewport. A press, the moves after it and the release share m_pressed and
 * m_dragRow, and a started drag clears both.
 */
#include "workspace/ui/recordlistview.h"

#include "controls/leaveontab.h"
#include "workspace/listmodelaccess.h"
#include "workspace/listroles.h"
#include "workspace/ui/listpictures.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

constexpr int TitleIndent = 19; // room for the title's picture
// Measured on the longer axis: 9 pixels across and 9 down start no drag, 10 pixels on either axis
// do.
constexpr int DragThreshold = 10;
const QColor ListSilver(192, 192, 192);

// Draws every cell: the selection colour, the picture of the cell (before the text in the title
// column), the text, the row's strike-out and the lists' lines.
class ListDelegate : public QStyledItemDelegate
{
public:
    // The view is the parent because setItemDelegate() takes no ownership; the delegate dies with
    // the view.
    ListDelegate(const ListViewLayout &layout, QTableView *view) : QStyledItemDelegate(view), m_layout(layout), m_view(view) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        // None of the base class's painting runs here, so the cell's background has to be laid
        // down before anything else.
        p->fillRect(r, selected ? QColor::fromRgb(RecordListView::SelectionColor) : QColor(Qt::white));
        const int column = index.column();
        // No picture is a negative number. A model must return one explicitly, as an invalid
        // variant converts to 0, which counts as a picture.
        const int picture = index.data(ListRoles::Picture).toInt();
        QPixmap pixmap = picture >= 0 ? ListPictures::picture(picture) : QPixmap();
        const QVariant alignValue = index.data(Qt::TextAlignmentRole);
        const Qt::Alignment align = alignValue.isValid() ? Qt::Alignment(alignValue.toInt())
                                                         : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
        QRect textRect = r.adjusted(2, 0, -2, 0);
        if (column == 0) {
            // Title pictures appear on rows with a record ID, while the text indent below applies
            // to every title, so all titles line up.
            if (!pixmap.isNull() && index.data(ListRoles::Id).isValid())
                p->drawPixmap(r.left() + 2, r.top() + (r.height() - pixmap.height()) / 2, pixmap);
            // setLeft() moves the left edge alone and keeps the right one, so a title starts 19 +
            // 2 = 21 pixels into its cell.
            textRect.setLeft(r.left() + TitleIndent + 2);
        } else if (!pixmap.isNull()) {
            // The first matching rule places the picture: top alignment, then the completed
            // picture, then the layout's left columns, then the centre. A 16 pixel picture centred
            // in a 21 pixel row starts at 10 - (8 - 1) = 3 pixels from the top.
            QPoint at;
            if (align & Qt::AlignTop)
                at = r.topLeft() + QPoint(1, 1);
            else if (picture == ListPicture::Completed)
                at = QPoint(r.left() + 4, r.top() + (r.height() - pixmap.height()) / 2);
            else if (m_layout.leftPictures.contains(column))
                at = QPoint(r.left() + 2, r.top() + (r.height() - pixmap.height()) / 2);
            else
                at = r.center() - QPoint(pixmap.width() / 2 - 1, pixmap.height() / 2 - 1);
            p->drawPixmap(at, pixmap);
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        // Outside the title column a picture takes the place of the text; the title shows both.
        if (!text.isEmpty() && !(column != 0 && !pixmap.isNull())) {
            QFont font = option.font;
            QColor color = Qt::black;
            if (index.data(ListRoles::Struck).toBool()) {
                font.setStrikeOut(true);
                color = QColor(128, 128, 128);
            }
            p->setFont(font);
            p->setPen(color);
            // Measured with the font after its strike-out is set, the same one the text is drawn
            // with, and cut to the room left by the margins.
            const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width());
            p->drawText(textRect, int(align | Qt::TextSingleLine), shown);
        }
        // Lines: the row's bottom grid line, the title cell's top and bottom lines, silver edges.
        p->setPen(QColor::fromRgb(RecordListView::GridColor));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        if (column == 0)
            p->drawLine(r.topLeft(), r.topRight());
        p->setPen(ListSilver);
        // A spanned title is recognised by its width: with column 0 at 200 pixels and column 1 at
        // 20, the cell is 220 wide, more than 201.
        const bool spansTitle = column == 0 && r.width() > m_view->columnWidth(0) + 1;
        // In a list that spans titles, a title confined to column 0 leaves out its silver right
        // edge, and a spanned one draws it at the far end. In a list without spans the edge is
        // drawn wherever the layout asks for it.
        if (m_layout.silverRightEdges.contains(column) && !(column == 0 && !spansTitle && m_layout.spanUnlessPictureIn >= 0))
            p->drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom());
        if (m_layout.silverLeftEdges.contains(column))
            p->drawLine(r.left(), r.top(), r.left(), r.bottom());
        p->restore();
    }

private:
    ListViewLayout m_layout;
    QTableView *m_view;
};

// The header row: the header colour, pictures, the title's decoration and indent, the sort glyph
// after the sorted header's text, the sorted header left-aligned and the others centred.
class ListHeader : public QHeaderView
{
public:
    ListHeader(const ListViewLayout &layout, RecordListView *view)
        : QHeaderView(Qt::Horizontal, view), m_layout(layout), m_view(view)
    {
    }

protected:
    void paintSection(QPainter *p, const QRect &r, int section) const override
    {
        // The header can be asked to paint after the model has gone and access() has become null.
        const ListModelAccess *access = m_view->access();
        if (!access)
            return;
        p->save();
        p->fillRect(r, QColor::fromRgb(RecordListView::HeaderColor));
        const int sorted = access->sortedSection();
        const bool ascending = access->currentSortOrder() == Qt::AscendingOrder;
        const QString text = model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        const int picture = model()->headerData(section, Qt::Horizontal, ListRoles::Picture).toInt();
        if (section == 0) {
            const QPixmap decoration = ListPictures::picture(ListPicture::TitleDecoration);
            p->drawPixmap(r.left() + 1, r.top() + (r.height() - decoration.height()) / 2 - 1, decoration);
        }
        const QPixmap glyph = ListPictures::sortGlyph(ascending);
        if (!text.isEmpty()) {
            p->setPen(Qt::black);
            const QFontMetrics fm(font());
            const bool left = section == 0 || section == sorted;
            // Room for the glyph is taken off before eliding, so a long sorted header cannot run
            // underneath it. A glyph 8 pixels wide reserves 12.
            const int glyphRoom = section == sorted ? glyph.width() + 4 : 0;
            QRect textRect = r.adjusted(section == 0 ? TitleIndent + 2 : 3, 0, -3 - glyphRoom, 0);
            const QString shown = fm.elidedText(text, Qt::ElideRight, textRect.width());
            const int width = fm.horizontalAdvance(shown);
            // Centring moves the left edge and the text is still drawn left-aligned: text 40 wide
            // in 100 pixels shifts by 30. The lower limit of 0 keeps text that fills its rectangle
            // from starting left of it.
            if (!left)
                textRect.setLeft(textRect.left() + std::max(0, (textRect.width() - width) / 2));
            p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            if (section == sorted)
                p->drawPixmap(textRect.left() + width + 4, r.top() + (r.height() - glyph.height()) / 2, glyph);
        } else if (picture >= 0) {
            const QPixmap pixmap = ListPictures::picture(picture);
            // Only the layout's arrow section makes room for the sort glyph, by moving its picture
            // to the left. Another picture header looks the same whether sorted or not.
            const bool left = section == sorted && section == m_layout.arrowSection;
            const int x = left ? r.left() + 2 : r.left() + (r.width() - pixmap.width()) / 2;
            p->drawPixmap(x, r.top() + (r.height() - pixmap.height()) / 2, pixmap);
            if (section == sorted && section == m_layout.arrowSection)
                p->drawPixmap(r.right() - glyph.width() - 2, r.top() + (r.height() - glyph.height()) / 2, glyph);
        }
        // A quiet edge is drawn in the header's own colour, so it merges with the fill beneath it.
        p->setPen(m_layout.quietHeaderEdges.contains(section) ? QColor::fromRgb(RecordListView::HeaderColor) : ListSilver);
        p->drawLine(r.topRight(), r.bottomRight());
        p->setPen(QColor::fromRgb(RecordListView::GridColor));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    }

private:
    ListViewLayout m_layout;
    RecordListView *m_view;
};

} // namespace

// The body reads m_layout, since the layout parameter has been moved from. The order of the calls
// matters: the header must be in place and setModel() done before sections are sized, and the
// connections come last.
RecordListView::RecordListView(QAbstractTableModel *model, ListModelAccess *access, ListViewLayout layout, QWidget *parent)
    : QTableView(parent), m_model(model), m_access(access), m_layout(std::move(layout))
{
    setObjectName(m_layout.objectName);
    leaveOnTab(this);
    auto *header = new ListHeader(m_layout, this);
    setHorizontalHeader(header);
    // This gives the header its sections and the view its selection model; the section calls and
    // the selectionModel() connection below depend on both.
    setModel(model);
    setItemDelegate(new ListDelegate(m_layout, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // updateSpans() reads the scroll bar's value as a row number, which holds only while scrolling
    // goes by item.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // mouseMoveEvent() must also run with no button held, to switch the cursor over active cells.
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Highlight, QColor::fromRgb(SelectionColor));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(pal);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    header->setFixedHeight(RowHeight);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    // The style's minimum would otherwise override narrower widths from the layout or the fitting.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    for (int c = 0; c < model->columnCount(); ++c) {
        header->setSectionResizeMode(c, m_layout.resizable.contains(c) ? QHeaderView::Interactive : QHeaderView::Fixed);
        // A column within lastColumn for which the layout lists no width keeps the header's
        // default size.
        if (c > m_layout.lastColumn)
            setColumnHidden(c, true);
        else if (c < m_layout.widths.size())
            header->resizeSection(c, m_layout.widths.at(c));
    }
    connect(header, &QHeaderView::sectionClicked, this, &RecordListView::clickHeader);
    // Recorded before sectionResized is connected, so the sizes set above become the first chosen
    // widths without a fitting run for each of them.
    for (int c = 0; c < model->columnCount(); ++c)
        m_chosen.append(columnWidth(c));
    // Hiding a section reports size 0, which is not recorded, so the column has its earlier chosen
    // width when it is shown again.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // A width given from outside the fitting (the user's drag, a restored setting) is the
        // chosen one; the fitting's own shrinking is not.
        if (!m_fitting && size > 0 && column < m_chosen.size())
            m_chosen[column] = size;
        fitColumns();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &RecordListView::updateSpans);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RecordListView::updateSpans);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RecordListView::updateSpans);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &RecordListView::selectionMoved);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordListView::fillRows);
    // The workspace may let go of a model while the window still stands for a moment.
    m_modelGone = connect(model, &QObject::destroyed, this, [this] { m_access = nullptr; });
}

RecordListView::~RecordListView() { disconnect(m_modelGone); }

// Filler rows count as selected rows too; -1 means that nothing is selected.
int RecordListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

std::optional<qint64> RecordListView::selectedId() const
{
    // Without a selection this asks idAt() about row -1, so an implementation has to accept that
    // and answer with no ID.
    return m_access ? m_access->idAt(selectedRow()) : std::nullopt;
}

void RecordListView::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        // Clearing the selection leaves the current index where it was, so the keyboard still
        // continues from there.
        clearSelection();
        return;
    }
    QTableView::selectRow(row);
    // The current index follows the selection, so arrow keys go on from this row, starting in the
    // title column.
    setCurrentIndex(m_model->index(row, 0));
    scrollTo(m_model->index(row, 0));
}

bool RecordListView::selectId(qint64 id)
{
    const int row = m_access ? m_access->rowOfId(id) : -1;
    if (row < 0)
        return false;
    selectRow(row);
    return true;
}

void RecordListView::clickHeader(int section)
{
    if (!m_access)
        return;
    const auto sort = m_access->sortAfterHeaderClick(section);
    if (!sort)
        return;
    // Kept by record ID, because sorting moves the record to another row.
    const std::optional<qint64> selected = selectedId();
    m_access->sortBy(sort->first, sort->second);
    if (selected)
        selectId(*selected);
    // The header takes the sort state from the access object while painting, and Qt does not know
    // of the change, so the repaint is asked for here.
    horizontalHeader()->viewport()->update();
    fitColumns();
    emit sortChanged();
}

// Unlike clickHeader(), this neither restores the selection by ID nor emits sortChanged().
void RecordListView::sortByDesign(int column, Qt::SortOrder order)
{
    if (!m_access)
        return;
    m_access->sortBy(column, order);
    horizontalHeader()->viewport()->update();
}

void RecordListView::fitColumns()
{
    if (m_fitting || !m_access)
        return;
    // Each resizeSection() below emits sectionResized, whose handler calls this method again; the
    // flag ends that recursion and keeps fitted widths out of m_chosen.
    m_fitting = true;
    // From the chosen widths, not the shown ones: a list laid out narrow for a moment (at the
    // start, before the window has its size) would otherwise keep, and save, its shrunk columns.
    QList<int> widths;
    // Hidden columns enter as 0, the title with its shown width and the others with their chosen
    // widths: a column dragged to 120 but shown at 80 enters as 120.
    for (int c = 0; c <= m_layout.lastColumn; ++c)
        widths.append(isColumnHidden(c) ? 0 : c == 0 ? columnWidth(c) : chosenColumnWidth(c));
    const QList<int> fitted = fitListColumns(m_layout.widthRule, widths, m_layout.lastColumn, viewport()->width(),
                                             !isColumnHidden(2), !isColumnHidden(3));
    for (int c = 0; c <= m_layout.lastColumn; ++c)
        if (!isColumnHidden(c) && fitted.at(c) != columnWidth(c))
            horizontalHeader()->resizeSection(c, fitted.at(c));
    m_fitting = false;
}

int RecordListView::chosenColumnWidth(int column) const
{
    return column >= 0 && column < m_chosen.size() ? m_chosen.at(column) : columnWidth(column);
}

void RecordListView::fillRows()
{
    // The records' rows count apart: a minimum holding them would keep a longer list's rows
    // through the next reset, to be removed one by one after it.
    if (m_access)
        m_access->setMinimumRowCount(listRowCount(0, viewport()->height(), RowHeight));
}

void RecordListView::updateSpans()
{
    if (m_layout.spanUnlessPictureIn < 0 || !m_access)
        return;
    // A span costs QTableView time and memory of its own: only the rows shown and a page either
    // side carry theirs, and they move with the scroll.
    const int page = viewport()->height() / RowHeight + 1;
    // With per-item scrolling this is the first shown row. A 400 pixel viewport makes a page of
    // 400 / 21 + 1 = 20 rows, so at row 100 the spans cover rows 80 to 139, or fewer where the
    // records end.
    const int top = verticalScrollBar()->value();
    const int first = std::max(0, top - page);
    const int last = std::min(m_access->recordCount(), top + 2 * page);
    // Spans from the earlier scroll position or the earlier rows would otherwise stay behind.
    clearSpans();
    // The access object may answer for the whole range at once; when it gives no list, the loop
    // below asks each row's picture cell instead. The end row is exclusive.
    if (const auto rows = m_access->recordsWithoutPicture(m_layout.spanUnlessPictureIn, first, last)) {
        for (int row : *rows)
            setSpan(row, 0, 1, 2);
        return;
    }
    for (int row = first; row < last; ++row)
        if (m_model->index(row, m_layout.spanUnlessPictureIn).data(ListRoles::Picture).toInt() < 0)
            setSpan(row, 0, 1, 2);
}

QModelIndex RecordListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The table's own Home and End go sideways to the first or last column; here they go to the
    // first and the last record (not the empty rows under it) and keep the column.
    if (cursorAction == MoveHome || cursorAction == MoveEnd) {
        const int records = m_access ? m_access->recordCount() : 0;
        // End in a list without records goes to row 0, as Home does.
        const int row = cursorAction == MoveEnd && records > 0 ? records - 1 : 0;
        const QModelIndex current = currentIndex();
        return m_model->index(row, current.isValid() ? current.column() : 0);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

bool RecordListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && m_access) {
        const QRect area = static_cast<QPaintEvent *>(event)->rect();
        const int first = rowAt(area.top());
        // rowAt() gives -1 below the last row, and the range then runs to the end of the records.
        // The rows are prepared before the base class paints them.
        const int last = rowAt(area.bottom());
        if (first >= 0)
            m_access->prepareRows(first, last < 0 ? m_access->recordCount() : last + 1);
    }
    const bool result = QTableView::viewportEvent(event);
    // The base class has handled the resize by now, so the three calls see the new viewport size
    // and its scroll bar.
    if (event->type() == QEvent::Resize) {
        fillRows();
        fitColumns();
        updateSpans();
    }
    return result;
}

void RecordListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void RecordListView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_dragRow = -1;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // The context menu acts on the row under the mouse.
        if (at.isValid())
            selectRow(at.row());
        // The base class does not see a right press; selecting the row is all that happens.
        return;
    }
    if (event->button() == Qt::LeftButton && at.isValid() && m_access && at.row() < m_access->recordCount()
        && m_layout.dragColumns.contains(at.column())) {
        // Only remembered here: the press still selects normally, and mouseMoveEvent() decides
        // whether it becomes a drag.
        m_dragRow = at.row();
        m_dragFrom = event->position().toPoint();
    }
    QTableView::mousePressEvent(event);
}

void RecordListView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragRow = -1;
    QTableView::mouseReleaseEvent(event);
    // A release that ends a press elsewhere (a drag from another list) does nothing here.
    if (!std::exchange(m_pressed, false) || event->button() != Qt::LeftButton)
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid())
        return;
    // The row under the release counts, so a press that slid to another row ends with that row
    // selected.
    if (at.row() != selectedRow())
        selectRow(at.row());
    if (m_access && at.row() < m_access->recordCount() && at.data(ListRoles::Active).toBool())
        emit pictureClicked(at.row(), at.column());
}

void RecordListView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragRow >= 0) {
        // The button went up without a release arriving here, so the row is no longer a drag
        // candidate.
        if (!(event->buttons() & Qt::LeftButton)) {
            m_dragRow = -1;
        } else {
            // Until the drag starts the selection stays on the pressed row.
            const QPoint moved = event->position().toPoint() - m_dragFrom;
            if (std::max(std::abs(moved.x()), std::abs(moved.y())) < DragThreshold)
                return;
            // Cleared before the signal, because a slot that runs its own event loop can bring
            // further moves in before emit returns.
            const int row = std::exchange(m_dragRow, -1);
            // The drag swallows the release: this press ends here.
            m_pressed = false;
            // Takes the view out of the state QTableView entered at the press, so later moves do
            // not go on selecting rows.
            setState(NoState);
            emit dragRequested(row);
            return;
        }
    }
    QTableView::mouseMoveEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    const bool active = at.isValid() && m_access && at.row() < m_access->recordCount()
                        && at.data(ListRoles::Active).toBool();
    viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// A double click arrives in place of the second press, so m_pressed stays false and the release
// after it reports no picture click.
void RecordListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !at.isValid() || !m_access)
        return;
    if (at.row() < m_access->recordCount())
        emit editRequested();
    else
        emit newRequested();
}
