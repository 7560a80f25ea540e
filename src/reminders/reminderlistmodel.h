#pragma once

#include "reminders/reminderstore.h"

#include <QAbstractTableModel>
#include <QIcon>

// The reminder list: the listed reminders in the order they were listed, then blank rows that
// keep the view filled. Blank rows cannot be selected. Column 0 the title, column 1 a picture.
class ReminderListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum { TitleColumn = 0, PictureColumn = 1 };
    static constexpr int IdRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setPicture(const QIcon &picture) { m_picture = picture; }
    // The list keeps at least this many rows, blank ones after the reminders.
    void setMinimumRows(int rows);

    // `ReminderCount`.
    int reminderCount() const { return int(m_items.size()); }
    bool isListed(int row) const { return row >= 0 && row < reminderCount(); }
    qint64 idAt(int row) const { return isListed(row) ? m_items.at(row).id : 0; }
    int rowOf(qint64 id) const;
    QList<qint64> ids() const;

    void append(const QList<ListedReminder> &reminders);
    void setTitle(int row, const QString &title);
    // Removes a listed row. Given the row selected before, returns the row to select after: the
    // same reminder when another row went, else the row that moved up, else the new last one;
    // -1 when the list is empty.
    int removeReminder(int row, int selectedRow);

private:
    QList<ListedReminder> m_items;
    int m_minimumRows = 0;
    QIcon m_picture;
};

// The row number shown above the list: "n" of "m".
struct ReminderPosition
{
    int number = 0;
    int count = 0;
};
ReminderPosition reminderPosition(int selectedRow, int count);
