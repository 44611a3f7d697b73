// Enter (a game controller's A) on the map: a tap on the cell the own avatar
// stands on, once per press, only where a finger's tap would reach the grid.
#include "engine/ui/Image.h"
#include "protocol/records/MinePixelData.h"
#include "tests/avatars/AvatarWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

class EnterTap : public ::testing::Test {
protected:
    EnterTap() {
        w.Server().Script("/mine_pixel", {ScriptedServer::Json(200, "{}")});
        w.Build(3, 5, AvatarWorld::Soil(15));
        w.Place(1, 2);
    }
    // The mine requests the server received, as "row,column".
    std::vector<std::string> Mines() {
        std::vector<std::string> cells;
        for (const ScriptedServer::Received& r : w.Server().Requests()) {
            MinePixelData body;
            if (r.target == "/mine_pixel" && RecordJson::Read(r.body, body))
                cells.push_back(std::to_string(body.x) + "," + std::to_string(body.y));
        }
        return cells;
    }

    AvatarWorld w;
};

TEST_F(EnterTap, EnterMinesTheAvatarsCellOncePerPress) {
    w.World().PressKey(Key::Enter);
    w.Step(0.5);
    EXPECT_EQ(Mines(), std::vector<std::string>{"1,2"});
    w.World().PressKey(Key::Right);
    w.Step(3);
    EXPECT_EQ(Mines().size(), 1u) << "a step is no tap";
    w.World().PressKey(Key::Enter);
    w.Step(0.5);
    EXPECT_EQ(Mines(), (std::vector<std::string>{"1,2", "1,3"}));
}

TEST_F(EnterTap, NothingIsMinedWhereATapWouldNotReachTheGrid) {
    // A card over the map takes the tap, as it would take a finger's.
    GameObject* card = UiFactory::Place(w.World().Root(), "Card", {0, 0, 540, 960});
    card->AddComponent<Image>();
    w.World().PressKey(Key::Enter);
    w.Step(0.5);
    card->SetActive(false);
    // Enter in a field submits the field.
    UiFactory::Field(w.World().Root(), "Field", "Name", {100, 100, 300, 50},
                     InputField::ContentType::Standard);
    ASSERT_TRUE(w.World().Type("GameScene/Field", "x"));
    w.World().PressKey(Key::Enter);
    w.Step(0.5);
    EXPECT_TRUE(Mines().empty());
}

} // namespace
} // namespace pixora
