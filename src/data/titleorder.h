#pragma once

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// How the record lists order titles, so that what prints in list order follows the list: the
// locale's collation without regard to case, digits compared as text.
namespace TitleOrder {

QCollator collator(const QLocale &locale);
// The positions of `titles` in ascending list order: empty titles after all others, titles the
// collation finds equal by their code points, then by `ids` (as many as titles).
QList<qsizetype> ascending(const QStringList &titles, const QList<qint64> &ids, const QLocale &locale = QLocale());

} // namespace TitleOrder
