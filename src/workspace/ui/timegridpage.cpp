/*
 * Ties one TimeGrid to the stored appointments and to its page's toolbar. Entries go in through
 * show as events; a drag or resize comes back through the move handler set in the constructor,
 * goes to moveOccurrence with the old and new times, and is answered with true only when it was
 * written. Selection changes and refills both end in updateStickerTool.
 */
#include "workspace/ui/timegridpage.h"

#include "shell/appcontext.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "workspace/occurrencemove.h"
#include "workspace/ui/timegrid.h"

#include <QAction>

TimeGridPage::TimeGridPage(AppContext &context, MainWindow &window, QObject *parent)
    : QObject(parent), m_context(context), m_window(window), m_grid(new TimeGrid)
{
    m_grid->setMoveHandler(
        [this](TimeGridEvent &event, Moment start, Moment finish) { return writeBack(event, start, finish); });
    connect(m_grid, &TimeGrid::selectionChanged, this, &TimeGridPage::updateStickerTool);
    connect(m_grid, &TimeGrid::doubleClicked, this, [this] {
        if (QAction *edit = m_window.toolAction(MainWindow::PageView::TimeGrid, MainWindow::Tool::Edit))
            edit->trigger();
    });
}

void TimeGridPage::show(QDate day, const QList<DayEntry> &entries, std::optional<qint64> reselect)
{
    m_grid->setDay(day, timeGridEvents(entries));
    if (reselect)
        m_grid->selectEvent(QString::number(*reselect));
    // Called directly, so the tool is right even when the refill raises no selectionChanged.
    updateStickerTool();
}

std::optional<qint64> TimeGridPage::selectedId() const
{
    const TimeGridEvent *event = m_grid->selectedEvent();
    return event ? std::optional<qint64>(event->id()) : std::nullopt;
}

bool TimeGridPage::writeBack(TimeGridEvent &event, Moment start, Moment finish)
{
    const OccurrenceMove move =
        moveOccurrence(m_context, event.id(), event.start, event.finish, start, finish, m_grid->day());
    switch (move.outcome) {
    case OccurrenceMove::Moved:
        // The event now stands for the row written, a one-time row after a split.
        event.myId = QString::number(move.id);
        // The repeat flag is cleared only after a split; an unsplit move keeps the event's repeat
        // setting.
        if (move.split)
            event.myRepeat = QStringLiteral("N");
        emit occurrenceMoved();
        return true;
    case OccurrenceMove::Failed:
        showMessage(&m_window, MessageKind::Error, move.error);
        return false;
    // These outcomes carry no message to show, so the grid just gets false.
    case OccurrenceMove::Unchanged:
    case OccurrenceMove::EditorOpen:
    case OccurrenceMove::Gone: break;
    }
    return false;
}

void TimeGridPage::updateStickerTool()
{
    // With no selection the pointer is null and the tool is disabled; otherwise only an exact "Y"
    // enables it.
    const TimeGridEvent *event = m_grid->selectedEvent();
    if (QAction *sticker = m_window.toolAction(MainWindow::PageView::TimeGrid, MainWindow::Tool::Sticker))
        sticker->setEnabled(event && event->myDescription == QLatin1String("Y"));
}
