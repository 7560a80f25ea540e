#pragma once

#include "data/moment.h"
#include "shell/recentlist.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The record clipboard: one buffer per record kind, filled by Copy and Cut and read by Paste.
// Each holds the record's own bytes (documents, photo), so a paste reproduces the copy exactly;
// `full` stays set from the first copy of its kind to the end of the run.

struct CopiedAppointment
{
    bool full = false;
    QDate copiedOnDay;   // the day the list showed at the copy
    QString task;
    QByteArray description;
    Moment begin;        // the copied occurrence
    Moment end;
    QString priority;
    qint64 completion = 0;
    std::optional<Moment> remind; // the occurrence's reminder, with the stored lead
    QString remindCheck;
    qint64 remindBefore = 0;
    QString remindBeforeVal;
    QString alarmAction = QStringLiteral("0"); // decimal text of the stored number
    QStringList alarmTasks;
    QString playSound;
    QString soundFile;
};

struct CopiedAddressField
{
    QString asTitle;
    QString fieldName;
    QString contents;
};

struct CopiedAddress
{
    bool full = false;
    QString title;
    QByteArray description;
    QByteArray photo;    // empty: none
    QStringList email;
    QStringList internet;
    std::optional<Moment> birthday;
    std::optional<Moment> remind;
    QString remindCheck;
    QString remindAgain;
    qint64 remindBefore = 0;
    QString remindBeforeVal;
    QString alarmAction;
    QStringList alarmTasks;
    QString playSound;
    QString soundFile;
    QList<CopiedAddressField> fields; // in `RNo` order
};

struct CopiedPassword
{
    bool full = false;
    QString title;
    QString location;    // as stored ("" for none)
    QString userNames;
    QString accountId;
    QString password;    // sealed with a key of the run (never the clear text); opened and protected again at the paste
    QByteArray description;
};

struct CopiedNote
{
    bool full = false;
    QString title;
    QByteArray body;
};

// What the program remembers for the run only, shared by every window that offers it.
struct SessionState
{
    // Find in the main window and in the rich-text editors.
    RecentList searchHistory;
    // Numbers typed into the phone dialer.
    RecentList dialHistory;

    CopiedAddress copiedAddress;
    CopiedAppointment copiedAppointment;
    CopiedPassword copiedPassword;
    CopiedNote copiedNote;
};
