#pragma once

#include <QtGlobal>

#include <algorithm>

// What one step of work on the event loop is tuned to take, in milliseconds: a turn of the
// event loop holds it no longer.
inline constexpr int StrideSlice = 25;

// How much a step of work on the event loop takes on (characters, rows...), following the time
// the last step took: doubled while a step takes under a quarter of its slice, halved when it
// takes longer than the slice.
class Stride
{
public:
    explicit Stride(int size = 2000) : m_size(size) {}
    int size() const { return m_size; }
    void took(qint64 ms, int slice)
    {
        if (ms < slice / 4)
            m_size = std::min(m_size * 2, 1 << 22);
        else if (ms > slice)
            m_size = std::max(m_size / 2, 200);
    }

private:
    int m_size;
};
