#pragma once

#include <optional>
#include <string_view>

namespace pixora {

// How much the push-notification service writes to its log, or which of its
// messages it raises as alerts. Ordered from silent to chatty.
enum class PushLogLevel { None, Fatal, Error, Warn, Info, Debug, Verbose };

std::string_view PushLogLevelName(PushLogLevel level);
// "none", "fatal", "error", "warn", "info", "debug" or "verbose" (any case);
// nothing for other texts.
std::optional<PushLogLevel> ParsePushLogLevel(std::string_view text);

} // namespace pixora
