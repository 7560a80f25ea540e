/*
 * Loads stored text into a line edit, never ending a cut between the two halves of a surrogate
 * pair.
 */
#include "controls/linefield.h"

#include <QLineEdit>

#include <algorithm>

bool fillLineField(QLineEdit *field, const QString &stored, int usualLength)
{
    const bool cut = stored.size() > LineFieldLength;
    qsizetype length = std::min<qsizetype>(stored.size(), LineFieldLength);
    if (cut && stored.at(length - 1).isHighSurrogate())
        --length;
    // Set first, since setText() cuts to the limit in force.
    field->setMaxLength(std::max(usualLength, int(length)));
    field->setText(cut ? stored.left(length) : stored);
    return cut;
}
