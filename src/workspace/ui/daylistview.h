#pragma once

#include "workspace/ui/recordlistview.h"

class DayListModel;

// The appointments of the listed day: the title with its reminder mark (spanning the recurrence
// column of a one-time appointment), the recurrence mark, begin, end, priority, completion and the
// description mark. Only begin and end can be resized; the ID and sort-key columns stay hidden.
class DayListView : public RecordListView
{
    Q_OBJECT
public:
    explicit DayListView(DayListModel *model, QWidget *parent = nullptr);
    DayListModel *dayModel() const { return m_model; }

private:
    DayListModel *m_model;
};
