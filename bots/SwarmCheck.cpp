/*
 * Rebuilds from the mined pixels what each player should own and compares it with what the bots
 * were told. Run first indexes the pixels by cell and sums the yields by player, then walks the
 * bots, testing each acknowledged cell against the index and the final counters against start plus
 * yield. Passed judges by the counts gathered on the way; problems only holds sample texts for
 * Report.
 */
#include "bots/SwarmCheck.h"

#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace pixora::bots {
namespace {

constexpr size_t problemsKept = 10;

// Past the tenth problem the text is dropped, but callers raise their count first, so the verdict
// does not depend on this limit.
void Note(SwarmCheck::Result& result, std::string problem) {
    if (result.problems.size() < problemsKept)
        result.problems.push_back(std::move(problem));
}

std::string CellText(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

struct Yield {
    int minings = 0;
    int aur = 0;
    int lucky = 0;
    int jamsAndFruits = 0;
};

} // namespace

SwarmCheck::Result SwarmCheck::Run(const std::vector<BotView>& bots,
                                   const std::vector<MinePixelData>& pixels) {
    Result result;
    result.bots = bots.size();
    std::map<std::pair<int, int>, const MinePixelData*> byCell;
    std::map<int, Yield> yields;
    for (const MinePixelData& p : pixels) {
        // emplace keeps the first record of a cell, so ownership is later judged by that one,
        // while both records add to the yields.
        if (!byCell.emplace(std::pair{p.x, p.y}, &p).second) {
            ++result.duplicates;
            Note(result, "cell " + CellText(p.x, p.y) + " is twice among the mined pixels");
        }
        Yield& yield = yields[p.user_id];
        ++yield.minings;
        // An unfinished mining has already cost its jam, so it is in minings, but its reward is
        // not yet due.
        if (p.mining || !p.content || !p.content->reward)
            continue;
        const std::string& reward = p.content->reward->name;
        const int quantity = p.content->quantity;
        if (reward == "Aur Coin")
            yield.aur += quantity;
        else if (reward == "Lucky Coin")
            yield.lucky += quantity;
        else if (reward == "Jam" || reward == "Fruit")
            yield.jamsAndFruits += quantity;
    }

    std::set<std::pair<int, int>> acknowledged;
    for (const BotView& bot : bots) {
        for (const Cell& c : bot.acknowledged) {
            ++result.acknowledged;
            // The set spans all bots, so one cell acknowledged to two different bots counts as
            // well.
            if (!acknowledged.emplace(c.x, c.y).second) {
                ++result.duplicates;
                Note(result, "cell " + CellText(c.x, c.y) + " was acknowledged twice");
            }
            auto it = byCell.find({c.x, c.y});
            if (it == byCell.end() || it->second->user_id != bot.id) {
                ++result.missing;
                Note(result,
                     bot.name + ": the mine of " + CellText(c.x, c.y) + " is not among its mined pixels");
            }
        }
        const Yield& yield = yields[bot.id];
        // With 7 minings held and 5 acknowledged, 2 are counted as unanswered.
        if (yield.minings > static_cast<int>(bot.acknowledged.size()))
            result.unanswered +=
                static_cast<size_t>(yield.minings - static_cast<int>(bot.acknowledged.size()));
        const UserRewards& s = bot.start;
        const UserRewards& f = bot.final;
        // Example: a start of 5 jams and 2 fruits, 4 minings that yield 3, 2 fruits collected and
        // 1 bonus give 7 - 4 + 3 + 2 + 3 = 11.
        const int jamsAndFruits =
            s.jam + s.fruit - yield.minings + yield.jamsAndFruits + bot.fruitsCollected + 3 * bot.bonuses;
        struct Counter {
            const char* name;
            int expected, actual;
        };
        for (const Counter& c : {Counter{"Aur coins", s.coin_aur + yield.aur, f.coin_aur},
                                 Counter{"Lucky coins", s.coin_lucky + yield.lucky, f.coin_lucky},
                                 Counter{"jams + fruits", jamsAndFruits, f.jam + f.fruit}}) {
            if (c.expected == c.actual)
                continue;
            // With 11 expected, 13 held and 1 unanswered gain, the surplus of 2 is within 3 and is
            // excused. A shortfall, or a difference in coins, is always a mismatch.
            const int surplus = c.actual - c.expected;
            if (c.name == std::string_view("jams + fruits") && surplus > 0 &&
                surplus <= 3 * bot.unansweredGains) {
                ++result.explainedByLostAnswers;
                continue;
            }
            ++result.counterMismatches;
            Note(result, bot.name + ": " + c.name + " " + std::to_string(c.actual) + " on the server, " +
                             std::to_string(c.expected) + " expected");
        }
    }
    return result;
}

void SwarmCheck::Result::Report(std::ostream& out) const {
    out << "checks over " << bots << " bots: " << acknowledged << " acknowledged mines, " << missing
        << " missing, " << duplicates << " applied twice, " << counterMismatches << " counter mismatches, "
        << unanswered << " minings applied whose answer was lost -> " << (Passed() ? "PASSED" : "FAILED")
        << "\n";
    for (const std::string& p : problems)
        out << "  " << p << "\n";
}

} // namespace pixora::bots
