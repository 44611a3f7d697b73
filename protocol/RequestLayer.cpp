#include "protocol/RequestLayer.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "protocol/IdempotencyKeys.h"
#include "protocol/records/JsonWriter.h"

namespace pixora {

struct RequestLayer::State {
    HttpTransport& transport;
    const Clock& clock;
    DefaultHeaders headers;
    IdempotencyKeys keys;
};

struct RequestLayer::Call {
    RequestOptions options;
    Owner owner;
    AnswerHandler answer;
    Failure failure;
    int repeatsDone = 0;
    // Made once per call, so every repeat of it carries the same key.
    std::string idempotencyKey;
    // Whether the one repeat after a closed kept-alive connection was sent.
    bool repeatedAfterClose = false;

    std::string_view Method() const { return options.method == HttpMethod::Post ? "POST" : "GET"; }
    std::string Line() const { return std::string(Method()) + " " + options.address; }
};

namespace {

// A debug line shows at most this much of a body. The full map is logged with
// every answer: whole, it would put 2 MB (a million cells) into the log each
// minute and make the frame it arrives in pay for redacting all of it.
constexpr size_t debugBodyLimit = 16 * 1024;

void AppendBody(std::string& line, std::string_view body) {
    if (body.size() <= debugBodyLimit) {
        line.append(body);
        return;
    }
    size_t cut = debugBodyLimit;
    // UTF-8 continuation bytes look like 10xxxxxx, so masking with 0xC0 leaves 0x80. If a
    // three-byte character starts at 16383, the cut moves from 16384 back to 16383 and the whole
    // character is left out.
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 sequence
    line.append(body.substr(0, cut));
    line.append("... (" + std::to_string(body.size() - cut) + " more bytes)");
}

void Debug(const RequestOptions& options, const std::string& line) {
    // Every debug line passes the log's redaction: tokens, passwords and the
    // Authorization header never reach a sink.
    if (options.enableDebug)
        Log::Info(line);
}

} // namespace

RequestLayer::RequestLayer(HttpTransport& transport, const Clock& clock)
    : state(std::make_shared<State>(State{transport, clock, {}})) {}

RequestLayer::~RequestLayer() = default;

DefaultHeaders& RequestLayer::Headers() {
    return state->headers;
}

void RequestLayer::Stream(std::string url, std::vector<std::pair<std::string, std::string>> extra,
                          Owner owner, std::function<bool(std::string_view piece)> piece,
                          std::function<void(int status)> ended) {
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = std::move(url);
    for (const auto& [name, value] : state->headers.All())
        request.headers.emplace_back(name, value);
    for (auto& header : extra)
        request.headers.push_back(std::move(header));
    request.onPiece = std::move(piece);
    request.longLived = true;
    // A stream has no end to wait for: it is dead when not even the
    // server's heartbeat came for a while.
    request.lowSpeedBytes = 1;
    request.lowSpeedSeconds = 45;
    state->transport.Send(std::move(request), std::move(owner),
                          [ended = std::move(ended)](HttpResponse& response) {
                              if (ended)
                                  ended(response.networkFailure ? 0 : response.status);
                          });
}

void RequestLayer::Send(RequestOptions options, Owner owner, AnswerHandler answer, Failure failure) {
    auto call = std::make_shared<Call>(
        Call{std::move(options), std::move(owner), std::move(answer), std::move(failure)});
    if (call->options.changesState && call->options.method == HttpMethod::Post)
        call->idempotencyKey = state->keys.Next();
    Attempt(state, std::move(call), state->clock.Time());
}

void RequestLayer::Attempt(const std::shared_ptr<State>& state, std::shared_ptr<Call> call, double startAt) {
    HttpRequest request;
    request.method = call->options.method;
    request.url = call->options.address;
    if (call->options.gameServer) {
        for (const auto& [name, value] : state->headers.All())
            request.headers.emplace_back(name, value);
    }
    if (call->options.body && request.method == HttpMethod::Post) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = *call->options.body;
    }
    if (!call->idempotencyKey.empty())
        request.headers.emplace_back("Idempotency-Key", call->idempotencyKey);
    request.dropBody = call->options.dropAnswer;

    if (call->options.enableDebug) {
        std::string line = "Request: " + call->Line() + " headers ";
        JsonWriter headers(line);
        headers.BeginObject();
        for (const auto& [name, value] : request.headers) {
            headers.Key(name);
            headers.Text(value);
        }
        headers.EndObject();
        if (call->options.body)
            AppendBody(line.append(" body "), *call->options.body);
        Log::Info(line);
    }

    std::shared_ptr<AnswerStream> stream = call->options.stream ? call->options.stream() : nullptr;
    if (stream) {
        request.onPiece = [stream](std::string_view piece) {
            stream->Piece(piece);
            return true;
        };
        request.pieceBudgetMs = call->options.streamBudgetMs;
    }
    std::weak_ptr<State> weak = state;
    state->transport.Send(
        std::move(request), call->owner,
        [weak, call, stream](HttpResponse& response) { OnAnswer(weak, call, response, stream.get()); },
        startAt);
}

void RequestLayer::OnAnswer(const std::weak_ptr<State>& weak, const std::shared_ptr<Call>& call,
                            HttpResponse& response, AnswerStream* stream) {
    auto state = weak.lock();
    if (!state)
        return;
    const RequestOptions& options = call->options;
    RequestError error;
    if (response.networkFailure) {
        // A kept-alive connection the server closed as the request went out
        // is no trouble of the network: a request with a key goes again at
        // once, on a fresh connection (the server answers a repeat of one it
        // applied with that answer), once, and beside the endpoint's repeats.
        if (response.keptAliveClosed && !call->idempotencyKey.empty() && !call->repeatedAfterClose) {
            call->repeatedAfterClose = true;
            Debug(options, "Request repeat after the server closed a kept-alive connection: " + call->Line());
            Attempt(state, call, state->clock.Time());
            return;
        }
        if (call->repeatsDone < options.retries) {
            ++call->repeatsDone;
            Debug(options, "Request repeat " + std::to_string(call->repeatsDone) + " of " +
                               std::to_string(options.retries) + " after network failure (" + response.error +
                               "): " + call->Line());
            Attempt(state, call, state->clock.Time() + options.retrySecondsDelay);
            return;
        }
        error.message = response.error;
    } else if (!response.Success()) {
        error.message = response.StatusText();
        error.body = std::move(response.body);
        error.status = response.status;
    } else {
        if (options.enableDebug) {
            std::string line = "Response: " + call->Line() + " -> " + response.StatusText() + " body ";
            AppendBody(line, stream ? "(read as it arrived)" : response.body);
            Log::Info(line);
        }
        std::optional<std::string> unread;
        if (stream)
            unread = stream->Finish();
        else if (call->answer)
            unread = call->answer(response.body);
        if (!unread)
            return;
        error.message = std::move(*unread);
        error.status = response.status;
    }
    if (options.enableDebug) {
        std::string line = "Request failed: " + call->Line() + " -> " + error.message;
        if (!error.body.empty())
            AppendBody(line.append(" body "), error.body);
        Log::Info(line);
    }
    if (call->failure)
        call->failure(error);
}

} // namespace pixora
