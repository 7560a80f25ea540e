#pragma once

#include "exchange/delimitedtable.h"

#include <QAbstractTableModel>

// The preview grid of the import wizard: the header as column titles, one row per record, the
// lines of a multi-line cell shown one under the other. No item per cell is made.
class DelimitedTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(DelimitedTable table);
    const DelimitedTable &table() const { return m_table; }
    // Hands the records over and shows the reset state.
    DelimitedTable takeTable();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DelimitedTable m_table = DelimitedTable::empty();
};
