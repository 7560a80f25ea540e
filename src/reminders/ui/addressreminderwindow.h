#pragma once

#include "reminders/ui/reminderwindow.h"

#include <QStringList>

class AddressReminderStore;
class PictureButton;
class QLabel;
class QMenu;
class RecordTextViewer;

// "Address Book - Reminder": lists the due birthday reminders the main timer hands over, each
// with the record's details; writes to one of its e-mail addresses or opens one of its web
// addresses. Closing it in any way but "Dismiss" snoozes everything still listed.
class AddressReminderWindow : public ReminderWindow
{
    Q_OBJECT
public:
    AddressReminderWindow(AppContext &context, AddressReminderStore &store, SoundPlayer &sound,
                          QWidget *parent = nullptr);
    ~AddressReminderWindow() override;

    void translateTexts() override;

    // The details of the selected record, as shown.
    RecordTextViewer *details() const { return m_details; }
    bool showsMailPicture() const;
    bool showsWebPicture() const;
    // Pops the menu of the selected record's e-mail or web lines up under its picture; the menu
    // shown, or null when the record has none.
    QMenu *openMailMenu();
    QMenu *openWebMenu();

protected:
    ReminderFill takeDueReminders() override;
    bool storeSnooze(const QList<qint64> &ids, Moment at, QList<qint64> &armed, QString &error) override;
    void storeDismiss(const QList<qint64> &ids) override;
    std::optional<ListedReminder> stillListed(qint64 id) override;
    void showRecord(qint64 id) override;
    std::pair<int, int> snoozeDefaults() const override;

private:
    QMenu *openLinesMenu(bool mail);

    AddressReminderStore &m_store;
    QLabel *m_detailsCaption = nullptr;
    PictureButton *m_mail = nullptr;
    PictureButton *m_web = nullptr;
    RecordTextViewer *m_details = nullptr;
    QMenu *m_menu = nullptr;
    QStringList m_emailAddresses;
    QStringList m_webAddresses;
};
