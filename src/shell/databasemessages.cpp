/*
 * Builds the texts of message boxes about opening a database and about stored values that are
 * damaged or cut. databaseOpenMessage chooses the wording by status and, for a failure, by
 * problem, and lines() stacks message, path and reason. databaseNotFoundMessage fills in a result
 * by hand and takes the same route, so both give the same text for a missing file.
 */
#include "shell/databasemessages.h"

#include "shell/texts.h"

#include <QDir>

namespace {

QString notFoundText() { return uiText("Error open database", "Database was not found."); }

// Empty parts are dropped, so no blank line appears: an empty message with a path and a reason
// gives two lines, not three.
QString lines(const QString &message, const QString &path, const QString &reason)
{
    QStringList out;
    for (const QString &line : {message, path.isEmpty() ? QString() : QDir::toNativeSeparators(path), reason})
        if (!line.isEmpty())
            out.append(line);
    return out.join(QLatin1Char('\n'));
}

} // namespace

QString databaseOpenMessage(const OpenResult &result)
{
    switch (result.status) {
    case OpenStatus::Opened: return QString();
    case OpenStatus::NotFound: return lines(notFoundText(), result.path, {});
    case OpenStatus::InUse:
        return lines(uiText("Network error message 10", "Error. The database already opened by other user."), result.path, {});
    case OpenStatus::PasswordProtected:
        return lines(uiText("Database is password protected text", "Database is password protected."), result.path, {});
    // The status alone does not tell the cause here, so control leaves this switch and the next
    // one decides by result.problem.
    case OpenStatus::Failed: break;
    }
    switch (result.problem) {
    case OpenProblem::Folder:
        return lines(notFoundText(), result.path,
                     uiText("Database is folder text", "This is a folder, not a database file."));
    case OpenProblem::NotDatabase:
        return lines({}, result.path,
                     uiText("Database damaged text", "The file is damaged or is not an Ambrell database."));
    case OpenProblem::None: break;
    }
    // No specific problem was named: the reason is result.error as it came, without a lookup in
    // the language table.
    return lines({}, result.path, result.error);
}

QString databaseNotFoundMessage(const QString &path)
{
    OpenResult result;
    result.status = OpenStatus::NotFound;
    result.path = path;
    return databaseOpenMessage(result);
}

bool databaseOpenMessageRaisesFlag(OpenStatus status) { return status != OpenStatus::InUse; }

QString storedDateDamagedMessage()
{
    return uiText("Date damaged message",
                  "A stored date of this record is damaged and is shown as another date. It is kept as stored "
                  "unless you change it.");
}

QString storedValueCutMessage()
{
    return uiText("Value cut message",
                  "A stored value of this record was too long to show whole. It was shown, and has been saved, "
                  "cut to its first part.");
}

QString storedTextDamagedMessage()
{
    return uiText("Text damaged message",
                  "The stored text of this record is damaged; only what could be read is shown. The stored "
                  "text is kept unless you edit it.");
}
