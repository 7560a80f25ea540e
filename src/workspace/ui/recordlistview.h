#pragma once

#include "workspace/listlayout.h"

#include <QTableView>

#include <optional>

class ListModelAccess;
class QAbstractTableModel;

// How one of the four workspace lists is laid out.
struct ListViewLayout
{
    QString objectName;
    ListWidthRule widthRule = ListWidthRule::Plain;
    int lastColumn = 0;             // columns after it stay hidden
    QList<int> widths;              // the design widths of columns 0 to lastColumn
    QList<int> resizable;           // columns the user may resize
    QList<int> quietHeaderEdges;    // header sections without a visible right edge
    QList<int> leftPictures;        // cells whose picture sits at the left
    QList<int> silverRightEdges;    // cells with a silver line inside their right edge
    QList<int> silverLeftEdges;     // cells with a silver line along their left edge
    int spanUnlessPictureIn = -1;   // a record row without a picture there spans columns 0 and 1
    int arrowSection = -1;          // a picture header that shows the sort direction as an arrow
    QList<int> dragColumns;         // a left press on a record row there may start a drag
};

// One workspace list (the day list and the address, password and note lists): a table over a
// list model with the lists' grid, colours, pictures, header and sort rules. The title column takes
// the width the others leave; empty rows fill the view. A left release after a press in this list
// on an active picture cell reports the cell; a double click asks for Edit on a record row and
// New on an empty row; a right press selects its row before the context menu opens; a left press
// in a drag column of a record row followed by 10 pixels of movement asks for a drag. Home and End
// select the first and the last record.
class RecordListView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 21;
    static constexpr QRgb HeaderColor = 0xffffffe1;
    static constexpr QRgb GridColor = 0xff379bcd;
    static constexpr QRgb SelectionColor = 0xffb6cefb;

    RecordListView(QAbstractTableModel *model, ListModelAccess *access, ListViewLayout layout, QWidget *parent = nullptr);
    ~RecordListView() override;

    ListModelAccess *access() const { return m_access; }
    const ListViewLayout &layout() const { return m_layout; }

    int selectedRow() const;
    // The selected row's record ID; none on an empty row or without a selection.
    std::optional<qint64> selectedId() const;
    void selectRow(int row);
    // Selects the record's row; false when it is not listed.
    bool selectId(qint64 id);

    // Sorts as a click on the header section does.
    void clickHeader(int section);
    // Sorts by a design column number (the restored setting).
    void sortByDesign(int column, Qt::SortOrder order);
    // The title column takes the rest of the width; empty rows fill the view.
    void fitColumns();
    // The width the user gave `column` (dragged, or read back from the settings): the one to save.
    // A list too narrow for it shows it narrower for the title's sake, and wider again as it grows.
    int chosenColumnWidth(int column) const;
    void fillRows();

signals:
    // A left click on an active picture cell of a record row.
    void pictureClicked(int row, int column);
    void newRequested();
    void editRequested();
    // The selected row changed (another record, an empty row, or none).
    void selectionMoved();
    void sortChanged();
    // The mouse moved 10 pixels with the left button held after a press on a record row in a
    // drag column: the row's record is to be dragged.
    void dragRequested(int row);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateSpans();

    QAbstractTableModel *m_model;
    ListModelAccess *m_access;
    // Cut first when the view goes: a model parented to the view dies while the view is half gone.
    QMetaObject::Connection m_modelGone;
    ListViewLayout m_layout;
    bool m_pressed = false;
    bool m_fitting = false;
    QList<int> m_chosen; // chosenColumnWidth of each column
    int m_dragRow = -1; // the row a drag may start from, until the release
    QPoint m_dragFrom;
};
