/*
 * Converts log levels to their texts and back through one shared table, so both directions agree
 * on the spelling.
 */
#include "sdk/push/PushLogLevel.h"

#include <array>
#include <cctype>
#include <utility>

namespace pixora {
namespace {

constexpr std::array<std::pair<PushLogLevel, std::string_view>, 7> names = {{
    {PushLogLevel::None, "none"},
    {PushLogLevel::Fatal, "fatal"},
    {PushLogLevel::Error, "error"},
    {PushLogLevel::Warn, "warn"},
    {PushLogLevel::Info, "info"},
    {PushLogLevel::Debug, "debug"},
    {PushLogLevel::Verbose, "verbose"},
}};

// Only a is folded, so b must already be lower case, as the table's names are: "Warn" matches
// "warn". The cast keeps bytes above 127 from reaching tolower as negative values, which is
// undefined.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    }
    return true;
}

} // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view PushLogLevelName(PushLogLevel level) {
    for (const auto& [value, name] : names) {
        if (value == level)
            return name;
    }
    return "none";
}

std::optional<PushLogLevel> ParsePushLogLevel(std::string_view text) {
    for (const auto& [value, name] : names) {
        if (SameIgnoringCase(text, name))
            return value;
    }
    return std::nullopt;
}

} // namespace pixora
