#pragma once

#include "shell/ui/apphooks.h"
#include "shell/ui/mainwindowhooks.h"
#include "shell/ui/printdialogs.h"
#include "workspace/recorddrag.h"
#include "workspace/monthmarks.h"
#include "workspace/timegridlayout.h"
#include "data/moment.h"
#include "workspace/workspacestate.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppContext;
struct AppointmentEditorState;
struct OccurrenceMove;
class DayListModel;
class DayListView;
class DayReader;
class MainWindow;
class MonthCalendar;
class TimeGrid;
class TimeGridPage;
class WorkspaceLists;

// The main window's workspace: the month calendar with its busy-day marks and the day list. It
// answers the main window's workspace commands and the application key hook, and keeps the views
// in step with the change hub.
class Workspace : public QObject, public WorkspaceCommands, public WorkspaceKeyTargets
{
    Q_OBJECT
public:
    // `windows` opens Today on a day; not owned.
    Workspace(AppContext &context, MainWindow &window, FindTodayCommands &windows, QObject *parent = nullptr);
    ~Workspace() override;

    WorkspaceState &state() { return m_state; }
    MonthCalendar *calendar() const { return m_calendar; }
    // The day list and the time grid are made with their pages (see MainWindow::pageList).
    DayListView *dayList();
    TimeGrid *timeGrid();
    MonthMarks &marks() { return m_marks; }
    WorkspaceLists &lists() { return *m_lists; }

    // Every view anew: the day names, the selected day, the marks (start-up, database opened).
    void refreshAllViews();
    // `DG1Click`: lists the selected day when the appointments page shows the day list.
    void listSelectedDay(std::optional<qint64> announcedId = std::nullopt);

    // Open by ID: the calendar on `day`, the appointments page listing it, the row of `id`
    // selected (none when the day shows no such row).
    void showAppointment(QDate day, qint64 id);
    // Selects the row of `id` on a record page; false (the selection stays) when no row holds it.
    bool selectRecord(MainPage page, qint64 id);
    // The time grid's selected time range [start, finish); none while it selects none.
    std::optional<std::pair<Moment, Moment>> selectedTimeRange() const;

    // "Mark as completed" of the appointments toolbars and the day list's completion cell: the
    // selected appointment's occurrence on the listed day, reselected afterwards.
    void markCompleted();
    // A record dropped on day D of the calendar: an appointment of the day list or the time grid
    // moves from the listed day to D, which the calendar then shows; a contact, password or note
    // opens a new appointment on D linked to it.
    void dropRecord(QDate day, const RecordDrag &drag);
    // Opens a new, unsaved appointment editor filled with a state (the editors plug in here).
    void setLinkedAppointmentOpener(std::function<void(const AppointmentEditorState &)> open)
    {
        m_openLinked = std::move(open);
    }
    // The print dialogs (reports plug theirs in; not owned). Null prints nothing.
    void setPrintDialogs(PrintDialogs *dialogs) { m_printDialogs = dialogs ? dialogs : &m_noPrintDialogs; }

    // WorkspaceCommands
    QString selectedRecordId(MainPage page) const override;
    // The page's print dialog preset from the selection, or the refusal while a report is open.
    void printPage(MainPage page) override;
    void pageSelected(MainPage page) override;
    void refreshSelectedDay() override;
    void goToToday() override;
    void refreshAddressList() override;
    void closePreview() override;
    void writeListSettings() override;
    // The dialer command (Tools > Phone Dialer..., the address toolbar): hands the plugged-in
    // dialer the address list's records in list order as (title as shown, ID), and the index
    // of the current row when that row holds a record (else -1).
    void openPhoneDialer() override;
    using PhoneDialerOpener = std::function<void(const QList<std::pair<QString, qint64>> &contacts, int current)>;
    void setPhoneDialerOpener(PhoneDialerOpener opener) { m_phoneDialer = std::move(opener); }
    QList<std::pair<QString, qint64>> addressContacts(int *current) const;

    // WorkspaceKeyTargets
    bool isMonthCalendar(const QObject *receiver) const override;
    WorkspaceList listOf(const QObject *receiver) const override;
    void previousMonth() override { step(-1); }
    void nextMonth() override { step(1); }
    bool previewExists() const override;
    bool previewVisible() const override;
    bool hasCurrentRecord(WorkspaceList list) const override;
    void showPreview(WorkspaceList list) override;

signals:
    // Text was typed on the time grid's selected slots: New on them, titled with it.
    void appointmentTitleTyped(const QString &text);

private:
    void step(int months);
    void selectCell(int column, int week);
    void setListMode(const QString &mode);
    void applyDayNames();
    // After a completion or a move: true when the day is to be listed again.
    bool afterOccurrenceChange(const OccurrenceMove &result);
    void linkRecord(QDate day, const RecordDrag &drag);
    // The grid page's Mark as completed follows its event selection.
    void updateGridCompleted();
    QWidget *makePageList(int view);
    DayListView *makeDayList();
    TimeGridPage *makeGridPage();
    DayReader *reader();
    QDate today() const;

    AppContext &m_context;
    MainWindow &m_window;
    FindTodayCommands &m_windows;
    WorkspaceState m_state;
    std::unique_ptr<DayReader> m_reader;
    MonthMarks m_marks;
    MonthCalendar *m_calendar = nullptr;
    DayListModel *m_model = nullptr;
    DayListView *m_list = nullptr;
    TimeGridPage *m_gridPage = nullptr;
    std::unique_ptr<WorkspaceLists> m_lists;
    std::optional<qint64> m_announcedId;
    std::function<void(const AppointmentEditorState &)> m_openLinked;
    PrintDialogs m_noPrintDialogs;
    PrintDialogs *m_printDialogs = &m_noPrintDialogs;
    bool m_dayNamesApplied = false;
    PhoneDialerOpener m_phoneDialer;
};
