#pragma once

#include "engine/http/HttpTransport.h"
#include "protocol/DefaultHeaders.h"
#include "protocol/RequestError.h"
#include "protocol/RequestOptions.h"
#include "protocol/records/RecordJson.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace pixora {

class Clock;

// Sends server calls and hands the outcome to exactly one of two
// continuations, later, on the main thread:
// - a network failure (no HTTP answer) is repeated options.retries times,
//   options.retrySecondsDelay game seconds apart, then fails; a call with an
//   Idempotency-Key that met a kept-alive connection closed before any answer
//   goes again once more, at once, with the same key;
// - an HTTP error status fails at once, with the server's body;
// - a success status reads the answer into the answer record; an answer that
//   does not read as that record fails with the reader's message.
// Calls are bound to an owner (a component's AliveToken): once it is gone no
// continuation runs and no repeat is sent. Nothing is queued, cancelled or
// merged: a call made twice is sent twice.
class RequestLayer {
public:
    using Owner = std::weak_ptr<const void>;
    using Failure = std::function<void(const RequestError& error)>;
    // Answer is a record type, or std::string for the answer text unread.
    template <class Answer> using Success = std::function<void(std::shared_ptr<Answer> answer)>;

    RequestLayer(HttpTransport& transport, const Clock& clock);
    ~RequestLayer();
    RequestLayer(const RequestLayer&) = delete;
    RequestLayer& operator=(const RequestLayer&) = delete;

    // The process-wide headers of game-server requests.
    DefaultHeaders& Headers();

    // Opens a long-lived GET with the default headers (and `extra`), whose
    // body of a success status is handed to `piece` as it arrives (returning
    // false ends it); `ended` runs once when it is over, with the status (0
    // when the network failed). Never repeated.
    void Stream(std::string url, std::vector<std::pair<std::string, std::string>> extra, Owner owner,
                std::function<bool(std::string_view piece)> piece, std::function<void(int status)> ended);

    // A null success still reads the answer (and fails on a bad one); a null
    // failure lets failures pass without reaction.
    template <class Answer>
    void Get(RequestOptions options, Owner owner, Success<Answer> success, Failure failure = nullptr) {
        options.method = HttpMethod::Get;
        Send(std::move(options), std::move(owner), Reader<Answer>(std::move(success)), std::move(failure));
    }
    template <class Answer>
    void Post(RequestOptions options, Owner owner, Success<Answer> success, Failure failure = nullptr) {
        options.method = HttpMethod::Post;
        Send(std::move(options), std::move(owner), Reader<Answer>(std::move(success)), std::move(failure));
    }

    // Reads a success answer and calls the success continuation; returns the
    // reader's message instead when the answer does not read.
    using AnswerHandler = std::function<std::optional<std::string>(std::string& body)>;
    void Send(RequestOptions options, Owner owner, AnswerHandler answer, Failure failure);

private:
    struct State;
    struct Call;

    template <class Answer> static AnswerHandler Reader(Success<Answer> success) {
        return [success = std::move(success)](std::string& body) -> std::optional<std::string> {
            if constexpr (std::is_same_v<Answer, std::string>) {
                if (success)
                    success(std::make_shared<std::string>(std::move(body)));
            } else {
                auto record = std::make_shared<Answer>();
                std::string error;
                if (!RecordJson::ReadInto(body, *record, &error))
                    return error;
                if (success)
                    success(std::move(record));
            }
            return std::nullopt;
        };
    }

    static void Attempt(const std::shared_ptr<State>& state, std::shared_ptr<Call> call, double startAt);
    static void OnAnswer(const std::weak_ptr<State>& state, const std::shared_ptr<Call>& call,
                         HttpResponse& response, AnswerStream* stream);

    std::shared_ptr<State> state;
};

} // namespace pixora
