/*
 * Builds the messages a user sees when a database change fails or is refused.
 * databaseWriteFailedMessage() starts from a general sentence and passes the driver's text to
 * databaseCauseText(), which looks for known SQLite phrases and answers with a sentence from
 * uiText(). The remaining functions return single texts, some with table or column names filled
 * in. No state is kept between calls.
 */
#include "data/databasefaulttext.h"

#include "platform/filefaulttext.h"
#include "shell/texts.h"

QString databaseCauseText(const QString &technical)
{
    // SQLite's texts for its result codes are fixed (sqlite3_errstr); the driver puts them first.
    const auto says = [&technical](const char *words) { return technical.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // The phrases are tested in turn and the first match decides, ignoring case and whatever text
    // surrounds the phrase.
    if (says("database or disk is full"))
        return diskFullText();
    if (says("attempt to write a readonly database"))
        return uiText("Database file read-only message", "The database file is read-only.");
    // SQLite words a lock on the file and a lock on one table differently, and neither phrase
    // contains the other, so both are tested.
    if (says("database is locked") || says("database table is locked"))
        return uiText("Database in use message", "The database is in use by another program.");
    if (says("disk I/O error"))
        return databaseWriteErrorText();
    if (says("unable to open database file"))
        return uiText("Database cannot open message", "The database file could not be opened.");
    return {};
}

QString databaseWriteErrorText()
{
    return uiText("Disk write error message", "The database file could not be written (disk I/O error).");
}

QString databaseWriteFailedMessage(const QString &technical, const QString &kept)
{
    QString text = uiText("Database write error message", "The change could not be saved to the database.");
    const QString cause = databaseCauseText(technical);
    if (!cause.isEmpty())
        text += QLatin1Char(' ') + cause;
    if (!kept.isEmpty())
        text += QLatin1Char('\n') + kept;
    // The raw text is added even when its cause was recognised, so the details stay available for
    // diagnosis.
    if (!technical.isEmpty())
        text += QStringLiteral("\n\n") + technical;
    return text;
}

QString changesKeptInEditorText()
{
    return uiText("Changes kept in editor message", "Your changes are still in the editor.");
}

QString databaseNotOpenText() { return uiText("Database not open message", "The database is not open."); }

QString unknownTableText(const QString &table)
{
    return fillPlaceholders(uiText("Unknown table message", "Unknown table <%v>."), {{QStringLiteral("<%v>"), table}});
}

QString unknownColumnText(const QString &column, const QString &table)
{
    return fillPlaceholders(uiText("Unknown column message", "Unknown column <%v1> of <%v2>."),
                            {{QStringLiteral("<%v1>"), column}, {QStringLiteral("<%v2>"), table}});
}

QString idAssignedByDatabaseText() { return uiText("ID assigned message", "The ID is assigned by the database."); }
