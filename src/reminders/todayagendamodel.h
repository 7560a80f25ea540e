#pragma once

#include "reminders/todayagenda.h"

#include <QAbstractTableModel>
#include <QIcon>

// The agenda grid: column 0 the day (its date on the day's first row, the day's background on
// all), 1 the entry, 2 the begin, 3 the record's ID and 4 its kind ("1", "3"), the last two
// never shown. A birthday spans columns 1 and 2 in blue with its picture; a completed
// appointment is grey and struck out.
class TodayAgendaModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { DayColumn = 0, TextColumn = 1, TimeColumn = 2, IdColumn = 3, KindColumn = 4, ColumnCount = 5 };
    static constexpr int LastOfDayRole = Qt::UserRole + 1;

    explicit TodayAgendaModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setBirthdayPicture(const QIcon &picture) { m_birthday = picture; }
    void setRows(const QList<AgendaRow> &rows, const QLocale &locale = QLocale());
    const QList<AgendaRow> &rows() const { return m_rows; }
    const AgendaRow &rowAt(int row) const { return m_rows.at(row); }
    const QLocale &locale() const { return m_locale; }

private:
    QList<AgendaRow> m_rows;
    QLocale m_locale;
    QIcon m_birthday;
};
