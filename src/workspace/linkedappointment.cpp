/*
 * Prepares the editor state of a new appointment that points back to another record.
 * linkedAppointment takes the day's defaults from AppointmentEditorRules and then fills in the
 * record's title and the description, which linkedDescription builds in a temporary document and
 * returns as bytes.
 */
#include "workspace/linkedappointment.h"

#include "data/internallink.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QTextCursor>
#include <QTextDocument>

QByteArray linkedDescription(RecordKind kind, qint64 id, const QString &title, const QString &leadText)
{
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    // Set before the first insert, so that the whole sentence lies in a paragraph of this format.
    cursor.setBlockFormat(RichText::standardParagraphStyle(RichText::ParagraphStyle));
    const QTextCharFormat normal = RichText::standardTextStyle(RichText::NormalText);
    // The space is added here, so leadText should come without one at its end.
    cursor.insertText(leadText + QLatin1Char(' '), normal);
    RichText::insertTaggedText(cursor, title, InternalLink::make(kind, id),
                               RichText::standardTextStyle(RichText::Jump1));
    cursor.insertText(QStringLiteral("."), normal);
    return RichText::saveDocument(&document);
}

AppointmentEditorState linkedAppointment(RecordKind kind, qint64 id, const QString &title, QDate day, Moment now,
                                         bool playSound, const QString &soundFile, const QString &leadText)
{
    NewAppointmentDefaults defaults;
    defaults.reminder = true;
    defaults.amount = AppointmentEditorState().amount; // the editor's own first amount, not the options'
    defaults.unit = ReminderUnit::Minutes;
    defaults.playSound = playSound;
    defaults.soundFile = soundFile;
    AppointmentEditorState state = AppointmentEditorRules::newOnDay(day, now, defaults);
    // Set after newOnDay, so these values replace whatever it put there.
    state.title = title;
    state.description = linkedDescription(kind, id, title, leadText);
    state.completion = 0;
    state.priority = 1;
    return state;
}
