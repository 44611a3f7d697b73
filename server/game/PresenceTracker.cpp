/*
 * Keeps each player's latest sighting and answers who is on a map. While `store` is null,
 * sightings live in `entries` under `mutex`; once it is set, they are written to and read from the
 * presence table. In that shared mode a sync writes its sighting, takes the map's list from a
 * cache in this process and merges its own entry into it. The mutex then guards only the cached
 * lists and is not held during database reads.
 */
#include "server/game/PresenceTracker.h"

#include "server/store/Store.h"

#include <algorithm>

namespace pixora::server {

namespace {

// The values are matched by position, and the two ids and the two times have equal types, so a
// swapped pair would still compile.
PresenceTracker::Entry EntryOf(const PresenceTable::Row& row) {
    return {row.userId, row.mapId, row.lastSeen, row.persistedAt, row.trail};
}

std::vector<PresenceTracker::Entry> EntriesOf(const std::vector<PresenceTable::Row>& rows) {
    std::vector<PresenceTracker::Entry> entries;
    entries.reserve(rows.size());
    for (const PresenceTable::Row& row : rows)
        entries.push_back(EntryOf(row));
    return entries;
}

} // namespace

std::optional<PresenceTracker::Entry> PresenceTracker::Seen(int userId, int mapId, const PositionTrail& trail,
                                                            double now) {
    if (store) {
        // Read before the write, or the result would be the sighting just made.
        std::optional<Entry> previous = Find(userId);
        store->Bookkeep([&](StoreSession& s) { s.presence.Put({userId, mapId, now, 0, trail}); });
        return previous;
    }
    std::lock_guard lock(mutex);
    std::optional<Entry> previous;
    auto it = entries.find(userId);
    if (it != entries.end())
        previous = it->second;
    // This creates a blank entry for a new player, which is why the previous one is looked up with
    // find first.
    Entry& entry = entries[userId];
    entry.userId = userId;
    entry.mapId = mapId;
    // The time never moves back: with 105 recorded, a report from 103 leaves 105.
    entry.lastSeen = std::max(entry.lastSeen, now);
    entry.trail = trail;
    return previous;
}

std::optional<PresenceTracker::Entry> PresenceTracker::Find(int userId) const {
    if (store) {
        auto row = store->ReadOne([&](StoreSession& s) { return s.presence.Find(userId); });
        return row ? std::optional(EntryOf(*row)) : std::nullopt;
    }
    std::lock_guard lock(mutex);
    auto it = entries.find(userId);
    if (it == entries.end())
        return std::nullopt;
    return it->second;
}

// Uses the open session for a shared store instead of starting another read. In memory the session
// is not needed.
std::optional<PresenceTracker::Entry> PresenceTracker::Find(StoreSession& session, int userId) const {
    if (!store)
        return Find(userId);
    auto row = session.presence.Find(userId);
    return row ? std::optional(EntryOf(*row)) : std::nullopt;
}

PresenceTable::Row PresenceTracker::RowOf(const Report& report) {
    return {report.userId, report.mapId, report.now, report.persisted ? report.now : 0.0, report.trail};
}

// Decides under the lock, reads the database without it, then locks again to publish. Callers
// holding the older list keep it alive through their shared_ptr.
std::shared_ptr<const std::vector<PresenceTracker::Entry>> PresenceTracker::SharedList(const Report& report) {
    {
        std::lock_guard lock(mutex);
        MapList& cached = sharedLists[report.mapId];
        // A list fetched from an earlier time can serve a later one, as the caller drops the extra
        // entries. One fetched since 100 serves a request since 110, but for 90 it could lack
        // players.
        const bool usable = cached.players && cached.since <= report.listSince;
        if (usable && (report.now - cached.fetchedAt < sharedListSeconds || cached.refreshing))
            return cached.players;
        // From here on, callers that find the old list usable take it without waiting. Those for
        // whom it is not usable read for themselves.
        cached.refreshing = true;
    }
    std::shared_ptr<const std::vector<Entry>> players;
    try {
        players = std::make_shared<const std::vector<Entry>>(EntriesOf(store->ReadOne(
            [&](StoreSession& s) { return s.presence.OnMap(report.mapId, report.listSince); })));
    } catch (...) {
        std::lock_guard lock(mutex);
        // If the flag stayed set after a failed read, callers that can use the old list would go
        // on receiving it and not try again.
        sharedLists[report.mapId].refreshing = false;
        throw;
    }
    std::lock_guard lock(mutex);
    // Replaces the whole record, which also clears the refreshing flag.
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
    for (const Entry& entry : *listed) {
        // The cached list may hold an older sighting of this player, and it may reach further back
        // than this report asks.
        if (entry.userId == own.userId || entry.lastSeen < report.listSince)
            continue;
        // The list is in order of id, so the player goes in before the first higher one: 5 into 3
        // and 8 gives 3, 5, 8.
        if (!ownPlaced && own.userId < entry.userId) {
            around.players.push_back(own);
            ownPlaced = true;
        }
        around.players.push_back(entry);
    }
    // Covers an empty list and a player whose id is higher than all those kept.
    if (!ownPlaced)
        around.players.push_back(own);
    around.online =
        static_cast<int>(std::count_if(around.players.begin(), around.players.end(),
                                       [&](const Entry& e) { return e.lastSeen >= report.onlineSince; }));
    return around;
}

// In memory, recording and listing happen under one lock, so the list reflects the report just
// made.
PresenceTracker::Around PresenceTracker::SeenOnMap(const Report& report) {
    if (store)
        return SharedSeenOnMap(report);
    Around around;
    {
        std::lock_guard lock(mutex);
        Entry& entry = entries[report.userId];
        entry.userId = report.userId;
        entry.mapId = report.mapId;
        entry.lastSeen = std::max(entry.lastSeen, report.now);
        entry.trail = report.trail;
        if (report.persisted)
            entry.persistedAt = std::max(entry.persistedAt, report.now);
        // Room for all entries is an upper bound, which avoids growing the vector while the lock
        // is held.
        around.players.reserve(entries.size());
        for (const auto& [id, other] : entries) {
            if (other.mapId != report.mapId)
                continue;
            if (other.lastSeen >= report.listSince)
                around.players.push_back(other);
            // Counted apart from the listing, since the two time limits are independent.
            if (other.lastSeen >= report.onlineSince)
                ++around.online;
        }
    }
    // The hash map has no useful order. Sorting works on copies, so it can wait until the lock is
    // released.
    std::sort(around.players.begin(), around.players.end(),
              [](const Entry& a, const Entry& b) { return a.userId < b.userId; });
    return around;
}

void PresenceTracker::MarkPersisted(int userId, double at) {
    if (store) {
        store->Bookkeep([&](StoreSession& s) { s.presence.MarkPersisted(userId, at); });
        return;
    }
    std::lock_guard lock(mutex);
    auto it = entries.find(userId);
    // An unknown player is ignored, not added, and an earlier time does not replace a later one.
    if (it != entries.end())
        it->second.persistedAt = std::max(it->second.persistedAt, at);
}

std::vector<PresenceTracker::Entry> PresenceTracker::OnMap(int mapId, double since) const {
    if (store)
        return EntriesOf(store->ReadOne([&](StoreSession& s) { return s.presence.OnMap(mapId, since); }));
    std::vector<Entry> found;
    {
        std::lock_guard lock(mutex);
        for (const auto& [id, entry] : entries)
            if (entry.mapId == mapId && entry.lastSeen >= since)
                found.push_back(entry);
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.userId < b.userId; });
    return found;
}

int PresenceTracker::CountOnMap(int mapId, double since) const {
    if (store)
        return store->ReadOne([&](StoreSession& s) { return s.presence.CountOnMap(mapId, since); });
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const auto& item) {
        return item.second.mapId == mapId && item.second.lastSeen >= since;
    }));
}

std::vector<PresenceTracker::Entry> PresenceTracker::Unpersisted() const {
    if (store)
        return EntriesOf(store->ReadOne([&](StoreSession& s) { return s.presence.Unpersisted(); }));
    std::lock_guard lock(mutex);
    std::vector<Entry> found;
    // An entry seen at 120 and persisted at 100 is returned; after MarkPersisted with 120 it no
    // longer is, until the next sighting.
    for (const auto& [id, entry] : entries)
        if (entry.persistedAt < entry.lastSeen)
            found.push_back(entry);
    return found;
}

void PresenceTracker::Prune(double before) {
    if (store) {
        store->Bookkeep([&](StoreSession& s) { s.presence.Prune(before); });
        return;
    }
    std::lock_guard lock(mutex);
    // Age alone is not enough. With `before` at 200, an entry seen and persisted at 150 goes, but
    // one seen at 150 and persisted at 120 stays, so Unpersisted can still return it.
    std::erase_if(entries, [&](const auto& item) {
        return item.second.lastSeen < before && item.second.persistedAt >= item.second.lastSeen;
    });
}

} // namespace pixora::server
