// Jams over real HTTP: regeneration with its fruit rule, the timer text and
// the jam bonus.
#include "tests/server/PlayFixture.h"

namespace pixora::server::test {
namespace {

// Players start with the given jams and fruits.
class EnergyApi : public PlayFixture {
protected:
    EnergyApi() { startInSetUp = false; }
    void StartWith(int jams, int fruits) {
        settings.energy.startJams = jams;
        settings.energy.startFruits = fruits;
        Start();
    }
};

TEST_F(EnergyApi, OneJamPerCycleWhileFruitsLast) {
    StartWith(5, 6);
    TestPlayer ann = Register("Ann");
    EXPECT_EQ(JamTimer(ann), "120|0|120");
    clock.Advance(50);
    EXPECT_EQ(JamTimer(ann), "70|50|120");
    clock.Advance(70);
    UserRewards r = Rewards(ann);
    EXPECT_EQ(r.jam, 6);
    EXPECT_EQ(r.fruit, 5) << "a jam that comes back costs a fruit";
    EXPECT_EQ(JamTimer(ann), "120|0|120");
    clock.Advance(1000);
    r = Rewards(ann);
    EXPECT_EQ(r.jam, 8) << "never above the maximum";
    EXPECT_EQ(r.fruit, 3);
    EXPECT_EQ(JamTimer(ann), "120|0|120") << "a full stock has no jam on its way";
}

// A client counts the first number down from the answer: the jam must be
// there when it reaches 0, and not a second before the true end.
TEST_F(EnergyApi, TheJamComesAtTheEndOfTheCountdownTheTextShows) {
    StartWith(5, 6);
    TestPlayer ann = Register("Ann");
    clock.Advance(50.4);
    EXPECT_EQ(JamTimer(ann), "70|50|120") << "the time left rounds up";
    clock.Advance(69.5);
    EXPECT_EQ(Rewards(ann).jam, 5) << "0.1 s before the true end";
    clock.Advance(0.5); // 70 s after the answer, past the true end
    EXPECT_EQ(Rewards(ann).jam, 6);
    EXPECT_EQ(JamTimer(ann), "120|0|120") << "the next cycle runs from the true end (0.4 s ago)";
}

TEST_F(EnergyApi, TooFewFruitsStopTheCycle) {
    StartWith(5, 3);
    TestPlayer ann = Register("Ann");
    clock.Advance(120);
    UserRewards r = Rewards(ann);
    EXPECT_EQ(r.jam, 6);
    EXPECT_EQ(r.fruit, 2);
    clock.Advance(10000);
    EXPECT_EQ(Rewards(ann).jam, 6) << "below 3 fruits no jam comes back";
    EXPECT_EQ(JamTimer(ann), "120|0|120");

    // Fruits from a fruit cell start the cycle again from that moment.
    auto [x, y] = CellsWith(1, CellValue::Fruit, 1)[0];
    MineOk(ann, x, y);
    clock.Advance(30);
    EXPECT_EQ(JamTimer(ann), "90|30|120");
}

TEST_F(EnergyApi, SpendingAFullStockStartsTheCycle) {
    StartWith(8, 6);
    TestPlayer ann = Register("Ann");
    clock.Advance(500);
    auto [x, y] = CellsWith(1, CellValue::Soil, 1)[0];
    MineOk(ann, x, y);
    clock.Advance(20);
    EXPECT_EQ(JamTimer(ann), "100|20|120") << "the cycle runs from the spending, not from before";
}

TEST_F(EnergyApi, BonusOnlyAtZeroJamsAndOncePerCooldown) {
    StartWith(0, 0);
    TestPlayer ann = Register("Ann");
    std::string body = R"({"user_id":)" + std::to_string(ann.id) + "}";
    Answer first = Post(PathOf(Endpoint::JamBonus), body, ann.token);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(Read<UserRewards>(first).jam, 3);

    Answer notEmpty = Post(PathOf(Endpoint::JamBonus), body, ann.token);
    EXPECT_EQ(notEmpty.status, 409);
    EXPECT_EQ(Detail(notEmpty), "The jam bonus is only for players without jams");
    EXPECT_EQ(Rewards(ann).jam, 3);

    auto cells = CellsWith(1, CellValue::Soil, 12);
    size_t used = 0;
    for (; used < 2; ++used)
        MineOk(ann, cells[used].first, cells[used].second);
    ASSERT_EQ(Rewards(ann).jam, 1);
    Answer oneLeft = Post(PathOf(Endpoint::JamBonus), body, ann.token);
    EXPECT_EQ(oneLeft.status, 409) << "one jam is not none";
    MineOk(ann, cells[used].first, cells[used].second);
    ++used;
    EXPECT_EQ(Rewards(ann).jam, 0);
    Answer tooSoon = Post(PathOf(Endpoint::JamBonus), body, ann.token);
    EXPECT_EQ(tooSoon.status, 429);
    clock.Advance(settings.energy.bonusCooldownSeconds);
    // Rewards of the three minings may have brought jams; spend them first.
    while (Rewards(ann).jam > 0 && used < cells.size()) {
        MineOk(ann, cells[used].first, cells[used].second);
        ++used;
    }
    Answer again = Post(PathOf(Endpoint::JamBonus), body, ann.token);
    EXPECT_EQ(again.status, 200) << again.body;
}

} // namespace
} // namespace pixora::server::test
