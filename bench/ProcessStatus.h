#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace pixora {

// A line of /proc/PROCESS/status in KiB ("VmHWM" the peak, "VmRSS" now) of
// this process ("self") or another one by its id; -1 when it is not there.
inline long StatusKiB(const std::string& key, const std::string& process = "self") {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

} // namespace pixora
