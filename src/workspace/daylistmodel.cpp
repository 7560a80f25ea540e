#include "workspace/daylistmodel.h"
#include "controls/core/plaintooltip.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <vector>

DayListModel::DayListModel(QObject *parent) : WorkspaceListModel(parent) {}

std::optional<qint64> DayListModel::idAt(int row) const
{
    if (row < 0 || row >= recordCount())
        return std::nullopt;
    return m_entries.at(row).id;
}

int DayListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

namespace {

QString sortKeyText(Moment m) { return m.toString().left(19); }

QString completionText(qint64 completion)
{
    return completion == 100 ? QString() : QString::number(completion) + QLatin1Char('%');
}

} // namespace

QVariant DayListModel::sortValue(const DayEntry &e, int column) const
{
    switch (column) {
    case Title:
        return e.title;
    case Begin:
    case BeginKey:
        return e.begin.msecs();
    case End:
    case EndKey:
        return e.end.msecs();
    case Priority:
        return e.priority;
    case Completion:
        return e.completion;
    case Id:
        return e.id;
    default:
        return {};
    }
}

QVariant DayListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return role == ListRoles::Picture ? QVariant(int(ListPicture::None)) : QVariant();
    const DayEntry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case Title: return role == Qt::ToolTipRole ? plainToolTip(e.title) : e.title;
        case Begin: return e.beginText;
        case End: return e.endText;
        case Completion: return role == Qt::DisplayRole ? completionText(e.completion) : QVariant();
        case Id: return QString::number(e.id);
        case BeginKey: return sortKeyText(e.begin);
        case EndKey: return sortKeyText(e.end);
        default: return {};
        }
    case SortRole:
        return sortValue(e, index.column());
    case FlagRole:
        switch (index.column()) {
        case Title: return e.reminder;
        case Recurring: return e.recurring;
        case Priority: return e.priority;
        case Completion: return e.completion;
        case Description: return e.hasDescription;
        default: return {};
        }
    case IdRole:
        return e.id;
    case ListRoles::Picture:
        switch (index.column()) {
        case Title: return e.reminder ? ListPicture::Reminder : ListPicture::NoReminder;
        case Recurring: return e.recurring ? ListPicture::Recurring : ListPicture::None;
        case Priority:
            return e.priority == QLatin1String("0")   ? ListPicture::HighPriority
                   : e.priority == QLatin1String("2") ? ListPicture::LowPriority
                                                      : ListPicture::None;
        case Completion: return e.completion == 100 ? ListPicture::Completed : ListPicture::None;
        case Description: return e.hasDescription ? ListPicture::HasText : ListPicture::NoText;
        default: return int(ListPicture::None);
        }
    case ListRoles::Active:
        // Every record row shows its completion ("0%" included), which a click toggles.
        return index.column() == Completion || (index.column() == Description && e.hasDescription);
    case ListRoles::Struck:
        return e.completion == 100;
    case Qt::TextAlignmentRole:
        if (index.column() == Completion)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == Priority)
            return int(Qt::AlignLeft | Qt::AlignTop);
        return {};
    default:
        return {};
    }
}

QVariant DayListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == ListRoles::Picture) {
        switch (section) {
        case Priority: return ListPicture::HighPriority;
        case Completion: return ListPicture::Completed;
        case Description: return ListPicture::DetailsHeader;
        default: return int(ListPicture::None);
        }
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Title: return m_headers[0];
    case Begin: return m_headers[1];
    case End: return m_headers[2];
    default: return QString();
    }
}

void DayListModel::setHeaderTexts(const QString &title, const QString &begin, const QString &end)
{
    m_headers[0] = title;
    m_headers[1] = begin.endsWith(QLatin1Char(':')) ? begin.chopped(1) : begin;
    m_headers[2] = end;
    emit headerDataChanged(Qt::Horizontal, Title, End);
}

void DayListModel::applySort()
{
    if (m_sortColumn < 0 || m_entries.size() < 2)
        return;
    const int column = m_sortColumn;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Row numbers are sorted by keys read once per entry, then the entries are moved once: a
    // comparison stays a few instructions, however many rows a day holds.
    std::vector<int> order(size_t(m_entries.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto sortBy = [&](const auto &less) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return descending ? less(b, a) : less(a, b); });
    };
    const auto byNumber = [&](const auto &key) {
        std::vector<qint64> keys;
        keys.reserve(order.size());
        for (const DayEntry &e : std::as_const(m_entries))
            keys.push_back(key(e));
        sortBy([&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    };
    switch (column) {
    case Title: {
        // Empty titles last both ways; the others by the locale's collation ignoring case.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::optional<QCollatorSortKey>> keys;
        keys.reserve(order.size());
        for (const DayEntry &e : std::as_const(m_entries))
            keys.push_back(e.title.isEmpty() ? std::nullopt : std::optional(collator.sortKey(e.title)));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto &ka = keys[size_t(a)];
            const auto &kb = keys[size_t(b)];
            if (!ka || !kb)
                return ka && !kb;
            const int c = ka->compare(*kb);
            return descending ? c > 0 : c < 0;
        });
        break;
    }
    case Priority:
        sortBy([this](int a, int b) { return m_entries.at(a).priority < m_entries.at(b).priority; });
        break;
    case BeginKey: byNumber([](const DayEntry &e) { return e.begin.msecs(); }); break;
    case EndKey: byNumber([](const DayEntry &e) { return e.end.msecs(); }); break;
    case Completion: byNumber([](const DayEntry &e) { return e.completion; }); break;
    case Id: byNumber([](const DayEntry &e) { return e.id; }); break;
    default: return;
    }
    if (std::is_sorted(order.begin(), order.end()))
        return;
    QList<DayEntry> sorted;
    sorted.reserve(m_entries.size());
    for (int i : order)
        sorted.append(std::move(m_entries[i]));
    m_entries = std::move(sorted);
}

void DayListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount || column == Recurring || column == Description)
        return;
    if (column == Begin)
        column = BeginKey;
    else if (column == End)
        column = EndKey;
    reorder([&] {
        m_sortColumn = column;
        m_sortOrder = order;
        applySort();
    });
}

void DayListModel::setEntries(QList<DayEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    applySort();
    endResetModel();
}

int DayListModel::rowOfId(qint64 id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).id == id)
            return int(i);
    return -1;
}

std::optional<std::pair<int, Qt::SortOrder>> DayListModel::sortAfterHeaderClick(int section) const
{
    int column = section;
    switch (section) {
    case Title: case Priority: case Completion: break;
    case Begin: column = BeginKey; break;
    case End: column = EndKey; break;
    default: return std::nullopt;
    }
    if (column != m_sortColumn)
        return std::pair{column, Qt::AscendingOrder};
    return std::pair{column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder};
}

int DayListModel::sortedSection() const
{
    switch (m_sortColumn) {
    case BeginKey: return Begin;
    case EndKey: return End;
    default: return m_sortColumn;
    }
}

int rowAfterRefill(const DayListModel &model, std::optional<qint64> announcedId, std::optional<qint64> selectedId,
                   int previousRow)
{
    const int rows = model.recordCount();
    if (rows == 0)
        return -1;
    for (const auto &id : {announcedId, selectedId}) {
        const int row = id ? model.rowOfId(*id) : -1;
        if (row >= 0)
            return row;
    }
    return std::clamp(previousRow, 0, rows - 1);
}
