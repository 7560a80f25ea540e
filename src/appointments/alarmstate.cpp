/*
 * Converts alarm settings between the stored reminder fields and the form used while editing,
 * where the task text becomes a list of lines.
 */
#include "appointments/alarmstate.h"

#include "appointments/appointmentrecord.h"

#include <QRegularExpression>

QString AlarmState::alarmTasksText() const
{
    QString text;
    for (const QString &line : alarmTasks)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList AlarmState::alarmTaskLines(const QString &text)
{
    // CR LF stands first so that the pair counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // Only one empty end piece goes: "a\r\n\r\n" gives "a" and an empty line, and an empty text
    // gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

AlarmState AlarmState::fromReminderSettings(const ReminderSettings &settings)
{
    AlarmState state;
    state.playSound = settings.playSound;
    state.soundFile = settings.soundFile;
    state.alarmAction = settings.alarmAction;
    state.alarmTasks = alarmTaskLines(settings.alarmTasks);
    return state;
}

void AlarmState::writeTo(ReminderSettings &settings) const
{
    settings.playSound = playSound;
    settings.soundFile = soundFile;
    settings.alarmAction = alarmAction;
    settings.alarmTasks = alarmTasksText();
}
