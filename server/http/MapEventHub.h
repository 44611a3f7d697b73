#pragma once

#include "server/game/GameMap.h"
#include "server/game/Mining.h"
#include "server/http/EventSink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pixora::server {

// The live events of every map, in order: each is encoded once as a
// Server-Sent Event ("id: EPOCH-SEQ", "event: KIND", "data: JSON") and the
// same text goes to every stream open on its map. The newest `ringSize` of a
// map are kept, so a stream that comes back with the id it saw last gets what
// it missed; one whose id is older than that, or of another run of the
// server (the epoch differs), gets a "resync" event and then the new ones.
// Players join a map when their first stream on it opens and leave when
// their last one ends.
//
// With a gap, the events of a map that come closer together than the gap
// go out as one text per stream (one write each) instead of one per event:
// a thread of the hub's own sends what gathered at most once per gap, and at
// once when the map was quiet for a gap. On a busy map that turns a million
// deliveries a second into a few thousand, for at most one gap of delay.
//
// With a relay (instances sharing a database), an event is not delivered
// where it is raised: its short line ("KIND NUMBER...", see MapEventRelay)
// goes to the relay, and every instance's hub gets it back through Receive,
// numbered by the map's shared sequence, so ids mean the same on every
// instance.
class MapEventHub {
public:
    // Takes a map and an event's line.
    using Relay = std::function<void(int mapId, std::string line)>;

    // gapMs 0: every event goes to the streams as it is raised.
    explicit MapEventHub(size_t ringSize = 1024, int gapMs = 0);
    ~MapEventHub();
    MapEventHub(const MapEventHub&) = delete;
    MapEventHub& operator=(const MapEventHub&) = delete;

    // From now on events go through the relay, and ids carry `epoch`
    // (before any stream opens).
    void UseRelay(Relay relay, std::string epoch);
    // Encodes the event and writes it to every stream of the map; `line` is
    // what a relay carries instead.
    void Publish(int mapId, std::string_view kind, std::string_view json, std::string line = {});
    // A player's step: published only when the cell differs from the one
    // last published for the player on that map.
    void Step(int mapId, int userId, int x, int y);
    void Fruit(int mapId, int userId, int x, int y);
    // A mining that starts or (settled) ends.
    void MiningEvent(const Mining& mining, const GameMap& map, double now);

    // An event that came back from the relay with its number in the map's
    // sequence; an empty json only takes the number. A number that does not
    // follow the last one means some were lost: what came before is no
    // longer replayed.
    void Receive(int mapId, uint64_t seq, std::string_view kind, std::string_view json);
    // Events may have been lost (the relay's connection was away): every
    // stream gets "resync", and nothing before now is replayed.
    void ResyncAll();

    // Registers a stream of userId on the map, after delivering what came
    // after lastEventId (empty: nothing is replayed).
    void Attach(int mapId, int userId, const std::string& lastEventId,
                const std::shared_ptr<EventSink>& sink);
    void Detach(int mapId, int userId, const EventSink* sink);
    // Ends every stream of the player (a password change ended its tokens),
    // on every instance with a relay.
    void EndStreamsOf(int userId);
    // Ends the player's streams held here.
    void EndStreamsHere(int userId);
    // Streams open now, on every map.
    size_t Streams() const;
    // The text of an event, as it goes on the wire.
    static std::string Encode(std::string_view id, std::string_view kind, std::string_view json);
    // The data of the events.
    static std::string PlayerJson(int userId);
    static std::string CellJson(int userId, int x, int y);
    static std::string FruitJson(int userId, int x, int y);
    // The pixel record as mined_pixels lists it; an ended one adds the
    // cell's new value ("value":0, dug out).
    static std::string PixelJson(const Mining& mining, const GameMap& map, double now, bool ended);

private:
    struct Stream {
        int userId = 0;
        std::weak_ptr<EventSink> sink;
    };
    struct Channel {
        uint64_t nextSeq = 1;
        std::deque<std::pair<uint64_t, std::shared_ptr<const std::string>>> ring;
        std::unordered_map<const EventSink*, Stream> streams;
        std::unordered_map<int, int> streamsOfUser;
        std::unordered_map<int, uint64_t> lastCell;
        // The texts of events not yet sent (with a gap).
        std::string gathered;
    };
    // With the lock held.
    void PublishLocked(Channel& channel, std::string_view kind, std::string_view json);
    void Emit(Channel& channel, uint64_t seq, std::string_view kind, std::string_view json);
    bool Replay(const Channel& channel, const std::string& lastEventId, EventSink& sink) const;
    // Sends what the channel gathered.
    static void Flush(Channel& channel);
    void FlushAll();
    void SendGathered();
    // Publishes here, or hands the line to the relay; with the lock held.
    void Raise(int mapId, Channel& channel, std::string_view kind, std::string_view json, std::string line);

    const size_t ringSize;
    std::string epoch;
    Relay relay;
    mutable std::mutex lock;
    std::map<int, Channel> channels;
    const std::chrono::milliseconds gap;
    // Channels with gathered events (a map's channel stays where it is
    // while the hub lives), and when the thread may send next.
    std::vector<Channel*> gatheredChannels;
    std::chrono::steady_clock::time_point nextSend;
    bool stopping = false;
    std::condition_variable wake;
    std::thread sender;
};

} // namespace pixora::server
