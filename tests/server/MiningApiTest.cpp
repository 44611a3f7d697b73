// Mining over real HTTP: from the tap to the reward, the queue, fruit cells,
// conflicts between players and the tap-tap reduction.
#include "tests/server/EventStream.h"
#include "tests/server/PlayFixture.h"

namespace pixora::server::test {
namespace {

using MiningApi = PlayFixture;

// Plays mining from the first tap to the settled reward, with the game clock moved by hand. Tests
// take soil or fruit cells from map 1, mine them as registered players, advance the clock and then
// read pixels, rewards or cell values back. Find looks up one cell in such a list and gives null
// when it is not there; its pointer is good only as long as the list, so tests keep the list in a
// variable. Fixtures that need other settings change them before the server starts.
const MinePixelData* Find(const std::vector<MinePixelData>& pixels, int x, int y) {
    for (const MinePixelData& p : pixels)
        if (p.x == x && p.y == y)
            return &p;
    return nullptr;
}
// A pointer into a list that dies at the end of the statement would dangle.
const MinePixelData* Find(std::vector<MinePixelData>&& pixels, int x, int y) = delete;

TEST_F(MiningApi, FromTapToReward) {
    TestPlayer ann = Register("Ann");
    UserRewards before = Rewards(ann);
    auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    double tapped = clock.Now();

    MinePixelData started = MineOk(ann, x, y);
    EXPECT_TRUE(started.mining);
    EXPECT_FALSE(started.queued);
    EXPECT_DOUBLE_EQ(started.finish, tapped) << "the client counts its 60 s from finish";
    EXPECT_EQ(started.user_id, ann.id);
    EXPECT_EQ(started.map_id, 1);
    EXPECT_FALSE(started.content.has_value()) << "no reward before the mining ends";
    EXPECT_EQ(Rewards(ann).jam, before.jam - 1) << "the jam is spent on the server";

    // Half a second before the 60 s are over, the pixel is still in mining and its cell still
    // soil. The further second below brings the clock to 60.5 s, past the end.
    clock.Advance(59.5);
    const std::vector<MinePixelData> listed = MinedPixels(ann);
    const MinePixelData* running = Find(listed, x, y);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->mining);
    EXPECT_EQ(CellValueAt(1, x, y), 1);

    clock.Advance(1.0);
    std::vector<MinePixelData> pixels = MinedPixels(ann);
    const MinePixelData* done = Find(pixels, x, y);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->mining);
    ASSERT_TRUE(done->content && done->content->reward);
    const std::string& reward = done->content->reward->name;
    int quantity = done->content->quantity;
    EXPECT_EQ(CellValueAt(1, x, y), 0) << "a mined cell is empty";

    // The reward is drawn by the server, so the expected stock is worked out from the name and
    // quantity in the answer. A jam won this way is added on top of the one spent.
    UserRewards after = Rewards(ann);
    UserRewards expected = before;
    expected.jam -= 1;
    if (reward == "Aur Coin")
        expected.coin_aur += quantity;
    else if (reward == "Lucky Coin")
        expected.coin_lucky += quantity;
    else if (reward == "Jam")
        expected.jam += quantity;
    else if (reward == "Fruit")
        expected.fruit += quantity;
    else
        EXPECT_EQ(reward, "Empty");
    // Comparing the whole record also catches a reward booked to a second stock by mistake.
    EXPECT_EQ(after, expected) << "reward " << reward << " x" << quantity;
}

TEST_F(MiningApi, RewardsComeOutOfTheMapTotals) {
    TestPlayer ann = Register("Ann");
    auto cells = CellsWith(1, CellValue::Soil, 8);
    for (auto [x, y] : cells)
        MineOk(ann, x, y);
    // The eight minings of one player run one after another, so the last ends 8 x 60 = 480 s after
    // the first tap.
    clock.Advance(8 * 60.0);
    int aur = 0, lucky = 0;
    for (const MinePixelData& p : MinedPixels(ann)) {
        ASSERT_TRUE(p.content && p.content->reward);
        if (p.content->reward->name == "Aur Coin")
            aur += p.content->quantity;
        if (p.content->reward->name == "Lucky Coin")
            lucky += p.content->quantity;
    }
    SyncData sync = Sync(ann, 1, 0, 0);
    ASSERT_TRUE(sync.map_rewards && sync.map_rewards->coin_aur && sync.map_rewards->coin_lucky);
    // This holds exactly because Ann is the only one mining on the map: whatever left the map's
    // total is what her pixels show.
    EXPECT_EQ(sync.map_rewards->coin_aur->left, sync.map_rewards->coin_aur->defined - aur);
    EXPECT_EQ(sync.map_rewards->coin_lucky->left, sync.map_rewards->coin_lucky->defined - lucky);
    ASSERT_TRUE(sync.user_rewards.has_value());
    EXPECT_EQ(sync.user_rewards->coin_aur, aur);
    EXPECT_EQ(sync.user_rewards->coin_lucky, lucky);
}

// Gives players 20 jams at the start, so that the limit of 15 minings is met before the jams run
// out; with the usual 8 the ninth tap would already be refused.
class MiningQueueApi : public PlayFixture {
protected:
    MiningQueueApi() { startInSetUp = false; }
    // The order matters: the base prepares the fixture first, then the settings change, and only
    // then does the server start with them.
    void SetUp() override {
        PlayFixture::SetUp();
        settings.energy.maxJams = 20;
        settings.energy.startJams = 20;
        Start();
    }
};

TEST_F(MiningQueueApi, FifteenInFlightOneAtATime) {
    TestPlayer ann = Register("Ann");
    auto cells = CellsWith(1, CellValue::Soil, 17);
    double t0 = clock.Now();
    for (int i = 0; i < 15; ++i) {
        MinePixelData m = MineOk(ann, cells[i].first, cells[i].second);
        // Only the first runs; the others are queued, yet they count as mining too. The last of
        // them, i = 14, starts at t0 + 840.
        EXPECT_EQ(m.queued, i > 0) << i;
        EXPECT_TRUE(m.mining);
        EXPECT_DOUBLE_EQ(m.finish, t0 + 60.0 * i) << "each starts when the one before ends";
    }
    Answer full = Mine(ann, cells[15].first, cells[15].second);
    EXPECT_EQ(full.status, 409);
    EXPECT_EQ(Detail(full), "You can mine at most 15 pixels at a time");
    EXPECT_EQ(Rewards(ann).jam, 20 - 15) << "a refused mine spends nothing";

    // Exactly 60 s after the start the first mining counts as ended. That frees one of the 15
    // places and sets the second one running.
    clock.Advance(60.0);
    std::vector<MinePixelData> pixels = MinedPixels(ann);
    EXPECT_FALSE(Find(pixels, cells[0].first, cells[0].second)->mining);
    const MinePixelData* second = Find(pixels, cells[1].first, cells[1].second);
    EXPECT_TRUE(second->mining);
    EXPECT_FALSE(second->queued) << "the next one runs now";
    MinePixelData next = MineOk(ann, cells[15].first, cells[15].second);
    EXPECT_TRUE(next.queued);
    // The new mining joins the end of the queue: the fifteenth starts at t0 + 840 and ends at t0 +
    // 900, which is 60 x 15.
    EXPECT_DOUBLE_EQ(next.finish, t0 + 60.0 * 15);
}

TEST_F(MiningApi, NoJamNoMining) {
    TestPlayer ann = Register("Ann");
    auto cells = CellsWith(1, CellValue::Soil, 9);
    // Eight minings use up the eight jams a player starts with, well below the limit of 15, so the
    // ninth can only fail for want of a jam.
    for (int i = 0; i < 8; ++i)
        MineOk(ann, cells[i].first, cells[i].second);
    Answer empty = Mine(ann, cells[8].first, cells[8].second);
    EXPECT_EQ(empty.status, 409);
    EXPECT_EQ(Detail(empty), "You need an energy jam to mine");
}

TEST_F(MiningApi, ConflictsOnOneCell) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    MineOk(ann, x, y);
    Answer other = Mine(bob, x, y);
    EXPECT_EQ(other.status, 409);
    EXPECT_EQ(Detail(other), "Another player is mining this pixel");
    // Bob still has all his jams: a tap refused over a conflict costs nothing.
    EXPECT_EQ(Rewards(bob).jam, 8);
    // The text differs by who holds the cell: Ann gets another message for her own mining than Bob
    // got for it.
    EXPECT_EQ(Detail(Mine(ann, x, y)), "You are already mining this pixel");
    clock.Advance(61);
    EXPECT_EQ(Detail(Mine(bob, x, y)), "This pixel is already mined");

    // Bob sees Ann's pixel, not as his own.
    const std::vector<MinePixelData> bobSees = MinedPixels(bob);
    const MinePixelData* seen = Find(bobSees, x, y);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->user_id, ann.id);
}

TEST_F(MiningApi, FruitCellGivesFruitsAtOnce) {
    TestPlayer ann = Register("Ann");
    auto [x, y] = CellsWith(1, CellValue::Fruit, 1)[0];
    UserRewards before = Rewards(ann);
    MinePixelData fruit = MineOk(ann, x, y);
    EXPECT_FALSE(fruit.mining);
    ASSERT_TRUE(fruit.content && fruit.content->reward);
    EXPECT_EQ(fruit.content->reward->name, "Fruit");
    // The quantity is drawn, so the test checks it against the bounds in the settings and then
    // uses the drawn value for the stock.
    EXPECT_GE(fruit.content->quantity, settings.mining.fruitCellLow);
    EXPECT_LE(fruit.content->quantity, settings.mining.fruitCellHigh);
    UserRewards after = Rewards(ann);
    EXPECT_EQ(after.fruit, before.fruit + fruit.content->quantity);
    EXPECT_EQ(after.jam, before.jam) << "collecting fruit costs no jam";
    // Cell values step down: 2 is fruit, 1 is soil and 0 is empty. Collecting fruit takes only the
    // first step, so the same cell can be mined afterwards.
    EXPECT_EQ(CellValueAt(1, x, y), 1) << "the cell turns to soil";
    EXPECT_TRUE(MineOk(ann, x, y).mining) << "and can then be mined";
}

// Starts players with as many fruits as they may hold, so that a fruit cell has nothing to give
// them.
class FullBasketApi : public PlayFixture {
protected:
    FullBasketApi() { startInSetUp = false; }
    void SetUp() override {
        PlayFixture::SetUp();
        settings.energy.startFruits = settings.energy.maxFruits;
        Start();
    }
};

TEST_F(FullBasketApi, FruitCellLeftForOthersWhenBasketIsFull) {
    TestPlayer ann = Register("Ann");
    auto [x, y] = CellsWith(1, CellValue::Fruit, 1)[0];
    // The request succeeds even though nothing fits: the answer names the fruit with a quantity of
    // 0 instead of an error.
    MinePixelData fruit = MineOk(ann, x, y);
    ASSERT_TRUE(fruit.content && fruit.content->reward);
    EXPECT_EQ(fruit.content->reward->name, "Fruit");
    EXPECT_EQ(fruit.content->quantity, 0);
    EXPECT_EQ(Rewards(ann).fruit, 24);
    // The cell stays at 2, where FruitCellGivesFruitsAtOnce sees it drop to 1.
    EXPECT_EQ(CellValueAt(1, x, y), 2) << "nobody took the fruit";
}

TEST_F(MiningApi, TapTapTakesTimeOffAndMovesTheQueueUp) {
    TestPlayer ann = Register("Ann");
    Answer none = Reduce(ann, 5);
    EXPECT_EQ(none.status, 409);
    EXPECT_EQ(Detail(none), "No pixel is being mined");

    auto cells = CellsWith(1, CellValue::Soil, 2);
    double t0 = clock.Now();
    MineOk(ann, cells[0].first, cells[0].second);
    MineOk(ann, cells[1].first, cells[1].second);
    clock.Advance(10);
    // The seconds must be above zero and no more than 30; these lie just outside or below. They
    // are refused while a mining is running, so the 400 is about the number itself.
    for (int bad : {0, 31, -4})
        EXPECT_EQ(Reduce(ann, bad).status, 400) << bad;

    Answer reduced = Reduce(ann, 20);
    ASSERT_EQ(reduced.status, 200) << reduced.body;
    // Taking time off moves the start back rather than shortening the 60 s: finish goes from t0 to
    // t0 - 20, so the end is at t0 + 40. The queued mining starts at that same moment.
    EXPECT_DOUBLE_EQ(Read<MinePixelData>(reduced).finish, t0 - 20);
    std::vector<MinePixelData> pixels = MinedPixels(ann);
    EXPECT_DOUBLE_EQ(Find(pixels, cells[1].first, cells[1].second)->finish, t0 + 40) << "the queue moves up";

    // At most 30 s in all for one mining.
    EXPECT_DOUBLE_EQ(Read<MinePixelData>(Reduce(ann, 20)).finish, t0 - 30);
    EXPECT_EQ(Detail(Reduce(ann, 5)), "This mining cannot be shortened any further");

    clock.Advance(20); // 30 s of 60 passed, 30 taken off
    pixels = MinedPixels(ann);
    // The clock stands at t0 + 30, exactly the shortened end, so the first mining is over and the
    // second is running.
    EXPECT_FALSE(Find(pixels, cells[0].first, cells[0].second)->mining);
    EXPECT_FALSE(Find(pixels, cells[1].first, cells[1].second)->queued);
}

// A tap-tap moves the queued mining's end up too: its end reaches the
// map's streams at the new time, not at the one it had when it was queued.
TEST_F(MiningApi, AQueuedMiningEndsOnTheStreamAtItsMovedTime) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    EventStream watching(api->Port(), bob.token);
    // Waits until the stream has its own join, so that it is surely attached before the minings
    // begin and cannot miss their events.
    ASSERT_NE(watching.WaitFor("join"), "");
    auto cells = CellsWith(1, CellValue::Soil, 2);
    MineOk(ann, cells[0].first, cells[0].second);
    MineOk(ann, cells[1].first, cells[1].second);
    ASSERT_EQ(Reduce(ann, 30).status, 200);
    // They end at 30 s and 90 s, the queued one long before its old 120 s.
    // Each end is settled by a sync soon after it (the watch leaves a
    // mining unsettled 30 s after its end to the syncs), and a look before
    // that sync comes again a quarter second later on the game clock, which
    // only the test moves.
    for (double at : {31.0, 60.0}) {
        clock.Advance(at);
        SyncAnswer(ann, 1, 2, 2);
        clock.Advance(1);
    }
    EXPECT_TRUE(watching.WaitForCount("mined", 2)) << watching.Text();
}

TEST_F(MiningApi, PixelQueries) {
    TestPlayer ann = Register("Ann");
    auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    auto query = [&](int qx, int qy) {
        return Post(PathOf(Endpoint::GetPixel),
                    R"({"map_id":1,"x":)" + std::to_string(qx) + R"(,"y":)" + std::to_string(qy) + "}",
                    ann.token);
    };
    // A soil cell that nobody has mined has no pixel record, so it is not found although it lies
    // on the map.
    EXPECT_EQ(Detail(query(x, y)), "Pixel Not Found");
    MineOk(ann, x, y);
    Answer mining = query(x, y);
    ASSERT_EQ(mining.status, 200);
    EXPECT_TRUE(Read<MinePixelData>(mining).mining);
    // The map is 100 cells wide, so x runs from 0 to 99 and 100 is the first value outside. Mining
    // checks y in the same way below.
    EXPECT_EQ(query(100, 0).status, 400);
    EXPECT_EQ(query(-1, 0).status, 400);
    EXPECT_EQ(Mine(ann, 0, 100).status, 400);
    EXPECT_EQ(Detail(Mine(ann, 0, 0, 999)), "Map Not Found");
}

// Cuts the settling slice down to 2, so that five ended minings need more than one read to clear.
class SettleSliceApi : public PlayFixture {
protected:
    SettleSliceApi() { startInSetUp = false; }
    void SetUp() override {
        PlayFixture::SetUp();
        settings.mining.settleSlice = 2;
        Start();
    }
    // Looks straight into the store and not through the mining service, whose reads settle minings
    // themselves and would change the count being checked.
    int64_t SettledOnMap() {
        return static_cast<int64_t>(
            store->Read([](StoreSession& s) { return s.pixels.SettledOnMapSince(1).size(); }));
    }
};

// A backlog of ended minings is settled a slice (here 2) at a time, oldest
// first, by the reads that find it; none is left behind. The minings and
// reads go to the game itself: over HTTP the server's watch of mining ends
// reads them too, at its own moment.
TEST_F(SettleSliceApi, ABacklogIsSettledSliceBySlice) {
    const auto cells = CellsWith(1, CellValue::Soil, 5);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Each mining has its own player, as those of one player would queue up. Started a second
        // apart, they end at 60 to 64 s, which gives the backlog a clear order by age.
        const TestPlayer player = Register("Miner" + std::to_string(i));
        ASSERT_TRUE(game->mining.Mine(player.id, 1, cells[i].first, cells[i].second).Ok()) << i;
        clock.Advance(1);
    }
    clock.Advance(120);
    std::vector<int64_t> settled;
    for (int read = 0; read < 3; ++read) {
        // The pixel asked for does not matter; the call is made because reading settles one slice
        // of the backlog.
        EXPECT_TRUE(game->mining.GetPixel(1, 0, 0).Ok());
        settled.push_back(SettledOnMap());
    }
    // Five minings at two per read: two, two more, then the one left over.
    EXPECT_EQ(settled, (std::vector<int64_t>{2, 4, 5}));
    // The oldest first: the first two players' minings went first.
    EXPECT_EQ(CellValueAt(1, cells[0].first, cells[0].second), 0);
    // The cells of the first two players have been emptied, as a settled mining leaves its cell at
    // 0.
    EXPECT_EQ(CellValueAt(1, cells[1].first, cells[1].second), 0);
}

} // namespace
} // namespace pixora::server::test
