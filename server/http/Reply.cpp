#include "server/http/Reply.h"

#include "protocol/records/ServerDebug.h"

#include <httplib.h>

namespace pixora::server {

std::string Reply::Splice(std::string json, std::string_view key, std::string_view emptyValue,
                          std::string_view inner) {
    // Inside a JSON string every quote is escaped, so `"key":""` or
    // `"key":[]` only matches the member itself.
    std::string marker = "\"" + std::string(key) + "\":" + std::string(emptyValue);
    size_t at = json.find(marker);
    if (at == std::string::npos || inner.empty())
        return json;
    json.insert(at + marker.size() - 1, inner);
    return json;
}

void Reply::Json(httplib::Response& res, int status, std::string body) {
    res.status = status;
    res.set_content(std::move(body), "application/json");
}

void Reply::Fail(httplib::Response& res, int status, std::string_view detail) {
    ServerDebug debug;
    debug.detail = std::string(detail);
    Json(res, status, RecordJson::Write(debug));
}

void Reply::Error(httplib::Response& res, const GameError& error) {
    Fail(res, StatusOf(error.kind), error.detail);
}

int Reply::StatusOf(GameError::Kind kind) {
    switch (kind) {
    case GameError::Kind::BadInput:
        return 400;
    case GameError::Kind::NotAuthenticated:
        return 401;
    case GameError::Kind::Forbidden:
        return 403;
    case GameError::Kind::NotFound:
        return 404;
    case GameError::Kind::Conflict:
        return 409;
    case GameError::Kind::TooMany:
        return 429;
    }
    return 400;
}

} // namespace pixora::server
