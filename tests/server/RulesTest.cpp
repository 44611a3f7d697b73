// The pure rules: jam regeneration, the mining queue, reward draws and the
// account checks.
#include "protocol/records/EmailPattern.h"
#include "protocol/records/NameRule.h"
#include "protocol/records/Utf16Text.h"
#include "server/game/AccountRules.h"
#include "server/game/EnergyRules.h"
#include "server/game/MiningRules.h"
#include "server/game/RewardDraw.h"

#include <gtest/gtest.h>

#include <deque>

namespace pixora::server {
namespace {

// Hands out the numbers it was given, then the lowest possible.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<int> values) : values(std::move(values)) {}
    // A scripted number outside the range is clamped to it and still used up: 9 asked for between
    // 1 and 2 comes back as 2.
    int Between(int low, int high) override {
        if (values.empty())
            return low;
        int v = values.front();
        values.pop_front();
        return std::clamp(v, low, high);
    }

private:
    std::deque<int> values;
};

TEST(EnergyRules, SettleCountsWholeCyclesWithinLimits) {
    EnergySettings settings;
    EnergyRules rules(settings);
    struct Case {
        int jam, fruit;
        double elapsed;
        int wantJam, wantFruit;
        bool stillRunning;
    };
    // Fruits can stop the cycle before they reach zero: in the fourth row 1000 s hold eight whole
    // cycles, yet it ends after two, with 7 jams and 2 fruits in hand. The last row has time for
    // two cycles but needs only one to reach the full stock of 8.
    const Case cases[] = {
        {5, 6, 119.9, 5, 6, true}, // not a whole cycle yet
        {5, 6, 120, 6, 5, true},   // one jam, one fruit
        {5, 6, 360, 8, 3, false},  // full: the cycle stops
        {5, 4, 1000, 7, 2, false}, // fruits run out first
        {7, 3, 240, 8, 2, false},
    };
    for (const Case& c : cases) {
        Player p;
        p.counters.jam = c.jam;
        p.counters.fruit = c.fruit;
        // The anchor is the moment the cycle counts from. Settle clears it when the cycle stops,
        // so whether it has a value tells if jams are still being made.
        p.jamAnchor = 1000.0;
        rules.Settle(p, 1000.0 + c.elapsed);
        EXPECT_EQ(p.counters.jam, c.wantJam) << c.jam << "/" << c.fruit << " +" << c.elapsed;
        EXPECT_EQ(p.counters.fruit, c.wantFruit) << c.jam << "/" << c.fruit << " +" << c.elapsed;
        EXPECT_EQ(p.jamAnchor.has_value(), c.stillRunning) << c.jam << "/" << c.fruit << " +" << c.elapsed;
    }
}

TEST(EnergyRules, CycleKeepsItsPhaseAcrossSettles) {
    EnergySettings settings;
    EnergyRules rules(settings);
    Player p;
    // The first counter is the jam stock, the fourth the fruit stock.
    p.counters = {2, 0, 0, 10};
    p.jamAnchor = 0.0;
    rules.Settle(p, 130);
    EXPECT_EQ(p.counters.jam, 3);
    // At 130 s one jam was made at 120 s, so 10 s of the next cycle are gone and 110 of its 120
    // are left.
    EXPECT_EQ(rules.TimerText(p, 130), "110|10|120")
        << "the next jam is 120 s after the last, not after the look";
    // Had the settle at 130 s moved the anchor to that moment, the second jam would come at 250 s
    // and this count would still be 3.
    rules.Settle(p, 240);
    EXPECT_EQ(p.counters.jam, 4);
}

TEST(EnergyRules, FreeJamsWithoutFruitCost) {
    EnergySettings settings;
    settings.fruitsPerJam = 0;
    EnergyRules rules(settings);
    Player p;
    p.counters = {0, 0, 0, 3};
    // Rearm starts the cycle at time 0. Ten cycles then pass with no fruit taken, so only the full
    // stock ends the count at 8.
    rules.Rearm(p, 0);
    rules.Settle(p, 10 * 120.0);
    EXPECT_EQ(p.counters.jam, 8);
    EXPECT_EQ(p.counters.fruit, 3);
}

TEST(MiningRules, QueueAndReduce) {
    MiningSettings settings;
    MiningRules rules(settings);
    std::vector<Mining> queue;
    // Each plan is given the queue so far and starts when the one before it ends: at 100, 160 and
    // 220. The loop index goes in as x, which tells the entries apart below.
    for (int i = 0; i < 3; ++i) {
        queue.push_back(rules.Plan(queue, 1, i, 0, 7, 100.0));
        EXPECT_DOUBLE_EQ(queue.back().startsAt, 100.0 + 60 * i);
    }
    EXPECT_EQ(MiningRules::InFlight(queue, 100), 3);
    EXPECT_EQ(MiningRules::Running(queue, 100)->x, 0);

    std::vector<Mining*> changed;
    // The first entry runs from 100 to 160, so at 150 only 10 of the 30 seconds asked for can be
    // taken. The two behind it move forward by the same 10, which is why all three count as
    // changed.
    EXPECT_DOUBLE_EQ(rules.Reduce(queue, 150, 30, changed), 10) << "never more than the time left";
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_DOUBLE_EQ(queue[1].startsAt, 150);
    // A start belongs to its entry and an end does not: at exactly 150 the first is over and the
    // second is running.
    EXPECT_EQ(MiningRules::Running(queue, 150)->x, 1);
    EXPECT_EQ(MiningRules::InFlight(queue, 150), 2);
}

GameMap TableMap() {
    GameMap map;
    map.id = 1;
    // The fifth value is the line's number of tickets, the next two the least and greatest
    // quantity, the last what the map has left. Jam has 0 left and still takes part in the draws,
    // as its fourth value is 0 too; Aur Coin, with 2 there, drops out once its stock is gone.
    map.rewards = {
        {1, "Aur Coin", "aur", 2, 10, 1, 1, 2}, {2, "Lucky Coin", "lucky", 10, 10, 2, 5, 3},
        {3, "Jam", "jam", 0, 10, 1, 1, 0},      {4, "Fruit", "fruit", 100, 10, 1, 2, 100},
        {5, "Empty", "empty", 0, 10, 0, 0, 0},
    };
    return map;
}

TEST(RewardDraw, WeightsCapsAndRoom) {
    EnergySettings energy;
    GameMap map = TableMap();
    Counters c{4, 0, 0, 10};
    // Tickets 1..50, ten per line in table order.
    auto draw = [&](std::deque<int> script, const Counters& counters) {
        // Every draw gets its own script: the first number is the ticket, the second the quantity.
        // The map is shared by reference, so what Apply takes from it shows in later draws.
        ScriptedRandom random(std::move(script));
        return RewardDraw::Draw(map, counters, energy, random);
    };
    EXPECT_EQ(draw({5}, c).ruleId, 1);
    // Ticket 15 lies in 11..20, the Lucky Coin line. The script wants 5, within the line's 2 to 5,
    // but only 3 are left.
    RewardDraw::Result lucky = draw({15, 5}, c);
    EXPECT_EQ(lucky.ruleId, 2);
    EXPECT_EQ(lucky.quantity, 3) << "capped by what the map has left";
    EXPECT_EQ(draw({45}, c).ruleId, 5);

    // A full jam stock leaves the jam line out: ticket 25 now falls on Fruit.
    Counters fullJams{8, 0, 0, 10};
    EXPECT_EQ(draw({25}, fullJams).ruleId, 4);
    Counters nearlyFullFruit{4, 0, 0, 23};
    // With 4 jams the jam line keeps tickets 21..30, so 35 falls on Fruit. At 23 fruits there is
    // room for one more, so the scripted 2 becomes 1.
    RewardDraw::Result fruit = draw({35, 2}, nearlyFullFruit);
    EXPECT_EQ(fruit.ruleId, 4);
    EXPECT_EQ(fruit.quantity, 1) << "no more fruit than the basket holds";

    // Drawing alone takes nothing from the map; Apply does, and credits the player's counters. Two
    // coins applied one at a time use up the stock of 2.
    RewardDraw::Result aur{1, 1};
    Counters mine{};
    RewardDraw::Apply(aur, map, mine);
    RewardDraw::Apply(aur, map, mine);
    EXPECT_EQ(mine.coinAur, 2);
    EXPECT_EQ(map.RuleById(1)->left, 0);
    EXPECT_EQ(draw({5}, c).ruleId, 2) << "a line the map ran out of is left out";
}

TEST(RewardDraw, NothingLeftIsEmpty) {
    EnergySettings energy;
    GameMap map;
    // No line has a ticket to offer: the coin has none left and the empty line has a weight of 0.
    // The draw must still answer with the empty line.
    map.rewards = {{1, "Aur Coin", "aur", 1, 10, 1, 1, 0}, {5, "Empty", "empty", 0, 0, 0, 0, 0}};
    ScriptedRandom random({1});
    RewardDraw::Result r = RewardDraw::Draw(map, Counters{}, energy, random);
    EXPECT_EQ(r.ruleId, 5);
    EXPECT_EQ(r.quantity, 0);
}

TEST(AccountRules, LengthsCountUtf16Units) {
    EXPECT_EQ(Utf16Text::Length("abc"), 3u);
    EXPECT_EQ(Utf16Text::Length("\xC3\xA9"), 1u);         // é
    EXPECT_EQ(Utf16Text::Length("\xE2\x82\xAC"), 1u);     // €
    EXPECT_EQ(Utf16Text::Length("\xF0\x9F\x98\x80"), 2u); // a surrogate pair
}

// The limits of the default settings, counted in UTF-16 units: "\xC3\xA9"
// (two bytes) and an emoji (two units) show bytes are not what counts.
TEST(AccountRules, Boundaries) {
    const AccountSettings settings;
    const AccountRules rules(settings);
    auto repeat = [](const std::string& unit, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += unit;
        return text;
    };
    const std::string e = "\xC3\xA9", smile = "\xF0\x9F\x98\x80";
    // Names run from 3 to 32 units, so 16 emoji (32 units, 64 bytes) just fit. A check returns a
    // problem or nothing, hence the `!` below. The explicit size 7 keeps the text after the NUL;
    // without it the case would be a valid "ann".
    const std::pair<std::string, bool> names[] = {
        {"abc", true},
        {"ab", false},
        {repeat(e, 32), true},
        {repeat(e, 33), false},
        {repeat(smile, 16), true},
        {repeat(smile, 16) + "a", false},
        {"ann@home", false}, // would shadow an e-mail at sign-in
        {"ann\tlee", false},
        {"ann\x7f", false},
        {std::string("ann\0lee", 7), false},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(!rules.CheckUsername(name), valid) << name;
    // From 8 to 128 units: 64 emoji fill the limit exactly, though they are 256 bytes.
    const std::pair<std::string, bool> passwords[] = {
        {repeat("p", 8), true},  {repeat("p", 7), false},   {repeat(e, 128), true},
        {repeat(e, 129), false}, {repeat(smile, 64), true}, {repeat(smile, 64) + "p", false},
    };
    for (const auto& [password, valid] : passwords)
        EXPECT_EQ(!rules.CheckPassword(password), valid) << password.size() << " bytes";
    const std::string domain = "@example.com"; // 12 units
    // The longest address is 254 units, 242 before the domain and 12 in it.
    const std::pair<std::string, bool> emails[] = {
        {repeat("a", 242) + domain, true},
        {repeat("a", 243) + domain, false},
        {repeat(e, 242) + domain, true},
        {repeat(e, 243) + domain, false},
    };
    for (const auto& [email, valid] : emails)
        EXPECT_EQ(!rules.CheckEmail(email), valid) << Utf16Text::Length(email) << " units";
}

TEST(EmailPattern, Table) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xBC"
    // joined to "ber" would read on into the "be".
    const std::pair<const char*, bool> cases[] = {
        {"ann@example.com", true},
        {"Ann.Lee+tag@Mail.Example.ORG", true},
        {"a@b.co", true},
        {"a@b.info", true},
        {"a@b.museum", false}, // 5+ letters at the end
        {"a@b.c0m", false},
        {"a@localhost", false}, // no point in the domain
        {"a..b@example.com", false},
        {".ab@example.com", false},
        {"ab.@example.com", false},
        {"ab@example.com ", false}, // nothing is trimmed
        {"ab@example.com\n", false},
        {"ab@1.22.133.4", true},
        {"ab@1.22.1333.4", false},
        {"\xC3\xBC"
         "ber@example.com",
         true},                          // letters of any script
        {"e\xCC\x81@example.com", true}, // a combining mark
        {"a\xE2\x80\xBF"
         "b@example.com",
         true},                      // connector punctuation
        {"\xff@example.com", false}, // not UTF-8
        {"", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(EmailPattern::Matches(text), valid) << text;
    // The shape is fine here; the length of 312 characters gets it refused.
    EXPECT_FALSE(EmailPattern::Matches(std::string(300, 'a') + "@example.com"));
}

TEST(NameRule, Table) {
    // Each name goes with the exact problem text, or nullptr when it is accepted. A lone
    // zero-width space is reported as invisible, not as blank, so it does not count as white
    // space.
    const std::pair<std::string, const char*> cases[] = {
        {"Ann", nullptr},
        {"Ann Lee", nullptr},
        {"\xC3\x9C"
         "ber Stra\xC3\x9F"
         "e",
         nullptr},                           // letters of any script
        {"\xF0\x9F\x98\x80 smile", nullptr}, // emoji outside the basic plane
        {"e\xCC\x81t\xC3\xA9", nullptr},     // a combining mark
        {"   ", "must not be blank"},
        {"\xC2\xA0\xC2\xA0\xC2\xA0", "must not be blank"},  // no-break spaces
        {"\xE3\x80\x80\xE2\x80\x83 ", "must not be blank"}, // ideographic and em spaces
        {"", "must not be blank"},
        {"Ann\tLee", "must not contain control characters"},
        {std::string("Ann\0Lee", 7), "must not contain control characters"},
        {"Ann\xC2\x85", "must not contain control characters"},                 // C1 next line
        {"Ann\xE2\x80\xA8", "must not contain control characters"},             // line separator
        {"abc\xE2\x80\xAEgpj.exe", "must not contain text direction controls"}, // right-to-left override
        {"\xE2\x81\xA6"
         "Ann",
         "must not contain text direction controls"}, // left-to-right isolate
        {"\xE2\x80\x8F"
         "Ann",
         "must not contain text direction controls"},                 // right-to-left mark
        {"An\xE2\x80\x8Bn", "must not contain invisible characters"}, // zero-width space
        {"An\xE2\x80\x8Dn", "must not contain invisible characters"}, // zero-width joiner
        {"\xEF\xBB\xBF"
         "Ann",
         "must not contain invisible characters"}, // byte-order mark
        {"\xE2\x80\x8B", "must not contain invisible characters"},
        {"Ann\xFF", "must be valid UTF-8"},
        {"Ann\xC0\xA0", "must be valid UTF-8"},     // an overlong space
        {"Ann\xED\xA0\x80", "must be valid UTF-8"}, // a surrogate
        {"Ann\xE2\x80", "must be valid UTF-8"},     // cut short
    };
    for (const auto& [name, problem] : cases) {
        std::optional<std::string> found = NameRule::Problem(name);
        // "(none)" stands in on both sides when there is no problem, since a string cannot be
        // compared with a null pointer.
        EXPECT_EQ(found.value_or("(none)"), problem ? problem : "(none)") << name;
    }
}

} // namespace
} // namespace pixora::server
