#include "server/http/Reply.h"

#include "protocol/records/ServerDebug.h"

#include <algorithm>
#include <vector>

namespace pixora::server {

std::string Reply::Splice(std::string_view json, std::initializer_list<Insertion> insertions) {
    struct Place {
        size_t at;
        std::string_view inner;
    };
    std::vector<Place> places;
    size_t size = json.size();
    for (const Insertion& insertion : insertions) {
        // Inside a JSON string every quote is escaped, so `"key":""` or
        // `"key":[]` only matches the member itself.
        std::string marker = "\"" + std::string(insertion.key) + "\":" + std::string(insertion.emptyValue);
        size_t at = json.find(marker);
        if (at == std::string_view::npos || insertion.inner.empty())
            continue;
        places.push_back({at + marker.size() - 1, insertion.inner});
        size += insertion.inner.size();
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
    std::string out;
    out.reserve(size);
    size_t from = 0;
    for (const Place& place : places) {
        out.append(json.substr(from, place.at - from));
        out.append(place.inner);
        from = place.at;
    }
    out.append(json.substr(from));
    return out;
}

void Reply::Json(ApiResponse& res, int status, std::string body) {
    res.status = status;
    // What set_content does, without copying the body (map answers run to
    // megabytes).
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", "application/json");
    res.body = std::move(body);
}

void Reply::Fail(ApiResponse& res, int status, std::string_view detail) {
    ServerDebug debug;
    debug.detail = std::string(detail);
    Json(res, status, RecordJson::Write(debug));
}

void Reply::Error(ApiResponse& res, const GameError& error) {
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
