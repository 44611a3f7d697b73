#pragma once

#include "protocol/records/MinePixelData.h"
#include "protocol/records/UserRewards.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace pixora::bots {

// The checks after a swarm run: what every bot was told against what the
// server holds.
// - Every mine the server acknowledged to a bot is among the map's mined
//   pixels, as that bot's.
// - No pixel was applied twice: no cell appears twice among the mined
//   pixels, and no cell was acknowledged twice.
// - Every counter matches: the coins are the start plus the rewards of the
//   bot's finished minings; jams and fruits together (a regenerated jam costs
//   a fruit) are the start, less one jam for each of the bot's minings, plus
//   the jams and fruits its minings yielded, the fruits it collected and the
//   jams of its bonuses.
// Minings the server holds but never answered (an answer lost on the way),
// and a jams-and-fruits surplus no larger than the gains whose answers were
// lost, are counted apart: they are not errors of the server.
class SwarmCheck {
public:
    struct Cell {
        int x = 0;
        int y = 0;
    };
    struct BotView {
        std::string name;
        int id = 0;
        UserRewards start;
        std::vector<Cell> acknowledged;
        int fruitsCollected = 0;
        int bonuses = 0;
        // Jam bonuses and fruit taps whose answer never came: the server may
        // have applied them (up to 3 jams or 3 fruits each) without the bot knowing.
        int unansweredGains = 0;
        UserRewards final; // the server's counters at the end
    };
    struct Result {
        size_t bots = 0;
        size_t acknowledged = 0;
        size_t missing = 0;    // acknowledged but not among the mined pixels as the bot's
        size_t duplicates = 0; // a cell twice among the mined pixels or acknowledged twice
        size_t unanswered = 0; // the bot's minings the bot was never told of
        size_t counterMismatches = 0;
        size_t explainedByLostAnswers = 0; // differences no larger than the unanswered gains
        std::vector<std::string> problems; // the first few, in words

        bool Passed() const { return missing == 0 && duplicates == 0 && counterMismatches == 0; }
        void Report(std::ostream& out) const;
    };

    // pixels: the mined pixels of the map all bots played on.
    static Result Run(const std::vector<BotView>& bots, const std::vector<MinePixelData>& pixels);
};

} // namespace pixora::bots
