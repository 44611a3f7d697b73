#pragma once

#include "server/game/Counters.h"
#include "server/game/GameContext.h"
#include "server/game/Outcome.h"
#include "server/game/Settlement.h"

#include <string>

namespace pixora::server {

// A player's counters, the jam timer and the jam bonus.
class EnergyService {
public:
    explicit EnergyService(GameContext& context) : context(context), settlement(context) {}

    Outcome<Counters> Rewards(int userId);
    // "left|elapsed|cycle" of the player's next jam.
    Outcome<std::string> JamTimer(int userId);
    // The bonus jams, for a player who has none, once per cooldown.
    Outcome<Counters> JamBonus(int userId);

private:
    GameContext& context;
    Settlement settlement;
};

} // namespace pixora::server
