#pragma once

#include "server/http/EventSink.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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
class MapEventHub {
public:
    explicit MapEventHub(size_t ringSize = 1024);

    // Encodes the event and writes it to every stream of the map.
    void Publish(int mapId, std::string_view kind, std::string_view json);
    // A player's step: published only when the cell differs from the one
    // last published for the player on that map.
    void Step(int mapId, int userId, int x, int y);

    // Registers a stream of userId on the map, after delivering what came
    // after lastEventId (empty: nothing is replayed).
    void Attach(int mapId, int userId, const std::string& lastEventId,
                const std::shared_ptr<EventSink>& sink);
    void Detach(int mapId, int userId, const EventSink* sink);
    // Ends every stream of the player (a password change ended its tokens).
    void EndStreamsOf(int userId);
    // Streams open now, on every map.
    size_t Streams() const;
    // The text of an event, as it goes on the wire.
    static std::string Encode(std::string_view id, std::string_view kind, std::string_view json);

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
    };
    // With the lock held.
    void PublishLocked(Channel& channel, std::string_view kind, std::string_view json);
    bool Replay(const Channel& channel, const std::string& lastEventId, EventSink& sink) const;

    const size_t ringSize;
    const std::string epoch;
    mutable std::mutex lock;
    std::map<int, Channel> channels;
};

} // namespace pixora::server
