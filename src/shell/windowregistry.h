#pragma once

#include "shell/recordwindow.h"

#include <QHash>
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

    // An editor goes into the list of its record kind.
    void add(RecordWindow *editor);
    void remove(RecordWindow *editor);
    bool contains(const RecordWindow *editor) const;
    void add(StickerWindow *sticker);
    void remove(StickerWindow *sticker);
    bool contains(const StickerWindow *sticker) const;

    // One of the four editor lists.
    const QList<RecordWindow *> &editors(List list) const;
    const QList<RecordWindow *> &openAppointmentEditors() const { return m_editors[AppointmentEditors]; }
    const QList<RecordWindow *> &openAddressEditors() const { return m_editors[AddressEditors]; }
    const QList<RecordWindow *> &openPasswordEditors() const { return m_editors[PasswordEditors]; }
    const QList<RecordWindow *> &openNoteEditors() const { return m_editors[NoteEditors]; }
    const QList<StickerWindow *> &openStickers() const { return m_stickers; }

    // Every open record editor of all four kinds, in the order appointments, address book,
    // passwords, notes (each list in its own order).
    QList<RecordWindow *> openEditors() const;

    // The editors and stickers a language switch translates again, each list in its order.
    OpenTranslatableWindows translatableWindows() const;

    static List listOf(RecordKind kind);

signals:
    void listChanged(WindowRegistry::List list);

private:
    void watch(QObject *window);
    void forget(QObject *window);

    QList<RecordWindow *> m_editors[Stickers];
    QList<StickerWindow *> m_stickers;
    // The window objects, kept apart: by the time one reports its destruction, its interface part
    // is gone already.
    QHash<QObject *, RecordWindow *> m_editorObjects;
    QHash<QObject *, StickerWindow *> m_stickerObjects;
};
