/*
 * Picks a reward from a map's table by weighted chance and books it. Draw changes neither map nor
 * counters and returns a rule id with a quantity. Apply then adds that quantity without checking
 * limits, so it needs the same map and counters that Draw saw.
 */
#include "server/game/RewardDraw.h"

#include <algorithm>
#include <vector>

namespace pixora::server {
namespace {

// How many of a reward the player can take now (unbounded for coins).
int Room(const RewardRule& rule, const Counters& c, const EnergySettings& energy) {
    if (rule.code == RewardRule::jamCode)
        return energy.maxJams - c.jam;
    if (rule.code == RewardRule::fruitCode)
        return energy.maxFruits - c.fruit;
    return 1 << 30;
}

bool IsEmpty(const RewardRule& rule) {
    return rule.code == RewardRule::emptyCode;
}

} // namespace

RewardDraw::Result RewardDraw::Draw(const GameMap& map, const Counters& c, const EnergySettings& energy,
                                    RandomSource& random) {
    std::vector<const RewardRule*> candidates;
    int total = 0;
    for (const RewardRule& rule : map.rewards) {
        if (rule.prob <= 0 || (rule.Capped() && rule.left <= 0))
            continue;
        // Rewards the player has no room for leave the draw, so their share of the chance passes
        // to the others.
        if (!IsEmpty(rule) && Room(rule, c, energy) <= 0)
            continue;
        candidates.push_back(&rule);
        total += rule.prob;
    }
    const RewardRule* picked = nullptr;
    if (total > 0) {
        // With weights 5, 3 and 2, a ticket of 7 drops to 2, then to -1, and picks the second.
        int ticket = random.Between(1, total);
        for (const RewardRule* rule : candidates) {
            ticket -= rule->prob;
            if (ticket <= 0) {
                picked = rule;
                break;
            }
        }
    }
    if (!picked) {
        const RewardRule* empty = map.RuleByCode(RewardRule::emptyCode);
        return {empty ? empty->id : 0, 0};
    }
    if (IsEmpty(*picked))
        return {picked->id, 0};
    // Both bounds are raised to at least 1, and the upper one to at least the lower: low 3 and
    // high 1 always give 3.
    int quantity = random.Between(std::max(1, picked->low), std::max(1, std::max(picked->low, picked->high)));
    // Candidates have room and stock left, so trimming still leaves at least 1.
    quantity = std::min(quantity, Room(*picked, c, energy));
    if (picked->Capped())
        quantity = std::min(quantity, picked->left);
    return {picked->id, quantity};
}

void RewardDraw::Apply(const Result& result, GameMap& map, Counters& c) {
    // Only the first rule with the id is booked; if none matches, nothing changes.
    for (RewardRule& rule : map.rewards) {
        if (rule.id != result.ruleId)
            continue;
        if (rule.code == RewardRule::aurCode)
            c.coinAur += result.quantity;
        else if (rule.code == RewardRule::luckyCode)
            c.coinLucky += result.quantity;
        else if (rule.code == RewardRule::jamCode)
            c.jam += result.quantity;
        else if (rule.code == RewardRule::fruitCode)
            c.fruit += result.quantity;
        if (rule.Capped())
            rule.left = std::max(0, rule.left - result.quantity);
        return;
    }
}

} // namespace pixora::server
