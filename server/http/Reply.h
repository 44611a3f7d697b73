#pragma once

#include "protocol/records/RecordJson.h"
#include "server/game/GameError.h"
#include "server/http/ApiResponse.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace pixora::server {

// Writes answers: a record as JSON, or a refusal as a ServerDebug body whose
// detail the client shows.
class Reply {
public:
    template <class R> static void Record(ApiResponse& res, const R& record) {
        Json(res, 200, RecordJson::Write(record));
    }
    // A text written into the empty value (`""` or `[]`) of the first member
    // named `key`, a name the record uses once.
    struct Insertion {
        std::string_view key;
        std::string_view emptyValue;
        std::string_view inner;
    };
    // The record's JSON with `plainText` written in as the value of its text
    // field `key`, which the record leaves empty. The text must need no
    // escaping (the map string: digits and "|"); writing it in directly
    // spares copying and escaping the largest field of the largest answers.
    template <class R>
    static std::string WithPlainText(const R& record, std::string_view key, std::string_view plainText) {
        return Splice(RecordJson::Write(record), {Insertion{key, "\"\"", plainText}});
    }
    // The JSON text with the insertions made in one pass; an insertion whose
    // member is missing is left out.
    static std::string Splice(std::string_view json, std::initializer_list<Insertion> insertions);
    static void Json(ApiResponse& res, int status, std::string body);
    static void Fail(ApiResponse& res, int status, std::string_view detail);
    static void Error(ApiResponse& res, const GameError& error);
    static int StatusOf(GameError::Kind kind);
};

} // namespace pixora::server
