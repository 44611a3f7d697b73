#pragma once

#include "server/game/PositionTrail.h"
#include "server/game/PresenceTracker.h"
#include "server/game/SyncService.h"
#include "server/http/ApiResponse.h"
#include "server/http/MapTextCache.h"
#include "server/http/PlayerListVersions.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pixora::server {

// Writes sync answers, the server's most frequent and among its largest.
// Two parts are the same for every player on a map and make up most of the
// text: the map string (in the map text cache's pieces) and the list of
// players on the map. The list is kept in shared groups of players by id,
// and a group is written (and compressed) again only when one of its
// players moves, arrives, leaves or becomes known by name; within it, only
// that player's entry is written again. Both go into the answer as shared parts.
class SyncAnswerWriter {
public:
    explicit SyncAnswerWriter(MapTextCache& maps) : maps(maps) {}

    // heldVersion: the map_version the client holds; when it is the map's,
    // the map string is left out and the answer says so. heldPlayers: the
    // players_version the client holds; when it is one still kept, only the
    // players who changed since are listed (unless most did).
    std::vector<BodyPart> Write(const SyncService::SyncView& view, std::string_view heldVersion = {},
                                std::string_view heldPlayers = {});

private:
    // Players whose ids share a span of this size share a group.
    static constexpr int groupSpan = 64;

    struct Member {
        int userId = 0;
        PositionTrail trail;
        bool named = false;
        bool operator==(const Member&) const = default;
    };
    using GroupKey = std::vector<Member>;
    struct Group {
        GroupKey key;
        std::shared_ptr<const SharedText> first; // the members, comma-separated
        std::shared_ptr<const SharedText> later; // the same after a comma
    };

    // One player's entry of the list, rewritten only when the player moves
    // (or his name, unknown before, is known).
    struct Fragment {
        int mapId = 0;
        PositionTrail trail;
        bool named = false;
        std::string text;
    };

    std::vector<BodyPart> PlayersParts(const SyncService::SyncView& view);
    const Group& GroupOf(const SyncService::SyncView& view, size_t begin, size_t end);

    MapTextCache& maps;
    PlayerListVersions versions;
    std::mutex mutex;
    std::unordered_map<int64_t, Group> groups;   // by map and span of ids
    std::unordered_map<int, Fragment> fragments; // by player
};

} // namespace pixora::server
