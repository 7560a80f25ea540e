#pragma once

#include <QList>
#include <QObject>

// The open-window lists of the main window: each holds the open windows of one kind in the order
// they were opened. The opener adds a window when it creates it; a window leaves its list when it
// is destroyed (or removes itself earlier), so a list is empty exactly when no window of its kind
// is open. The lists do not own the windows.
class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    enum List { AppointmentEditors, AddressEditors, PasswordEditors, NoteEditors, Stickers, ListCount };

    explicit WindowRegistry(QObject *parent = nullptr);

    void add(List list, QObject *window);
    void remove(List list, QObject *window);
    bool contains(List list, const QObject *window) const;

    const QList<QObject *> &windows(List list) const { return m_lists[list]; }
    const QList<QObject *> &openAppointmentEditors() const { return m_lists[AppointmentEditors]; }
    const QList<QObject *> &openAddressEditors() const { return m_lists[AddressEditors]; }
    const QList<QObject *> &openPasswordEditors() const { return m_lists[PasswordEditors]; }
    const QList<QObject *> &openNoteEditors() const { return m_lists[NoteEditors]; }
    const QList<QObject *> &openStickers() const { return m_lists[Stickers]; }

    // Every open record editor of all four kinds, in the order appointments, address book,
    // passwords, notes (each list in its own order).
    QList<QObject *> openEditors() const;

signals:
    void listChanged(WindowRegistry::List list);

private:
    void forget(QObject *window);

    QList<QObject *> m_lists[ListCount];
};
