#include "data/importrules.h"

#include "data/internallink.h"

std::optional<qint64> folderIdOf(const QString &stored)
{
    return InternalLink::parseId(QStringView(stored).trimmed());
}

bool isTopLevel(const QString &ownerId) { return !folderIdOf(ownerId).has_value(); }

std::optional<QString> remapImportedLinkTarget(const QString &target, const LinkIdMap &ids)
{
    if (!InternalLink::isInternal(target))
        return target;
    const std::optional<InternalLink::Target> parsed = InternalLink::parse(target);
    if (!parsed || !parsed->id)
        return std::nullopt;
    const std::optional<qint64> newId = ids.find(parsed->kind, *parsed->id);
    if (!newId)
        return std::nullopt;
    return InternalLink::make(parsed->kind, *newId);
}
