#pragma once

#include "data/recordkind.h"
#include "shell/recordwindow.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;

// Opens the editors of one record kind. The record lists, links, Find, Today and the reminder
// windows reach the editors only through it; the defaults do nothing, so a kind whose editors are
// not there yet opens nothing.
class RecordEditorOpener
{
public:
    virtual ~RecordEditorOpener() = default;
    // A new record under a folder (0: at the top level).
    virtual void openNew(qint64 ownerId) { Q_UNUSED(ownerId) }
    // The record's editor; an open editor of the ID is restored and raised instead. A vanished ID
    // opens nothing.
    virtual void openRecord(qint64 id) { Q_UNUSED(id) }
    // An editor showing unsaved changes kept from an earlier run: the record's editor (a new one
    // when the record is gone) with the changes in it, still to be saved. False when the kind
    // keeps none or the state does not read.
    virtual bool openRecovered(const RecoveredEdit &edit)
    {
        Q_UNUSED(edit)
        return false;
    }
};

// Follows a link clicked in a record's text: a link to a database record opens it; any other
// target goes to the desktop only as the link-follow rule (platform/weburls.h) allows.
// `shownText`: the link's visible text, so a link showing one address and leading to another is
// confirmed first; empty when unknown.
class LinkFollower
{
public:
    virtual ~LinkFollower() = default;
    virtual void followLink(const QString &target, const QString &shownText = {})
    {
        Q_UNUSED(target) Q_UNUSED(shownText)
    }
};

// The desktop stickers of records.
class StickerCommands
{
public:
    virtual ~StickerCommands() = default;
    // Raises an open sticker of the record; false when none is open.
    virtual bool raiseSticker(RecordKind kind, qint64 id)
    {
        Q_UNUSED(kind) Q_UNUSED(id)
        return false;
    }
    // Opens the record's sticker, stored as visible.
    virtual void openSticker(RecordKind kind, qint64 id) { Q_UNUSED(kind) Q_UNUSED(id) }
    // Closes every sticker of the record (it was deleted).
    virtual void closeStickersOf(RecordKind kind, qint64 id) { Q_UNUSED(kind) Q_UNUSED(id) }
};

// A record picked as the target of a link in rich text.
struct PickedRecord
{
    QString title;
    RecordKind kind = RecordKind::Appointment;
    qint64 id = 0;
};

// Lets the user pick a record of the database (the link dialog's "Database Entry..."), in a
// modal window over `over`; none when cancelled or while no picker is there.
class RecordPicker
{
public:
    virtual ~RecordPicker() = default;
    virtual std::optional<PickedRecord> pickRecord(QWidget *over)
    {
        Q_UNUSED(over)
        return std::nullopt;
    }
};

// Where the subsystems plug their openers, link following and stickers in. The composition root
// sets them once; until then (and in tests that set nothing) every call does nothing.
class RecordHooks
{
public:
    RecordEditorOpener &opener(RecordKind kind) const
    {
        RecordEditorOpener *set = nullptr;
        switch (kind) {
        case RecordKind::Appointment: set = m_appointments; break;
        case RecordKind::Address: set = m_addresses; break;
        case RecordKind::Password: set = m_passwords; break;
        case RecordKind::Note: set = m_notes; break;
        }
        return set ? *set : s_none;
    }
    void setOpener(RecordKind kind, RecordEditorOpener *opener)
    {
        switch (kind) {
        case RecordKind::Appointment: m_appointments = opener; break;
        case RecordKind::Address: m_addresses = opener; break;
        case RecordKind::Password: m_passwords = opener; break;
        case RecordKind::Note: m_notes = opener; break;
        }
    }
    LinkFollower &links() const { return m_links ? *m_links : s_noLinks; }
    void setLinkFollower(LinkFollower *follower) { m_links = follower; }
    StickerCommands &stickers() const { return m_stickers ? *m_stickers : s_noStickers; }
    void setStickerCommands(StickerCommands *stickers) { m_stickers = stickers; }
    RecordPicker &picker() const { return m_picker ? *m_picker : s_noPicker; }
    void setRecordPicker(RecordPicker *picker) { m_picker = picker; }

private:
    RecordEditorOpener *m_appointments = nullptr;
    RecordEditorOpener *m_addresses = nullptr;
    RecordEditorOpener *m_passwords = nullptr;
    RecordEditorOpener *m_notes = nullptr;
    LinkFollower *m_links = nullptr;
    StickerCommands *m_stickers = nullptr;
    RecordPicker *m_picker = nullptr;
    inline static RecordEditorOpener s_none;
    inline static LinkFollower s_noLinks;
    inline static StickerCommands s_noStickers;
    inline static RecordPicker s_noPicker;
};
