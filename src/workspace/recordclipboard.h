#pragma once

// Copy and Paste of whole records inside the program (the system clipboard is not used): a copy
// fills the session's buffer of its kind, a paste appends the buffered record as a new row. The
// operations write nothing to the views; the caller announces the outcome on the change hub.

#include "data/moment.h"
#include "shell/sessionstate.h"

#include <QDate>
#include <QString>

#include <optional>

class Clock;
class Database;
class PasswordVault;

struct ClipboardResult
{
    enum Outcome {
        Done,
        NotFound, // no such row, or no occurrence on the day: the buffer is kept
        Locked,   // the passwords are locked: nothing copied or pasted
        Failed,   // the database refused; nothing written, `error` says why
        Damaged,  // a stored password that does not decrypt: nothing copied, so a cut keeps it
    };
    Outcome outcome = Failed;
    qint64 id = 0; // the copied row, or the pasted row's new ID
    QString error;
    bool ok() const { return outcome == Done; }
};

// Where a pasted appointment lands.
struct PastedTimes
{
    Moment begin;
    Moment end;
    std::optional<Moment> remind;
};

class RecordClipboard
{
public:
    // `vault` may be null (no passwords: copy and paste of them fail as locked).
    RecordClipboard(Database &db, SessionState &session, const Clock &clock, bool sundayFirst,
                    const PasswordVault *vault);

    // The occurrence of the row that covers `shownDay`, with its reminder at the stored lead.
    ClipboardResult copyAppointment(qint64 id, QDate shownDay);
    ClipboardResult copyAddress(qint64 id);
    ClipboardResult copyPassword(qint64 id);
    ClipboardResult copyNote(qint64 id);

    // A one-time appointment on `day`. `slotStart` is the time grid's selection start: a buffer
    // that begins and ends on one day then begins in that slot.
    ClipboardResult pasteAppointment(QDate day, std::optional<Moment> slotStart = std::nullopt);
    // At the top level, in one transaction with its free fields and custom title.
    ClipboardResult pasteAddress();
    ClipboardResult pastePassword();
    ClipboardResult pasteNote();

    // The placement rule of an appointment paste.
    static PastedTimes placeAppointment(const CopiedAppointment &copied, QDate day, std::optional<Moment> slotStart);

private:
    ClipboardResult failed() const;

    Database &m_db;
    SessionState &m_session;
    const Clock &m_clock;
    bool m_sundayFirst;
    const PasswordVault *m_vault;
};
