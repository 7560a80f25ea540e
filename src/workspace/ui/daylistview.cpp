#include "workspace/ui/daylistview.h"

#include "workspace/daylistmodel.h"

namespace {

ListViewSpec daySpec()
{
    ListViewSpec spec;
    spec.objectName = QStringLiteral("dayList");
    spec.widthRule = ListWidthRule::Day;
    spec.lastColumn = DayListModel::Description;
    spec.widths = {190, 20, 62, 62, 20, 30, 20};
    spec.resizable = {DayListModel::Begin, DayListModel::End};
    spec.quietHeaderEdges = {DayListModel::Priority, DayListModel::Completion, DayListModel::Description};
    spec.silverRightEdges = {DayListModel::Title, DayListModel::Recurring, DayListModel::Begin, DayListModel::End};
    spec.spanUnlessPictureIn = DayListModel::Recurring;
    spec.arrowSection = DayListModel::Completion;
    return spec;
}

} // namespace

DayListView::DayListView(DayListModel *model, QWidget *parent)
    : RecordListView(model, model, daySpec(), parent), m_model(model)
{
    setAccessibleName(QStringLiteral("Appointments"));
    sortByDesign(DayListModel::BeginKey, Qt::AscendingOrder);
}
