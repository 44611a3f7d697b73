#pragma once

#include "server/game/PositionTrail.h"

#include <optional>
#include <string>
#include <vector>

namespace pixora::server {

class Database;

// The last cells each player stood on, per map.
class PositionTable {
public:
    explicit PositionTable(Database& db) : db(db) {}

    std::optional<PositionTrail> Find(int userId, int mapId);
    void Put(int userId, int mapId, const PositionTrail& trail);

    // "x,y x,y x,y x,y x,y": readable in the database shell.
    static std::string Encode(const PositionTrail& trail);
    static std::optional<PositionTrail> Decode(const std::string& text);

private:
    Database& db;
};

} // namespace pixora::server
