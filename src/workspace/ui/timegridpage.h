#pragma once

#include "workspace/dayentries.h"
#include "workspace/timegridlayout.h"

#include <QObject>

#include <optional>

class AppContext;
class MainWindow;
class TimeGrid;

// The time-grid page of the workspace: fills the grid with the listed day, writes moved and
// resized events back, keeps the page's Show as sticker picture in step with the selection and
// turns a double click into the page's Edit command.
class TimeGridPage : public QObject
{
    Q_OBJECT
public:
    TimeGridPage(AppContext &context, MainWindow &window, QObject *parent = nullptr);

    TimeGrid *grid() const { return m_grid; }
    // The day's occurrences as events; the event of reselect, when listed, is selected again.
    void show(QDate day, const QList<DayEntry> &entries, std::optional<qint64> reselect);
    // The first selected event's ID; none when no event is selected.
    std::optional<qint64> selectedId() const;

signals:
    // An event's new times were written.
    void occurrenceMoved();

private:
    bool writeBack(TimeGridEvent &event, Moment start, Moment finish);
    void updateStickerTool();

    AppContext &m_context;
    MainWindow &m_window;
    TimeGrid *m_grid;
};
