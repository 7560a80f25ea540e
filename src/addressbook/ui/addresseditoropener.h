#pragma once

#include "addressbook/contactrecord.h"
#include "addressbook/ui/addresseditor.h"
#include "shell/recordhooks.h"

// The one opener of contact editors: one editor per stored record. The address page's New and
// Edit, links, Find, Today, the reminder window and the card reader go through here.
class AddressEditorOpener final : public RecordEditorOpener
{
public:
    explicit AddressEditorOpener(const AddressEditorServices &services) : m_services(services) {}

    // A new record under a folder (0: at the top level), with the Options' reminder and sound
    // defaults.
    void openNew(qint64 ownerId) override;
    void openRecord(qint64 id) override { openById(id); }
    bool openRecovered(const RecoveredEdit &edit) override;
    // The record's editor; an open one comes to the front. False when there is no such record.
    bool openById(qint64 id);
    // A record not stored yet (read from a card): it starts modified.
    AddressEditor *openFilled(const ContactRecord &record);
    // The record's reminder was snoozed: an open editor of it ticks both boxes and keeps the
    // snoozed reminder.
    void applySnooze(qint64 id);

    AddressEditor *editorOf(qint64 id) const;

private:
    AddressEditor *createNew(qint64 ownerId);

    AddressEditorServices m_services;
};
