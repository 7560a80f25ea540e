#pragma once

#include "data/database.h"

class DataEvents;

// The program's one connection while Pack, Backup or Restore works on its file. A close is
// announced first (`DataEvents::databaseClosing`: views, queues and stickers let go of their
// queries), and this is the one place that opens the connection again, announcing a reopening
// that worked (`DataEvents::databaseReopened`). Made from a bare `Database` it announces nothing.
class MaintenanceConnection
{
public:
    MaintenanceConnection(Database &db, DataEvents *events = nullptr) : m_db(db), m_events(events) {}

    Database &database() const { return m_db; }
    void close();
    // Opens the file again without the password-marker test (the file was the program's own).
    OpenResult reopen(const QString &path);

private:
    Database &m_db;
    DataEvents *m_events;
};
