#pragma once

#include "data/moment.h"

// The one source of "now". Code never asks the system for the time directly, so tests can run
// the reminder and date logic on a fixed or stepped clock.
class Clock
{
public:
    virtual ~Clock() = default;
    // The current naive local date and time.
    virtual Moment now() const = 0;
    Moment today() const { return now().dateOf(); }
};

class SystemClock final : public Clock
{
public:
    Moment now() const override;
};
