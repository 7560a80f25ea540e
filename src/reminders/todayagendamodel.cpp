/*
 * Presents the agenda rows to a table view, turning each row into texts, colours, a font and a
 * picture according to column and role. setRows replaces the whole content, and data() only reads
 * it. The checks in data() run from the general to the special: the frame role, then the day
 * column, then the texts, and last the look of the entry and time columns.
 */
#include "reminders/todayagendamodel.h"

#include <QColor>
#include <QFont>

int TodayAgendaModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TodayAgendaModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

void TodayAgendaModel::setRows(const QList<AgendaRow> &rows, const QLocale &locale)
{
    // Rows and locale change together inside the reset, so a view never formats new dates with the
    // old locale. Indexes and selections from before the reset are no longer valid.
    beginResetModel();
    m_rows = rows;
    m_locale = locale;
    endResetModel();
}

QVariant TodayAgendaModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AgendaRow &row = m_rows.at(index.row());
    const int column = index.column();
    // Answered ahead of the column checks, so every cell of the row reports it, not just the day
    // column.
    if (role == LastOfDayRole)
        return row.lastOfDay;
    if (column == DayColumn) {
        if (role == Qt::DisplayRole)
            return row.firstOfDay ? m_locale.toString(row.day, QLocale::ShortFormat) : QString();
        if (role == Qt::BackgroundRole)
            return agendaDayColor(row.day);
        return {};
    }
    if (role == Qt::DisplayRole) {
        switch (column) {
        case TextColumn: return row.text;
        case TimeColumn: return row.kind == AgendaRow::Birthday ? QString() : row.timeText;
        case IdColumn: return row.id != 0 ? QString::number(row.id) : QString();
        case KindColumn: return row.kind == AgendaRow::None ? QString() : QString::number(int(row.kind));
        }
        return {};
    }
    if (column != TextColumn && column != TimeColumn)
        return {};
    // The birthday look comes first, so the completed look applies to other rows only.
    if (row.kind == AgendaRow::Birthday) {
        if (role == Qt::ForegroundRole)
            return QColor(3, 126, 226);
        if (role == Qt::DecorationRole && column == TextColumn)
            return m_birthday;
    } else if (row.completed) {
        if (role == Qt::ForegroundRole)
            return QColor(128, 128, 128);
        if (role == Qt::FontRole) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
    }
    return {};
}
