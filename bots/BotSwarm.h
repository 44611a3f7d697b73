#pragma once

#include "bots/Bot.h"
#include "bots/BotOptions.h"
#include "bots/LatencyBook.h"
#include "bots/SwarmCheck.h"
#include "engine/Clock.h"
#include "engine/http/HttpMulti.h"
#include "protocol/EndpointConfig.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace pixora::bots {

// Runs the bots for the chosen time against one server, then checks what the
// server holds against what each bot was told, and reports both. While they
// play, the bots are shared among worker threads (bot i on worker i mod N),
// each with its own clock, polling only the bots with requests under way;
// the checks run on the calling thread once the workers are done. The bots
// of a worker share one pool of kept-alive connections unless each is to
// keep its own (three descriptors or more a bot: 10,000 bots would pass the
// usual open-file limits).
class BotSwarm {
public:
    BotSwarm(BotOptions options, EndpointConfig endpoints);

    // 0 when the checks passed, 1 when they did not, 2 when no bot could play.
    int Run(std::ostream& out);

private:
    // Polls every bot's transfers (and ticks the bots when tick is set) until
    // done says so or realSeconds have passed; false on the time limit.
    bool Pump(double realSeconds, const std::function<bool()>& done, bool tick);
    // Pump on every worker at once, each over its own bots, until the time
    // is up or (with untilIdle) until its bots have nothing under way.
    void PumpOnWorkers(double realSeconds, bool tick, bool untilIdle);
    // One round over the bots of `worker` (every bot for -1).
    void Round(int worker, double now, double last, bool tick);
    // The checks' view of each bot, from one round of reads: the map's mined
    // pixels, every bot's counters, the mined pixels again. A bot whose
    // minings ended between the two reads of the pixels is read again.
    SwarmCheck::Result Verify(std::ostream& out);

    BotOptions options;
    EndpointConfig endpoints;
    int workers = 1;
    // One clock per worker; bot i keeps the time of worker i mod workers.
    std::vector<std::unique_ptr<Clock>> clocks;
    // With shared connections, one multi handle per worker for its bots.
    std::vector<std::shared_ptr<HttpMulti>> multis;
    LatencyBook book;
    std::vector<std::unique_ptr<Bot>> bots;
    double startedAt = 0;
};

} // namespace pixora::bots
