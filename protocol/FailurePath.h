#pragma once

#include "protocol/RequestError.h"

#include <string>

namespace pixora {

// The log line forms of the common failure path.
enum class FailureLog {
    Error,           // "Error: " + body + " > " + message
    ErrorResponse,   // "Error Response: " + body + " Message > " + message (account screens)
    ErrorWithDetail, // "Error: " + body + " > " + message + " > " + detail
};

// How every failure continuation begins: read the server's error body as
// ServerDebug, take its detail, write one log line.
class FailurePath {
public:
    // The detail of the error body; empty when the body is empty, is not a
    // ServerDebug object or has no detail.
    static std::string Detail(const RequestError& error);
    // The detail, or when the server gave none, what went wrong in a
    // player's words (the server cannot be reached, or answered with an
    // error), so that no message reads as a bare "!".
    static std::string Shown(const RequestError& error);
    // Writes the log line in the given form and returns the text to show (Shown).
    static std::string Begin(const RequestError& error, FailureLog form = FailureLog::Error);
    // Whether the server no longer knows the player's token: a 401, an
    // "Unauthorized" status or a "Not authenticated" detail.
    static bool NotAuthenticated(const RequestError& error, const std::string& detail);

    static constexpr const char* unreachable = "The game server cannot be reached";
    static constexpr const char* failedAnswer = "The game server could not answer";
};

} // namespace pixora
