#include "engine/http/HttpTransport.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/http/HttpMulti.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>

namespace pixora {

struct HttpTransport::Transfer {
    HttpRequest request;
    Owner owner;
    Completion done;
    double startAt = 0.0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpResponse response;
    char errorText[CURL_ERROR_SIZE] = {};
    // Times libcurl was about to put the request on the wire.
    int attempts = 0;
    // Body bytes received, and the onPiece time spent in the current Poll.
    uint64_t received = 0;
    double pieceMs = 0;
    bool paused = false;
    bool sized = false;

    ~Transfer() {
        if (headers)
            curl_slist_free_all(headers);
        if (easy)
            curl_easy_cleanup(easy);
    }
};

namespace {

CURLM* Multi(const std::shared_ptr<HttpMulti>& multi) {
    return static_cast<CURLM*>(multi->Handle());
}

size_t OnBody(char* data, size_t size, size_t count, void* user);

// Keeps the last status line, so an interim "100 Continue" is replaced by
// the final answer's line.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        static_cast<HttpResponse*>(user)->statusLine.assign(line);
    }
    return size * count;
}

// libcurl sends a request again, on its own, when a reused connection closes
// before any answer (up to five times, one for each dead connection in the
// pool). The server may have applied the first one: a mining costs a jam. So
// an attempt goes out once and its failure is reported; repeats are the
// request layer's, as each endpoint allows.
int OnceOnTheWire(void* user, char*, char*, int, int) {
    auto* attempts = static_cast<int*>(user);
    return ++*attempts == 1 ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

// A header value comes partly from outside (the stored sign-in token); a line
// break in it would start a header of its own.
bool SafeHeader(std::string_view name, std::string_view value) {
    static constexpr std::string_view nameBreakers("\r\n: \0", 5);
    static constexpr std::string_view valueBreakers("\r\n\0", 3);
    return !name.empty() && name.find_first_of(nameBreakers) == std::string_view::npos &&
           value.find_first_of(valueBreakers) == std::string_view::npos;
}

// The header's name for a log line, its control characters shown as "?".
std::string SafeName(std::string_view name) {
    std::string shown(name.substr(0, 64));
    for (char& c : shown)
        c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return shown;
}

} // namespace

namespace {

uint64_t Announced(CURL* easy) {
    curl_off_t announced = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    return announced > 0 ? static_cast<uint64_t>(announced) : 0;
}

bool SuccessStatus(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300;
}

// A body kept whole gets its room once, from the announced length (the
// compressed length for a coded answer: the string then grows by doubling).
constexpr uint64_t reserveLimit = 256ull << 20;

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpTransport::Transfer*>(user);
    const size_t bytes = size * count;
    if (t.request.dropBody) {
        t.received += bytes;
        return bytes;
    }
    if (t.request.onPiece && SuccessStatus(t.easy)) {
        // An answer whose owner is gone ends here rather than at its end
        // (a stream has none).
        if (t.owner.expired())
            return 0;
        if (t.request.pieceBudgetMs > 0 && t.pieceMs >= t.request.pieceBudgetMs) {
            t.paused = true;
            return CURL_WRITEFUNC_PAUSE; // the same bytes come again after the next Poll
        }
        auto start = std::chrono::steady_clock::now();
        const bool more = t.request.onPiece(std::string_view(data, bytes));
        t.pieceMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!more)
            return 0;
    } else {
        if (!t.sized) {
            t.sized = true;
            uint64_t announced = Announced(t.easy);
            if (announced > 0 && announced <= reserveLimit)
                t.response.body.reserve(static_cast<size_t>(announced));
        }
        t.response.body.append(data, bytes);
    }
    t.received += bytes;
    if (t.request.onProgress && !t.request.onProgress(t.received, Announced(t.easy)))
        return 0; // libcurl ends the transfer with a write error
    return bytes;
}

} // namespace

HttpTransport::HttpTransport(const Clock& clock, Settings settings)
    : clock(clock), settings(std::move(settings)), multi(std::make_shared<HttpMulti>()) {}

HttpTransport::HttpTransport(const Clock& clock, Settings settings, std::shared_ptr<HttpMulti> shared)
    : clock(clock), settings(std::move(settings)), ownMulti(shared == nullptr) {
    multi = shared ? std::move(shared) : std::make_shared<HttpMulti>();
}

HttpTransport::~HttpTransport() {
    for (auto& transfer : running) {
        if (transfer->easy)
            multi->Remove(transfer->easy);
    }
    running.clear();
    waiting.clear();
}

HttpTransport::Owner HttpTransport::Unowned() {
    static const std::shared_ptr<const void> forever = std::make_shared<char>(0);
    return forever;
}

void HttpTransport::Send(HttpRequest request, Owner owner, Completion done, double startAt) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->owner = std::move(owner);
    transfer->done = std::move(done);
    transfer->startAt = startAt;
    if (startAt <= clock.Time())
        Start(std::move(transfer));
    else
        waiting.push_back(std::move(transfer));
}

void HttpTransport::Start(std::unique_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    t.easy = curl_easy_init();
    if (!t.easy) {
        t.response.networkFailure = true;
        t.response.error = "the HTTP client could not start a transfer";
        running.push_back(std::move(transfer));
        return;
    }
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    // Addresses come from configuration; only the web schemes may be fetched.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
    if (settings.connectTimeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    // A stream lasts as long as it is read; only its own limit ends it.
    if (settings.timeoutMs > 0 && !t.request.longLived)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings.timeoutMs);
    // A request's own limit replaces the transport's.
    if (t.request.timeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.request.timeoutMs);
    if (t.request.connectTimeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, t.request.connectTimeoutMs);
    if (t.request.lowSpeedBytes > 0 && t.request.lowSpeedSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, t.request.lowSpeedBytes);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, t.request.lowSpeedSeconds);
    }
    if (!settings.reuseConnections)
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // "" = every encoding this libcurl can decode (gzip, deflate, ...).
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (t.request.dropBody)
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t.response);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnceOnTheWire);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t.attempts);

    for (const auto& [name, value] : t.request.headers) {
        if (!SafeHeader(name, value)) {
            Log::Warning("HTTP: header \"" + SafeName(name) +
                         "\" holds a line break or a bad name; sent without it");
            continue;
        }
        std::string line = name + ": " + value;
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    if (t.request.method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        // Big bodies would otherwise wait for a "100 Continue" first.
        t.headers = curl_slist_append(t.headers, "Expect:");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);

    const int added = multi->Add(easy, this);
    if (added != CURLM_OK) {
        t.response.networkFailure = true;
        t.response.error = curl_multi_strerror(static_cast<CURLMcode>(added));
        curl_easy_cleanup(easy);
        t.easy = nullptr;
    }
    running.push_back(std::move(transfer));
}

void HttpTransport::Finish(Transfer& t, int curlResult) {
    if (curlResult != CURLE_OK) {
        t.response.networkFailure = true;
        t.response.status = 0;
        if (t.attempts > 1) {
            t.response.keptAliveClosed = true;
            t.response.error = "Connection closed before an answer came";
            return;
        }
        t.response.error = curl_easy_strerror(static_cast<CURLcode>(curlResult));
        if (t.errorText[0] != '\0')
            t.response.error.append(": ").append(t.errorText);
        return;
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
}

void HttpTransport::Poll() {
    const double now = clock.Time();
    for (size_t i = 0; i < waiting.size();) {
        if (waiting[i]->startAt <= now) {
            auto transfer = std::move(waiting[i]);
            waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
            // A request whose owner is gone by its start time is not sent.
            if (!transfer->owner.expired())
                Start(std::move(transfer));
        } else {
            ++i;
        }
    }

    // Each transfer read piece by piece gets its slice of this Poll anew; one
    // that used up its slice of the last one goes on.
    for (auto& transfer : running) {
        transfer->pieceMs = 0;
        if (transfer->paused && transfer->easy) {
            transfer->paused = false;
            curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
        }
    }

    if (ownMulti)
        multi->Perform();

    // Collect every finished transfer first, so completions may send new
    // requests without disturbing this walk; they run in the order the
    // transfers finished.
    std::vector<std::pair<unsigned long long, std::unique_ptr<Transfer>>> done;
    for (auto it = running.begin(); it != running.end();) {
        int result = 0;
        unsigned long long order = 0;
        if ((*it)->easy && multi->TakeFinished((*it)->easy, &result, &order)) {
            Finish(**it, result);
            multi->Remove((*it)->easy);
            done.emplace_back(order, std::move(*it));
            it = running.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::unique_ptr<Transfer>> finished;
    for (auto& [order, transfer] : done)
        finished.push_back(std::move(transfer));
    // Transfers that never reached libcurl fail here, on the next frame.
    for (auto it = running.begin(); it != running.end();) {
        if ((*it)->easy == nullptr) {
            finished.push_back(std::move(*it));
            it = running.erase(it);
        } else {
            ++it;
        }
    }

    for (auto& transfer : finished) {
        if (transfer->owner.expired() || !transfer->done)
            continue;
        transfer->done(transfer->response);
    }
}

size_t HttpTransport::Streams() const {
    return static_cast<size_t>(
        std::count_if(running.begin(), running.end(), [](const auto& t) { return t->request.longLived; }));
}

double HttpTransport::NextPoll() const {
    if (std::any_of(running.begin(), running.end(), [](const auto& t) { return t->paused || !t->easy; }))
        return clock.Time();
    double next = std::numeric_limits<double>::infinity();
    for (const auto& transfer : waiting)
        next = std::min(next, transfer->startAt);
    return next;
}

void HttpTransport::WaitForActivity(int timeoutMs) {
    // A paused transfer goes on at the next Poll, whatever the socket does.
    if (running.empty() ||
        std::any_of(running.begin(), running.end(), [](const auto& t) { return t->paused; }))
        return;
    curl_multi_poll(Multi(multi), nullptr, 0, timeoutMs, nullptr);
}

} // namespace pixora
