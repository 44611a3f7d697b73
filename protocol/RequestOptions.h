#pragma once

#include "engine/http/HttpRequest.h"
#include "protocol/records/RecordJson.h"

#include <optional>
#include <string>

namespace pixora {

// The options of one server call, made fresh by the caller for every call.
struct RequestOptions {
    std::string address;
    HttpMethod method = HttpMethod::Get;
    // JSON text sent as "application/json"; none = no body.
    std::optional<std::string> body;
    // How many more times the request is sent after a network failure (no
    // HTTP answer at all). An HTTP error status is never repeated.
    int retries = 0;
    // Game seconds to wait before each repeat.
    double retrySecondsDelay = 0.0;
    // Log the request and its outcome.
    bool enableDebug = false;
    // Requests to the game server carry the default headers; others (the
    // report channel) do not.
    bool gameServer = true;
    // A POST that changes state on the server: it carries an
    // "Idempotency-Key" header, the same on each of its repeats, so a server
    // that saw an attempt answer the repeat with its first answer.
    bool changesState = false;

    template <class R> RequestOptions& Body(const R& record) {
        body = RecordJson::Write(record);
        return *this;
    }
};

} // namespace pixora
