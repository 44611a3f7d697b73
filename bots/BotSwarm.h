#pragma once

#include "bots/Bot.h"
#include "bots/BotOptions.h"
#include "bots/BotWorker.h"
#include "bots/LatencyBook.h"
#include "bots/SwarmCheck.h"
#include "protocol/EndpointConfig.h"

#include <memory>
#include <ostream>
#include <vector>

namespace pixora::bots {

// Runs the bots for the chosen time against one server, then checks what the
// server holds against what each bot was told, and reports both. The bots
// are shared among worker threads (bot i on worker i mod N), each moved on
// by the events of its own sockets and timers (BotWorker); the checks are
// made on the calling thread between the workers' rounds of reads. The bots
// of a worker share one pool of kept-alive connections unless each is to
// keep its own (three descriptors or more a bot: 10,000 bots would pass the
// usual open-file limits).
class BotSwarm {
public:
    BotSwarm(BotOptions options, EndpointConfig endpoints);

    // 0 when the checks passed, 1 when they did not, 2 when no bot could play.
    int Run(std::ostream& out);

private:
    // Every worker at once on its own bots until the time is up or (with
    // untilIdle) until its bots have nothing under way.
    void RunWorkers(double realSeconds, bool play, bool untilIdle);
    // The checks' view of each bot, from one round of reads: the map's mined
    // pixels, every bot's counters, the mined pixels again. A bot whose
    // minings ended between the two reads of the pixels is read again.
    SwarmCheck::Result Verify(std::ostream& out);

    BotOptions options;
    EndpointConfig endpoints;
    LatencyBook book;
    // Before the bots, so they outlive them: a bot keeps its worker's clock
    // and its transport leaves the worker's handle when it goes.
    std::vector<std::unique_ptr<BotWorker>> workers;
    std::vector<std::unique_ptr<Bot>> bots;
};

} // namespace pixora::bots
