#pragma once

// Rules every reader of folders and every importer applies, in one place.

#include "data/recordkind.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The folder a stored `OwnerID` names: a positive whole number in digits (around spaces). NULL,
// empty, "0" and anything unreadable name none.
std::optional<qint64> folderIdOf(const QString &ownerId);
// A record at the top level: its `OwnerID` names no folder (NULL, empty, "0", or unreadable).
// Readers that build folders also place a record whose folder is missing at the top level.
bool isTopLevel(const QString &ownerId);

// The name of the free field a column of an address-book file fills: a header "Name 2", "Name 3"
// ... (one blank, then a number from 2 without a leading zero) where an earlier column is named
// "Name" (in any letter case) is a further field "Name", as the export writes several fields of
// one name (repeatColumnName); any other column gives a field of its own header.
QString freeFieldNameOf(const QStringList &header, int column);

// Old record IDs of an imported source, by kind, to the IDs the import gave them here.
class LinkIdMap
{
public:
    void insert(RecordKind kind, qint64 oldId, qint64 newId) { m_ids.insert(key(kind, oldId), newId); }
    std::optional<qint64> find(RecordKind kind, qint64 oldId) const
    {
        const auto found = m_ids.constFind(key(kind, oldId));
        return found == m_ids.cend() ? std::nullopt : std::optional<qint64>(*found);
    }
    bool isEmpty() const { return m_ids.isEmpty(); }

private:
    static QString key(RecordKind kind, qint64 id) { return QString::number(int(kind)) + QLatin1Char(':') + QString::number(id); }
    QHash<QString, qint64> m_ids;
};

// The target a link of imported text takes here. An internal link ("AmbrDB-...") whose record the
// import brought along names the new ID; any other internal link comes back none: the caller
// turns it into plain text, so it never opens an unrelated local record. Other targets come back
// as they are (following them is the link-follow rule's decision).
std::optional<QString> remapImportedLinkTarget(const QString &target, const LinkIdMap &ids);
