/*
 * Moves a set of bots on one thread: each round steps the bots whose transfers have finished and
 * those whose time has come, then sleeps until the next due time or socket event. One index stands
 * for a bot in bots, joinDelays, isReady and due. The order is handle, Add, Begin, Run, as Begin
 * sets the first wake-ups.
 */
#include "bots/BotWorker.h"

#include "bots/Bot.h"
#include "engine/http/HttpMulti.h"

#include <algorithm>

namespace pixora::bots {

BotWorker::BotWorker(double timeScale) {
    clock.SetScale(TimeScale{timeScale, 0});
}

void BotWorker::Watch(HttpMulti& multi) {
    loop.Watch(multi);
    // Only notes the bot; it is stepped later in Run, and isReady keeps it from being listed
    // twice.
    multi.OnFinished([this](const void* transport) {
        auto it = byTransport.find(transport);
        if (it == byTransport.end() || isReady[it->second])
            return;
        isReady[it->second] = 1;
        ready.push_back(it->second);
    });
}

std::shared_ptr<HttpMulti> BotWorker::SharedMulti(long idle, long open) {
    if (!shared) {
        shared = std::make_shared<HttpMulti>(idle, open);
        multis.push_back(shared);
        Watch(*shared);
    }
    return shared;
}

std::shared_ptr<HttpMulti> BotWorker::NewMulti() {
    multis.push_back(std::make_shared<HttpMulti>());
    Watch(*multis.back());
    return multis.back();
}

void BotWorker::Add(Bot& bot, double joinDelay) {
    byTransport[&bot.Transport()] = bots.size();
    bots.push_back(&bot);
    joinDelays.push_back(joinDelay);
    isReady.push_back(0);
    due.Resize(bots.size());
}

void BotWorker::Begin(double startedAt) {
    for (size_t i = 0; i < bots.size(); ++i)
        due.At(i, startedAt + joinDelays[i]);
}

bool BotWorker::Idle() const {
    return std::all_of(bots.begin(), bots.end(), [](const Bot* bot) { return bot->Idle(); });
}

void BotWorker::Step(size_t i, bool play) {
    Bot& bot = *bots[i];
    // Answers are taken first, so Tick sees the state they leave.
    bot.Transport().Poll();
    double next = bot.Transport().NextPoll();
    if (play)
        next = std::min(next, bot.Tick(clock.Time()));
    // At 10 game seconds per real second, a step 5 game seconds ahead is due in 0.5 s. With no
    // next time, no wake-up is set here and a finished transfer has to bring the bot back.
    if (next < WakeQueue::never)
        due.At(i, now + clock.Scale().RealSeconds(std::max(0.0, next - clock.Time())));
}

void BotWorker::Run(double until, bool play, bool untilIdle) {
    // Starts afresh in each call, so the time between two runs is not added to the game clock.
    double last = SocketLoop::Now();
    std::vector<size_t> batch;
    for (;;) {
        now = SocketLoop::Now();
        clock.BeginFrame(now - last);
        clock.EndFrame();
        last = now;
        // Steps may finish or send transfers but note none finished (only the
        // loop does), and a bot due again at once waits for the next round.
        batch.swap(ready);
        for (size_t i : batch)
            isReady[i] = 0;
        size_t i = 0;
        while (due.TakeDue(now, &i))
            batch.push_back(i);
        for (size_t bot : batch)
            Step(bot, play);
        batch.clear();
        if (now >= until || (untilIdle && Idle()))
            return;
        loop.Wait(std::min(until, due.Next()) - now);
    }
}

} // namespace pixora::bots
