#pragma once

#include "controls/dropdowncalendar.h"

#include <QColor>
#include <QPixmap>
#include <QString>

class DateField;
class NumericEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimeEdit;
class QWidget;

// The look shared by the appointment editor's option dialogs: white borderless fields, lists and
// date fields each inside a one-pixel frame of RGB(55,155,205), placed at fixed positions. Each
// maker puts its control (in its frame) on `parent` at x, y.
namespace AppointmentDialogParts {

inline QColor frameColor() { return {55, 155, 205}; }
// The 32 x 32 pictures at the dialogs' top left.
QPixmap recurrencePicture();
QPixmap alarmPicture();

QLabel *label(QWidget *parent, int x, int y, int width);
NumericEdit *numeric(QWidget *parent, int x, int y, int minimum, int maximum, int width);
QComboBox *combo(QWidget *parent, int x, int y, int width);
QLineEdit *lineEdit(QWidget *parent, int x, int y, int width);
QListWidget *list(QWidget *parent, int x, int y, int width, int height);
DateField *dateField(QWidget *parent, int x, int y, int width, const CalendarSettings &calendar);
QTimeEdit *timeEdit(QWidget *parent, int x, int y, int width);

} // namespace AppointmentDialogParts
