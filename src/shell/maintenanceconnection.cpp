/*
 * Closes and reopens the shared database around maintenance work, telling listeners before the
 * close and after a successful open.
 */
#include "shell/maintenanceconnection.h"

#include "shell/dataevents.h"

void MaintenanceConnection::close()
{
    if (!m_db.isOpen())
        return;
    // Sent while the database is still open, so directly connected listeners can finish with it.
    if (m_events)
        emit m_events->databaseClosing();
    m_db.close();
}

OpenResult MaintenanceConnection::reopen(const QString &path)
{
    const OpenResult result = m_db.open(path, false);
    if (result.ok() && m_events)
        emit m_events->databaseReopened();
    return result;
}
