#pragma once

#include <QObject>

// The change hub. Whatever writes records announces it here; views, reminder windows, stickers
// and Today subscribe instead of reaching into each other's controls. `kind` is the stored
// `RecordKind` code: 1 appointment, 3 address-book record, 4 password, 5 note.
class DataEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Appointments changed somewhere: the selected day is queried again and the busy-day marks
    // are flagged stale.
    void appointmentsChanged();
    void recordChanged(int kind, qint64 id);
    void recordDeleted(int kind, qint64 id);
    // The reminder queue of a kind must be read again.
    void remindersChanged(int kind);
    // The database was opened again after Pack, Backup or Restore: every view, list and reminder
    // queue reads it anew.
    void databaseReopened();
};
