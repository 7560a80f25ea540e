/*
 * Keeps a list model's row count and its views' persistent indexes in step with the records. The
 * count is worked out from recordCount() and the stored minimum on each call. The sorting itself
 * is left to the callback given to reorder().
 */
#include "workspace/listmodelaccess.h"

int WorkspaceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(recordCount() + 1, m_minimumRows);
}

void WorkspaceListModel::setMinimumRowCount(int rows)
{
    const int before = rowCount();
    m_minimumRows = std::max(0, rows);
    const int after = rowCount();
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        endRemoveRows();
    }
}

void WorkspaceListModel::reorder(const std::function<void()> &sortRecords)
{
    emit layoutAboutToBeChanged();
    // The IDs must be taken before the sort, while the old rows still name their records; an index
    // without an ID keeps its row.
    const QModelIndexList before = persistentIndexList();
    QList<std::optional<qint64>> ids;
    for (const QModelIndex &i : before)
        ids.append(idAt(i.row()));
    sortRecords();
    QModelIndexList after;
    for (qsizetype n = 0; n < before.size(); ++n) {
        const int row = ids.at(n) ? rowOfId(*ids.at(n)) : before.at(n).row();
        after.append(row < 0 ? QModelIndex() : index(row, before.at(n).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
