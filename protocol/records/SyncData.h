#pragma once

#include "protocol/records/MapRewards.h"
#include "protocol/records/MinePixelData.h"
#include "protocol/records/RecordType.h"
#include "protocol/records/UserPosition.h"
#include "protocol/records/UserRewards.h"
#include "protocol/records/UsersOnMap.h"

namespace pixora {

// Answer of the periodic map sync. mining_pixel_on_current_map is the text "true" when
// the player's mining pixel lies on the map shown. A server that offers the
// unchanged-map extension names the version of the map string in map_version
// (opaque text); when the request carried that same version, map_unchanged is
// true and map_data is left empty (the client keeps the string it holds).
// Such a server names the version of the players list in players_version as
// well; when the request carried a version it still keeps, players_changed_only
// is true, users_on_current_map lists only the players added or changed
// since, and players_left holds the ids of those gone ("4,17"; empty: none).
struct SyncData {
    std::optional<MinePixelData> mining_pixel;
    std::string map_data;
    std::optional<MapRewards> map_rewards;
    std::optional<UserRewards> user_rewards;
    std::string users_online;
    std::string mining_pixel_on_current_map;
    std::vector<UsersOnMap> users_on_current_map;
    std::optional<UserPosition> user_position;
    std::string map_version;
    bool map_unchanged = false;
    std::string players_version;
    bool players_changed_only = false;
    std::string players_left;

    bool operator==(const SyncData&) const = default;

    // The map string is taken out of the text before the parse (RecordJson).
    static constexpr std::string_view bigTextKey = "map_data";
    static std::string& BigText(SyncData& r) { return r.map_data; }
    static constexpr std::string_view recordName = "SyncData";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&SyncData::mining_pixel>("mining_pixel"),
            Field<&SyncData::map_data>("map_data"),
            Field<&SyncData::map_rewards>("map_rewards"),
            Field<&SyncData::user_rewards>("user_rewards"),
            Field<&SyncData::users_online>("users_online"),
            Field<&SyncData::mining_pixel_on_current_map>("mining_pixel_on_current_map"),
            Field<&SyncData::users_on_current_map>("users_on_current_map"),
            Field<&SyncData::user_position>("user_position"),
            Field<&SyncData::map_version>("map_version"),
            Field<&SyncData::map_unchanged>("map_unchanged"),
            Field<&SyncData::players_version>("players_version"),
            Field<&SyncData::players_changed_only>("players_changed_only"),
            Field<&SyncData::players_left>("players_left"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<SyncData>(); }
};

} // namespace pixora
