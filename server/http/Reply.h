#pragma once

#include "protocol/records/RecordJson.h"
#include "server/game/GameError.h"
#include "server/http/ApiResponse.h"

#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

// Writes answers: a record as JSON, or a refusal as a ServerDebug body whose
// detail the client shows.
class Reply {
public:
    template <class R> static void Record(ApiResponse& res, const R& record) {
        Json(res, 200, RecordJson::Write(record));
    }
    // Parts written into the empty value (`""` or `[]`) of the first member
    // named `key`, a name the record uses once. The text must need no
    // escaping (the map string: digits and "|"; JSON written already).
    struct Insertion {
        std::string_view key;
        std::string_view emptyValue;
        std::vector<BodyPart> inner;
    };
    // The JSON text with the insertions made, as an answer's parts; an
    // insertion whose member is missing is left out. Writing the largest,
    // shared fields in this way spares copying, escaping and compressing
    // them for every answer.
    static std::vector<BodyPart> Splice(std::string_view json, std::vector<Insertion> insertions);
    static void Parts(ApiResponse& res, int status, std::vector<BodyPart> parts);
    static void Json(ApiResponse& res, int status, std::string body);
    static void Fail(ApiResponse& res, int status, std::string_view detail);
    static void Error(ApiResponse& res, const GameError& error);
    static int StatusOf(GameError::Kind kind);
};

} // namespace pixora::server
