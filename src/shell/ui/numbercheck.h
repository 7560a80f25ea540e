#pragma once

#include <QString>

class NumericEdit;
class QWidget;

// "Invalid input value. Please enter a value between <min> and <max>." in the current language.
QString numberRangeMessage(int minimum, int maximum);

// The check a number field runs at each change: a whole number becomes its position (clamped to
// the range and written back when clamped); anything else shows the range message over `parent`
// and writes the position back. False when the message was shown.
bool checkNumberField(QWidget *parent, NumericEdit *field);
