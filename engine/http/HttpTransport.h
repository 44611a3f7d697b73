#pragma once

#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpSettings.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pixora {

class Clock;
class HttpMulti;

// Asynchronous HTTP(S) over libcurl's multi interface. Nothing here blocks:
// the engine calls Poll once a frame, which moves every transfer on and runs
// the completions of the finished ones on the calling (main) thread, in the
// order they finished. Each request is bound to an owner; when the owner's
// alive token has expired by the time the answer arrives, its completion does
// not run. TLS peers and host names are always verified. A request reaches
// the wire at most once: a connection that dies before answering fails it,
// and any repeat is the caller's decision.
class HttpTransport {
public:
    using Settings = HttpSettings;

    using Owner = std::weak_ptr<const void>;
    using Completion = std::function<void(HttpResponse& response)>;

    explicit HttpTransport(const Clock& clock, Settings settings = {});
    // A transport on a multi handle shared with others: its owner calls
    // HttpMulti::Perform once a round, before the transports' Poll (null:
    // one of its own, as above).
    HttpTransport(const Clock& clock, Settings settings, std::shared_ptr<HttpMulti> shared);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Sends request once the clock's game time reaches startAt (at once when
    // it already has). The completion gets the answer or the network failure.
    void Send(HttpRequest request, Owner owner, Completion done, double startAt = 0.0);

    // The engine's HTTP phase: starts requests that are due, advances
    // transfers, runs completions.
    void Poll();

    // Requests waiting for their start time or in transfer.
    size_t Pending() const { return waiting.size() + running.size(); }
    // Requests in transfer.
    size_t InFlight() const { return running.size(); }
    // Of those, the long-lived ones (HttpRequest::longLived) that end only when
    // closed: a loop that waits for answers must not wait for them.
    size_t Streams() const;

    // Game time from which Poll has work to do that no network activity
    // brings: the earliest waiting start, now when a paused transfer waits to
    // go on or one never reached libcurl; infinity when there is none.
    double NextPoll() const;

    // Waits up to timeoutMs for network activity, so a loop that polls
    // until an answer arrives does not spin (tests, headless idle frames).
    void WaitForActivity(int timeoutMs);

    void SetSettings(Settings value) { settings = std::move(value); }
    const Settings& GetSettings() const { return settings; }

    // An owner that never expires, for requests no object owns.
    static Owner Unowned();

    // One request on its way (internal to the transport).
    struct Transfer;

private:
    void Start(std::unique_ptr<Transfer> transfer);
    void Finish(Transfer& transfer, int curlResult);

    const Clock& clock;
    Settings settings;
    std::shared_ptr<HttpMulti> multi;
    // Whether this transport moves the multi's transfers on itself.
    bool ownMulti = true;
    std::vector<std::unique_ptr<Transfer>> waiting;
    std::vector<std::unique_ptr<Transfer>> running;
};

} // namespace pixora
