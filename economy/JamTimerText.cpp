/*
 * Splits a timer text at its bars, converts each part through ReadNumber and gives up at the first
 * bad one; Countdown turns seconds back into display text.
 */
#include "economy/JamTimerText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace pixora {

std::optional<float> JamTimerText::ReadNumber(std::string_view text) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // from_chars stops quietly at the first character it cannot use, so "12s" is caught by ptr !=
    // end. It also accepts "inf" and "nan", hence the finite check.
    if (text.empty() || error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<JamTimerText> JamTimerText::Read(std::string_view text) {
    float parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        size_t bar = text.find('|');
        // Only the third part may lack a bar: one missing earlier means too few parts, one found
        // there too many.
        if ((bar == std::string_view::npos) != (i == 2))
            return std::nullopt;
        std::optional<float> number = ReadNumber(text.substr(0, bar));
        if (!number)
            return std::nullopt;
        parts[i] = *number;
        if (bar != std::string_view::npos)
            text.remove_prefix(bar + 1);
    }
    return JamTimerText{parts[0], parts[1], parts[2]};
}

std::string JamTimerText::Countdown(float seconds) {
    // A countdown that ran past 0 waits there for its reset: it shows 00:00,
    // never a negative time.
    double t = std::max(0.0, static_cast<double>(seconds));
    char buffer[48];
    // "%.0f" rounds, so without the floors 119.7 would show "02:60" instead of "01:59".
    std::snprintf(buffer, sizeof buffer, "%02.0f:%02.0f", std::floor(t / 60.0),
                  std::floor(std::fmod(t, 60.0)));
    return buffer;
}

} // namespace pixora
