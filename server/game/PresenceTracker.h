#pragma once

#include "server/game/PositionTrail.h"
#include "server/store/PresenceTable.h"
#include "server/store/SessionTable.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace pixora::server {

class Store;
class StoreSession;

// Who was seen where, and when: every sync reports in here. Presence is
// short-lived by nature, so a lone server keeps it in memory; the database
// gets a player's "last online" time now and then, and the trail whenever it
// changes. Servers that share one database keep it in that database instead
// (ShareThrough), so each sees the players of all.
//
// In memory each map keeps its own players, in order of id, under a lock of
// its own, so a sync reads only its map's players and syncs of different
// maps never wait on each other. A player not seen for `quietSeconds` leaves
// the map's list (checked at most once a second per map); until the
// player's last sighting is stored it waits among the quiet ones.
class PresenceTracker {
public:
    explicit PresenceTracker(double quietSeconds = 600) : quietSeconds(quietSeconds) {}

    // From now on sightings are written to and read from the store's
    // presence table.
    void ShareThrough(Store& shared) { store = &shared; }
    // Where the play sessions that end are written (SessionTable); kept in
    // the shared store's presence table when there is one.
    void RecordSessionsIn(Store& where) { sessions = &where; }
    bool Shared() const { return store != nullptr; }

    struct Entry {
        int userId = 0;
        int mapId = 0;
        double lastSeen = 0;
        double persistedAt = 0;
        PositionTrail trail;
        // When the current session began; -1 once its end is recorded.
        double since = 0;
    };

    // Records a sighting; returns the previous entry of this player, if any.
    std::optional<Entry> Seen(int userId, int mapId, const PositionTrail& trail, double now);
    std::optional<Entry> Find(int userId) const;
    // The same inside a transaction that is open anyway.
    std::optional<Entry> Find(StoreSession& session, int userId) const;

    // What a sync tells and gets, under one lock: the sighting is recorded
    // (and marked as stored when `persisted`), then the players on the map
    // seen since `listSince` are listed in order of id and those seen since
    // `onlineSince` counted.
    struct Report {
        int userId = 0;
        int mapId = 0;
        const PositionTrail& trail;
        double now = 0;
        bool persisted = false;
        double listSince = 0;
        double onlineSince = 0;
        // With a shared store: the sighting was written already (TrailWriter).
        bool stored = false;
    };
    struct Around {
        std::vector<Entry> players;
        int online = 0;
    };
    Around SeenOnMap(const Report& report);
    void MarkPersisted(int userId, double at);

    // Players on the map seen since `since`, in order of id.
    std::vector<Entry> OnMap(int mapId, double since) const;
    int CountOnMap(int mapId, double since) const;
    // The row a shared store keeps for this sighting.
    PresenceTable::Row RowOf(const Report& report) const;
    // Entries whose last sighting is not in the database yet.
    std::vector<Entry> Unpersisted() const;
    // Forgets players not seen since `before` whose last sighting is stored.
    void Prune(double before);

private:
    // With a shared store each sync writes its sighting, but the players of a
    // map are read from the database at most once a second per process: a
    // list a second old is as good as a new one to a client that syncs every
    // three seconds, and it spares the database a read of every player per sync.
    // One sync reads it again while the others keep using the list it replaces.
    static constexpr double sharedListSeconds = 1.0;
    struct MapList {
        double fetchedAt = 0;
        double since = 0;
        std::shared_ptr<const std::vector<Entry>> players; // in order of id
        bool refreshing = false;
    };
    Around SharedSeenOnMap(const Report& report);
    // The map's list to answer `report` with: the cached one, or read again.
    std::shared_ptr<const std::vector<Entry>> SharedList(const Report& report);

    // The players last seen on one map, in order of id.
    struct MapPlayers {
        mutable std::mutex mutex;
        std::map<int, Entry> players;
        double prunedAt = 0;
    };
    // Where each player was seen last, in shards by id (a map id).
    static constexpr size_t shardCount = 64;
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<int, int> mapOf;
    };
    Shard& ShardOf(int userId) const { return shards[static_cast<size_t>(userId) % shardCount]; }
    // The map's players, made on first use.
    MapPlayers& PlayersOf(int mapId) const;
    MapPlayers* FindPlayersOf(int mapId) const;
    using Ended = std::vector<SessionTable::Row>;
    // Records the sighting (the player's shard is locked by the caller); a
    // session it ends is added to `ended`.
    void Record(Shard& shard, const Report& report, std::optional<Entry>* previous, Ended& ended);
    // Moves the map's players not seen since `before` to the quiet ones;
    // their sessions are added to `ended`.
    void PruneMap(MapPlayers& map, double before, Ended& ended);
    // Writes the sessions that ended, once no lock is held.
    void Write(const Ended& ended);
    std::vector<MapPlayers*> AllMaps() const;

    const double quietSeconds;
    Store* store = nullptr;
    Store* sessions = nullptr;
    mutable std::mutex mutex; // sharedLists
    std::unordered_map<int, MapList> sharedLists;
    mutable std::shared_mutex mapsMutex;
    mutable std::unordered_map<int, std::unique_ptr<MapPlayers>> maps;
    mutable std::array<Shard, shardCount> shards;
    mutable std::mutex quietMutex;
    std::unordered_map<int, Entry> quiet; // not stored yet
};

} // namespace pixora::server
