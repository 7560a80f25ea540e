#include "shell/databasemessages.h"

#include "shell/texts.h"

QString databaseOpenMessage(const OpenResult &result)
{
    switch (result.status) {
    case OpenStatus::Opened: return QString();
    case OpenStatus::NotFound: return uiText("Error open database", "Database was not found.");
    case OpenStatus::InUse:
        return uiText("Network error message 10", "Error. The database already opened by other user.");
    case OpenStatus::PasswordProtected:
        return uiText("Database is password protected text", "Database is password protected.");
    case OpenStatus::Failed: return result.error;
    }
    return result.error;
}

bool databaseOpenMessageRaisesFlag(OpenStatus status) { return status != OpenStatus::InUse; }
