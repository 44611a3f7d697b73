#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct pg_conn;

namespace pixora::server {

// Carries the maps' live events between the server instances that share one
// PostgreSQL database, through LISTEN/NOTIFY on one connection of its own
// (application_name "pixora live events"), served by one thread.
//
// Every event, the sender's own included, comes back through the database,
// so every instance receives the events of a map in one order and with the
// same numbers: a sent batch takes the next numbers of its map from the
// map_event_counters row, and that row stays locked until the notification
// is committed, so notifications of a map are committed, and delivered, in
// the order of their numbers. A notification carries only the map, the
// first number and one short line per event (ids and cells), never the
// records themselves.
//
// A lost connection is made again (after 0.25 s, doubling to 5 s); what was
// sent while it was away is lost, so `resumed` runs once it is back and the
// receiver tells its streams to resync.
class PgEventChannel {
public:
    struct Handlers {
        // The events of one map, numbered from firstSeq, one line each.
        std::function<void(int mapId, uint64_t firstSeq, std::string_view lines)> received;
        // The connection came back after it was lost.
        std::function<void()> resumed;
    };
    static constexpr const char* applicationName = "pixora live events";

    PgEventChannel(std::string address, Handlers handlers);
    ~PgEventChannel();
    PgEventChannel(const PgEventChannel&) = delete;
    PgEventChannel& operator=(const PgEventChannel&) = delete;

    // Queues one event line of the map (no line break in it); batches are
    // sent in the order of their lines. Dropped while the connection is away.
    void Send(int mapId, std::string line);
    // True while the connection listens.
    bool Listening() const { return listening.load(); }
    // The notification text of a batch, and its reading back (false for a
    // text that is not one).
    static std::string Payload(int mapId, uint64_t firstSeq, std::string_view lines);
    static bool ReadPayload(std::string_view payload, int& mapId, uint64_t& firstSeq,
                            std::string_view& lines);

private:
    void Run();
    bool Open();
    void Close(const std::string& why);
    // False when the connection was lost.
    bool Receive();
    bool SendQueued();
    bool SendBatch(int mapId, int count, const std::string& lines);
    void WaitFor(int milliseconds);

    const std::string address;
    const Handlers handlers;
    pg_conn* conn = nullptr;
    int wakeFd = -1;
    std::atomic<bool> listening{false};
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::condition_variable stopped;
    std::vector<std::pair<int, std::string>> queued;
    size_t dropped = 0;
    std::thread worker;
};

} // namespace pixora::server
