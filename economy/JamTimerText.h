#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// The jam timer text of the server's timer answer: "left|elapsed|cycle", three
// plain decimal numbers in seconds. The reader takes exactly three finite
// numbers; anything else (fewer or more parts, a blank part, letters, a number
// with text after it) reads as nothing.
struct JamTimerText {
    float left = 0.0f;
    float elapsed = 0.0f;
    float cycle = 0.0f;

    static std::optional<JamTimerText> Read(std::string_view text);
    // One plain decimal number; nothing when the text is not exactly one.
    static std::optional<float> ReadNumber(std::string_view text);
    // "{0:00}:{1:00}" of whole minutes and whole seconds: 61.5 -> "01:01",
    // 6000 -> "100:00". A time below 0 shows "00:00".
    static std::string Countdown(float seconds);
};

} // namespace pixora
