#pragma once

#include "data/moment.h"
#include "data/recordkind.h"
#include "reminders/reminderlistmodel.h"
#include "shell/translatable.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppContext;
class ImageButton;
class NumericEdit;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
class ReminderPositionLabels;
class SoundPlayer;
struct ReminderFill;

// What a reminder window asks of the rest of the program; each may stay unset (does nothing).
struct ReminderWindowCommands
{
    std::function<void(qint64 id)> openEditor;
    std::function<void(qint64 id)> deleteRecord;
    // Shows the record in the main window (its day, or its row in the list).
    std::function<void(qint64 id)> showRecord;
    // An open editor of the record learns that its reminder was snoozed or it was completed.
    std::function<void(qint64 id)> reminderSnoozed;
    std::function<void(qint64 id)> markedCompleted;
};

// What the appointment and birthday reminder windows share: the list of listed reminders with
// its blank rows, the position between the arrows, Edit and Delete, the snooze amount and unit,
// "Snooze", "Dismiss", and closing in any way but "Dismiss" snoozing everything still listed.
// A kind's window adds its details and its own writes.
class ReminderWindow : public QWidget, public Translatable
{
    Q_OBJECT
public:
    ~ReminderWindow() override;

    void setCommands(ReminderWindowCommands commands) { m_commands = std::move(commands); }

    // Takes over every due reminder; appends to what is listed and plays the fill's sound.
    ReminderFill fill();

    int reminderCount() const { return m_model.reminderCount(); }
    int selectedRow() const;
    void selectRow(int row);
    QString positionText() const;

    void setSnooze(int amount, int unit);
    void snoozeSelected();
    void dismiss();

    void refreshAfterLanguageSwitch() override { showDetails(selectedRow()); }
    QTableView *list() const { return m_list; }

protected:
    ReminderWindow(AppContext &context, SoundPlayer &sound, RecordKind kind, QWidget *parent);

    // The kind's reads and writes.
    virtual ReminderFill takeDueReminders() = 0;
    // Arms the rows again at `at`; `armed` receives those written. False when the database
    // refused, with the store's error in `error`.
    virtual bool storeSnooze(const QList<qint64> &ids, Moment at, QList<qint64> &armed, QString &error) = 0;
    virtual void storeDismiss(const QList<qint64> &ids) = 0;
    virtual std::optional<ListedReminder> stillListed(qint64 id) = 0;
    // Shows the details of a listed record.
    virtual void showRecord(qint64 id) = 0;
    // The Options' snooze defaults of the kind: amount and unit index.
    virtual std::pair<int, int> snoozeDefaults() const = 0;
    // Tells the views and the queue that reminders of the kind changed.
    virtual void announce();

    // The row of pictures above the list: Edit and Delete are in it; a kind puts its own first.
    QHBoxLayout *toolRow() const { return m_toolRow; }
    // Between the list and the snooze row: the kind's details.
    QVBoxLayout *detailsArea() const { return m_details; }
    // How much of the window's height the details take against the list's 1.
    void setDetailsStretch(int stretch);
    // The texts of the shared controls; the kind's translateTexts() calls it.
    void translateSharedTexts();

    AppContext &context() const { return m_context; }
    const ReminderWindowCommands &commands() const { return m_commands; }
    ReminderListModel &model() { return m_model; }
    void showDetails(int row);
    void removeRow(int row);
    // A write the database refused: the row stays listed and the user is told.
    void writeFailed(const QString &error);

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool snoozeAll();
    void dismissAll();
    Moment snoozeMoment() const;
    void onRecordChanged(RecordKind kind, qint64 id);
    void onRecordDeleted(RecordKind kind, qint64 id);
    void fitRows();
    // The amount field's text, checked at each change: a whole number moves the position there;
    // other text shows the range message and the position again. An emptied field waits until
    // the focus leaves it.
    void checkAmount(bool typing);

    AppContext &m_context;
    SoundPlayer &m_sound;
    RecordKind m_kind;
    ReminderWindowCommands m_commands;
    ReminderListModel m_model;
    QHBoxLayout *m_toolRow = nullptr;
    QVBoxLayout *m_details = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QTableView *m_list = nullptr;
    ReminderPositionLabels *m_position = nullptr;
    QLabel *m_snoozeCaption = nullptr;
    NumericEdit *m_amount = nullptr;
    QComboBox *m_unit = nullptr;
    QPushButton *m_snooze = nullptr;
    QPushButton *m_dismiss = nullptr;
    ImageButton *m_edit = nullptr;
    ImageButton *m_delete = nullptr;
    bool m_dismissed = false;
    bool m_closing = false;
};

// A toolbar picture of the reminder windows: released, and held on a sunken face.
ImageButton *reminderToolButton(QWidget *parent, int picture);
