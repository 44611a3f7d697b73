#pragma once

#include "server/game/PresenceTracker.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pixora::server {

// Names each list of players a sync answers with by its content, and keeps
// the last few lists of every map, so a sync can carry only the players who
// changed since the list a client holds. A version is the map and a hash of
// the players' ids and trails ("MAP:HEX"): the same list has the same version
// on every instance, and a version this instance no longer keeps simply gets
// the whole list.
class PlayerListVersions {
public:
    // Lists kept per map: a client syncs every few seconds, so it holds one
    // of the last few unless it fell behind.
    static constexpr size_t keptPerMap = 8;
    // Maps kept before the oldest are forgotten.
    static constexpr size_t keptMaps = 4096;

    // A list's change from the one a client holds: the entries of the list
    // (by index) that the held one lacks or holds otherwise, and the ids the
    // held one lists and this one does not.
    struct Change {
        std::vector<size_t> changed;
        std::vector<int> left;
    };

    // Names the list (players in order of id) and keeps it; returns its version.
    std::string Note(int mapId, const std::vector<PresenceTracker::Entry>& players);
    // The change from the held version to the players, when that version is
    // one of the map's kept lists.
    std::optional<Change> Since(int mapId, std::string_view held,
                                const std::vector<PresenceTracker::Entry>& players) const;

private:
    struct Member {
        int userId = 0;
        uint64_t content = 0;
    };
    struct Kept {
        std::string version;
        std::vector<Member> members; // in order of id
    };
    static uint64_t ContentOf(const PresenceTracker::Entry& entry);

    mutable std::mutex mutex;
    std::unordered_map<int, std::deque<Kept>> maps;
};

} // namespace pixora::server
