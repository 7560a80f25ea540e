#include "data/shownline.h"

QString shownLine(const QString &value)
{
    if (value.size() <= ShownLineLength)
        return value;
    qsizetype length = ShownLineLength;
    if (value.at(length - 1).isHighSurrogate())
        --length;
    return value.left(length);
}
