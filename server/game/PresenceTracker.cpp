/*
 * Tracks which map each player is on and when he was last seen there. With a store set, presence
 * lives in its rows and map lists are cached briefly. Otherwise entries live in memory, in one
 * list per map, with a quiet table for players dropped from a list before their last sighting was
 * persisted. Locks nest in one order: the player's shard, then a map, then the quiet table.
 * Sessions that end are collected under these locks and written after their release.
 */
#include "server/game/PresenceTracker.h"

#include "engine/Log.h"
#include "server/store/Store.h"
#include "server/store/StoreError.h"

#include <algorithm>

namespace pixora::server {

namespace {

PresenceTracker::Entry EntryOf(const PresenceTable::Row& row) {
    return {row.userId, row.mapId, row.lastSeen, row.persistedAt, row.trail, row.since};
}

std::vector<PresenceTracker::Entry> EntriesOf(const std::vector<PresenceTable::Row>& rows) {
    std::vector<PresenceTracker::Entry> entries;
    entries.reserve(rows.size());
    for (const PresenceTable::Row& row : rows)
        entries.push_back(EntryOf(row));
    return entries;
}

} // namespace

// The pointer stays valid after the lock is gone: the table owns each MapPlayers through a
// unique_ptr, so growing it does not move them, and none of these methods removes one.
PresenceTracker::MapPlayers* PresenceTracker::FindPlayersOf(int mapId) const {
    std::shared_lock lock(mapsMutex);
    auto it = maps.find(mapId);
    return it == maps.end() ? nullptr : it->second.get();
}

PresenceTracker::MapPlayers& PresenceTracker::PlayersOf(int mapId) const {
    if (MapPlayers* found = FindPlayersOf(mapId))
        return *found;
    std::unique_lock lock(mapsMutex);
    std::unique_ptr<MapPlayers>& slot = maps[mapId];
    // Another thread may have added the map between the shared lock and this one, so the slot is
    // tested before it is filled. Replacing a filled slot would destroy a list others are using.
    if (!slot)
        slot = std::make_unique<MapPlayers>();
    return *slot;
}

// Hands out a snapshot, so callers can lock one map after another without holding up the lookup of
// maps. A map added later is missed until the next call.
std::vector<PresenceTracker::MapPlayers*> PresenceTracker::AllMaps() const {
    std::shared_lock lock(mapsMutex);
    std::vector<MapPlayers*> all;
    all.reserve(maps.size());
    for (const auto& [id, map] : maps)
        all.push_back(map.get());
    return all;
}

// The caller must hold the shard's lock, which keeps two reports of one player from moving his
// entry at the same time. `previous` may be null when the earlier entry is not wanted.
void PresenceTracker::Record(Shard& shard, const Report& report, std::optional<Entry>* previous,
                             Ended& ended) {
    // The player's entry leaves the map (or the quiet ones) it was on; a map
    // lock is never held while another is taken.
    std::optional<Entry> last;
    auto at = shard.mapOf.find(report.userId);
    if (at != shard.mapOf.end() && at->second != report.mapId) {
        if (MapPlayers* old = FindPlayersOf(at->second)) {
            std::lock_guard lock(old->mutex);
            if (auto it = old->players.find(report.userId); it != old->players.end()) {
                last = it->second;
                old->players.erase(it);
            }
        }
    }
    shard.mapOf[report.userId] = report.mapId;
    MapPlayers& map = PlayersOf(report.mapId);
    std::lock_guard lock(map.mutex);
    auto [it, added] = map.players.try_emplace(report.userId);
    Entry& entry = it->second;
    if (!added) {
        last = entry;
    } else {
        // The quiet table matters only when this map had no entry for the player. Taking him out
        // of it keeps him from being listed twice.
        std::lock_guard quietLock(quietMutex);
        if (auto q = quiet.find(report.userId); q != quiet.end()) {
            last = q->second;
            quiet.erase(q);
        }
    }
    // Carries the old start and persisted time over to the entry before the fields below are
    // renewed.
    if (last)
        entry = *last;
    if (previous)
        *previous = last;
    // A sighting on another map, or after the idle gap, begins a session; the
    // one before it ended where it was last seen (unless its end is recorded).
    const bool going = last && last->since >= 0;
    // With quietSeconds at 60 and a last sighting at 100, a report at 150 on the same map
    // continues the session. One at 170 does not, as 100 is before 110: the old session is
    // recorded as ended at 100 and a new one starts at 170.
    const bool goesOn = going && last->mapId == report.mapId && last->lastSeen >= report.now - quietSeconds;
    if (going && !goesOn && last->lastSeen <= report.now)
        ended.push_back({last->userId, last->mapId, last->since, last->lastSeen,
                         last->mapId != report.mapId ? SessionTable::mapChanged : SessionTable::idle});
    if (!goesOn)
        entry.since = report.now;
    entry.userId = report.userId;
    entry.mapId = report.mapId;
    // Reports can arrive out of order, so the time only moves forward: 95 after 100 leaves 100.
    // The same holds for persistedAt.
    entry.lastSeen = std::max(entry.lastSeen, report.now);
    entry.trail = report.trail;
    if (report.persisted)
        entry.persistedAt = std::max(entry.persistedAt, report.now);
}

// Expects the map's lock to be held by the caller. An entry last seen exactly at `before` stays.
void PresenceTracker::PruneMap(MapPlayers& map, double before, Ended& ended) {
    for (auto it = map.players.begin(); it != map.players.end();) {
        Entry& entry = it->second;
        if (entry.lastSeen >= before) {
            ++it;
            continue;
        }
        if (entry.since >= 0)
            ended.push_back({entry.userId, entry.mapId, entry.since, entry.lastSeen, SessionTable::idle});
        // A negative start marks the session's end as recorded, so Record does not end it a second
        // time when the player returns from the quiet table.
        entry.since = -1;
        // Dropping such an entry would lose a sighting that has not been persisted yet, so it
        // waits in the quiet table.
        if (entry.persistedAt < entry.lastSeen) {
            std::lock_guard lock(quietMutex);
            quiet[entry.userId] = entry;
        }
        // The shard goes on naming this map for the player. Find and MarkPersisted allow for that
        // by turning to the quiet table when the map no longer lists him.
        it = map.players.erase(it);
    }
}

std::optional<PresenceTracker::Entry> PresenceTracker::Seen(int userId, int mapId, const PositionTrail& trail,
                                                            double now) {
    if (store) {
        // Has to come before the Put, which replaces the row.
        std::optional<Entry> previous = Find(userId);
        store->Bookkeep([&](StoreSession& s) { s.presence.Put(RowOf(Report{userId, mapId, trail, now})); });
        return previous;
    }
    std::optional<Entry> previous;
    Ended ended;
    {
        Shard& shard = ShardOf(userId);
        std::lock_guard lock(shard.mutex);
        Record(shard, Report{userId, mapId, trail, now}, &previous, ended);
    }
    Write(ended);
    return previous;
}

std::optional<PresenceTracker::Entry> PresenceTracker::Find(int userId) const {
    if (store) {
        auto row = store->ReadOne([&](StoreSession& s) { return s.presence.Find(userId); });
        return row ? std::optional(EntryOf(*row)) : std::nullopt;
    }
    {
        Shard& shard = ShardOf(userId);
        std::lock_guard lock(shard.mutex);
        auto at = shard.mapOf.find(userId);
        if (at == shard.mapOf.end())
            return std::nullopt;
        if (MapPlayers* map = FindPlayersOf(at->second)) {
            std::lock_guard mapLock(map->mutex);
            if (auto it = map->players.find(userId); it != map->players.end())
                return it->second;
        }
    }
    std::lock_guard lock(quietMutex);
    auto it = quiet.find(userId);
    if (it == quiet.end())
        return std::nullopt;
    return it->second;
}

// With a store, the lookup runs in the caller's session instead of opening a read of its own.
std::optional<PresenceTracker::Entry> PresenceTracker::Find(StoreSession& session, int userId) const {
    if (!store)
        return Find(userId);
    auto row = session.presence.Find(userId);
    return row ? std::optional(EntryOf(*row)) : std::nullopt;
}

// A report that is not persisted carries 0 as its persisted time. The last value is the same idle
// limit that Record applies: with quietSeconds at 60, a report at 1000 gives 940.
PresenceTable::Row PresenceTracker::RowOf(const Report& report) const {
    return {report.userId,
            report.mapId,
            report.now,
            report.persisted ? report.now : 0.0,
            report.trail,
            report.now,
            report.now - quietSeconds};
}

void PresenceTracker::Write(const Ended& ended) {
    if (ended.empty() || !sessions)
        return;
    // A lost record of a session never fails the sync that ended it.
    try {
        sessions->Bookkeep([&](StoreSession& s) {
            for (const SessionTable::Row& row : ended)
                s.sessions.Add(row);
        });
    } catch (const StoreError& e) {
        Log::Error(std::string("presence: sessions ended not recorded: ") + e.what());
    }
}

// Lets one request renew a map's list while others go on with the old one. A cached list serves
// only requests that reach no further back than it does: one fetched since 900 answers 950 but not
// 850. A request without a usable list fetches its own, even while another fetch is under way.
std::shared_ptr<const std::vector<PresenceTracker::Entry>> PresenceTracker::SharedList(const Report& report) {
    {
        std::lock_guard lock(mutex);
        MapList& cached = sharedLists[report.mapId];
        const bool usable = cached.players && cached.since <= report.listSince;
        if (usable && (report.now - cached.fetchedAt < sharedListSeconds || cached.refreshing))
            return cached.players;
        // Set before the mutex is released, so the database read below runs without blocking
        // requests for other maps.
        cached.refreshing = true;
    }
    std::shared_ptr<const std::vector<Entry>> players;
    try {
        players = std::make_shared<const std::vector<Entry>>(EntriesOf(store->ReadOne(
            [&](StoreSession& s) { return s.presence.OnMap(report.mapId, report.listSince); })));
    } catch (...) {
        std::lock_guard lock(mutex);
        // If the flag stayed set after a failed fetch, later requests would keep getting the old
        // list for as long as it reached back far enough.
        sharedLists[report.mapId].refreshing = false;
        throw;
    }
    std::lock_guard lock(mutex);
    // Stores the new list and clears the flag in one step. Requests still holding the old list
    // keep it alive through their shared_ptr.
    sharedLists[report.mapId] = {report.now, report.listSince, players, false};
    return players;
}

PresenceTracker::Around PresenceTracker::SharedSeenOnMap(const Report& report) {
    if (!report.stored)
        store->Bookkeep([&](StoreSession& s) { s.presence.Put(RowOf(report)); });
    const std::shared_ptr<const std::vector<Entry>> listed = SharedList(report);
    // The player's own sighting is always the one just made.
    const Entry own = EntryOf(RowOf(report));
    Around around;
    around.players.reserve(listed->size() + 1);
    bool ownPlaced = false;
    // The cached list is shared, so the player's sighting is merged into a copy. This counts on
    // the list being in order of user id: 3, 7, 9 and an own id of 5 give 3, 5, 7, 9. His cached
    // entry is skipped as possibly outdated, and entries before listSince go because the cached
    // list may reach further back.
    for (const Entry& entry : *listed) {
        if (entry.userId == own.userId || entry.lastSeen < report.listSince)
            continue;
        if (!ownPlaced && own.userId < entry.userId) {
            around.players.push_back(own);
            ownPlaced = true;
        }
        around.players.push_back(entry);
    }
    // Still open when the list is empty or no kept entry has a larger id.
    if (!ownPlaced)
        around.players.push_back(own);
    around.online =
        static_cast<int>(std::count_if(around.players.begin(), around.players.end(),
                                       [&](const Entry& e) { return e.lastSeen >= report.onlineSince; }));
    return around;
}

PresenceTracker::Around PresenceTracker::SeenOnMap(const Report& report) {
    if (store)
        return SharedSeenOnMap(report);
    Ended ended;
    {
        Shard& shard = ShardOf(report.userId);
        std::lock_guard lock(shard.mutex);
        Record(shard, report, nullptr, ended);
    }
    MapPlayers& map = PlayersOf(report.mapId);
    Around around;
    {
        std::lock_guard lock(map.mutex);
        // Pruning walks the whole map, so it is done at most once per second of report time for
        // each map.
        if (report.now - map.prunedAt >= 1.0) {
            map.prunedAt = report.now;
            PruneMap(map, report.now - quietSeconds, ended);
        }
        around.players.reserve(map.players.size());
        for (const auto& [id, other] : map.players) {
            // Being listed and being online are judged by separate limits, so a player can appear
            // in the list without being counted.
            if (other.lastSeen >= report.listSince)
                around.players.push_back(other);
            if (other.lastSeen >= report.onlineSince)
                ++around.online;
        }
    }
    Write(ended);
    return around;
}

void PresenceTracker::MarkPersisted(int userId, double at) {
    if (store) {
        store->Bookkeep([&](StoreSession& s) { s.presence.MarkPersisted(userId, at); });
        return;
    }
    {
        Shard& shard = ShardOf(userId);
        std::lock_guard lock(shard.mutex);
        auto where = shard.mapOf.find(userId);
        MapPlayers* map = where == shard.mapOf.end() ? nullptr : FindPlayersOf(where->second);
        if (map) {
            std::lock_guard mapLock(map->mutex);
            if (auto it = map->players.find(userId); it != map->players.end()) {
                it->second.persistedAt = std::max(it->second.persistedAt, at);
                return;
            }
        }
    }
    std::lock_guard lock(quietMutex);
    auto it = quiet.find(userId);
    if (it == quiet.end())
        return;
    it->second.persistedAt = std::max(it->second.persistedAt, at);
    // A quiet entry exists only for its unpersisted sighting. For one last seen at 100, persisting
    // at 90 keeps it and persisting at 100 removes it.
    if (it->second.persistedAt >= it->second.lastSeen)
        quiet.erase(it);
}

std::vector<PresenceTracker::Entry> PresenceTracker::OnMap(int mapId, double since) const {
    if (store)
        return EntriesOf(store->ReadOne([&](StoreSession& s) { return s.presence.OnMap(mapId, since); }));
    std::vector<Entry> found;
    if (MapPlayers* map = FindPlayersOf(mapId)) {
        std::lock_guard lock(map->mutex);
        for (const auto& [id, entry] : map->players)
            if (entry.lastSeen >= since)
                found.push_back(entry);
    }
    return found;
}

int PresenceTracker::CountOnMap(int mapId, double since) const {
    if (store)
        return store->ReadOne([&](StoreSession& s) { return s.presence.CountOnMap(mapId, since); });
    MapPlayers* map = FindPlayersOf(mapId);
    if (!map)
        return 0;
    std::lock_guard lock(map->mutex);
    return static_cast<int>(std::count_if(map->players.begin(), map->players.end(),
                                          [&](const auto& item) { return item.second.lastSeen >= since; }));
}

std::vector<PresenceTracker::Entry> PresenceTracker::Unpersisted() const {
    if (store)
        return EntriesOf(store->ReadOne([&](StoreSession& s) { return s.presence.Unpersisted(); }));
    std::vector<Entry> found;
    for (MapPlayers* map : AllMaps()) {
        std::lock_guard lock(map->mutex);
        for (const auto& [id, entry] : map->players)
            if (entry.persistedAt < entry.lastSeen)
                found.push_back(entry);
    }
    std::lock_guard lock(quietMutex);
    // No test is needed here: entries enter this table unpersisted and leave it once they are
    // persisted.
    for (const auto& [id, entry] : quiet)
        found.push_back(entry);
    return found;
}

void PresenceTracker::Prune(double before) {
    if (store) {
        store->Bookkeep([&](StoreSession& s) {
            s.presence.Prune(before);
            // Session records outlive presence by keepSeconds, so their limit lies that much
            // earlier.
            s.sessions.Prune(before - SessionTable::keepSeconds);
        });
        return;
    }
    Ended ended;
    for (MapPlayers* map : AllMaps()) {
        std::lock_guard lock(map->mutex);
        PruneMap(*map, before, ended);
    }
    // The sessions ended by this pruning are added before old records are removed.
    Write(ended);
    if (sessions)
        sessions->Bookkeep([&](StoreSession& s) { s.sessions.Prune(before - SessionTable::keepSeconds); });
}

} // namespace pixora::server
