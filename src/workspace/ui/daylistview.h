#pragma once

#include <QTableView>

class DayListModel;

// The appointments of the listed day as a table over the day list model: the title with its
// reminder mark, the recurrence mark, begin, end, priority, completion and the description mark.
// Header clicks sort; the ID and sort-key columns stay hidden.
class DayListView : public QTableView
{
    Q_OBJECT
public:
    explicit DayListView(DayListModel *model, QWidget *parent = nullptr);
    DayListModel *dayModel() const { return m_model; }
    // The selected row's ID; none when no row is selected.
    std::optional<qint64> selectedId() const;
    int selectedRow() const;
    void selectRow(int row);

private:
    DayListModel *m_model;
};
