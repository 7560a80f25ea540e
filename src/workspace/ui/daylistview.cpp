/*
 * Sets up the list of a day's appointments: daySpec describes the columns in a ListViewLayout, and
 * the constructor hands that to RecordListView, which gets the model in both of its model
 * parameters, and then sets the starting order.
 */
#include "workspace/ui/daylistview.h"

#include "workspace/daylistmodel.h"

namespace {

ListViewLayout daySpec()
{
    ListViewLayout layout;
    layout.objectName = QStringLiteral("dayList");
    layout.widthRule = ListWidthRule::Day;
    layout.lastColumn = DayListModel::Description;
    // Seven widths for the seven columns named in this layout; the hidden ID and sort-key columns
    // get none.
    layout.widths = {190, 20, 62, 62, 20, 30, 20};
    layout.resizable = {DayListModel::Begin, DayListModel::End};
    layout.quietHeaderEdges = {DayListModel::Priority, DayListModel::Completion, DayListModel::Description};
    layout.silverRightEdges = {DayListModel::Title, DayListModel::Recurring, DayListModel::Begin, DayListModel::End};
    layout.spanUnlessPictureIn = DayListModel::Recurring;
    layout.arrowSection = DayListModel::Completion;
    // Not from the completion and description cells, which act on a click.
    layout.dragColumns = {DayListModel::Title, DayListModel::Recurring, DayListModel::Begin, DayListModel::End,
                          DayListModel::Priority};
    return layout;
}

} // namespace

DayListView::DayListView(DayListModel *model, QWidget *parent)
    : RecordListView(model, model, daySpec(), parent), m_model(model)
{
    setAccessibleName(QStringLiteral("Appointments"));
    // Sorts by the hidden key column, not by the Begin column that is shown.
    sortByDesign(DayListModel::BeginKey, Qt::AscendingOrder);
}
