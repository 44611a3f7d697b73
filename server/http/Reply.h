#pragma once

#include "protocol/records/RecordJson.h"
#include "server/game/GameError.h"

#include <string>
#include <string_view>

namespace httplib {
struct Response;
}

namespace pixora::server {

// Writes answers: a record as JSON, or a refusal as a ServerDebug body whose
// detail the client shows.
class Reply {
public:
    template <class R> static void Record(httplib::Response& res, const R& record) {
        Json(res, 200, RecordJson::Write(record));
    }
    // The record's JSON with `plainText` written in as the value of its text
    // field `key`, which the record leaves empty. The text must need no
    // escaping (the map string: digits and "|"); writing it in directly
    // spares copying and escaping the largest field of the largest answers.
    template <class R>
    static std::string WithPlainText(const R& record, std::string_view key, std::string_view plainText) {
        return Splice(RecordJson::Write(record), key, "\"\"", plainText);
    }
    // Writes `inner` into the empty value (`""` or `[]`) of the first member
    // named `key` (a name the record uses once); unchanged without one.
    static std::string Splice(std::string json, std::string_view key, std::string_view emptyValue,
                              std::string_view inner);
    static void Json(httplib::Response& res, int status, std::string body);
    static void Fail(httplib::Response& res, int status, std::string_view detail);
    static void Error(httplib::Response& res, const GameError& error);
    static int StatusOf(GameError::Kind kind);
};

} // namespace pixora::server
