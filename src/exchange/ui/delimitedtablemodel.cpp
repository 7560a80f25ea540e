#include "exchange/ui/delimitedtablemodel.h"
#include "controls/core/plaintooltip.h"

#include <utility>

void DelimitedTableModel::setTable(DelimitedTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

DelimitedTable DelimitedTableModel::takeTable()
{
    beginResetModel();
    DelimitedTable table = std::exchange(m_table, DelimitedTable::empty());
    endResetModel();
    return table;
}

int DelimitedTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int DelimitedTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant DelimitedTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    QString text = m_table.cell(index.row(), index.column());
    text.replace(cellLineBreak(), QStringLiteral("\n"));
    return role == Qt::ToolTipRole ? plainToolTip(text) : text;
}

QVariant DelimitedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < m_table.columnCount() ? m_table.header.at(section) : QString();
}
