#include "bots/BotSwarm.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace pixora::bots {
namespace {

double RealNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A bot's minings among the mined pixels: cell and whether it has ended.
std::set<std::tuple<int, int, bool>> Minings(const std::vector<MinePixelData>& pixels, int userId) {
    std::set<std::tuple<int, int, bool>> own;
    for (const MinePixelData& p : pixels)
        if (p.user_id == userId)
            own.emplace(p.x, p.y, p.mining);
    return own;
}

} // namespace

BotSwarm::BotSwarm(BotOptions options, EndpointConfig endpoints)
    : options(std::move(options)), endpoints(std::move(endpoints)) {
    workers = std::clamp(this->options.threads, 1, std::max(1, this->options.bots));
    for (int w = 0; w < workers; ++w) {
        clocks.push_back(std::make_unique<Clock>());
        clocks.back()->SetScale(TimeScale{this->options.timeScale, 0});
        // At most one idle kept-alive connection per bot of the worker, as
        // the players would hold.
        const long perWorker = (this->options.bots + workers - 1) / workers;
        multis.push_back(this->options.connectionPerBot ? nullptr : std::make_shared<HttpMulti>(perWorker));
    }
    uint64_t seed = this->options.seed ? this->options.seed : std::random_device{}();
    std::mt19937_64 seeds(seed);
    // Names of this run only, so any server (one that has seen earlier runs) takes them.
    const std::string prefix = "bot" + std::to_string(seeds() % 1000000) + "n";
    HttpSettings settings;
    settings.timeoutMs = this->options.timeoutMs;
    settings.connectTimeoutMs = 10000;
    settings.reuseConnections = this->options.keepAlive;
    for (int i = 0; i < this->options.bots; ++i)
        bots.push_back(std::make_unique<Bot>(i, prefix, this->endpoints,
                                             *clocks[static_cast<size_t>(i % workers)], settings, book,
                                             seeds(), multis[static_cast<size_t>(i % workers)]));
}

void BotSwarm::Round(int worker, double now, double last, bool tick) {
    const size_t count = bots.size();
    const size_t first = worker < 0 ? 0 : static_cast<size_t>(worker);
    const size_t step = worker < 0 ? 1 : static_cast<size_t>(workers);
    for (size_t w = first; w < clocks.size(); w += worker < 0 ? 1 : clocks.size()) {
        clocks[w]->BeginFrame(now - last);
        clocks[w]->EndFrame();
        if (multis[w])
            multis[w]->Perform();
    }
    const double ramp = std::max(0.0, options.rampSeconds);
    for (size_t i = first; i < count; i += step) {
        Bot& bot = *bots[i];
        // Bot i joins at i / count of the ramp.
        if (tick && now - startedAt >= ramp * static_cast<double>(i) / static_cast<double>(count))
            bot.Tick(bot.Time());
        // An idle bot's transport has nothing to do: polling it would only
        // cost the bots' CPU.
        if (!bot.Idle())
            bot.Transport().Poll();
    }
}

bool BotSwarm::Pump(double realSeconds, const std::function<bool()>& done, bool tick) {
    const double until = RealNow() + realSeconds;
    double last = RealNow();
    while (!done()) {
        const double now = RealNow();
        if (now >= until)
            return false;
        Round(-1, now, last, tick);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void BotSwarm::PumpOnWorkers(double realSeconds, bool tick, bool untilIdle) {
    const double until = RealNow() + realSeconds;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([this, w, until, tick, untilIdle] {
            double last = RealNow();
            for (;;) {
                const double now = RealNow();
                if (now >= until)
                    return;
                Round(w, now, last, tick);
                last = now;
                if (untilIdle) {
                    bool idle = true;
                    for (size_t i = static_cast<size_t>(w); i < bots.size() && idle;
                         i += static_cast<size_t>(workers))
                        idle = bots[i]->Idle();
                    if (idle)
                        return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    for (std::thread& t : threads)
        t.join();
}

int BotSwarm::Run(std::ostream& out) {
    out << "pixora-bots: " << bots.size() << " bots for " << options.seconds << " s against "
        << options.server
        << (options.keepAlive ? " (kept-alive connections)" : " (a new connection per request)") << "\n";
    startedAt = RealNow();
    PumpOnWorkers(options.seconds, true, false);
    for (auto& bot : bots)
        bot->Stop();
    // Answers still on their way are waited for (and recorded).
    PumpOnWorkers(std::max(5.0, options.timeoutMs / 1000.0 + 5), false, true);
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
        std::map<Bot*, std::shared_ptr<UserRewards>> counters;
        reader->FetchMinedPixels([&](std::shared_ptr<MinedPixelsOnMap> a) { before = std::move(a); });
        Pump(
            60, [&] { return before != nullptr; }, false);
        for (Bot* bot : pending)
            bot->FetchRewards(
                [&counters, bot](std::shared_ptr<UserRewards> r) { counters[bot] = std::move(r); });
        Pump(
            60, [&] { return counters.size() == pending.size(); }, false);
        reader->FetchMinedPixels([&](std::shared_ptr<MinedPixelsOnMap> a) { after = std::move(a); });
        Pump(
            60, [&] { return after != nullptr; }, false);
        if (!before || !after) {
            out << "  the mined pixels could not be read for the checks\n";
            break;
        }
        pixels = after->pixels;
        std::vector<Bot*> again;
        for (Bot* bot : pending) {
            auto it = counters.find(bot);
            if (it == counters.end() ||
                Minings(before->pixels, bot->Id()) != Minings(after->pixels, bot->Id())) {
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
            view.final = *it->second;
            views.push_back(std::move(view));
        }
        pending = std::move(again);
    }
    if (!pending.empty())
        out << "  " << pending.size() << " bots could not be read consistently and are not checked\n";
    return SwarmCheck::Run(views, pixels);
}

} // namespace pixora::bots
