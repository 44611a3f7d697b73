#pragma once

#include "protocol/records/MapDataJSON.h"
#include "protocol/records/MapRewards.h"
#include "protocol/records/MinePixelData.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/User.h"
#include "protocol/records/UserRewards.h"
#include "server/game/Counters.h"
#include "server/game/GameMap.h"
#include "server/game/Mining.h"
#include "server/game/Player.h"
#include "server/game/SyncService.h"
#include "server/store/MapCellCache.h"

#include <string>

namespace pixora::server {

// Turns the game's own types into the wire records the client reads.
class RecordBuilder {
public:
    static UserRewards Rewards(const Counters& counters);
    // A player; the token only goes to the player it belongs to, at sign-in.
    static User Profile(const Player& player, const std::string& state, const std::string& token = {});
    // A pixel at `now`: `finish` is the moment its mining starts, from which
    // the client counts the mining time; the reward rides along once settled.
    static MinePixelData Pixel(const Mining& mining, const GameMap& map, double now);
    static MapRewards Totals(const GameMap& map);
    // Without cells the map string is left out (the map list).
    static MapDataJSON Map(const GameMap& map, double now, const MapCells* cells);
    // withSharedParts = false leaves out the map string and the players on
    // the map, for a writer that writes them in afterwards (SyncAnswerWriter).
    static SyncData Sync(const SyncService::SyncView& view, bool withSharedParts = true);
    // The player listed at index with his name ("" when unknown).
    static UsersOnMap OnMap(const PresenceTracker::Entry& entry, std::string_view name);
    static std::string_view NameOf(const SyncService::SyncView& view, size_t index);
};

} // namespace pixora::server
