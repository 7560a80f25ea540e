#pragma once

// The alarm and sound settings of a record editor while they are edited: what the alarm options
// dialog changes and the save writes. The appointment editor and the address-book editor both
// hold one.

#include <QString>
#include <QStringList>

struct ReminderSettings;

struct AlarmState
{
    QString playSound = QStringLiteral("N");   // `Play_Sound`: "Y" plays `Sound_File`
    QString soundFile;                         // `Sound_File`
    QString alarmAction = QStringLiteral("0"); // `Alarm_Action`: "0" nothing .. "4"
    QStringList alarmTasks;                    // `Alarm_Tasks`, one entry per line

    // `Alarm_Tasks` as stored: each line followed by CR LF; no lines give the empty text.
    QString alarmTasksText() const;
    // Splits a stored `Alarm_Tasks` at CR LF, CR or LF; a final line break adds no empty line.
    static QStringList alarmTaskLines(const QString &text);

    // The alarm part of the editor's reminder fields, and back.
    static AlarmState fromReminderSettings(const ReminderSettings &settings);
    void writeTo(ReminderSettings &settings) const;

    friend bool operator==(const AlarmState &, const AlarmState &) = default;
};
