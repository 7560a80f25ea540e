/*
 * Sets a fixed text format, so that QLabel stops guessing whether a text is rich.
 */
#include "controls/plainlabel.h"

#include <QLabel>

QLabel *plainLabel(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}
