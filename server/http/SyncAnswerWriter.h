#pragma once

#include "server/game/PositionTrail.h"
#include "server/game/PresenceTracker.h"
#include "server/game/SyncService.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pixora::server {

// Writes sync answers, the server's most frequent and among its largest.
// Two parts are the same for every player on a map and make up most of the
// text: the map string (cached with the cells) and the list of players on
// the map, kept here as JSON until someone on the map moves, arrives or
// leaves (and then only that player's entry is written again). Both are written into the rest of the answer
// instead of being copied into the record and written again for every request.
class SyncAnswerWriter {
public:
    std::string Write(const SyncService::SyncView& view);

private:
    using ListKey = std::vector<std::pair<int, PositionTrail>>;
    struct Slot {
        ListKey key;
        std::shared_ptr<const std::string> text; // the array's members, without brackets
    };

    // One player's entry of the list, rewritten only when the player moves.
    struct Fragment {
        int mapId = 0;
        PositionTrail trail;
        std::string text;
    };

    std::shared_ptr<const std::string> PlayersText(int mapId,
                                                   const std::vector<PresenceTracker::Entry>& players);

    std::mutex mutex;
    std::unordered_map<int, Slot> slots;         // by map
    std::unordered_map<int, Fragment> fragments; // by player
};

} // namespace pixora::server
