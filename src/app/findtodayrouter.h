#pragma once

#include "shell/ui/mainwindowhooks.h"

#include <QDate>

#include <functional>

// The main window's Find and Today commands, routed to the windows once they exist.
class FindTodayRouter final : public FindTodayCommands
{
public:
    std::function<void(QDate)> today;
    std::function<QDate()> currentDate;

    void openToday() override
    {
        if (today && currentDate)
            today(currentDate());
    }
    void openTodayAt(const QDate &day) override
    {
        if (today)
            today(day);
    }
};
