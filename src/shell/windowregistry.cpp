#include "shell/windowregistry.h"

WindowRegistry::WindowRegistry(QObject *parent) : QObject(parent) {}

void WindowRegistry::add(List list, QObject *window)
{
    if (!window || m_lists[list].contains(window))
        return;
    m_lists[list].append(window);
    // A window that is destroyed without removing itself must not stay listed as a dangling pointer.
    connect(window, &QObject::destroyed, this, &WindowRegistry::forget, Qt::UniqueConnection);
    emit listChanged(list);
}

void WindowRegistry::remove(List list, QObject *window)
{
    if (m_lists[list].removeOne(window))
        emit listChanged(list);
}

bool WindowRegistry::contains(List list, const QObject *window) const
{
    return m_lists[list].contains(const_cast<QObject *>(window));
}

QList<QObject *> WindowRegistry::openEditors() const
{
    return m_lists[AppointmentEditors] + m_lists[AddressEditors] + m_lists[PasswordEditors] + m_lists[NoteEditors];
}

void WindowRegistry::forget(QObject *window)
{
    for (int list = 0; list < ListCount; ++list)
        remove(List(list), window);
}
