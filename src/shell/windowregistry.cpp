/*
 * Tracks the open editor windows by kind, and the stickers, and emits listChanged() whenever a
 * list gains or loses one. Each window is held twice: in its ordered list and in a map from its
 * QObject to the interface pointer. add() fills both and watches the QObject; if the window is
 * destroyed without remove(), forget() finds the pointer through the map and removes it. The
 * registry does not own the windows.
 */
#include "shell/windowregistry.h"

WindowRegistry::WindowRegistry(QObject *parent) : QObject(parent) {}

WindowRegistry::List WindowRegistry::listOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Appointment: return AppointmentEditors;
    case RecordKind::Address: return AddressEditors;
    case RecordKind::Password: return PasswordEditors;
    case RecordKind::Note: return NoteEditors;
    }
    // Reached only by a value outside the enumeration; such a record is filed with the notes.
    return NoteEditors;
}

void WindowRegistry::add(RecordWindow *editor)
{
    if (!editor || m_editorObjects.contains(editor->windowObject()))
        return;
    const List list = listOf(editor->recordKind());
    m_editors[list].append(editor);
    m_editorObjects.insert(editor->windowObject(), editor);
    watch(editor->windowObject());
    emit listChanged(list);
}

void WindowRegistry::remove(RecordWindow *editor)
{
    // The editor lists must come before Stickers in the enumeration, since the loop stops there.
    for (int list = 0; list < Stickers; ++list) {
        if (m_editors[list].removeOne(editor)) {
            // Looks the key up by pointer instead of calling windowObject(): when forget() leads
            // here the editor is already being destroyed, and its methods must not be called.
            m_editorObjects.remove(m_editorObjects.key(editor));
            // Sent after list and map have both changed, so a receiver that queries the registry
            // sees them agree.
            emit listChanged(List(list));
            return;
        }
    }
}

bool WindowRegistry::contains(const RecordWindow *editor) const
{
    for (const QList<RecordWindow *> &list : m_editors) {
        if (list.contains(const_cast<RecordWindow *>(editor)))
            return true;
    }
    return false;
}

void WindowRegistry::add(StickerWindow *sticker)
{
    if (!sticker || m_stickerObjects.contains(sticker->windowObject()))
        return;
    m_stickers.append(sticker);
    m_stickerObjects.insert(sticker->windowObject(), sticker);
    watch(sticker->windowObject());
    emit listChanged(Stickers);
}

void WindowRegistry::remove(StickerWindow *sticker)
{
    if (m_stickers.removeOne(sticker)) {
        // The reverse lookup is needed here for the same reason as with editors: the sticker may
        // be half destroyed.
        m_stickerObjects.remove(m_stickerObjects.key(sticker));
        emit listChanged(Stickers);
    }
}

bool WindowRegistry::contains(const StickerWindow *sticker) const
{
    return m_stickers.contains(const_cast<StickerWindow *>(sticker));
}

const QList<RecordWindow *> &WindowRegistry::editors(List list) const
{
    Q_ASSERT(list >= AppointmentEditors && list < Stickers);
    return m_editors[list];
}

QList<RecordWindow *> WindowRegistry::openEditors() const
{
    return m_editors[AppointmentEditors] + m_editors[AddressEditors] + m_editors[PasswordEditors]
           + m_editors[NoteEditors];
}

OpenTranslatableWindows WindowRegistry::translatableWindows() const
{
    // Each element is converted to its Translatable base separately; a list of one pointer type
    // does not convert to a list of another.
    const auto translatable = [](const auto &windows) { return QList<Translatable *>(windows.begin(), windows.end()); };
    OpenTranslatableWindows open;
    open.appointmentEditors = translatable(m_editors[AppointmentEditors]);
    open.noteEditors = translatable(m_editors[NoteEditors]);
    open.addressEditors = translatable(m_editors[AddressEditors]);
    open.passwordEditors = translatable(m_editors[PasswordEditors]);
    open.stickers = translatable(m_stickers);
    return open;
}

void WindowRegistry::watch(QObject *window)
{
    // A window that is destroyed without removing itself must not stay listed as a dangling pointer.
    connect(window, &QObject::destroyed, this, &WindowRegistry::forget, Qt::UniqueConnection);
}

void WindowRegistry::forget(QObject *window)
{
    // value() gives null for a window already removed. This is usual, because remove() leaves the
    // connection in place; the unique connection in turn keeps a window added again from being
    // connected twice.
    if (RecordWindow *editor = m_editorObjects.value(window))
        remove(editor);
    if (StickerWindow *sticker = m_stickerObjects.value(window))
        remove(sticker);
}
