/*
 * Sets up the workers and their bots, runs the play, and then compares what the bots were told
 * with what the server holds. The run goes in phases: timed play, Stop, a wait for the answers
 * still out, the latency report, and the reads and checks of Verify. Worker threads exist only
 * inside RunWorkers, which joins them, so between its calls the calling thread can read and use
 * the bots without locks.
 */
#include "bots/BotSwarm.h"

#include <algorithm>
#include <random>
#include <set>
#include <thread>

namespace pixora::bots {
namespace {

// A bot's minings among the mined pixels: cell and whether it has ended.
std::set<std::tuple<int, int, bool>> Minings(const std::vector<MinePixelData>& pixels, int userId) {
    // A set, so the order of the pixels does not matter. A mining at 4, 7 that ends between two
    // reads changes its flag and makes the two sets differ.
    std::set<std::tuple<int, int, bool>> own;
    for (const MinePixelData& p : pixels)
        if (p.user_id == userId)
            own.emplace(p.x, p.y, p.mining);
    return own;
}

} // namespace

BotSwarm::BotSwarm(BotOptions options, EndpointConfig endpoints)
    : options(std::move(options)), endpoints(std::move(endpoints)) {
    // Never more workers than bots: 32 threads for 20 bots give 20 workers. The inner max keeps
    // the clamp's bounds in order when there are no bots.
    const int count = std::clamp(this->options.threads, 1, std::max(1, this->options.bots));
    for (int w = 0; w < count; ++w)
        workers.push_back(std::make_unique<BotWorker>(this->options.timeScale));
    // At most one idle kept-alive connection per bot of the worker, as the
    // players would hold; the connections open at once shared among the workers.
    const long perWorker = (this->options.bots + count - 1) / count;
    // A limit of 8000 over 4 workers gives 2000 each. The result is held at 1 or more because a
    // limit of 3 over 4 workers would divide to 0, which means no limit.
    const long openPerWorker =
        this->options.maxConnections > 0 ? std::max(1L, this->options.maxConnections / count) : 0;
    // All bot seeds are drawn from this one in bot order, so a nonzero option gives the bots the
    // same seeds in the next run.
    uint64_t seed = this->options.seed ? this->options.seed : std::random_device{}();
    std::mt19937_64 seeds(seed);
    // Names of this run only, so any server (one that has seen earlier runs) takes them.
    const std::string prefix = "bot" + std::to_string(seeds() % 1000000) + "n";
    HttpSettings settings;
    settings.timeoutMs = this->options.timeoutMs;
    settings.connectTimeoutMs = 10000;
    settings.reuseConnections = this->options.keepAlive;
    // With 20 bots and a ramp of 10 s, bot 5 joins at 2.5 s; a negative ramp counts as 0.
    const double ramp = std::max(0.0, this->options.rampSeconds);
    for (int i = 0; i < this->options.bots; ++i) {
        BotWorker& worker = *workers[static_cast<size_t>(i % count)];
        auto multi =
            this->options.connectionPerBot ? worker.NewMulti() : worker.SharedMulti(perWorker, openPerWorker);
        bots.push_back(std::make_unique<Bot>(i, prefix, this->endpoints, worker.GetClock(), settings, book,
                                             seeds(), std::move(multi)));
        // Bot i joins at i / count of the ramp.
        worker.Add(*bots.back(), ramp * static_cast<double>(i) / static_cast<double>(this->options.bots));
    }
}

void BotSwarm::RunWorkers(double realSeconds, bool play, bool untilIdle) {
    const double until = SocketLoop::Now() + realSeconds;
    std::vector<std::thread> threads;
    for (auto& worker : workers)
        threads.emplace_back([&worker, until, play, untilIdle] { worker->Run(until, play, untilIdle); });
    for (std::thread& t : threads)
        t.join();
}

int BotSwarm::Run(std::ostream& out) {
    out << "pixora-bots: " << bots.size() << " bots for " << options.seconds << " s against "
        << options.server
        << (options.keepAlive ? " (kept-alive connections)" : " (a new connection per request)") << "\n";
    const double startedAt = SocketLoop::Now();
    for (auto& worker : workers)
        worker->Begin(startedAt);
    RunWorkers(options.seconds, true, false);
    // Done while no worker thread runs. The wait below is given the request timeout plus 5 s: 35 s
    // for 30000 ms, and 5 s when there is no timeout.
    for (auto& bot : bots)
        bot->Stop();
    // Answers still on their way are waited for (and recorded).
    RunWorkers(std::max(5.0, options.timeoutMs / 1000.0 + 5), false, true);
    size_t playing = 0;
    for (auto& bot : bots)
        playing += bot->Playing() ? 1 : 0;
    out << "\n";
    book.Report(out);
    out << "bots that played: " << playing << " of " << bots.size() << "\n";
    if (playing == 0)
        return 2;
    SwarmCheck::Result result = Verify(out);
    result.Report(out);
    out << "5xx answers: " << book.ServerErrors() << ", network errors: " << book.NetworkErrors() << "\n";
    return result.Passed() ? 0 : 1;
}

SwarmCheck::Result BotSwarm::Verify(std::ostream& out) {
    std::vector<Bot*> pending;
    Bot* reader = nullptr;
    for (auto& bot : bots) {
        if (!bot->Playing())
            continue;
        if (reader && bot->MapId() != reader->MapId()) {
            out << "  " << bot->Name() << " plays on map " << bot->MapId() << ", not checked\n";
            continue;
        }
        reader = reader ? reader : bot.get();
        pending.push_back(bot.get());
    }
    std::vector<SwarmCheck::BotView> views;
    std::vector<MinePixelData> pixels;
    for (int round = 0; round < 5 && !pending.empty(); ++round) {
        std::shared_ptr<MinedPixelsOnMap> before;
        std::shared_ptr<MinedPixelsOnMap> after;
        // One slot a bot: the workers' threads fill them side by side.
        std::vector<std::shared_ptr<UserRewards>> counters(pending.size());
        // The fetch only starts here; RunWorkers brings the answer, and a failed one leaves the
        // pointer null.
        reader->FetchMinedPixels([&](std::shared_ptr<MinedPixelsOnMap> a) { before = std::move(a); });
        RunWorkers(60, false, true);
        // Read between the two pixel fetches: if a bot's minings are the same before and after,
        // its counters belong with them.
        for (size_t k = 0; k < pending.size(); ++k)
            pending[k]->FetchRewards(
                [&counters, k](std::shared_ptr<UserRewards> r) { counters[k] = std::move(r); });
        RunWorkers(60, false, true);
        reader->FetchMinedPixels([&](std::shared_ptr<MinedPixelsOnMap> a) { after = std::move(a); });
        RunWorkers(60, false, true);
        if (!before || !after) {
            out << "  the mined pixels could not be read for the checks\n";
            break;
        }
        pixels = after->pixels;
        std::vector<Bot*> again;
        for (size_t k = 0; k < pending.size(); ++k) {
            Bot* bot = pending[k];
            // A bot without counters, or with a mining that changed in between, waits for the next
            // of at most five rounds.
            if (!counters[k] || Minings(before->pixels, bot->Id()) != Minings(after->pixels, bot->Id())) {
                again.push_back(bot);
                continue;
            }
            SwarmCheck::BotView view;
            view.name = bot->Name();
            view.id = bot->Id();
            view.start = bot->Start();
            for (const Bot::Acknowledged& a : bot->Mines())
                view.acknowledged.push_back({a.x, a.y});
            view.fruitsCollected = bot->FruitsCollected();
            view.bonuses = bot->Bonuses();
            view.unansweredGains = bot->UnansweredGains();
            view.final = *counters[k];
            views.push_back(std::move(view));
        }
        pending = std::move(again);
    }
    // These have no view, so the check neither passes nor fails them.
    if (!pending.empty())
        out << "  " << pending.size() << " bots could not be read consistently and are not checked\n";
    return SwarmCheck::Run(views, pixels);
}

} // namespace pixora::bots
