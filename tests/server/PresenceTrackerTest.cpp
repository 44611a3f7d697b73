// Presence kept in memory by a lone server: per map, pruned as players go quiet.
#include "server/game/PresenceTracker.h"

#include <gtest/gtest.h>

namespace pixora::server {
namespace {

PositionTrail At(int x, int y) {
    PositionTrail trail;
    trail.Push(CellPos{x, y});
    return trail;
}

std::vector<int> Ids(const std::vector<PresenceTracker::Entry>& entries) {
    std::vector<int> ids;
    for (const PresenceTracker::Entry& e : entries)
        ids.push_back(e.userId);
    return ids;
}

PresenceTracker::Around Sync(PresenceTracker& presence, int userId, int mapId, double now,
                             bool persisted = false) {
    const PositionTrail trail = At(userId, mapId);
    return presence.SeenOnMap({userId, mapId, trail, now, persisted, now - 300, now - 10});
}

TEST(PresenceTracker, ListsOnlyTheMapsOwnPlayersInOrderOfId) {
    PresenceTracker presence(600);
    Sync(presence, 7, 1, 100);
    Sync(presence, 3, 2, 100);
    Sync(presence, 5, 1, 100);
    Sync(presence, 3, 1, 104); // moves from map 2 to map 1
    PresenceTracker::Around around = Sync(presence, 9, 1, 105);
    EXPECT_EQ(Ids(around.players), (std::vector<int>{3, 5, 7, 9}));
    EXPECT_EQ(around.online, 4);
    EXPECT_TRUE(presence.OnMap(2, 0).empty());
    EXPECT_EQ(presence.CountOnMap(1, 104), 2);
    ASSERT_TRUE(presence.Find(3));
    EXPECT_EQ(presence.Find(3)->mapId, 1);
    EXPECT_EQ(presence.Find(3)->lastSeen, 104);
}

// A quiet player leaves the map's list but keeps the sighting that is not
// stored yet, so its "last online" time is not lost.
TEST(PresenceTracker, QuietPlayersLeaveTheMapUntilTheyComeBack) {
    PresenceTracker presence(600);
    Sync(presence, 1, 1, 100);       // never stored
    Sync(presence, 2, 1, 100, true); // stored as seen
    Sync(presence, 3, 1, 1000);      // prunes the two quiet ones
    EXPECT_EQ(Ids(presence.OnMap(1, 0)), (std::vector<int>{3}));
    EXPECT_FALSE(presence.Find(2)) << "stored and quiet: forgotten";
    ASSERT_TRUE(presence.Find(1));
    EXPECT_EQ(presence.Find(1)->lastSeen, 100);
    std::vector<int> pending = Ids(presence.Unpersisted());
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(pending, (std::vector<int>{1, 3}));
    presence.MarkPersisted(1, 100);
    EXPECT_FALSE(presence.Find(1));
    // Coming back puts the player on the list again.
    Sync(presence, 2, 1, 1001);
    EXPECT_EQ(Ids(presence.OnMap(1, 0)), (std::vector<int>{2, 3}));
}

} // namespace
} // namespace pixora::server
