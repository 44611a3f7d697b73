#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// A date and time read from text, as a general date-time parser reads it:
// ISO 8601 forms "2023-03-07T18:05", "2023-03-07 18:05:09.5", with an
// optional zone ("Z", "+02:00", "-0130"), or a date alone. A text without a
// zone is a local time as it stands; one with a zone is a moment that is
// shown in the device's local time.
struct DateTimeText {
    int32_t year = 1970;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    // Minutes east of UTC, when the text named a zone.
    std::optional<int32_t> zoneMinutes;

    // The text read, or nothing for a text that is no valid date and time.
    static std::optional<DateTimeText> Parse(std::string_view text);

    // Seconds east of UTC of the device's local time at a Unix time.
    using LocalOffset = std::function<int64_t(int64_t unixSeconds)>;
    // The same moment in local time (a text without a zone is kept as it is).
    DateTimeText ToLocal(const LocalOffset& offset) const;

    // "dd/MM/yyyy" and "HH:mm".
    std::string DayText() const;
    std::string TimeText() const;

    // Days since 1970-01-01 of a civil date, and back.
    static int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day);
    static DateTimeText FromUnix(int64_t unixSeconds);
};

} // namespace pixora
