#pragma once

// The one write path of contacts' free fields and custom titles: the editor's save, the record
// paste and every importer write through it, so the field numbering and the custom-title rule
// cannot drift apart between them.

#include "addressbook/customtitlerule.h"
#include "data/database.h"
#include "data/rowappender.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

#include <optional>

// One free field to write.
struct ContactFieldValue
{
    QString name;      // `FieldName`; a field without a name is not written
    QString contents;  // `Contents` as stored; empty is written as NULL
    bool asTitle = false;
    // `RNo` as the source numbers it (an importer's column); none: numbered 1, 2, ... in order.
    std::optional<int> rno;
};

// Writes inside the caller's Transaction and opens none; announces nothing. One writer serves
// any number of records: its statements are prepared once and the custom-title settings read
// once, on first use.
class ContactWriter
{
public:
    // The address book's tables.
    static inline const QString AddressBookTable = QStringLiteral("AddressBook");
    static inline const QString FieldsTable = QStringLiteral("AddressBookFields");

    explicit ContactWriter(Database &db);

    // Appends an `AddressBook` row with `record`'s values (`Type` "1" and `OwnerID` "0" unless
    // the values set them), its `CustomTitle` by the rule over `fields` and `title`, and its
    // fields; returns the new ID, none on failure (lastError).
    std::optional<qint64> append(RowValues record, const QString &title, const QList<ContactFieldValue> &fields);

    // Writes the fields of the stored record `id` anew and its `CustomTitle`.
    bool replaceFields(qint64 id, const QString &title, const QList<ContactFieldValue> &fields);

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString &error);
    // The custom-title settings, read on first use; false when the read fails.
    bool loadSettings();
    std::optional<QString> customTitle(const QString &title, const QList<ContactFieldValue> &fields) const;
    bool deleteFields(qint64 id);
    bool appendFields(qint64 id, const QList<ContactFieldValue> &fields);

    Database &m_db;
    RowAppender m_records;
    RowAppender m_fields;
    QSqlQuery m_deleteFields;
    bool m_deletePrepared = false;
    bool m_settingsRead = false;
    std::optional<CustomTitleSettings> m_settings;
    QString m_lastError;
};
