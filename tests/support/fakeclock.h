#pragma once

#include "platform/clock.h"

// A clock that stands still until a test moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(Moment start = Moment::fromDateTime(QDate(2025, 3, 3), QTime(9, 0)).value()) : m_now(start) {}
    Moment now() const override { return m_now; }
    void set(Moment m) { m_now = m; }
    void advanceMSecs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    Moment m_now;
};
