/*
 * Fills responses with JSON, whole or in parts. Error picks the status and passes to Fail, which
 * like Parts ends in Json, where status, header and body are set. Splice prepares the parts by
 * cutting a JSON text open at empty members.
 */
#include "server/http/Reply.h"

#include "protocol/records/ServerDebug.h"

#include <algorithm>
#include <vector>

namespace pixora::server {

std::vector<BodyPart> Reply::Splice(std::string_view json, std::vector<Insertion> insertions) {
    struct Place {
        size_t at;
        std::vector<BodyPart>* inner;
    };
    std::vector<Place> places;
    for (Insertion& insertion : insertions) {
        // Inside a JSON string every quote is escaped, so `"key":""` or
        // `"key":[]` only matches the member itself.
        std::string marker = "\"" + std::string(insertion.key) + "\":" + std::string(insertion.emptyValue);
        size_t at = json.find(marker);
        // A key that is not found, or one with nothing to insert, leaves the text as it is.
        if (at == std::string_view::npos || insertion.inner.empty())
            continue;
        // Points at the closing quote or bracket. In {"data":""} the marker starts at 1 and is 9
        // long, so the cut is at 9.
        places.push_back({at + marker.size() - 1, &insertion.inner});
    }
    // The loop below cuts from left to right, so an unsorted place would make place.at - from wrap
    // around.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
    std::vector<BodyPart> parts;
    size_t from = 0;
    for (const Place& place : places) {
        parts.push_back(BodyPart{std::string(json.substr(from, place.at - from)), nullptr});
        for (BodyPart& part : *place.inner)
            parts.push_back(std::move(part));
        from = place.at;
    }
    parts.push_back(BodyPart{std::string(json.substr(from)), nullptr});
    return parts;
}

void Reply::Parts(ApiResponse& res, int status, std::vector<BodyPart> parts) {
    // Must come before the assignment, because Json clears the parts.
    Json(res, status, {});
    res.parts = std::move(parts);
}

void Reply::Json(ApiResponse& res, int status, std::string body) {
    res.status = status;
    // What set_content does, without copying the body (map answers run to
    // megabytes).
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", "application/json");
    res.body = std::move(body);
    res.parts.clear();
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
    // Reached only by a value outside the listed kinds. Without a default label, compilers can
    // warn when a new kind is not handled.
    return 400;
}

} // namespace pixora::server
