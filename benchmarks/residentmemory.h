#pragma once

// Resident memory of this process, as the kernel counts it, for the benchmarks that report a peak.
#include <QtGlobal>

#include <fstream>
#include <string>

// A field of /proc/self/status in KiB ("VmRSS" now, "VmHWM" the peak).
inline qint64 statusKiB(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size()));
    }
    return 0;
}

// The peak counts from here on: writing 5 to clear_refs resets it.
inline void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
