// A mined pixel's coins fly from the pixel to their counter in the top bar,
// which changes as they land, not before.
#include "tests/game/GameWorld.h"

#include "economy/EnergyJams.h"
#include "engine/ui/Button.h"
#include "map/WebSystem.h"
#include "mining/FruitsState.h"
#include "mining/ItemsAnimManager.h"
#include "mining/MapBlock.h"
#include "protocol/UserDataManager.h"
#include "protocol/records/RecordJson.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

constexpr int me = 7;
const std::string aurValue = "GameScene/TopBar/AurCoins/Value";
const std::string luckyValue = "GameScene/TopBar/LuckyCoins/Value";

MinePixelData Pixel(bool mining, std::string reward = {}, int quantity = 0) {
    MinePixelData p;
    p.user_id = me;
    p.mining = mining;
    p.id = 1;
    if (!reward.empty())
        p.content = ContentRewards{PixelRewards{1, std::move(reward), "", 0, 0, 0, 0}, quantity};
    return p;
}

class RewardFlight : public ::testing::Test {
protected:
    void SetUp() override {
        game.ScriptQuietGame();
        game.Server().Script("/validate", {ScriptedServer::Json(200, GameWorld::UserJson(me, "ann", false))});
        game.StartGame();
        game.Step(1.0);
        ASSERT_EQ(game.TextAt(aurValue), "120");
        cell = WebSystem::Existing()->GetPixelData(0, 0);
        ASSERT_NE(cell, nullptr);
        items = ItemsAnimManager::Existing();
        ASSERT_NE(items, nullptr);
    }
    size_t Flying() {
        size_t n = 0;
        for (GameObject* copy : items->Object().BuiltChildren())
            n += copy->ActiveSelf();
        return n;
    }
    // The server reports the player's pixel mining, then mined with reward.
    void MineAndReveal(const std::string& reward, int quantity) {
        cell->CheckDataAndSetUI(Pixel(true));
        cell->CheckDataAndSetUI(Pixel(false, reward, quantity));
    }

    GameWorld game;
    MapBlock* cell = nullptr;
    ItemsAnimManager* items = nullptr;
};

TEST_F(RewardFlight, CoinsLandOnTheirCounterWhichChangesOnlyThen) {
    // The server has counted the coins before the client hears of the mined
    // pixel, and a validation brings the new count while they fly: the
    // counter still changes only when they land.
    game.Server().Script("/validate",
                         {ScriptedServer::Json(200, GameWorld::UserJson(me, "ann", false, 123))});
    const size_t validations = game.Server().Count("/validate");
    MineAndReveal("Aur Coin", 3);
    ASSERT_EQ(Flying(), 3u);
    GameObject* copy = items->Object().BuiltChildren()[0];
    game.User().ValidateUser(false);
    game.Frames(3);
    EXPECT_EQ(game.TextAt(aurValue), "120") << "the counter waits for the coins";

    game.Step(1.2);
    EXPECT_EQ(Flying(), 0u);
    EXPECT_EQ(game.TextAt(aurValue), "123");
    EXPECT_EQ(game.TextAt(luckyValue), "7");
    EXPECT_EQ(game.Server().Count("/validate"), validations + 2) << "the landing asks for the server's count";
    const Vector2 icon = game.World().Find("GameScene/TopBar/AurCoins/Icon")->Transform().WorldCenter();
    EXPECT_FLOAT_EQ(copy->Transform().Position().x, icon.x);
    EXPECT_FLOAT_EQ(copy->Transform().Position().y, icon.y);

    // A later report of the same mined pixel flies nothing again.
    cell->CheckDataAndSetUI(Pixel(false, "Aur Coin", 3));
    EXPECT_EQ(Flying(), 0u);
}

// A collected fruit cell's fruits fly to the fruit counter, which changes as
// they land even when a rewards answer brings the new count while they fly;
// the spent cell then looks dug out.
TEST_F(RewardFlight, FruitsLandOnTheFruitCounterWhichChangesOnlyThen) {
    const std::string fruitCount = "GameScene/EconomyBar/Fruits/Count";
    ASSERT_EQ(game.TextAt(fruitCount), "10/24");
    MinePixelData fruit = Pixel(false, "Fruit", 3);
    game.Server().Script("/mine_pixel", {ScriptedServer::Json(200, RecordJson::Write(fruit))});
    UserRewards after{8, 0, 0, 13};
    game.Server().Script("/rewards", {ScriptedServer::Json(200, RecordJson::Write(after))});
    cell->SetViewByValue(2);
    cell->_fruitsScript()->_getButton->Press();
    game.Frames(3);
    EnergyJams::Instance()->GetUserRewardsServer(); // the new count comes early
    game.Frames(3);
    EXPECT_EQ(game.TextAt(fruitCount), "10/24") << "the counter waits for the fruits";
    game.Step(0.8);
    EXPECT_GT(Flying(), 0u);
    EXPECT_EQ(game.TextAt(fruitCount), "10/24");
    game.Step(1.5);
    EXPECT_EQ(Flying(), 0u);
    EXPECT_EQ(game.TextAt(fruitCount), "13/24");
    EXPECT_TRUE(game.Log().Contains("Fruits Collected Anim!"));
}

TEST_F(RewardFlight, OnlyARewardSeenMiningFliesAndABigOneFliesAFewCopies) {
    // A pixel mined before this run is shown, not flown.
    cell->CheckDataAndSetUI(Pixel(false, "Lucky Coin", 4));
    EXPECT_EQ(Flying(), 0u);

    // The last validation came after the server counted the coins.
    game.Server().Script("/validate",
                         {ScriptedServer::Json(200, GameWorld::UserJson(me, "ann", false, 120, 47))});
    game.User().ValidateUser(false);
    game.Frames(3);
    ASSERT_EQ(game.TextAt(luckyValue), "47");
    MineAndReveal("Lucky Coin", 40);
    EXPECT_EQ(Flying(), static_cast<size_t>(items->maxRewardItems));
    game.Step(1.2);
    EXPECT_EQ(game.TextAt(luckyValue), "47") << "coins the server counted are not added twice";
    EXPECT_EQ(game.TextAt(aurValue), "120");

    // A jam flies to the jam counter, whose count the server gives as it lands.
    const size_t asked = game.Server().Count("/rewards");
    MineAndReveal("Jam", 0);
    EXPECT_EQ(Flying(), 1u);
    EXPECT_EQ(game.Server().Count("/rewards"), asked);
    game.Step(1.2);
    EXPECT_EQ(game.Server().Count("/rewards"), asked + 1);

    // Nothing to count: no flight.
    MineAndReveal("Lucky Coin", 0);
    MineAndReveal("Empty", 0);
    EXPECT_EQ(Flying(), 0u);
}

} // namespace
} // namespace pixora
