#pragma once

#include "server/game/PositionTrail.h"
#include "server/store/Query.h"

#include <optional>
#include <vector>

namespace pixora::server {

class Database;

// Who was seen where, and when, for servers that share one database: every
// process writes its players' sightings here and reads everyone's.
class PresenceTable {
public:
    struct Row {
        int userId = 0;
        int mapId = 0;
        double lastSeen = 0;
        double persistedAt = 0;
        PositionTrail trail;
        // When the player's current session began.
        double since = 0;
        // A sighting older than this ended its session (Put).
        double idleBefore = 0;
    };

    explicit PresenceTable(Database& db) : db(db) {}

    // Records a sighting; times only move forward. When the stored one was on
    // another map or older than `idleBefore`, its session is added to the
    // ended ones and a new one begins.
    void Put(const Row& row);
    std::optional<Row> Find(int userId);
    // Prefetch*: starts the read of the method named, for a read-only
    // transaction that reads several things at once (Statement::Send).
    void PrefetchFind(int userId);
    // Players on the map seen since `since`, in order of id.
    std::vector<Row> OnMap(int mapId, double since);
    int CountOnMap(int mapId, double since);
    std::vector<Row> Unpersisted();
    void MarkPersisted(int userId, double at);
    // Forgets players not seen since `before` whose last sighting is stored;
    // their sessions are added to the ended ones.
    void Prune(double before);

private:
    Query ByUser(int userId);
    Database& db;
};

} // namespace pixora::server
