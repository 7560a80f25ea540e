#pragma once

#include "controls/datefield.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QList>

// Sets each of `days` into the field and returns the first that its line edit does not show whole
// (its year cut short, or its text wider than the edit) as "text: width < needed"; empty when
// every day fits.
inline QString dateCutOff(DateField *field, const QList<QDate> &days)
{
    for (const QDate day : days) {
        field->setMoment(Moment::fromDate(day).value());
        const auto *line = field->editor()->findChild<QLineEdit *>();
        if (!line)
            return QStringLiteral("no line edit");
        // The line edit keeps two pixels each side of its text.
        const int needed = line->fontMetrics().horizontalAdvance(line->text()) + 4;
        if (!line->text().contains(QString::number(day.year())) || line->width() < needed)
            return QStringLiteral("%1: %2 < %3").arg(line->text()).arg(line->width()).arg(needed);
    }
    return {};
}
