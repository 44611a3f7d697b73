/*
 * Runs the map list against scripted server replies in a simulated world: which maps are listed
 * and in what order, what an entry shows, and how a join passes through the ad to the new map. A
 * test scripts the "/maps" or "/map" reply first, then starts the request through web, then steps
 * frames so the answer is handled before the checks. Entries are found by object name, built from
 * the map's name, its position in the reply and its id, so "Open_1_id:6" is the reply's second
 * map. What is expected therefore depends on the order of the scripted entries as well as on
 * web->mapId.
 */
#include "economy/AdsManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "map/MapListBlock.h"
#include "map/MapsListEntries.h"
#include "protocol/records/User.h"
#include "scenes/AdsBuilder.h"
#include "scenes/MapListMenuBuilder.h"
#include "tests/map/MapWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pixora {
namespace {

// Object paths as World().Find takes them; a child is reached by appending "/" and its name.
constexpr std::string_view menu = "GameScene/UI/MapsListMenu";
constexpr std::string_view list = "GameScene/UI/MapsListMenu/Card/List/Content";
constexpr std::string_view adPanel = "GameScene/HouseAds/AdPanel";

// One map-list entry as the server sends it.
std::string Entry(const std::string& name, int id, std::string_view status, bool upcoming, int aur = 10,
                  int lucky = 20, int ySize = 10, int xSize = 10, std::string_view availableOn = "") {
    // The values go in unescaped, so a name must hold no quotes or backslashes. Half of the aur
    // coins count as left, by integer division (10 gives 5), while all lucky coins are left, so
    // the two counters of an entry can be told apart.
    return "{\"name\":\"" + name + "\",\"id\":" + std::to_string(id) + ",\"status\":\"" +
           std::string(status) + "\",\"users\":\"0\",\"y_size\":" + std::to_string(ySize) +
           ",\"x_size\":" + std::to_string(xSize) +
           ",\"settings\":{\"rewards\":{\"coin_aur\":{\"defined\":" + std::to_string(aur) +
           ",\"left\":" + std::to_string(aur / 2) + "},\"coin_lucky\":{\"defined\":" + std::to_string(lucky) +
           ",\"left\":" + std::to_string(lucky) +
           "},\"fruit\":{\"defined\":0,\"left\":0}}},\"available_on\":\"" + std::string(availableOn) +
           "\",\"upcoming\":" + (upcoming ? "true" : "false") + "}";
}

// Wraps the entries in the reply's "maps" array, keeping their order, which sets the position
// number in each entry's object name. No entries give an empty array.
std::string MapsJson(const std::vector<std::string>& entries) {
    std::string out = "{\"maps\":[";
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? "," : "") + entries[i];
    return out + "]}";
}

// The map world with its list menu and ads, for player 7 on map 5.
class MapListWorld : public MapWorld {
public:
    // Adds the list menu and the ads to the scene that MapWorld has already set up, since the menu
    // builder needs its mapArea and web. The ads are started for a signed-in player here because a
    // join goes through the interstitial. One frame then runs before the test body begins.
    MapListWorld() {
        GameObject& root = World().Root();
        MapListMenuBuilder::Build(root, *mapArea, *UiUtils::Instance(), Services(), *web, devObjects);
        ads = AdsBuilder::Build(root, Services());
        User player;
        player.username = "ann";
        player.id = playerId;
        ads->InitiateAdsAndAnalytics(player);
        Frames(1);
    }
    // Names of the entries under the list's content object, in child order, so comparing the
    // result checks order as well as presence.
    std::vector<std::string> EntryNames() {
        std::vector<std::string> names;
        for (GameObject* child : World().Find(list)->BuiltChildren())
            names.push_back(child->Name());
        return names;
    }
    // Both lookups are dereferenced unchecked, so the name must be the full object name of an
    // entry that is listed now, such as "Open_0_id:6".
    MapListBlock& EntryOf(const std::string& name) {
        return *World().Find(std::string(list) + "/" + name)->GetComponent<MapListBlock>();
    }

    // Passed to the menu builder and kept as a member, so it lives as long as the fixture.
    std::vector<Ref<GameObject>> devObjects;
    AdsManager* ads = nullptr;
};

// A map joined from the open list stays where the finger found it: the
// list rebuilt while it shows keeps its order; closed and opened again, the
// current map leads.
TEST(MapList, TheOrderHoldsWhileTheListShows) {
    MapListWorld w;
    // The current map is second in the reply, so finding it first in the list proves it was moved.
    // This one reply serves all three refreshes of the test.
    w.Server().Script(
        "/maps", {ScriptedServer::Json(200, MapsJson({Entry("Open", 6, "true", false),
                                                      Entry("Current", MapWorld::mapNumber, "true", false),
                                                      Entry("Other", 7, "true", false)}))});
    // The menu must be showing before the refreshes, because its visibility decides whether the
    // old order is kept.
    w.World().Find(menu)->SetActive(true);
    w.web->AddMapsInGrid();
    w.Frames(2);
    const std::vector<std::string> first = {"Current_1_id:5", "Open_0_id:6", "Other_2_id:7"};
    ASSERT_EQ(w.EntryNames(), first);
    w.web->mapId = 6; // joined "Open"
    w.web->AddMapsInGrid();
    w.Frames(2);
    EXPECT_EQ(w.EntryNames(), first) << "no entry moves under the finger";
    EXPECT_EQ(w.EntryOf("Open_0_id:6").joinBtnText->text, "Joined");
    // With the menu hidden the next refresh orders afresh: map 6 is now the current one and leads,
    // and the other two follow in reply order.
    w.World().Find(menu)->SetActive(false);
    w.web->AddMapsInGrid();
    w.Frames(2);
    EXPECT_EQ(w.EntryNames(), (std::vector<std::string>{"Open_0_id:6", "Current_1_id:5", "Other_2_id:7"}));
}

// A map that is not the current one is listed as open with status "true" and not upcoming, or as
// upcoming with status "false"; either way both coins need a defined amount above zero.
TEST(MapList, ThreePassesListTheCurrentMapThenOpenThenUpcomingMaps) {
    MapListWorld w;
    // Five of the nine entries each break one rule: "OpenButUpcoming" and "Closed" pair status and
    // upcoming wrongly, "NoAur" and "NoLucky" lack a coin, and "Capital" shows that the status is
    // compared case-sensitively. "Current" breaks the coin rule too, yet must be listed because
    // its id is the player's map.
    w.Server().Script(
        "/maps", {ScriptedServer::Json(200, MapsJson({
                                                Entry("Soon", 8, "false", true),
                                                Entry("Open", 6, "true", false),
                                                Entry("OpenButUpcoming", 9, "true", true),
                                                Entry("Closed", 10, "false", false),
                                                Entry("NoAur", 11, "true", false, 0),
                                                Entry("NoLucky", 12, "false", true, 10, 0),
                                                Entry("Capital", 13, "True", false),
                                                Entry("Current", MapWorld::mapNumber, "false", true, 0, 0),
                                                Entry("Later", 14, "true", false),
                                            }))});
    w.web->AddMapsInGrid();
    w.Frames(2);
    // Later comes before Soon although Soon is first in the reply: open maps go ahead of upcoming
    // ones, and reply order counts only within a group.
    EXPECT_EQ(w.EntryNames(),
              (std::vector<std::string>{"Current_7_id:5", "Open_1_id:6", "Later_8_id:14", "Soon_0_id:8"}));
    // The logged number counts the maps in the reply, not the four that were listed.
    EXPECT_TRUE(w.Log().Contains("Loaded Maps: 9"));
    EXPECT_TRUE(w.Log().Contains("Succesfully Get Maps List > REQUEST! > " + w.Server().BaseUrl() + "maps"));
    // The current map keeps the template's look; the others can be joined.
    MapListBlock& current = w.EntryOf("Current_7_id:5");
    EXPECT_EQ(current.joinBtnText->text, "Joined");
    EXPECT_FALSE(current.joinBtn->Interactable());
    EXPECT_EQ(current.openInTime, "");
    MapListBlock& open = w.EntryOf("Open_1_id:6");
    EXPECT_EQ(open.joinBtnText->text, "Join");
    EXPECT_TRUE(open.joinBtn->Interactable());
    EXPECT_TRUE(w.World().Find(std::string(list) + "/Soon_0_id:8/OpenInTime"));

    // A refresh empties the list at once; a failed one leaves it empty, silently.
    w.Server().Script("/maps", {ScriptedServer::Json(500, R"({"detail":"down"})")});
    w.web->AddMapsInGrid();
    // Checked before a frame runs, so it is the request itself that clears the list and not its
    // answer.
    EXPECT_TRUE(w.EntryNames().empty());
    w.Frames(2);
    EXPECT_TRUE(w.EntryNames().empty());
    EXPECT_FALSE(w.Log().Contains("Error: "));
}

TEST(MapList, AnEntryShowsNameWithCellCountCoinsAndOpeningTime) {
    MapListWorld w;
    w.Server().Script("/maps", {ScriptedServer::Json(200, MapsJson({Entry("Forest", 6, "false", true, 10, 20,
                                                                          100, 100, "2023-03-07T18:05")}))});
    w.web->AddMapsInGrid();
    w.Frames(2);
    MapListBlock& forest = w.EntryOf("Forest_0_id:6");
    // The number after the name is rows times columns, here 100 x 100.
    EXPECT_EQ(forest.nameText->text, "Forest 10000");
    // Left over defined: Entry sends half of 10 as left.
    EXPECT_EQ(forest.aurCoinsText->text, "5/10");
    EXPECT_EQ(forest.luckyCoinsText->text, "20/20");
    EXPECT_EQ(forest.openInTimeText->text, "07/03/2023 | 18:05");
}

TEST(MapList, OpeningTimesInTheDevicesLocalTime) {
    FakeDevice device;
    struct Case {
        const char* text;
        int64_t offset;
        const char* shown; // "" = not a date and time
    };
    // A time with a zone is taken to UTC and then shifted by the device's offset: 00:10 at +0100
    // is 23:10 UTC the day before, and one hour less gives 22:10 on 29 February, 2024 being a leap
    // year. A time without a zone ignores the offset, fractions of a second are dropped, and a
    // date alone means midnight. A day that does not exist, another field order or a zone of 25
    // hours yields no time.
    const Case cases[] = {
        {"2023-03-07T18:05:00", 7200, "07/03/2023 | 18:05"}, // no zone: as it stands
        {"2023-03-07 18:05", 0, "07/03/2023 | 18:05"},
        {"2023-03-07T18:05:00Z", 7200, "07/03/2023 | 20:05"},
        {"2023-03-07T23:30:00.250-01:00", 0, "08/03/2023 | 00:30"},
        {"2024-03-01T00:10:00+0100", -3600, "29/02/2024 | 22:10"},
        {"2023-03-07", 0, "07/03/2023 | 00:00"},
        {"2023-02-29T10:00", 0, ""},
        {"07/03/2023 18:05", 0, ""},
        {"2023-03-07T18:05+25:00", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        device.utcOffsetSeconds = c.offset;
        // An unreadable text gives an empty optional, which value_or turns into the "" of the
        // table.
        EXPECT_EQ(MapListBlock::OpenTimeText(c.text, &device).value_or(""), c.shown);
    }
    // An entry with a date it cannot read shows the text and says why.
    MapListWorld w;
    w.Server().Script(
        "/maps",
        {ScriptedServer::Json(200, MapsJson({Entry("Dune", 6, "false", true, 1, 1, 2, 2, "next week")}))});
    w.web->AddMapsInGrid();
    w.Frames(2);
    EXPECT_EQ(w.EntryOf("Dune_0_id:6").openInTimeText->text, "next week");
    EXPECT_TRUE(w.Log().Contains("opens at \"next week\", which is no date and time"));
}

TEST(MapList, AJoinStopsTheLoopsShowsTheInterstitialThenLoadsAndBuildsTheNewMap) {
    MapListWorld w;
    // The first answer is the 3 x 2 map the player starts on, the second the 2 x 2 map 6; the
    // different block counts, 6 and 4, tell which one is built.
    w.Server().Script("/map", {ScriptedServer::Json(200, MapWorld::MapJson(3, 2, "1|1|1|1|1|1")),
                               ScriptedServer::Json(200, MapWorld::MapJson(2, 2, "1|0|1|2", 6))});
    w.Server().Script("/maps",
                      {ScriptedServer::Json(200, MapsJson({Entry("Here", MapWorld::mapNumber, "true", false),
                                                           Entry("There", 6, "true", false)}))});
    w.web->GetAllData();
    w.Frames(3);
    ASSERT_EQ(w.web->loadedMap.mapBlocks.size(), 6u);
    ASSERT_TRUE(w.World().Click("GameScene/MapArea/MapsButton"));
    w.Frames(2);
    ASSERT_TRUE(w.Shown(menu));
    // Taken as a baseline, so the later check does not depend on how many requests the first map
    // needed.
    size_t mapRequests = w.Server().Count("/map");

    ASSERT_TRUE(w.World().Click(std::string(list) + "/There_1_id:6/JoinButton"));
    EXPECT_FALSE(w.Shown(menu));
    EXPECT_TRUE(w.Shown(adPanel));
    EXPECT_EQ(w.web->RunningRoutineCount(), 0u);
    // Ten seconds pass with the ad open, time enough for a loop still running to send a request.
    w.Step(10.0);
    EXPECT_EQ(w.Server().Count("/map"), mapRequests); // stopped while the ad shows
    EXPECT_FALSE(w.Log().Contains("JoinNewMap was caled!"));

    // Emptied so that the log checks below can only match messages written after the ad was
    // closed.
    w.Log().Clear();
    // Closed without a frame: the overlay is seen before the answers come.
    w.World().Find(std::string(adPanel) + "/CloseButton")->GetComponent<Button>()->Press();
    // The map number changes as the ad closes, before any request goes out, so the list and the
    // map are both fetched for map 6.
    EXPECT_EQ(w.web->mapId, 6);
    EXPECT_FALSE(w.web->focused);
    UiUtils* ui = UiUtils::Instance();
    EXPECT_TRUE(ui->_persistentLoadingObj->ActiveInHierarchy());
    EXPECT_EQ(ui->_persistentLoadingText->text, "Joining Map...");
    w.Frames(3);
    std::vector<ScriptedServer::Received> requests = w.Server().Requests();
    // Searched from the back, because the earlier "/map" requests were for the old map.
    auto lastMap = std::find_if(requests.rbegin(), requests.rend(),
                                [](const ScriptedServer::Received& r) { return r.target == "/map"; });
    ASSERT_NE(lastMap, requests.rend());
    EXPECT_EQ(lastMap->body, R"({"map_id":6})");
    EXPECT_EQ(w.web->loadedMap.mapBlocks.size(), 4u);
    EXPECT_TRUE(w.Log().Contains("JoinNewMap was caled!"));
    EXPECT_TRUE(w.Log().Contains("Map Blocks Instatiated: 4"));
    // The list was refreshed with the new current map first.
    EXPECT_EQ(w.EntryNames(), (std::vector<std::string>{"There_1_id:6", "Here_0_id:5"}));
    // The first sync of the new map lifted the overlay.
    EXPECT_FALSE(ui->_persistentLoadingObj->ActiveInHierarchy());
}

TEST(MapList, MapNotFoundOpensTheListThatOnlyAJoinLeaves) {
    MapListWorld w;
    // The first load is refused; the second answer, a 2 x 1 map, is for the load that follows the
    // join.
    w.Server().Script("/map", {ScriptedServer::Json(404, R"({"detail":"Map Not Found"})"),
                               ScriptedServer::Json(200, MapWorld::MapJson(2, 1, "1|1", 6))});
    w.Server().Script("/maps",
                      {ScriptedServer::Json(200, MapsJson({Entry("Gone", MapWorld::mapNumber, "false", false),
                                                           Entry("There", 6, "true", false)}))});
    w.web->GetAllData();
    w.Frames(3);
    EXPECT_TRUE(w.Shown(menu));
    EXPECT_EQ(UiUtils::Instance()->_popupText->text, "Map Not Found or disabled, please select another map!");
    EXPECT_EQ(w.web->RunningRoutineCount(), 0u);
    // The current map is listed although it is closed, and still comes first.
    EXPECT_EQ(w.EntryNames(), (std::vector<std::string>{"Gone_0_id:5", "There_1_id:6"}));
    // Neither a tap beside the list nor its close button leaves it.
    EXPECT_FALSE(w.World().Find(std::string(menu) + "/Background")->GetComponent<Button>()->Interactable());
    w.World().Find(std::string(menu) + "/Card/CloseButton")->GetComponent<Button>()->Press();
    EXPECT_TRUE(w.Shown(menu));

    w.World().Find(std::string(list) + "/There_1_id:6/JoinButton")->GetComponent<Button>()->Press();
    // The interstitial may be closed only after 2 s, so the click has to wait a little longer than
    // that.
    w.Step(2.1);
    ASSERT_TRUE(w.World().Click(std::string(adPanel) + "/CloseButton"));
    w.Frames(3);
    // Two blocks mean the second answer was built, and the join has closed the list that the close
    // button could not.
    EXPECT_EQ(w.web->loadedMap.mapBlocks.size(), 2u);
    EXPECT_FALSE(w.Shown(menu));
}

} // namespace
} // namespace pixora
