#pragma once

#include "controls/typededit.h"

#include <QTimeEdit>

// The time field of the program's windows: a typed time is read whole when it is taken (see
// TypedEdit), and Tab leaves it (see SectionedEdit).
class TimeField : public TypedEdit<QTimeEdit>
{
    Q_OBJECT

public:
    explicit TimeField(QWidget *parent = nullptr) : TypedEdit<QTimeEdit>(parent) {}
};
