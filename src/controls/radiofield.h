#pragma once

class QRadioButton;
class QWidget;

// A radio button whose option is the field beside it ("From:" and its date): Alt with the radio's
// access letter checks it and puts the keyboard in the field, so that what is typed next lands in
// the field. The plain radio kept the keyboard, where digits do nothing. While the field is
// disabled after the check, the radio keeps the keyboard as before.
void leadRadioToField(QRadioButton *radio, QWidget *field);
