#pragma once

#include <QObject>

class QKeyEvent;

// The four lists of the main window's workspace.
enum class WorkspaceList { None, Appointments, Addresses, Passwords, Notes };

// What the application-wide key hook reaches in the workspace. The main window provides it once
// it exists; before that the hook lets every key pass.
class WorkspaceKeyTargets
{
public:
    virtual ~WorkspaceKeyTargets() = default;
    // The receiver is the month calendar's day grid.
    virtual bool isMonthCalendar(const QObject *receiver) const = 0;
    // Which list the receiver is, if any.
    virtual WorkspaceList listOf(const QObject *receiver) const = 0;
    virtual void previousMonth() = 0;
    virtual void nextMonth() = 0;
    virtual void goToToday() = 0;
    // The description preview pop-up: whether it exists (even hidden), is visible, and closing it.
    virtual bool previewExists() const = 0;
    virtual bool previewVisible() const = 0;
    virtual void closePreview() = 0;
    // The list has a current record (not the title row, not an empty list).
    virtual bool hasCurrentRecord(WorkspaceList list) const = 0;
    virtual void showPreview(WorkspaceList list) = 0;
};

// Sees every key before the focused widget does: Page Up, Page Down and Home on the month
// calendar turn the month or go to today; Left closes and Right opens the description preview on
// the appointment, address and note lists; on the lists Left and Right never move the list
// itself, and Home and End reach the list (which goes to its first or last record) but no window
// shortcut. Ctrl+Y redoes in any editable text field. When the application becomes active while a message box is up, the box comes to the
// front.
class ApplicationHooks : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationHooks(QObject *parent = nullptr);
    ~ApplicationHooks() override;

    // Installs the key filter and the activation watch on the running application.
    void install();
    // Not owned; null while the main window does not exist.
    void setTargets(WorkspaceKeyTargets *targets) { m_targets = targets; }

    bool eventFilter(QObject *receiver, QEvent *event) override;
    void applicationActivated();

private:
    // True when the key is the hook's: it acts (on a press) and the key goes no further.
    bool handleKey(QObject *receiver, const QKeyEvent *key, bool press);

    WorkspaceKeyTargets *m_targets = nullptr;
    bool m_installed = false;
};

// Brings the program's front-most window (the modal box when one is up) to the top and gives it
// the focus.
void bringApplicationToFront();
