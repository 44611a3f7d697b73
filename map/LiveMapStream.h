#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pixora {

class WebSystem;

// The live events of the map being played, beside the 3 s sync: a stream of
// Server-Sent Events opened once the map is built, read through the request
// layer as it arrives (no thread of its own), and applied between syncs:
// another player's step glides that avatar to the new cell, a mining that
// starts or ends changes its cell as a mined-pixels record does, a fruit
// taken turns its cell to soil. The sync stays the ground truth: a server that
// does not offer the stream (404, 405) is not asked again on this map, and a
// stream that drops is opened again after 1, 2, 4 ... 30 s with the id of the
// last event seen; meanwhile the sync alone keeps the map, as without it. A
// "resync" event (events were missed) asks for a sync at once.
class LiveMapStream {
public:
    static constexpr double firstRetrySeconds = 1.0;
    static constexpr double lastRetrySeconds = 30.0;

    explicit LiveMapStream(WebSystem& web) : web(web) {}

    // Opens the stream of the hub's map (replacing one of another map).
    void Open();
    // Ends the stream; nothing reopens it until the next Open.
    void Close();
    // Reopens a dropped stream once its back-off passed (called every frame).
    void Update(double now);

    bool Connected() const { return connected; }
    // Events applied since start, for the headless driver and tests.
    int64_t Applied() const { return applied; }
    // Events of one kind ("step", "mine", ...) applied since start.
    int64_t AppliedOf(std::string_view kind) const {
        auto it = appliedByKind.find(kind);
        return it == appliedByKind.end() ? 0 : it->second;
    }
    // Takes a piece of the stream; whole events in it are applied.
    void Feed(std::string_view piece);

private:
    void Start();
    void Ended(int status);
    void Apply(std::string_view kind, std::string_view data);
    void Step(std::string_view data);
    void Pixel(std::string_view kind, std::string_view data);
    void Fruit(std::string_view data);
    // A "retry:" line: the milliseconds to wait before the next reconnect.
    void ReadRetry(std::string_view value);

    WebSystem& web;
    // Expires with the transfer it was given to, so a replaced stream's
    // pieces are dropped (and its transfer ends at its next piece).
    std::shared_ptr<char> alive;
    int32_t mapId = 0;
    bool connected = false;
    // The server said it has no stream: the sync alone for this map.
    bool refused = false;
    double retryAt = -1;
    double retryDelay = firstRetrySeconds;
    // The server's wish for the next reconnect, in seconds (-1: none).
    double hintedDelay = -1;
    std::string lastEventId;
    // What came of an event not yet ended by a blank line.
    std::string pending;
    std::string eventKind;
    std::string eventData;
    std::string eventId;
    int64_t applied = 0;
    std::map<std::string, int64_t, std::less<>> appliedByKind;
};

} // namespace pixora
