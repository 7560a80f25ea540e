#pragma once

#include "reminders/todayagenda.h"
#include "reminders/todayagendamodel.h"
#include "shell/translatable.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class AppContext;
class DateField;
class DialogButton;
class HelpService;
class ImageButton;
class QAbstractButton;
class QLabel;
class QTableView;
class TodayPrintHooks;

// "Today": the birthdays and appointments of a day, a week or a month. The user steps to the
// previous or next period, picks a date, prints the agenda and opens an entry's record by double
// click. It follows every change of appointments and address-book records while it is visible.
// Its size, place and view are kept under the settings key Today.
class TodayWindow : public QWidget, public Translatable
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 32;

    // `mainWindow` is what a window without a stored place centres on; `help` may be null.
    TodayWindow(AppContext &context, TodayPrintHooks &print, const HelpService *help, const QWidget *mainWindow,
                QWidget *parent = nullptr);
    ~TodayWindow() override;

    // Sets the date field from code: the view keeps its range until the user changes it.
    void setDate(QDate day);
    QDate date() const;
    AgendaView view() const { return m_view; }
    AgendaRange range() const { return m_range; }
    QString heading() const;

    // The view operations: mark the view current, compute the range from the date field, write
    // the heading, rebuild.
    void showView(AgendaView view);
    void previous();
    void next();
    // Reads the range shown again; the view, the range and the date field stay.
    void refreshAgenda();
    // Print: refused while the print preview is open, else the printout of what is shown.
    void print();
    TodayAgenda agenda() const;

    DateField *dateField() const { return m_date; }
    ImageButton *viewButton(AgendaView view) const { return m_viewButtons[int(view)]; }
    ImageButton *printButton() const { return m_printButton; }
    QAbstractButton *previousButton() const { return m_previousButton; }
    QAbstractButton *nextButton() const { return m_nextButton; }

    const TodayAgendaModel &agendaModel() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    // Opens the record of a grid row (double click): an appointment or an address-book record.
    void openRow(int row);

    void translateTexts() override;
    void refreshAfterLanguageSwitch() override { showView(m_view); }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void onDateChanged();
    void scheduleRefresh();
    void fitColumns();
    // Writes Width, Height, Left, Top and Mode; false (and the settings' error) on failure.
    bool storeSettings();
    QString viewWord(AgendaView view) const;

    AppContext &m_context;
    TodayPrintHooks &m_print;
    const HelpService *m_help;
    std::unique_ptr<AgendaBuilder> m_builder;
    class Database *m_builderDatabase = nullptr;
    TodayAgendaModel m_model;
    AgendaView m_view = AgendaView::Day;
    AgendaRange m_range;
    AgendaTexts m_texts;
    QTimer m_refresh;
    bool m_settingDate = false;
    bool m_stored = false;
    bool m_failureReported = false;

    DateField *m_date = nullptr;
    ImageButton *m_viewButtons[3] = {};
    ImageButton *m_printButton = nullptr;
    QAbstractButton *m_previousButton = nullptr;
    QAbstractButton *m_nextButton = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_section = nullptr;
    QTableView *m_grid = nullptr;
    DialogButton *m_ok = nullptr;
};
