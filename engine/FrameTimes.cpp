/*
 * Counts frame durations in buckets split by millisecond bounds, tracks the longest, and formats
 * the totals as one line of text.
 */
#include "engine/FrameTimes.h"

#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace pixora {

void FrameTimes::Add(double ms) {
    // A frame a player sees stutter in is named in the log, beside what ran in it.
    if (ms >= bounds[4]) {
        char line[64];
        std::snprintf(line, sizeof line, "Long frame: %.1f ms", ms);
        Log::Info(line);
    }
    // A time equal to a bound goes one bucket up; from the last bound on, i ends at bounds.size(),
    // so buckets needs one entry more than bounds.
    size_t i = 0;
    while (i < bounds.size() && ms >= bounds[i])
        ++i;
    ++buckets[i];
    ++count;
    longest = std::max(longest, ms);
}

std::string FrameTimes::Report() const {
    char head[64];
    std::snprintf(head, sizeof head, "%zu frames, longest %.1f ms;", count, longest);
    std::string text = head;
    for (size_t i = 0; i < buckets.size(); ++i) {
        char part[48];
        // The first and last buckets have one bound each; these tests keep bounds[i - 1] and
        // bounds[i] in range.
        if (i == 0)
            std::snprintf(part, sizeof part, " <%g ms: %zu", bounds[0], buckets[i]);
        else if (i == bounds.size())
            std::snprintf(part, sizeof part, ", >=%g ms: %zu", bounds[i - 1], buckets[i]);
        else
            std::snprintf(part, sizeof part, ", %g-%g ms: %zu", bounds[i - 1], bounds[i], buckets[i]);
        text += part;
    }
    return text;
}

} // namespace pixora
