#pragma once

#include "bots/SocketLoop.h"
#include "bots/WakeQueue.h"
#include "engine/Clock.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pixora {
class HttpMulti;
}

namespace pixora::bots {

class Bot;

// One worker thread's share of the bots, moved on by events alone: a bot
// steps when its next action is due (a sync, a tap, a retry waiting in its
// transport) or when one of its transfers has finished, and the thread
// sleeps in its socket loop in between. An idle bot costs nothing between
// its actions, however many there are. The worker has its own clock and
// handles; workers share nothing but the latency book.
class BotWorker {
public:
    explicit BotWorker(double timeScale);
    BotWorker(const BotWorker&) = delete;
    BotWorker& operator=(const BotWorker&) = delete;

    const Clock& GetClock() const { return clock; }
    // The handle whose pool of kept-alive connections the worker's bots
    // share (made on first use): at most `idle` idle ones kept, at most
    // `open` open at once (0: no limit).
    std::shared_ptr<HttpMulti> SharedMulti(long idle, long open);
    // A handle of its own, for a bot that keeps its own connections.
    std::shared_ptr<HttpMulti> NewMulti();
    // The bot (its transport on one of this worker's handles) joins
    // `joinDelay` real seconds after Begin.
    void Add(Bot& bot, double joinDelay);
    // The bots join from `startedAt` (real seconds, SocketLoop::Now).
    void Begin(double startedAt);

    // Moves the bots on until `until` (real seconds), or, with untilIdle,
    // until none has a request under way. With `play` the bots play; without
    // they only take their answers.
    void Run(double until, bool play, bool untilIdle);
    // No bot of the worker has a request under way.
    bool Idle() const;

private:
    void Watch(HttpMulti& multi);
    // Takes the bot's answers and, when playing, lets it act; then asks to be
    // woken when its next step is due.
    void Step(size_t bot, bool play);

    Clock clock;
    double now = 0;
    std::vector<std::shared_ptr<HttpMulti>> multis;
    std::shared_ptr<HttpMulti> shared;
    // After the handles, so it goes first and unhooks itself from them.
    SocketLoop loop;
    std::vector<Bot*> bots;
    std::vector<double> joinDelays;
    std::unordered_map<const void*, size_t> byTransport;
    WakeQueue due;
    // Bots with a finished transfer to take, each once.
    std::vector<size_t> ready;
    std::vector<char> isReady;
};

} // namespace pixora::bots
