#pragma once

#include "server/http/MapEventHub.h"
#include "server/store/PgEventChannel.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pixora::server {

class Game;

// Joins a hub to the other instances on one PostgreSQL database: the hub's
// events leave as short lines ("step USER X Y", "fruit USER X Y",
// "mine X Y", "mined X Y", "join USER", "leave USER", and "end USER" on map
// 0 for a player whose streams end) and come back, from every instance, in
// the map's shared order. A mining's record is read from the database where
// its line arrives, so a notification stays a few bytes.
class MapEventRelay {
public:
    MapEventRelay(MapEventHub& hub, Game& game, const std::string& address);

    // True while the database connection listens.
    bool Listening() const { return channel.Listening(); }
    // The data of an event line, read on `game`'s store for a mining; empty
    // for a line that names nothing (anymore); nullopt for a line that is
    // not one.
    static std::optional<std::string> DataOf(Game& game, int mapId, std::string_view line,
                                             std::string_view& kind);

    // Reads "KIND N N N" into the kind and up to three numbers (count of
    // them); false when a number is not one or there are more.
    static bool ReadLine(std::string_view line, std::string_view& kind, std::array<int, 3>& numbers,
                         size_t& count);

private:
    void Received(int mapId, uint64_t firstSeq, std::string_view lines);

    MapEventHub& hub;
    Game& game;
    PgEventChannel channel;
};

} // namespace pixora::server
