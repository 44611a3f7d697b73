/*
 * Gives a list of players a version made from its content and works out what changed between a
 * kept list and the present one. Note hashes the list and stores ids with content hashes, not the
 * entries themselves; Since looks the held version up and compares those hashes with fresh ones.
 * Both share the kept lists under one mutex, and both rely on players being sorted by id.
 */
#include "server/http/PlayerListVersions.h"

#include <algorithm>
#include <cstdio>

namespace pixora::server {
namespace {

uint64_t Mix(uint64_t hash, uint64_t value) {
    // splitmix64's finaliser over the running hash and the value.
    uint64_t z = hash ^ (value + 0x9E3779B97F4A7C15 + (hash << 6) + (hash >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

// Goes through uint32_t so that a negative value fills just the low 32 bits; sign extension would
// overwrite the x that ContentOf puts in the upper half.
uint64_t Word(int value) {
    return static_cast<uint64_t>(static_cast<uint32_t>(value));
}

} // namespace

uint64_t PlayerListVersions::ContentOf(const PresenceTracker::Entry& entry) {
    uint64_t hash = Mix(Word(entry.userId), Word(entry.mapId));
    for (const CellPos& cell : entry.trail.cells)
        hash = Mix(hash, Word(cell.x) << 32 | Word(cell.y));
    return hash;
}

std::string PlayerListVersions::Note(int mapId, const std::vector<PresenceTracker::Entry>& players) {
    Kept kept;
    kept.members.reserve(players.size());
    uint64_t hash = Mix(Word(mapId), players.size());
    for (const PresenceTracker::Entry& entry : players) {
        kept.members.push_back({entry.userId, ContentOf(entry)});
        hash = Mix(hash, kept.members.back().content);
    }
    char text[40];
    std::snprintf(text, sizeof text, "%d:%016llx", mapId, static_cast<unsigned long long>(hash));
    kept.version = text;
    std::string version = kept.version;
    // The hashing above needs no shared state, so the lock covers just the bookkeeping.
    std::lock_guard lock(mutex);
    // A new map at the limit drops the lists of all maps at once. Since then finds nothing for the
    // versions clients hold, until Note keeps lists again.
    if (maps.size() >= keptMaps && !maps.count(mapId))
        maps.clear();
    std::deque<Kept>& lists = maps[mapId];
    // An unchanged list is not stored twice in a row, so repeated syncs do not push older versions
    // out of the few kept.
    if (!lists.empty() && lists.back().version == version)
        return version;
    lists.push_back(std::move(kept));
    if (lists.size() > keptPerMap)
        lists.pop_front();
    return version;
}

std::optional<PlayerListVersions::Change>
PlayerListVersions::Since(int mapId, std::string_view held,
                          const std::vector<PresenceTracker::Entry>& players) const {
    std::lock_guard lock(mutex);
    auto lists = maps.find(mapId);
    if (lists == maps.end())
        return std::nullopt;
    auto kept = std::find_if(lists->second.begin(), lists->second.end(),
                             [held](const Kept& k) { return k.version == held; });
    if (kept == lists->second.end())
        return std::nullopt;
    // Both lists are in order of id: one walk finds the changed and the left.
    Change change;
    const std::vector<Member>& before = kept->members;
    size_t b = 0;
    // Held ids 1, 3, 5 against players 3, 4: 1 has left, 3 is compared by hash, 4 is new and
    // reported as index 1, and the loop after this one adds 5 to those who left.
    for (size_t i = 0; i < players.size(); ++i) {
        const int id = players[i].userId;
        while (b < before.size() && before[b].userId < id)
            change.left.push_back(before[b++].userId);
        if (b < before.size() && before[b].userId == id) {
            if (before[b].content != ContentOf(players[i]))
                change.changed.push_back(i);
            ++b;
        } else {
            change.changed.push_back(i);
        }
    }
    for (; b < before.size(); ++b)
        change.left.push_back(before[b].userId);
    return change;
}

} // namespace pixora::server
