/*
 * Shows and edits a contact's fields as a table of ticks, names and values. The model holds the
 * field list and gives a field two rows, one with its cells and one as a thin line; the delegate
 * draws the cells and makes their editors, and the grid handles keys, mouse, focus and sizes. An
 * edit starts in FieldGrid::edit, gets its widget from the delegate, and ends in closeEditor after
 * its text is committed. m_editor and m_memoOpen, shared by grid and delegate, tell which editor
 * is open and in which form.
 */
#include "addressbook/ui/fieldgrid.h"

#include "controls/leaveontab.h"

#include <QApplication>
#include <QHelpEvent>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

const QColor LineColor(55, 155, 205);
const QColor FixedColor(255, 255, 225);
const QColor SelectionColor(182, 206, 251);
const QColor ButtonColumnColor(244, 244, 244);
const QColor SeparatorColumnColor(192, 192, 192);
constexpr int MemoHeight = 70;
constexpr int MaxRowLines = 12;
constexpr int NameColumnWidth = 88; // the narrowest the name column fits to

using C = FieldGridModel::Column;

// "Field name" over the tick and name columns, "Value" over the value and button columns.
class FieldGridHeader : public QHeaderView
{
public:
    FieldGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}
    QString nameText = QStringLiteral("Field name");
    QString valueText = QStringLiteral("Value");

protected:
    // Paints the whole header without the base class, so the sections' own labels do not appear
    // and one text can cover several columns.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), FixedColor);
        // Runs from the left edge of the first section to the right edge of the last, in viewport
        // coordinates, so the texts follow columns that are resized.
        auto span = [this](int first, int last) {
            const int left = sectionViewportPosition(first);
            const int right = sectionViewportPosition(last) + sectionSize(last);
            return QRect(left, 0, right - left, viewport()->height());
        };
        auto text = [&p](const QRect &r, const QString &t) {
            const QRect inner = r.adjusted(2, 0, -2, 0);
            QString shown = t;
            const QFontMetrics fm = p.fontMetrics();
            if (fm.horizontalAdvance(shown) > inner.width()) {
                // Drops letters until the rest fits together with the dots; in a very narrow
                // column the dots alone remain.
                while (!shown.isEmpty() && fm.horizontalAdvance(shown + QStringLiteral("...")) > inner.width())
                    shown.chop(1);
                shown += QStringLiteral("...");
            }
            p.setPen(Qt::black);
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        };
        const QRect name = span(C::TickColumn, C::NameColumn);
        const QRect value = span(C::ValueColumn, C::ButtonColumn);
        text(name, nameText);
        text(value, valueText);
        p.setPen(LineColor);
        p.drawLine(0, viewport()->height() - 1, viewport()->width(), viewport()->height() - 1);
        p.setPen(QColor(Qt::lightGray));
        // Continues the separator column's line up through the header.
        const int sep = sectionViewportPosition(C::SeparatorColumn);
        p.drawLine(sep, 0, sep, viewport()->height());
    }
};

} // namespace

// --- Model -----------------------------------------------------------------------------------

void FieldGridModel::setFields(const FieldList &fields)
{
    // A reset makes views drop their current cell and selection, so FieldGrid::setFields chooses a
    // current cell again afterwards.
    beginResetModel();
    m_fields = fields;
    endResetModel();
}

int FieldGridModel::rowCount(const QModelIndex &parent) const
{
    // Three fields make six rows. A valid parent gives 0 because the cells of a table have no
    // children.
    return parent.isValid() ? 0 : m_fields.count() * 2;
}

int FieldGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FieldGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    // The background is answered before the test for line rows, because colour is the one thing
    // those rows supply here.
    if (role == Qt::BackgroundRole) {
        if (!isDataRow(row))
            return LineColor;
        if (column == SeparatorColumn)
            return SeparatorColumnColor;
        if (column == ButtonColumn)
            return ButtonColumnColor;
        return QColor(Qt::white);
    }
    if (!isDataRow(row))
        return {};
    const ContactField &f = m_fields.at(fieldOf(row));
    switch (column) {
    case TickColumn:
        if (role == Qt::CheckStateRole)
            return f.asTitle ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Use the field value as Title");
        break;
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return f.name;
        break;
    case ValueColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return f.value;
        // A value may have several lines, so it starts at the top of its cell.
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignTop);
        break;
    default: break;
    }
    return {};
}

bool FieldGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isDataRow(index.row()))
        return false;
    const int field = fieldOf(index.row());
    switch (index.column()) {
    case TickColumn:
        if (role != Qt::CheckStateRole)
            return false;
        // The list is changed before the signals go out, so listeners that read the fields see the
        // new tick. dataChanged comes first: the grid reports the modification, and then
        // tickToggled moves the current cell and announces the title.
        m_fields.setTicked(field, value.toInt() == Qt::Checked);
        emit dataChanged(index, index);
        emit tickToggled(field);
        return true;
    case NameColumn:
    case ValueColumn:
        // Other roles are refused. Unchanged text counts as success but sends no dataChanged, so
        // opening and leaving a cell does not make the grid emit modified through that signal.
        if (role != Qt::EditRole)
            return false;
        // An edit that ends with the text it began with changes nothing.
        if (value.toString() == (index.column() == NameColumn ? m_fields.at(field).name : m_fields.at(field).value))
            return true;
        if (index.column() == NameColumn)
            m_fields.setName(field, value.toString());
        else
            m_fields.setValue(field, value.toString());
        emit dataChanged(index, index);
        return true;
    default: return false;
    }
}

QVariant FieldGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The hidden row header asks for no more than the row's own cells.
    if (orientation == Qt::Vertical && role == Qt::SizeHintRole)
        return QSize(1, isDataRow(section) ? 18 : 1);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FieldGridModel::flags(const QModelIndex &index) const
{
    // Line rows get no flags, so they can be neither selected nor edited.
    if (!index.isValid() || !isDataRow(index.row()))
        return Qt::NoItemFlags;
    switch (index.column()) {
    // The tick cell is not selectable; a click on it is handled in mousePressEvent.
    case TickColumn: return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    case NameColumn:
    case ValueColumn: return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    default: return Qt::ItemIsEnabled;
    }
}

// --- Delegate --------------------------------------------------------------------------------

class FieldGridDelegate : public QStyledItemDelegate
{
public:
    explicit FieldGridDelegate(FieldGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Names get Qt's own line editor and values a multi-line one. Either is recorded in
        // m_editor, because endEditing, leave and focusNextPrevChild commit and close through that
        // pointer.
        if (index.column() != C::ValueColumn) {
            QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
            m_grid->m_editor = editor;
            return editor;
        }
        auto *memo = new QPlainTextEdit(parent);
        // Tab must end the edit and step on instead of being typed into the value.
        memo->setTabChangesFocus(true);
        // The same widget serves both forms: without a frame it sits in the cell, with a frame and
        // a fixed scroll bar it is the larger memo.
        memo->setFrameShape(m_grid->m_memoOpen ? QFrame::Box : QFrame::NoFrame);
        memo->setVerticalScrollBarPolicy(m_grid->m_memoOpen ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_grid->m_editor = memo;
        return memo;
    }

    // Ctrl+Tab and Ctrl+Shift+Tab in an open cell leave the grid; the plain delegate would take
    // them for Tab and Shift+Tab.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Another window taking the keyboard (a click on it, Alt+Tab, a reminder) is no end of the
        // edit: the plain delegate would commit and close the cell, and the grid would keep it
        // selected, so that the first key typed back in the window replaced the value. The cell
        // stays open and gets the keyboard back with the window, the caret where it was.
        if (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason) {
            auto *editor = qobject_cast<QWidget *>(object);
            // Returning false still lets the editor handle its own loss of focus; just the
            // delegate's commit and close are skipped.
            if (editor && !editor->isActiveWindow())
                return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && (key->modifiers() & Qt::ControlModifier)) {
                // Shift+Tab may arrive as Backtab or as Tab with Shift held, so forward needs both
                // the Tab key and no Shift.
                m_grid->leave(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The base class puts the text in first; selecting before that would mark nothing.
        QStyledItemDelegate::setEditorData(editor, index);
        // The in-place editor starts with the old value selected, so that a typed key replaces it;
        // the memo editor keeps it to add to.
        auto *memo = qobject_cast<QPlainTextEdit *>(editor);
        if (memo && !m_grid->m_memoOpen)
            memo->selectAll();
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The memo keeps the cell's corner and width but has its own height, so it may cover the
        // rows below while the row itself stays as it is.
        if (index.column() == C::ValueColumn && m_grid->m_memoOpen) {
            editor->setGeometry(option.rect.x(), option.rect.y(), option.rect.width(), MemoHeight);
            return;
        }
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!FieldGridModel::isDataRow(index.row()))
            return {1, 1};
        if (index.column() != C::NameColumn && index.column() != C::ValueColumn)
            return {1, 18};
        const QString text = index.data(Qt::DisplayRole).toString();
        // A value of very many lines scrolls inside its editor instead of making a huge row.
        const int lines = int(std::clamp<qsizetype>(text.count(QLatin1Char('\n')) + 1, 1, MaxRowLines));
        // With a line spacing of 15, three lines need 3 * 15 + 4 = 49 pixels and twenty lines
        // count as twelve: 184. A single line of spacing 13 would need 17 and is raised to 18.
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                std::max(18, int(lines * option.fontMetrics.lineSpacing()) + 4)};
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Removes the dotted focus rectangle; the selection colour alone marks the current cell.
        option->state &= ~QStyle::State_HasFocus;
        const QModelIndex current = m_grid->currentIndex();
        // The tick cell cannot be selected itself, so it takes the selection colour while the name
        // beside it is current, and the two look like one cell. An open memo editor suspends this.
        if (index.column() == C::TickColumn && FieldGridModel::isDataRow(index.row()) && current.isValid()
            && current.row() == index.row() && current.column() == C::NameColumn && !m_grid->memoEditorOpen())
            option->backgroundBrush = SelectionColor;
        if (option->state & QStyle::State_Selected) {
            option->palette.setColor(QPalette::Highlight, SelectionColor);
            option->palette.setColor(QPalette::HighlightedText, Qt::black);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QModelIndex current = m_grid->currentIndex();
        // The button appears in the current row alone, and just while its value cell is current.
        // mousePressEvent and mouseMoveEvent use the same condition, so a change here must be made
        // there too.
        if (index.column() == C::ButtonColumn && current.isValid() && current.row() == index.row()
            && current.column() == C::ValueColumn) {
            // The memo editor's button.
            const QRect r(option.rect.topLeft() + QPoint(2, 2), QSize(17, 14));
            painter->fillRect(r, QColor(230, 230, 230));
            painter->setPen(QColor(Qt::gray));
            // drawRect with a pen of one pixel reaches one pixel past the rectangle's width and
            // height, hence the shrinking.
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            painter->setPen(Qt::black);
            painter->drawText(r, Qt::AlignCenter, QStringLiteral("..."));
        }
    }

private:
    FieldGrid *m_grid;
};

// --- View ------------------------------------------------------------------------------------

FieldGrid::FieldGrid(QWidget *parent) : QTableView(parent), m_model(new FieldGridModel(this))
{
    // setModel also installs the selection model, so it must come before the connection to
    // selectionModel() below.
    setModel(m_model);
    setItemDelegate(new FieldGridDelegate(this));
    setHorizontalHeader(new FieldGridHeader(this));
    horizontalHeader()->setFixedHeight(21);
    // Lets the separator column be one pixel wide; the style's usual minimum would widen it.
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(C::TickColumn, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(C::NameColumn, QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(C::SeparatorColumn, QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(C::ValueColumn, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(C::ButtonColumn, QHeaderView::Fixed);
    setColumnWidth(C::TickColumn, 20);
    setColumnWidth(C::NameColumn, NameColumnWidth);
    setColumnWidth(C::SeparatorColumn, 1);
    setColumnWidth(C::ButtonColumn, 21);
    verticalHeader()->hide();
    // The line rows are one pixel high and need this minimum as well.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setShowGrid(false);
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    leaveOnTab(this);
    // Mouse moves must arrive with no button held, so that the pointer can change over the memo
    // button.
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Width dragged onto the separator column goes to the name; the separator stays one pixel.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // A width set by fitNameColumn runs under m_fittingName and does not count as the user's.
        // The first widths above are set before this connection exists, so they do not count
        // either.
        if (!m_fittingName && (section == C::NameColumn || (section == C::SeparatorColumn && size != 1)))
            m_nameWidthByUser = true;
        if (section != C::SeparatorColumn || size == 1)
            return;
        // A separator dragged to 11 pixels beside a name of 88 gives the name 88 + 10 = 98.
        // Resetting the separator then calls this handler again with size 1, where it returns.
        setColumnWidth(C::NameColumn, std::max(1, columnWidth(C::NameColumn) + std::max(size - 1, 0)));
        setColumnWidth(C::SeparatorColumn, 1);
    });
    // A changed name may need another column width, and names and values may need another row
    // height. A tick changes neither.
    connect(m_model, &FieldGridModel::dataChanged, this, [this](const QModelIndex &index) {
        emit modified();
        if (index.column() == C::NameColumn)
            fitNameColumn();
        if (index.column() != C::TickColumn)
            layoutRows();
    });
    connect(m_model, &FieldGridModel::tickToggled, this, [this](int field) {
        // Ticking a field also makes its name the current cell, before the new title source is
        // announced.
        setCurrentField(field, C::NameColumn);
        viewport()->update();
        emit titleSourceChanged();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Moving to another row counts as a modification; moving within a row does not.
                // After a model reset there is no previous cell, so filling the grid does not
                // trigger this.
                if (previous.isValid() && current.row() != previous.row())
                    emit modified();
                // The tick's colour and the memo button depend on the current cell but lie outside
                // it, so the whole viewport is repainted.
                viewport()->update();
            });
}

FieldList FieldGrid::fields() const
{
    return m_model->fields();
}

void FieldGrid::setFields(const FieldList &fields, int currentField)
{
    m_model->setFields(fields);
    // Widths and heights are settled before the current cell is set, because setCurrentField
    // scrolls to it and needs the final positions.
    fitNameColumn();
    layoutRows();
    setCurrentField(currentField);
}

int FieldGrid::currentField() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? FieldGridModel::fieldOf(current.row()) : 0;
}

void FieldGrid::setCurrentField(int field, int column)
{
    const int count = m_model->fields().count();
    // With three fields, 7 becomes 2 and -1 becomes 0, so callers may pass an index that has just
    // run off either end.
    field = std::clamp(field, 0, count - 1);
    const QModelIndex index = m_model->index(FieldGridModel::rowOf(field), column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void FieldGrid::setHeaderTexts(const QString &name, const QString &value)
{
    // The cast holds because the constructor installs a FieldGridHeader.
    auto *header = static_cast<FieldGridHeader *>(horizontalHeader());
    header->nameText = name;
    header->valueText = value;
    header->viewport()->update();
}

void FieldGrid::endEditing()
{
    // closeEditor clears m_editor, so a local copy is used. The commit must come first, since
    // closing alone would discard the typed text.
    if (m_editor) {
        QWidget *editor = m_editor;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    m_memoOpen = false;
}

void FieldGrid::openMemoEditor()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.column() != C::ValueColumn)
        return;
    // Any open edit is ended first: its text then shows in the memo, and edit chooses the memo
    // form just when no edit is running.
    endEditing();
    // Passes the wish for the memo form to the next call of edit, which uses it up.
    m_openMemoNext = true;
    edit(current);
}

bool FieldGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A name changes only when asked for (F2, a double click, a click on the current name). Tab
    // stops on each name, so keys typed on a named field's name go to its value: filling the
    // fields from the keyboard never overwrites their labels. A field without a name yet takes
    // them as its name.
    if (trigger == AnyKeyPressed && index.column() == C::NameColumn && state() != EditingState
        && !index.data(Qt::DisplayRole).toString().isEmpty()) {
        // The current cell moves to the value first, then the same key starts an edit there. The
        // second call has the value column, so it does not come through this branch again.
        const QModelIndex value = index.siblingAtColumn(C::ValueColumn);
        setCurrentIndex(value);
        return edit(value, trigger, event);
    }
    // The flag is cleared even when no editor opens, so a later ordinary edit cannot inherit the
    // memo form.
    const bool memo = m_openMemoNext;
    m_openMemoNext = false;
    // Set before the base class runs, because that creates the editor and the delegate reads
    // m_memoOpen for its frame, selection and size. A call during an edit leaves the open editor's
    // form alone.
    if (state() != EditingState)
        m_memoOpen = memo && index.column() == C::ValueColumn;
    return QTableView::edit(index, trigger, event);
}

void FieldGrid::layoutRows()
{
    resizeRowsToContents();
}

void FieldGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The name column may take up to half the viewport, so its limit moves with the width.
    fitNameColumn();
}

int FieldGrid::nameMargins() const
{
    // The cell's text margins as the item delegate draws them, and a pixel of air.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
}

bool FieldGrid::viewportEvent(QEvent *event)
{
    // A name cut to fit (a narrow window, a border dragged) shows whole on hover.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && index.column() == C::NameColumn && FieldGridModel::isDataRow(index.row())) {
            const QString name = index.data(Qt::DisplayRole).toString();
            // The name counts as cut when its width plus the margins exceeds the cell. Returning
            // true keeps the base class from handling the same hover; other cells go on to it and
            // get the model's tool tip, such as the tick's.
            if (fontMetrics().horizontalAdvance(name) + nameMargins() > visualRect(index).width())
                QToolTip::showText(help->globalPos(), name, viewport(), visualRect(index));
            else
                QToolTip::hideText();
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void FieldGrid::fitNameColumn()
{
    // Once the user has dragged the column, its width is left alone for good, even when names
    // change.
    if (m_nameWidthByUser)
        return;
    const int margins = nameMargins();
    const FieldList &fields = m_model->fields();
    int widest = 0;
    for (int k = 0; k < fields.count(); ++k)
        widest = std::max(widest, fontMetrics().horizontalAdvance(fields.at(k).name));
    // With margins of 8 and a viewport of 400, a widest name of 120 gives 128, and one of 300 is
    // held at 200. In a viewport of 150 half would be 75, so the upper limit is raised to 88 and
    // the column stays there.
    const int width = std::clamp(widest + margins, NameColumnWidth, std::max(NameColumnWidth, viewport()->width() / 2));
    if (width == columnWidth(C::NameColumn))
        return;
    // sectionResized is sent while setColumnWidth runs, so the flag has to surround the call.
    m_fittingName = true;
    setColumnWidth(C::NameColumn, width);
    m_fittingName = false;
}

// Gives the cell a movement key leads to, counting in fields rather than rows, so line rows are
// stepped over. Just the name and value columns are stops.
QModelIndex FieldGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers)
    const int last = m_model->fields().count() - 1;
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model->index(0, C::NameColumn);
    int field = FieldGridModel::fieldOf(current.row());
    // Any column other than the value counts as the name.
    int column = current.column() == C::ValueColumn ? C::ValueColumn : C::NameColumn;
    switch (action) {
    case MoveDown: field = std::min(field + 1, last); break;
    case MoveUp: field = std::max(field - 1, 0); break;
    // A page is five fields, whatever the height of the grid.
    case MovePageDown: field = std::min(field + 5, last); break;
    case MovePageUp: field = std::max(field - 5, 0); break;
    case MoveLeft: column = C::NameColumn; break;
    case MoveRight: column = C::ValueColumn; break;
    case MoveHome: field = 0; break;
    case MoveEnd: field = last; break;
    // Runs name, value, next field's name. From the last value it returns the current cell instead
    // of wrapping; tabStep checks for that end beforehand and leaves the grid.
    case MoveNext:
        if (column == C::NameColumn) {
            column = C::ValueColumn;
        } else if (field < last) {
            ++field;
            column = C::NameColumn;
        } else {
            return current;
        }
        break;
    case MovePrevious:
        if (column == C::ValueColumn) {
            column = C::NameColumn;
        } else if (field > 0) {
            --field;
            column = C::ValueColumn;
        } else {
            return current;
        }
        break;
    }
    return m_model->index(FieldGridModel::rowOf(field), column);
}

// Moves one stop, or leaves the grid from its last value going forward or its first name going
// back. Without a current cell it is not at an end, and moveCursor starts at the first name.
void FieldGrid::tabStep(bool forward)
{
    const QModelIndex current = currentIndex();
    const int field = current.isValid() ? FieldGridModel::fieldOf(current.row()) : 0;
    const bool atEnd = current.isValid()
                       && (forward ? current.column() == C::ValueColumn && field == m_model->fields().count() - 1
                                   : current.column() == C::NameColumn && field == 0);
    if (atEnd) {
        leave(forward);
        return;
    }
    setCurrentIndex(moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier));
}

// Ends an open edit, keeping its text, and hands the focus out of the grid. Forward goes to
// m_next, and without one the focus stays. Backward calls the base class directly, because the
// grid's own focusNextPrevChild would take another step between cells.
void FieldGrid::leave(bool forward)
{
    if (state() == EditingState && m_editor) {
        QWidget *editor = m_editor;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    if (forward) {
        if (m_next)
            m_next->setFocus(Qt::TabFocusReason);
        return;
    }
    // Back along the window's own order, which may differ from the order the controls were made in.
    QTableView::focusNextPrevChild(false);
}

bool FieldGrid::focusNextPrevChild(bool next)
{
    // The text editors of the cells get Tab and Shift+Tab themselves (the delegate passes them
    // on to them) and hand them up here: the edit ends and the step is taken from its cell.
    if (state() == EditingState && m_editor) {
        QWidget *editor = m_editor;
        commitData(editor);
        // The step itself is not taken here: closeEditor receives the hint and calls tabStep once
        // the editor is gone.
        closeEditor(editor, next ? QAbstractItemDelegate::EditNextItem : QAbstractItemDelegate::EditPreviousItem);
        return true;
    }
    // Returning true tells Qt the key is dealt with, even at the ends, where tabStep has moved the
    // focus itself.
    tabStep(next);
    return true;
}

void FieldGrid::keyPressEvent(QKeyEvent *event)
{
    // A paste on a cell not being edited opens it as a typed letter does, and goes into it.
    if (event->matches(QKeySequence::Paste) && state() != EditingState && currentIndex().isValid()
        && (currentIndex().flags() & Qt::ItemIsEditable)) {
        // AnyKeyPressed makes edit treat the paste like a typed key, so on a name that is already
        // filled it goes to the value instead.
        edit(currentIndex(), AnyKeyPressed, event);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        // Ctrl leaves the grid from any cell; without it the key goes cell by cell.
        if (event->modifiers() & Qt::ControlModifier)
            leave(forward);
        else
            tabStep(forward);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FieldGrid::focusInEvent(QFocusEvent *event)
{
    // Shift+Tab from the controls after the grid comes back to its last value.
    if (event->reason() == Qt::BacktabFocusReason && m_model->fields().count() > 0 && state() != EditingState)
        setCurrentIndex(m_model->index(FieldGridModel::rowOf(m_model->fields().count() - 1), C::ValueColumn));
    QTableView::focusInEvent(event);
}

void FieldGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The grid takes the keyboard back only from its own cell. An edit that ended because the
    // user clicked another control leaves the focus there: taken back, the next key would open
    // the cell again and replace its value.
    const QWidget *focus = window()->focusWidget();
    // Worked out before the base class closes the editor, since closing changes which widget has
    // the focus. A focus on a child of the editor counts as the cell's own.
    const bool cellHadFocus = !focus || focus == editor || (editor && editor->isAncestorOf(focus));
    m_memoOpen = false;
    if (m_editor == editor)
        m_editor = nullptr;
    // The base class gets no hint, because it would open the next cell for editing; tabStep below
    // just makes it current.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The rows are measured again after any edit, and the title source is announced even when the
    // text stayed the same.
    layoutRows();
    emit titleSourceChanged();
    if (!cellHadFocus)
        return;
    // The focus returns to the grid before the step, so that a step off the end can move it on
    // from here.
    setFocus();
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        tabStep(hint == QAbstractItemDelegate::EditNextItem);
}

void FieldGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Clicks on a line row, on empty space or with another button are swallowed, so the current
    // cell and an open edit stay as they are.
    if (!index.isValid() || !FieldGridModel::isDataRow(index.row()) || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    viewport()->update();
    switch (index.column()) {
    case C::TickColumn: {
        // An open edit is committed before the tick changes, so a title built from the fields has
        // the latest text.
        endEditing();
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        setFocus();
        event->accept();
        return;
    }
    case C::SeparatorColumn: event->accept(); return;
    case C::ButtonColumn: {
        // The button works in two stages: a click in another row makes that row's value current,
        // which draws the button, and a click while the value is current opens the memo.
        const QModelIndex value = m_model->index(index.row(), C::ValueColumn);
        if (currentIndex() == value) {
            openMemoEditor();
        } else {
            endEditing();
            setCurrentIndex(value);
            setFocus();
        }
        event->accept();
        return;
    }
    default: break;
    }
    QTableView::mousePressEvent(event);
}

void FieldGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click on a tick or a button acts as a click of its own.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || (index.column() != C::NameColumn && index.column() != C::ValueColumn)) {
        // Qt sends the second press of a quick pair as a double click; handled as a press, two
        // fast clicks on a tick switch it and switch it back.
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void FieldGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QModelIndex current = currentIndex();
    // The hand appears just where the delegate draws the memo button's row, not over the empty
    // button cells of other rows.
    const bool onButton = index.isValid() && index.column() == C::ButtonColumn && current.isValid()
                          && current.row() == index.row() && current.column() == C::ValueColumn;
    viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}
