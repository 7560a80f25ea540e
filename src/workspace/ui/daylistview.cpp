#include "workspace/ui/daylistview.h"

#include "workspace/daylistmodel.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// The small pictures of the list, drawn in code.
class DayListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const bool completed = index.siblingAtColumn(DayListModel::Completion).data(DayListModel::FlagRole).toLongLong() == 100;
        if (completed) {
            // A completed appointment is struck out and grey.
            o.font.setStrikeOut(true);
            o.palette.setColor(QPalette::Text, QColor(128, 128, 128));
        }
        const QVariant flag = index.data(DayListModel::FlagRole);
        switch (index.column()) {
        case DayListModel::Title:
            o.rect.adjust(19, 0, 0, 0);
            QStyledItemDelegate::paint(p, o, index);
            drawBell(p, QRect(option.rect.topLeft() + QPoint(3, (option.rect.height() - 12) / 2), QSize(12, 12)),
                     flag.toBool());
            return;
        case DayListModel::Recurring:
            QStyledItemDelegate::paint(p, o, index);
            if (flag.toBool())
                drawCentred(p, option.rect, QStringLiteral("\u21bb"), QColor(3, 126, 226));
            return;
        case DayListModel::Priority:
            QStyledItemDelegate::paint(p, o, index);
            if (flag.toString() == QLatin1String("0"))
                drawCentred(p, option.rect, QStringLiteral("!"), QColor(220, 0, 0));
            else if (flag.toString() == QLatin1String("2"))
                drawCentred(p, option.rect, QStringLiteral("\u2193"), QColor(0, 100, 200));
            return;
        case DayListModel::Completion:
            o.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            QStyledItemDelegate::paint(p, o, index);
            if (completed)
                drawCentred(p, option.rect, QStringLiteral("\u2714"), QColor(0, 150, 0));
            return;
        case DayListModel::Description:
            QStyledItemDelegate::paint(p, o, index);
            if (flag.toBool())
                drawCentred(p, option.rect, QStringLiteral("\u2261"), QColor(90, 90, 90));
            return;
        default:
            QStyledItemDelegate::paint(p, o, index);
        }
    }

private:
    static void drawCentred(QPainter *p, const QRect &rect, const QString &text, const QColor &color)
    {
        p->save();
        p->setPen(color);
        QFont f = p->font();
        f.setBold(true);
        p->setFont(f);
        p->drawText(rect, Qt::AlignCenter, text);
        p->restore();
    }
    // A bell when the reminder is armed, a plain dot otherwise.
    static void drawBell(QPainter *p, const QRect &r, bool armed)
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (armed) {
            p->setPen(QColor(160, 110, 0));
            p->setBrush(QColor(250, 200, 40));
            QPainterPath bell;
            bell.moveTo(r.left() + 1, r.bottom() - 2);
            bell.quadTo(r.left() + 3, r.bottom() - 4, r.left() + 3, r.center().y());
            bell.quadTo(r.left() + 3, r.top() + 1, r.center().x(), r.top() + 1);
            bell.quadTo(r.right() - 3, r.top() + 1, r.right() - 3, r.center().y());
            bell.quadTo(r.right() - 3, r.bottom() - 4, r.right() - 1, r.bottom() - 2);
            bell.closeSubpath();
            p->drawPath(bell);
            p->drawEllipse(QPointF(r.center().x() + 0.5, r.bottom() - 1), 1.5, 1.5);
        } else {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(200, 210, 220));
            p->drawEllipse(QRectF(r).adjusted(3, 3, -3, -3));
        }
        p->restore();
    }
};

} // namespace

DayListView::DayListView(DayListModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setObjectName(QStringLiteral("dayList"));
    setAccessibleName(QStringLiteral("Appointments"));
    setModel(model);
    setItemDelegate(new DayListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(DayListModel::Title, QHeaderView::Stretch);
    header->resizeSection(DayListModel::Recurring, 22);
    header->setMinimumSectionSize(20);
    header->resizeSection(DayListModel::Begin, 75);
    header->resizeSection(DayListModel::End, 75);
    header->resizeSection(DayListModel::Priority, 20);
    header->resizeSection(DayListModel::Completion, 40);
    header->resizeSection(DayListModel::Description, 22);
    for (int c : {DayListModel::Id, DayListModel::BeginKey, DayListModel::EndKey})
        setColumnHidden(c, true);
    setSortingEnabled(true);
    header->setSortIndicatorShown(true);
    sortByColumn(DayListModel::Begin, Qt::AscendingOrder);
}

int DayListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

std::optional<qint64> DayListView::selectedId() const
{
    const int row = selectedRow();
    if (row < 0)
        return std::nullopt;
    return m_model->entries().at(row).id;
}

void DayListView::selectRow(int row)
{
    if (row < 0) {
        clearSelection();
        return;
    }
    QTableView::selectRow(row);
    scrollTo(m_model->index(row, 0));
}
