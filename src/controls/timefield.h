#pragma once

#include "controls/typededit.h"

#include <QTimeEdit>

// The time field of the program's windows: a whole time typed from any section is taken as typed
// (see TypedEdit), and Tab leaves it (see SectionedEdit).
class TimeField : public TypedEdit<QTimeEdit>
{
    Q_OBJECT

public:
    explicit TimeField(QWidget *parent = nullptr) : TypedEdit<QTimeEdit>(parent) {}
};
