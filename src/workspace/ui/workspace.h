#pragma once

#include "shell/ui/apphooks.h"
#include "shell/ui/mainwindowhooks.h"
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
    DayListView *dayList() const { return m_list; }
    TimeGrid *timeGrid() const;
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

    // WorkspaceCommands
    QString selectedRecordId(MainPage page) const override;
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

private:
    void step(int months);
    void selectCell(int column, int week);
    void setListMode(const QString &mode);
    void applyDayNames();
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
    bool m_dayNamesApplied = false;
    PhoneDialerOpener m_phoneDialer;
};
