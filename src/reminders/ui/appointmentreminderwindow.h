/*
 * Declares the reminder window for appointments, a ReminderWindow whose protected overrides supply
 * the reminders, their snoozing and dismissal, and the details of the selected record. On top of
 * the base it offers marking the selected appointment completed.
 */
#pragma once

#include "reminders/ui/reminderwindow.h"

class AppointmentReminderStore;
class QLabel;
class RecordTextViewer;

// "Appointments - Reminder": lists the due appointment reminders the main timer hands over.
// Closing it in any way but "Dismiss" snoozes everything still listed.
class AppointmentReminderWindow : public ReminderWindow
{
    Q_OBJECT
public:
    AppointmentReminderWindow(AppContext &context, AppointmentReminderStore &store, SoundPlayer &sound,
                              QWidget *parent = nullptr);
    ~AppointmentReminderWindow() override;

    QString beginText() const;
    void markSelectedCompleted();

    void translateTexts() override;

protected:
    ReminderFill takeDueReminders() override;
    bool storeSnooze(const QList<qint64> &ids, Moment at, QList<qint64> &armed, QString &error) override;
    void storeDismiss(const QList<qint64> &ids) override;
    std::optional<ListedReminder> stillListed(qint64 id) override;
    void showRecord(qint64 id) override;
    std::pair<int, int> snoozeDefaults() const override;
    void announce() override;

private:
    // Held by reference, so the store must outlive the window.
    AppointmentReminderStore &m_store;
    // These widgets are created with the window as their parent, so Qt deletes them along with it.
    QLabel *m_begin = nullptr;
    QLabel *m_end = nullptr;
    QLabel *m_beginCaption = nullptr;
    QLabel *m_endCaption = nullptr;
    QLabel *m_descriptionCaption = nullptr;
    RecordTextViewer *m_description = nullptr;
    ImageButton *m_completed = nullptr;
};
