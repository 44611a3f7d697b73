/*
 * Answers a player's counters and jam timer, and hands out the jam bonus. Rewards and JamTimer
 * read the player through Settlement::Settled, while JamBonus loads, checks, changes and saves the
 * player inside one WriteLocked call. A player that cannot be loaded yields NotAuthenticated in
 * all three.
 */
#include "server/game/EnergyService.h"

#include <algorithm>
#include <cmath>

namespace pixora::server {

Outcome<Counters> EnergyService::Rewards(int userId) {
    double now = context.Now();
    std::optional<Player> player = settlement.Settled(
        0, userId, now, [&](StoreSession& s) { return settlement.LoadPlayer(s, userId, now); });
    if (!player)
        return GameError::NotAuthenticated();
    return player->counters;
}

Outcome<std::string> EnergyService::JamTimer(int userId) {
    double now = context.Now();
    std::optional<Player> player = settlement.Settled(
        0, userId, now, [&](StoreSession& s) { return settlement.LoadPlayer(s, userId, now); });
    if (!player)
        return GameError::NotAuthenticated();
    // Uses the same now as the settlement, so the text and the settled anchor refer to one moment.
    return context.energy.TimerText(*player, now);
}

Outcome<Counters> EnergyService::JamBonus(int userId) {
    double now = context.Now();
    const EnergySettings& energy = context.settings.energy;
    // Both checks and the update belong to one locked write, so the bonus is decided on the
    // counters that are then saved.
    return context.store.WriteLocked([&](StoreSession& s) -> Outcome<Counters> {
        std::optional<Player> player = settlement.LoadPlayer(s, userId, now);
        if (!player)
            return GameError::NotAuthenticated();
        if (player->counters.jam > 0)
            return GameError::Conflict("The jam bonus is only for players without jams");
        if (player->bonusAt && now - *player->bonusAt < energy.bonusCooldownSeconds) {
            // Rounded up so that a wait never reads as 0 min: 61 s left gives 2, 5 s left gives 1.
            int wait =
                static_cast<int>(std::ceil((*player->bonusAt + energy.bonusCooldownSeconds - now) / 60.0));
            return GameError::TooMany("The jam bonus comes back in " + std::to_string(wait) + " min");
        }
        // The cap matters when bonusJams is set above maxJams.
        player->counters.jam = std::min(energy.maxJams, player->counters.jam + energy.bonusJams);
        player->bonusAt = now;
        // Must follow the new jam count: a bonus that fills the player up stops the cycle,
        // otherwise a running one keeps its start.
        context.energy.Rearm(*player, now);
        s.users.Update(*player);
        return player->counters;
    });
}

} // namespace pixora::server
