/*
 * Fills, orders and serves the rows of a day's appointments. setEntries and setListing replace
 * m_listing inside a model reset and run applySort before it ends, so the new rows appear already
 * in the current order; sort uses the same applySort. Moments and IDs come straight from a row,
 * while titles, priorities and completions come through shown, after readTextsNear or
 * readAllTexts. Time texts come from m_givenTexts after setEntries and from m_times after
 * setListing. Sorting moves whole rows, and a row's shown number still leads to its texts wherever
 * the row lands.
 */
#include "workspace/daylistmodel.h"
#include "controls/core/plaintooltip.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <utility>
#include <vector>

DayListModel::DayListModel(QObject *parent) : WorkspaceListModel(parent) {}

std::optional<qint64> DayListModel::idAt(int row) const
{
    if (row < 0 || row >= recordCount())
        return std::nullopt;
    return m_listing.rows.at(row).id;
}

int DayListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

namespace {

QString sortKeyText(Moment m) { return m.toString().left(19); }

// Sorts words by their bits [low, low + bits) from the lowest digit up, equal digits keeping
// their order; the bits above are zero. A day's keys need a pass or two, where a comparison sort
// costs a mispredicted branch per step.
void sortByBits(std::vector<quint64> &words, int low, int bits)
{
    // With no bits, passes would be 0 and the width below would divide by it. Words without key
    // bits are all equal, so their order stands.
    if (bits <= 0)
        return;
    // At most 11 bits a pass keep the count table at 2048 slots or fewer, and the bits are shared
    // evenly: 25 bits take 3 passes of 9.
    const int passes = (bits + 10) / 11;
    const int width = (bits + passes - 1) / passes;
    const quint64 mask = (quint64(1) << width) - 1;
    std::vector<quint64> other(words.size());
    std::vector<quint32> starts(size_t(1) << width);
    for (int shift = low; shift < low + bits; shift += width) {
        std::fill(starts.begin(), starts.end(), 0);
        for (quint64 w : words)
            ++starts[(w >> shift) & mask];
        // Turns the counts into first positions: counts 3, 0, 2 become 0, 3, 3.
        quint32 sum = 0;
        for (quint32 &start : starts)
            sum += std::exchange(start, sum);
        // Walking from the front keeps equal digits in order. Later passes rely on it: otherwise
        // sorting by a higher digit would undo the lower ones.
        for (quint64 w : words)
            other[starts[(w >> shift) & mask]++] = w;
        words.swap(other);
    }
}

// At 100 the cell has the Completed picture instead of a text; 45 gives "45%".
QString completionText(qint64 completion)
{
    return completion == 100 ? QString() : QString::number(completion) + QLatin1Char('%');
}

} // namespace

QString DayListModel::beginText(const DayListRow &row) const
{
    // The shown numbers of given entries run -1, -2, -3, so -3 leads to position 2. The texts stay
    // in fill order while the rows are sorted.
    return m_givenTexts.isEmpty() ? m_times.begin(row.begin) : m_givenTexts.at(-1 - row.shown).begin;
}

QString DayListModel::endText(const DayListRow &row) const
{
    return m_givenTexts.isEmpty() ? m_times.end(row.begin, row.end) : m_givenTexts.at(-1 - row.shown).end;
}

DayEntry DayListModel::entryOf(const DayListRow &row) const
{
    const DayShown &s = shown(row);
    // Filled by position, so the order must match DayEntry's fields; swapping the two moments or
    // the two time texts would still compile.
    return {row.id, s.title, row.begin, row.end, beginText(row), endText(row), s.priority, s.completion,
            s.remindCheck == QLatin1String("Y"), row.recurring, s.hasDescription};
}

void DayListModel::readTextsNear(int row) const
{
    if (m_listing.textsRead(m_listing.rows.at(row)))
        return;
    // A screen of rows and more: scrolling on reads the next ones then.
    constexpr int Ahead = 64;
    // Row 100 asks for the texts from 84 to 164: a few rows above for scrolling back, more below.
    // The rows shown next then find theirs already read.
    prepareRows(row - Ahead / 4, row + Ahead);
}

void DayListModel::readAllTexts() const { m_listing.readTexts(0, m_listing.rows.size()); }

const QList<DayEntry> &DayListModel::entries() const
{
    // Built at the first call and kept until applySort drops it, so the returned reference must
    // not be held across a refill or a sort.
    if (!m_entries) {
        readAllTexts();
        QList<DayEntry> entries;
        entries.reserve(m_listing.rows.size());
        for (const DayListRow &row : m_listing.rows)
            entries.append(entryOf(row));
        m_entries = std::move(entries);
    }
    return *m_entries;
}

QVariant DayListModel::sortValue(const DayListRow &row, int column) const
{
    switch (column) {
    case Title:
        return shown(row).title;
    case Begin:
    case BeginKey:
        return row.begin.msecs();
    case End:
    case EndKey:
        return row.end.msecs();
    case Priority:
        return shown(row).priority;
    case Completion:
        return shown(row).completion;
    case Id:
        return row.id;
    // The recurring and description marks have no sort value, in line with sort, which refuses
    // both columns.
    default:
        return {};
    }
}

QVariant DayListModel::data(const QModelIndex &index, int role) const
{
    // The empty rows after the records end here too. Their picture is the number None rather than
    // an empty QVariant.
    if (!index.isValid() || index.row() >= m_listing.rows.size())
        return role == ListRoles::Picture ? QVariant(int(ListPicture::None)) : QVariant();
    const DayListRow &row = m_listing.rows.at(index.row());
    // The record's texts are touched only where a role reads them.
    readTextsNear(index.row());
    // Taken after the read above, because shown expects the row's texts to be there.
    const DayShown &e = shown(row);
    const auto reminder = [&e] { return e.remindCheck == QLatin1String("Y"); };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case Title: return role == Qt::ToolTipRole ? plainToolTip(e.title) : e.title;
        case Begin: return beginText(row);
        case End: return endText(row);
        case Completion: return role == Qt::DisplayRole ? completionText(e.completion) : QVariant();
        case Id: return QString::number(row.id);
        case BeginKey: return sortKeyText(row.begin);
        case EndKey: return sortKeyText(row.end);
        default: return {};
        }
    case SortRole:
        return sortValue(row, index.column());
    case FlagRole:
        switch (index.column()) {
        case Title: return reminder();
        case Recurring: return row.recurring;
        case Priority: return e.priority;
        case Completion: return e.completion;
        case Description: return e.hasDescription;
        default: return {};
        }
    case IdRole:
        return row.id;
    case ListRoles::Picture:
        switch (index.column()) {
        case Title: return reminder() ? ListPicture::Reminder : ListPicture::NoReminder;
        case Recurring: return row.recurring ? ListPicture::Recurring : ListPicture::None;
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
    // A label such as "Begin:" loses its colon for the header; the other two texts are taken as
    // they are.
    m_headers[1] = begin.endsWith(QLatin1Char(':')) ? begin.chopped(1) : begin;
    m_headers[2] = end;
    emit headerDataChanged(Qt::Horizontal, Title, End);
}

void DayListModel::applySort()
{
    // Dropped before the early return below: the rows may have been replaced even when no sort is
    // set.
    m_entries.reset();
    QList<DayListRow> &rows = m_listing.rows;
    if (m_sortColumn < 0 || rows.size() < 2)
        return;
    const int column = m_sortColumn;
    // These three columns compare values held with the texts, so the whole listing must be read
    // first. Times and IDs lie in the rows themselves and need no read.
    if (column == Title || column == Priority || column == Completion)
        readAllTexts();
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Moves the rows once into the order given by row numbers.
    const auto reorderRows = [&rows](const auto &rowAt) {
        // rowAt(i) names the old row that goes to place i: with 2, 0, 1 the old row 2 comes first.
        // A second list is needed because writing in place would overwrite rows still to be moved.
        QList<DayListRow> sorted(rows.size());
        DayListRow *to = sorted.data();
        const DayListRow *from = rows.constData();
        for (qsizetype i = 0; i < sorted.size(); ++i)
            to[i] = from[rowAt(size_t(i))];
        rows = std::move(sorted);
    };
    // Row numbers are sorted by keys read once per entry: a comparison stays a few instructions,
    // however many rows a day holds.
    std::vector<int> order;
    const auto sortBy = [&](const auto &less) {
        order.resize(size_t(rows.size()));
        std::iota(order.begin(), order.end(), 0);
        // Descending swaps the arguments instead of reversing the result, so equal rows keep their
        // fill order in both directions.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return descending ? less(b, a) : less(a, b); });
    };
    // A day's rows often come in order already. Otherwise each key's distance from the first in
    // sort order goes above the row number: sorting these words by the distance alone keeps equal
    // keys in fill order. Moments a whole number of minutes apart count in minutes.
    const auto byNumber = [&](const auto &key, bool moments) {
        constexpr qint64 Minute = 60 * 1000;
        const size_t n = size_t(rows.size());
        std::vector<quint64> packed(n);
        qint64 least = key(rows.at(0));
        qint64 most = least;
        qint64 previous = least;
        const qint64 first = least;
        bool inOrder = true;
        bool minutes = moments;
        for (size_t i = 0; i < n; ++i) {
            const qint64 k = key(rows.at(qsizetype(i)));
            packed[i] = quint64(k);
            inOrder = inOrder && (descending ? k <= previous : k >= previous);
            // Moments lie far inside 64 bits: the difference cannot overflow.
            minutes = minutes && (k - first) % Minute == 0;
            previous = k;
            least = std::min(least, k);
            most = std::max(most, k);
        }
        if (inOrder)
            return;
        // Example: 100 rows need 7 bits for the row number, and keys spread over 1439 minutes need
        // 11, so a word uses 18 bits.
        const int rowBits = std::bit_width(quint64(n));
        // Subtracted as unsigned numbers, so that IDs very far apart give the right span where a
        // signed difference could overflow.
        const quint64 span = (quint64(most) - quint64(least)) / (minutes ? Minute : 1);
        const int keyBits = std::bit_width(span);
        if (keyBits + rowBits > 64) {
            // Key and row number do not fit one word, so the rows are compared by key. packed
            // still holds the plain keys here; turning them back into signed numbers keeps
            // negative ones below positive ones.
            std::vector<qint64> keys(packed.begin(), packed.end());
            sortBy([&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            // The distance counts from the key that comes first, so sorting the words upwards
            // serves both directions. Descending from minute 600, a key at 570 gets 30.
            const quint64 distance = descending ? quint64(most) - packed[i] : packed[i] - quint64(least);
            packed[i] = (minutes ? distance / Minute : distance) << rowBits | i;
        }
        // Few words are sorted whole, where the row number in the low bits settles ties in fill
        // order. Otherwise the key bits alone are sorted, which gives the same result because the
        // words start in row order and the passes are stable.
        if (n < 64)
            std::sort(packed.begin(), packed.end());
        else
            sortByBits(packed, rowBits, keyBits);
        const quint64 rowMask = (quint64(1) << rowBits) - 1;
        reorderRows([&](size_t i) { return packed[i] & rowMask; });
    };
    // A listed day's moments mostly lie on the day in whole minutes: one stable counting pass by
    // the minute orders them, and the few before or after the day, or between minutes, are then
    // ordered within their minute. A day's rows pass over the rows twice, not over words six times.
    const auto byMinuteOfDay = [&](const auto &key) {
        constexpr qint64 Minute = 60 * 1000;
        constexpr int Minutes = 24 * 60;
        constexpr int Before = 0, After = Minutes + 1; // buckets of moments off the day
        const qint64 dayStart = m_dayStart;
        const size_t n = size_t(rows.size());
        std::vector<quint16> bucketOf(n);
        std::array<quint32, After + 2> starts{};
        const DayListRow *const from = rows.constData();
        qint64 previous = key(from[0]);
        bool inOrder = true;
        bool wholeMinutes = true;
        for (size_t i = 0; i < n; ++i) {
            const qint64 k = key(from[i]);
            inOrder = inOrder && (descending ? k <= previous : k >= previous);
            previous = k;
            const qint64 offset = k - dayStart;
            // Minutes 0 to 1439 of the day take buckets 1 to 1440, between Before at 0 and After
            // at 1441. A begin at 570 minutes, 09:30, gets 571, or 1441 - 571 = 870 when
            // descending, which mirrors the buckets and swaps the two outer ones.
            int bucket = After;
            if (offset < 0)
                bucket = Before;
            else if (offset < Minutes * Minute) {
                bucket = int(offset / Minute) + 1;
                wholeMinutes = wholeMinutes && offset % Minute == 0;
            }
            if (descending)
                bucket = After - bucket;
            bucketOf[i] = quint16(bucket);
            // Counted one slot higher, so that after the summing starts[b] is the first place of
            // bucket b and starts[b + 1] the place after its last.
            ++starts[size_t(bucket) + 1];
        }
        if (inOrder)
            return;
        for (size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        QList<DayListRow> sorted(rows.size());
        DayListRow *const to = sorted.data();
        // next moves on as rows are placed, while starts keeps the bucket bounds that sortBucket
        // needs afterwards.
        std::array<quint32, After + 1> next;
        std::copy(starts.begin(), starts.end() - 1, next.begin());
        for (size_t i = 0; i < n; ++i)
            to[next[bucketOf[i]]++] = from[i];
        const auto sortBucket = [&](size_t b) {
            if (starts[b + 1] - starts[b] > 1)
                std::stable_sort(to + starts[b], to + starts[b + 1], [&](const DayListRow &x, const DayListRow &y) {
                    return descending ? key(y) < key(x) : key(x) < key(y);
                });
        };
        // The outer buckets mix moments of different minutes or days, so they are ordered in any
        // case. The buckets of the day need it only if some moment lies between whole minutes;
        // otherwise the rows in a bucket are equal.
        sortBucket(Before);
        sortBucket(After);
        for (size_t b = Before + 1; !wholeMinutes && b < After; ++b)
            sortBucket(b);
        rows = std::move(sorted);
    };
    // Known after setListing when the day gives a moment. Without it, as after setEntries, the
    // times are sorted by byNumber.
    const bool dayListed = m_dayStart != NoDay;
    switch (column) {
    case Title: {
        // Empty titles last both ways; the others by the locale's collation ignoring case.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::optional<QCollatorSortKey>> keys;
        keys.reserve(size_t(rows.size()));
        for (const DayListRow &row : std::as_const(rows)) {
            const QString &title = shown(row).title;
            keys.push_back(title.isEmpty() ? std::nullopt : std::optional(collator.sortKey(title)));
        }
        order.resize(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto &ka = keys[size_t(a)];
            const auto &kb = keys[size_t(b)];
            // The direction is left out on purpose here: a title goes before an empty one either
            // way, and two empty ones count as equal.
            if (!ka || !kb)
                return ka && !kb;
            const int c = ka->compare(*kb);
            return descending ? c > 0 : c < 0;
        });
        break;
    }
    case Priority:
        // Compared as stored text, so ascending puts "0", high priority, first.
        sortBy([&](int a, int b) { return shown(rows.at(a)).priority < shown(rows.at(b)).priority; });
        break;
    case BeginKey:
    case EndKey: {
        const bool begins = column == BeginKey;
        const auto key = [begins](const DayListRow &row) { return begins ? row.begin.msecs() : row.end.msecs(); };
        if (dayListed) {
            byMinuteOfDay(key);
            return;
        }
        byNumber(key, true);
        break;
    }
    case Completion: byNumber([this](const DayListRow &row) { return shown(row).completion; }, false); break;
    case Id: byNumber([](const DayListRow &row) { return row.id; }, false); break;
    default: return;
    }
    // order stays empty when byNumber packed its keys, since it has then moved the rows itself or
    // found them in order. Row numbers still ascending mean there is nothing to move.
    if (order.empty() || std::is_sorted(order.begin(), order.end()))
        return;
    reorderRows([&order](size_t i) { return order[i]; });
}

void DayListModel::sort(int column, Qt::SortOrder order)
{
    // A refused column leaves the current sort as it was.
    if (column < 0 || column >= ColumnCount || column == Recurring || column == Description)
        return;
    // The times are kept under their key columns, so sorting by Begin and by BeginKey counts as
    // one sort. sortAfterHeaderClick relies on this, and sortedSection translates back for the
    // header.
    if (column == Begin)
        column = BeginKey;
    else if (column == End)
        column = EndKey;
    reorder([&] {
        // Set before applySort, which takes column and direction from these members.
        m_sortColumn = column;
        m_sortOrder = order;
        applySort();
    });
}

void DayListModel::setEntries(QList<DayEntry> entries)
{
    DayListing listing;
    QList<GivenTexts> texts;
    listing.singles.reserve(entries.size());
    listing.rows.reserve(entries.size());
    texts.reserve(entries.size());
    for (DayEntry &e : entries) {
        listing.singles.append({std::move(e.title), std::move(e.priority), e.reminder ? QStringLiteral("Y") : QString(),
                                e.completion, e.hasDescription});
        // Uses the size after the append above, so the first entry gets -1 and the third -3.
        // singles and texts must grow in step for that number to fit both.
        listing.rows.append({e.id, e.begin, e.end, qint32(-listing.singles.size()), e.recurring});
        texts.append({std::move(e.beginText), std::move(e.endText)});
    }
    // The lists beside singles must have its length. The entries are marked as read because their
    // texts were handed in and there is nothing to fetch.
    listing.singleIds.resize(listing.singles.size());
    listing.singleRead.assign(size_t(listing.singles.size()), true);
    beginResetModel();
    m_listing = std::move(listing);
    m_givenTexts = std::move(texts);
    m_times = {};
    m_dayStart = NoDay;
    applySort();
    endResetModel();
}

void DayListModel::setListing(DayListing listing, QDate day, const DayViewOptions &options)
{
    beginResetModel();
    m_listing = std::move(listing);
    // An empty m_givenTexts is what makes beginText and endText turn to m_times.
    m_givenTexts.clear();
    m_times = DayTimeTexts(day, options);
    const std::optional<Moment> start = Moment::fromDate(day);
    // Must be set before applySort, which places the moments by their distance from it.
    m_dayStart = start ? start->msecs() : NoDay;
    applySort();
    endResetModel();
}

// Searches in the current order, so if several rows carry the ID, the topmost is returned.
int DayListModel::rowOfId(qint64 id) const
{
    const QList<DayListRow> &rows = m_listing.rows;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).id == id)
            return int(i);
    return -1;
}

// Compares in the columns sort keeps: a click on Begin asks for BeginKey ascending, and the next
// one, with m_sortColumn at BeginKey, for descending. Sections that do not sort by a click give
// nullopt.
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

// Takes the rows from first up to but not including last, cut to the records. nullopt means the
// question is not answered for that column, unlike an empty list, which means every record in the
// range is recurring.
std::optional<QList<int>> DayListModel::recordsWithoutPicture(int column, int first, int last) const
{
    if (column != Recurring)
        return std::nullopt;
    QList<int> rows;
    for (int i = std::max(0, first); i < std::min(last, recordCount()); ++i)
        if (!m_listing.rows.at(i).recurring)
            rows.append(i);
    return rows;
}

void DayListModel::prepareRows(int first, int last) const { m_listing.readTexts(first, last); }

int rowAfterRefill(const DayListModel &model, std::optional<qint64> announcedId, std::optional<qint64> selectedId,
                   int previousRow)
{
    const int rows = model.recordCount();
    if (rows == 0)
        return -1;
    // The order matters: a just announced record wins over the old selection. An ID that is no
    // longer listed falls through to the next choice.
    for (const auto &id : {announcedId, selectedId}) {
        const int row = id ? model.rowOfId(*id) : -1;
        if (row >= 0)
            return row;
    }
    // Row 4 of a list that shrank to 4 rows becomes 3, and -1, no earlier row, becomes 0.
    return std::clamp(previousRow, 0, rows - 1);
}
