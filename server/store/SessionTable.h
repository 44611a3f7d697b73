#pragma once

#include <string>
#include <vector>

namespace pixora::server {

class Database;

// The play sessions that ended: one row per end, written when the server
// sees it (a player unseen for the idle gap, or gone to another map), kept
// for `keepSeconds` and shown on the player's page of the console.
class SessionTable {
public:
    static constexpr double keepSeconds = 30 * 24 * 3600.0;
    static constexpr const char* idle = "idle";
    static constexpr const char* mapChanged = "map_changed";

    struct Row {
        int userId = 0;
        int mapId = 0;
        double startedAt = 0;
        double endedAt = 0;
        std::string reason;

        bool operator==(const Row&) const = default;
    };

    explicit SessionTable(Database& db) : db(db) {}

    void Add(const Row& row);
    // The player's newest `limit` sessions, the latest end first.
    std::vector<Row> Latest(int userId, int limit);
    // Forgets sessions that ended before `before`.
    void Prune(double before);

private:
    Database& db;
};

} // namespace pixora::server
