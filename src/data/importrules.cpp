/*
 * Turns text from stored records and imported files into checked values: folder IDs, link targets
 * and free field names. Folder and link IDs both pass the strict digit parsing of InternalLink,
 * and text that fails it counts as naming nothing. Links are remapped through a map that must
 * already hold the new IDs.
 */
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

QString freeFieldNameOf(const QStringList &header, int column)
{
    const QString name = header.value(column);
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    // A blank at either end or a leading zero leaves the header whole, as in "Phone 02".
    if (blank <= 0 || blank + 1 >= name.size() || name.at(blank + 1) == QLatin1Char('0'))
        return name;
    for (qsizetype i = blank + 1; i < name.size(); ++i)
        if (name.at(i) < QLatin1Char('0') || name.at(i) > QLatin1Char('9'))
            return name;
    bool ok = false;
    const int number = QStringView(name).mid(blank + 1).toInt(&ok);
    // Digits too large for an int fail here too.
    if (!ok || number < 2)
        return name;
    const QString base = name.left(blank);
    const QString folded = base.toCaseFolded();
    // Only columns to the left count: "Phone 2" gives "Phone" if one of them is "phone".
    for (int c = 0; c < column && c < header.size(); ++c)
        if (header.at(c).toCaseFolded() == folded)
            return base;
    return name;
}
