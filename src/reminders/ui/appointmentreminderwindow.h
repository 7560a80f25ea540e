#pragma once

#include "reminders/reminderlistmodel.h"
#include "data/recordkind.h"
#include "shell/translatable.h"

#include <QWidget>

#include <functional>

class AppContext;
class AppointmentReminderStore;
class ImageButton;
class NumericEdit;
class QComboBox;
class QLabel;
class QTableView;
class RecordTextViewer;
class ReminderPositionLabels;
class SoundPlayer;
struct ReminderFill;

// What the window asks of the rest of the program; each may stay unset (does nothing).
struct ReminderWindowCommands
{
    std::function<void(qint64 id)> openEditor;
    std::function<void(qint64 id)> deleteAppointment;
    std::function<void(qint64 id)> showInCalendar;
    // An open editor of the record learns that its reminder was snoozed or it was completed.
    std::function<void(qint64 id)> reminderSnoozed;
    std::function<void(qint64 id)> markedCompleted;
};

// "Appointments - Reminder": lists the due appointment reminders the main timer hands over.
// Closing it in any way but "Dismiss" snoozes everything still listed.
class AppointmentReminderWindow : public QWidget, public Translatable
{
    Q_OBJECT
public:
    AppointmentReminderWindow(AppContext &context, AppointmentReminderStore &store, SoundPlayer &sound,
                              QWidget *parent = nullptr);
    ~AppointmentReminderWindow() override;

    void setCommands(ReminderWindowCommands commands) { m_commands = std::move(commands); }

    // Takes over every due reminder; appends to what is listed and plays the fill's sound.
    ReminderFill fill();

    int reminderCount() const { return m_model.reminderCount(); }
    int selectedRow() const;
    void selectRow(int row);
    QString positionText() const;
    QString beginText() const;

    void setSnooze(int amount, int unit);
    void snoozeSelected();
    void markSelectedCompleted();
    void dismiss();

    void translateTexts() override;
    void refreshAfterLanguageSwitch() override { showDetails(selectedRow()); }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void showDetails(int row);
    void removeRow(int row);
    void snoozeAll();
    Moment snoozeMoment() const;
    void announce();
    void onRecordChanged(RecordKind kind, qint64 id);
    void onRecordDeleted(RecordKind kind, qint64 id);
    void fitRows();
    // The amount field's text, checked at each change: a whole number moves the position there;
    // other text shows the range message and the position again. An emptied field waits until
    // the focus leaves it.
    void checkAmount(bool typing);

    AppContext &m_context;
    AppointmentReminderStore &m_store;
    SoundPlayer &m_sound;
    ReminderWindowCommands m_commands;
    ReminderListModel m_model;
    QTableView *m_list = nullptr;
    QLabel *m_begin = nullptr;
    QLabel *m_end = nullptr;
    QLabel *m_beginCaption = nullptr;
    QLabel *m_endCaption = nullptr;
    QLabel *m_descriptionCaption = nullptr;
    RecordTextViewer *m_description = nullptr;
    ReminderPositionLabels *m_position = nullptr;
    QLabel *m_snoozeCaption = nullptr;
    NumericEdit *m_amount = nullptr;
    QComboBox *m_unit = nullptr;
    class QPushButton *m_snooze = nullptr;
    class QPushButton *m_dismiss = nullptr;
    ImageButton *m_completed = nullptr;
    ImageButton *m_edit = nullptr;
    ImageButton *m_delete = nullptr;
    bool m_dismissed = false;
    bool m_closing = false;
};
