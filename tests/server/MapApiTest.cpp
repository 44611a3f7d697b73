// Maps over real HTTP: the seeded maps, the list, one map in full, and the
// developers' create and deactivate.
#include "tests/server/PlayFixture.h"

#include "protocol/records/MapDataJSON.h"
#include "protocol/records/Maps.h"
#include "protocol/records/User.h"

namespace pixora::server::test {
namespace {

// Checks the map endpoints by sending real requests as registered players: List reads the parsed
// list of maps, while FullMap hands back the raw answer for one id, so that a test can look at its
// status before its body. The tests lean on four seeded maps in a fixed order: 1 and 2 are open, 3
// is upcoming and 4 is closed. A created map follows them in the list. The fixture's clock is
// moved by hand to reach the opening of map 3.
class MapApiList : public PlayFixture {
protected:
    // The status goes out as the string "true", yet the answer also holds maps whose own status is
    // "false", as SeededMaps shows. Callers must look at each map's status and not take the list
    // for open maps only.
    Maps List(const TestPlayer& p) {
        return Read<Maps>(Post(PathOf(Endpoint::Maps), R"({"status":"true"})", p.token));
    }
    Answer FullMap(const TestPlayer& p, int id) {
        return Post(PathOf(Endpoint::Map), R"({"map_id":)" + std::to_string(id) + "}", p.token);
    }
};

TEST_F(MapApiList, SeededMaps) {
    TestPlayer ann = Register("Ann");
    Maps maps = List(ann);
    // An ASSERT, because the loop below runs to the size of the answer and indexes expected with
    // it: a fifth map would read past the end of that array.
    ASSERT_EQ(maps.maps.size(), 4u);
    struct Expect {
        int x, y;
        const char* status;
        bool upcoming;
    };
    const Expect expected[] = {{100, 100, "true", false},
                               {20, 20, "true", false},
                               {60, 60, "false", true},
                               {30, 30, "false", false}};
    for (size_t i = 0; i < maps.maps.size(); ++i) {
        const MapDataJSON& m = maps.maps[i];
        EXPECT_EQ(m.x_size, expected[i].x) << i;
        EXPECT_EQ(m.y_size, expected[i].y) << i;
        EXPECT_EQ(m.status, expected[i].status) << i;
        EXPECT_EQ(m.upcoming, expected[i].upcoming) << i;
        EXPECT_TRUE(m.data.empty()) << "the list leaves the map strings out";
        // Each link of the chain is tested before the next is followed, and the ASSERT leaves the
        // test before the two reads below could go through an absent value.
        ASSERT_TRUE(m.settings && m.settings->rewards && m.settings->rewards->coin_aur &&
                    m.settings->rewards->coin_lucky);
        EXPECT_GT(m.settings->rewards->coin_aur->defined, 0);
        EXPECT_GT(m.settings->rewards->coin_lucky->defined, 0);
    }
    EXPECT_FALSE(maps.maps[2].available_on.empty());

    Answer full = FullMap(ann, 1);
    ASSERT_EQ(full.status, 200);
    MapDataJSON map = Read<MapDataJSON>(full);
    // Cells are one character each, and the character '2' stands for fruit. With one separator
    // between neighbours, 100 x 100 cells give 10000 + 9999 = 19999 characters, which is the 100 *
    // 100 * 2 - 1 below.
    size_t fruits = std::count(map.data.begin(), map.data.end(), '2');
    EXPECT_GT(fruits, 0u) << "the large map has fruit cells";
    EXPECT_EQ(map.data.size(), 100u * 100u * 2u - 1u);
}

// Asking for a map to play on it makes it the player's map at once: a
// validation right after a join names the new map, before any sync there.
TEST_F(MapApiList, AskingForAMapRecordsTheJoin) {
    TestPlayer ann = Register("Ann");
    // Asks the server anew at every call, so each check sees the map recorded at that moment and
    // not a value kept from the registration.
    auto located = [&] { return Read<User>(Get(PathOf(Endpoint::Validate), ann.token)).loc_map_id; };
    ASSERT_EQ(located(), 1);
    ASSERT_EQ(FullMap(ann, 2).status, 200);
    EXPECT_EQ(located(), 2);
    EXPECT_EQ(FullMap(ann, 4).status, 404);
    EXPECT_EQ(located(), 2) << "a closed map is no join";
    // A sync that names map 1 moves the player back, so both asking for a map and syncing on one
    // write the same field.
    Sync(ann, 1, 0, 0);
    EXPECT_EQ(located(), 1);
}

TEST_F(MapApiList, ClosedMapsAreNotFound) {
    TestPlayer ann = Register("Ann");
    // Map 3 is upcoming, 4 is closed, and the other ids belong to no map. All get the same status
    // and text, so the answer does not tell a closed map from an absent one.
    for (int id : {3, 4, 0, 999, -1}) {
        Answer answer = FullMap(ann, id);
        EXPECT_EQ(answer.status, 404) << id;
        EXPECT_EQ(Detail(answer), "Map Not Found") << id;
    }
    // The upcoming map opens when its time comes.
    clock.Advance(7 * 24 * 3600.0 + 1);
    // The clock now stands 604801 s later, one second past seven days. The single map and the list
    // must both follow it, with no request in between to open the map.
    EXPECT_EQ(FullMap(ann, 3).status, 200);
    EXPECT_EQ(List(ann).maps[2].status, "true");
    // The status filter is case-sensitive: "True" is a bad request, not another spelling of
    // "true".
    EXPECT_EQ(Post(PathOf(Endpoint::Maps), R"({"status":"True"})", ann.token).status, 400);
}

TEST_F(MapApiList, DevelopersCreateAndDeactivate) {
    TestPlayer dev = Register("Dana", true);
    TestPlayer ann = Register("Ann");
    // The number of users is sent as a JSON number but comes back in the list as the string "30".
    const std::string create = R"({"name":"Dunes","x_size":12,"y_size":8,"users":30})";
    Answer refused = Post(PathOf(Endpoint::MapCreate), create, ann.token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(Detail(refused), "Only developers can change maps");

    Answer made = Post(PathOf(Endpoint::MapCreate), create, dev.token);
    ASSERT_EQ(made.status, 200) << made.body;
    Maps maps = List(ann);
    ASSERT_EQ(maps.maps.size(), 5u);
    // A reference into maps, which must stay unchanged to the end of the test: the id is still
    // needed for the deactivation.
    const MapDataJSON& dunes = maps.maps[4];
    EXPECT_EQ(dunes.name, "Dunes");
    EXPECT_EQ(dunes.x_size, 12);
    EXPECT_EQ(dunes.y_size, 8);
    EXPECT_EQ(dunes.users, "30");
    EXPECT_EQ(dunes.status, "true");
    MapDataJSON full = Read<MapDataJSON>(FullMap(ann, dunes.id));
    // 12 x 8 = 96 cells have 95 separators between them. Row ends use the same character, so the
    // count does not depend on the shape of the map.
    EXPECT_EQ(std::count(full.data.begin(), full.data.end(), '|'), 12 * 8 - 1);

    // A name that spells the map string's member must not receive the cells.
    const std::string tricky = R"(x","data":"","y)";
    // The request spells the same name as tricky with its quotes escaped, so that it is valid JSON
    // and the server decodes it to those exact characters.
    Answer trickyMade =
        Post(PathOf(Endpoint::MapCreate),
             R"({"name":"x\",\"data\":\"\",\"y","x_size":2,"y_size":3,"users":1})", dev.token);
    ASSERT_EQ(trickyMade.status, 200) << trickyMade.body;
    // The map made last is expected at the end of the list, which is how its id is found here.
    MapDataJSON trickyMap = Read<MapDataJSON>(FullMap(ann, List(ann).maps.back().id));
    EXPECT_EQ(trickyMap.name, tricky);
    EXPECT_EQ(std::count(trickyMap.data.begin(), trickyMap.data.end(), '|'), 2 * 3 - 1);

    // One fault per body, the rest being valid, so each 400 can come only from that member: an
    // empty name, a null name, a width of 0, a width of 1001 and a negative number of users.
    for (const std::string& bad : {std::string(R"({"name":"","x_size":5,"y_size":5,"users":1})"),
                                   std::string(R"({"name":null,"x_size":5,"y_size":5,"users":1})"),
                                   std::string(R"({"name":"Big","x_size":0,"y_size":5,"users":1})"),
                                   std::string(R"({"name":"Big","x_size":1001,"y_size":5,"users":1})"),
                                   std::string(R"({"name":"Big","x_size":5,"y_size":5,"users":-1})")})
        EXPECT_EQ(Post(PathOf(Endpoint::MapCreate), bad, dev.token).status, 400) << bad;
    EXPECT_EQ(Detail(Post(PathOf(Endpoint::MapCreate),
                          R"({"name":"Big\u0000","x_size":5,"y_size":5,"users":1})", dev.token)),
              "Map name must not contain control characters");
    EXPECT_EQ(Detail(Post(PathOf(Endpoint::MapCreate), R"({"name":"   ","x_size":5,"y_size":5,"users":1})",
                          dev.token)),
              "Map name must not be blank");

    std::string deactivate = R"({"map_id":)" + std::to_string(dunes.id) + "}";
    // The refused attempt comes first, while the map is still active; the developer's success
    // after it shows that the refusal changed nothing.
    EXPECT_EQ(Post(PathOf(Endpoint::MapDeactivate), deactivate, ann.token).status, 403);
    EXPECT_EQ(Post(PathOf(Endpoint::MapDeactivate), deactivate, dev.token).status, 200);
    EXPECT_EQ(Detail(FullMap(ann, dunes.id)), "Map Not Found");
    EXPECT_EQ(Detail(Post(PathOf(Endpoint::MapDeactivate), R"({"map_id":999})", dev.token)), "Map Not Found");
}

TEST_F(MapApiList, Subscribe) {
    TestPlayer ann = Register("Ann");
    // Map 3 cannot be played yet but does take subscriptions, unlike the closed map 4 below.
    std::string body = R"({"user_id":)" + std::to_string(ann.id) + R"(,"map_id":3})";
    EXPECT_EQ(Post(PathOf(Endpoint::SubscribeMap), body, ann.token).status, 200);
    // This repeats the subscription of the same player to the same map, so a second one is
    // answered with 200 as well.
    EXPECT_EQ(Post("/subscribe_map", body, ann.token).status, 200) << "also with the empty segment merged";
    EXPECT_EQ(Post(PathOf(Endpoint::SubscribeMap),
                   R"({"user_id":)" + std::to_string(ann.id) + R"(,"map_id":77})", ann.token)
                  .status,
              404);
    Answer closed = Post(PathOf(Endpoint::SubscribeMap),
                         R"({"user_id":)" + std::to_string(ann.id) + R"(,"map_id":4})", ann.token);
    EXPECT_EQ(closed.status, 404) << "the seeded inactive map takes no subscriptions";
    EXPECT_EQ(Detail(closed), "Map Not Found");
}

} // namespace
} // namespace pixora::server::test
