#pragma once

#include "data/recordkind.h"

#include <QObject>

// The change hub. Whatever writes records announces it here; views, reminder windows, stickers
// and Today subscribe instead of reaching into each other's controls.
class DataEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Appointments changed somewhere: the selected day is queried again and the busy-day marks
    // are flagged stale.
    void appointmentsChanged();
    void recordChanged(RecordKind kind, qint64 id);
    void recordDeleted(RecordKind kind, qint64 id);
    // Many records of a kind arrived at once (an import, a paste).
    void recordsAdded(RecordKind kind);
    // The reminder queue of a kind must be read again.
    void remindersChanged(RecordKind kind);
    // Pack, Backup or Restore is about to close the connection: every view, queue and sticker
    // lets go of its queries now.
    void databaseClosing();
    // The connection is open again after Pack, Backup or Restore: every view, list and reminder
    // queue reads it anew.
    void databaseReopened();
};
