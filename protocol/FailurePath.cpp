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

std::string FailurePath::Begin(const RequestError& error, FailureLog form) {
    std::string detail = Detail(error);
    switch (form) {
    case FailureLog::Error:
        Log::Info("Error: " + error.body + " > " + error.message);
        break;
    case FailureLog::ErrorResponse:
        Log::Info("Error Response: " + error.body + " Message > " + error.message);
        break;
    case FailureLog::ErrorWithDetail:
        Log::Info("Error: " + error.body + " > " + error.message + " > " + detail);
        break;
    }
    return detail;
}

} // namespace pixora
