/*
 * Lifts the process's soft limit of open files to its hard limit with getrlimit and setrlimit, and
 * logs the outcome. Failures are logged, not thrown; 0 is returned when the limit cannot be read.
 */
#include "server/http/DescriptorLimit.h"

#include "engine/Log.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pixora::server {

uint64_t DescriptorLimit::RaiseToHard() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        Log::Warning(std::string("pixora-server: cannot read the open-file limit: ") + std::strerror(errno));
        return 0;
    }
    rlim_t before = limit.rlim_cur;
    if (limit.rlim_cur != limit.rlim_max) {
        // Changed in a copy, so that after a failed setrlimit `limit` still holds the figure in
        // force, which is logged and returned.
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
        else
            Log::Warning(std::string("pixora-server: cannot raise the open-file limit: ") +
                         std::strerror(errno));
    }
    auto text = [](rlim_t value) {
        return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value);
    };
    std::string line = "pixora-server: open-file limit " + text(limit.rlim_cur);
    if (limit.rlim_cur != before)
        line += " (raised from " + text(before) + ")";
    Log::Info(line);
    return limit.rlim_cur;
}

} // namespace pixora::server
