/*
 * Reads this process's CPU time, memory, start time and descriptor use from Linux /proc and the
 * system limits. Read parses one line of /proc/self/stat, converts its clock ticks and pages into
 * seconds and bytes, and adds the boot time to place the start on the Unix clock. An unreadable or
 * malformed stat line gives no result, while later failures leave their own fields at a fallback.
 */
#include "server/http/ProcessStats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pixora::server {
namespace {

// Seconds since the epoch at which the machine booted.
std::optional<double> BootTime() {
    std::ifstream stat("/proc/stat");
    std::string key;
    while (stat >> key) {
        if (key == "btime") {
            double seconds = 0;
            if (stat >> seconds)
                return seconds;
            return std::nullopt;
        }
        // Skips the rest of the line, so that only the first word of each line is compared with
        // the key.
        stat.ignore(1 << 20, '\n');
    }
    return std::nullopt;
}

} // namespace

std::optional<ProcessStats> ProcessStats::Read() {
    std::ifstream file("/proc/self/stat");
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    // The command name is in parentheses and may hold spaces: the fields
    // counted from after its closing one, which is field 2.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // Skips the parenthesis and the space after it, so the first word read is field 3, where the
    // loop's index starts.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    uint64_t utime = 0, stime = 0, startTicks = 0, rssPages = 0;
    for (int index = 3; fields >> field; ++index) {
        try {
            if (index == 14)
                utime = std::stoull(field);
            else if (index == 15)
                stime = std::stoull(field);
            else if (index == 22)
                startTicks = std::stoull(field);
            else if (index == 24) {
                rssPages = std::stoull(field);
                // Nothing past field 24 is needed. A line that ends sooner leaves the values not
                // reached at 0.
                break;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    if (ticks <= 0)
        return std::nullopt;
    ProcessStats stats;
    // With 100 ticks a second, utime 250 and stime 50 make 3 seconds of CPU time.
    stats.cpuSeconds = static_cast<double>(utime + stime) / ticks;
    stats.residentBytes = rssPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // The kernel gives the start in ticks since boot. Without a boot time the sum is just the
    // seconds from boot to start.
    stats.startTimeSeconds = BootTime().value_or(0) + static_cast<double>(startTicks) / ticks;
    std::error_code ec;
    // The count includes the descriptor the iterator itself holds open on the directory. An error
    // ends the loop and keeps the count so far.
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        ++stats.openDescriptors;
    rlimit limit{};
    // 0 stands for no limit, and is also what remains when the limit cannot be read.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0)
        stats.maxDescriptors = limit.rlim_cur == RLIM_INFINITY ? 0 : static_cast<uint64_t>(limit.rlim_cur);
    return stats;
}

} // namespace pixora::server
