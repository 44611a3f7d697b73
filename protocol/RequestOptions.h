#pragma once

#include "engine/http/HttpRequest.h"
#include "protocol/AnswerStream.h"
#include "protocol/records/RecordJson.h"

#include <functional>
#include <memory>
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
    // The answer's body is not wanted (a load tool's players, that send what
    // the game sends but read only what they use): it is dropped undecoded
    // as it arrives, and a success runs its continuation with an empty body.
    bool dropAnswer = false;
    // Makes the reader of a success answer for each attempt: its body is then
    // read as it arrives, in slices of at most streamBudgetMs a frame, and
    // never held whole; the reader's Finish takes the answer handler's place.
    std::function<std::shared_ptr<AnswerStream>()> stream;
    double streamBudgetMs = 4.0;

    template <class R> RequestOptions& Body(const R& record) {
        body = RecordJson::Write(record);
        return *this;
    }
};

} // namespace pixora
