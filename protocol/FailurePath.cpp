/*
 * Turns a failed request into one log line and a text for the player. Begin logs in the chosen
 * form and returns what Shown picks: the server's own detail, else a fixed sentence.
 */
#include "protocol/FailurePath.h"

#include "engine/Log.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/ServerDebug.h"

namespace pixora {

std::string FailurePath::Detail(const RequestError& error) {
    ServerDebug debug;
    if (error.body.empty() || !RecordJson::Read(error.body, debug))
        return {};
    return debug.detail;
}

std::string FailurePath::Shown(const RequestError& error) {
    std::string detail = Detail(error);
    if (!detail.empty())
        return detail;
    // Status 0 counts as no answer from the server; a 500 with an empty body gives failedAnswer.
    return error.status == 0 ? unreachable : failedAnswer;
}

std::string FailurePath::Begin(const RequestError& error, FailureLog form) {
    std::string detail = Detail(error);
    // A failed server call is a warning: the player's terminal shows it.
    switch (form) {
    case FailureLog::Error:
        Log::Warning("Error: " + error.body + " > " + error.message);
        break;
    case FailureLog::ErrorResponse:
        Log::Warning("Error Response: " + error.body + " Message > " + error.message);
        break;
    case FailureLog::ErrorWithDetail:
        // This detail may be empty, since the fixed sentences go only into the returned text.
        Log::Warning("Error: " + error.body + " > " + error.message + " > " + detail);
        break;
    }
    return Shown(error);
}

bool FailurePath::NotAuthenticated(const RequestError& error, const std::string& detail) {
    // One sign is enough, so a 401 counts even with an empty detail; both text searches are
    // case-sensitive.
    return detail.find("Not authenticated") != std::string::npos || error.status == 401 ||
           error.message.find("Unauthorized") != std::string::npos;
}

} // namespace pixora
