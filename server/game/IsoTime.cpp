/*
 * Formats Unix seconds as UTC text, giving an empty string for times it cannot express.
 */
#include "server/game/IsoTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace pixora::server {

std::string IsoTime::Format(double unixSeconds) {
    if (!std::isfinite(unixSeconds))
        return std::string();
    // Floor, because a plain cast rounds toward zero: -0.5 must give the last second of 1969, not
    // 1970.
    std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

} // namespace pixora::server
