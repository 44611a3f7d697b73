#pragma once

#include "engine/http/HttpTransport.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/UserRewards.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pixora {
class Clock;
}

namespace pixora::bots {

class LatencyBook;

// One bot player with a connection pool of its own (or its worker's), as one
// game client has: it registers, validates, loads its map, then plays like a
// player until told to stop: a sync every 3 s while it walks, the full map
// every 60 s, a tap on a soil cell every few seconds while it holds jams (and
// the mined-pixels fetch the game makes after each mine answer), fruits
// collected, the tap-tap reduction now and then, the jam bonus when it runs
// out, and its rewards and jam timer looked at from time to time. It sends
// what the game sends, with the game's headers, but reads only the answers
// it uses: syncs, mined pixels, jam timers and tap-tap answers are dropped
// undecoded. It keeps what the server acknowledged, for the checks at the end.
class Bot {
public:
    struct Acknowledged {
        int x = 0;
        int y = 0;
    };

    // With `shared`, the bot's requests go through that multi handle (and
    // its pool of connections), which its owner moves on.
    Bot(int number, const std::string& namePrefix, const EndpointConfig& endpoints, const Clock& clock,
        HttpSettings settings, LatencyBook& book, uint64_t seed, std::shared_ptr<HttpMulti> shared = nullptr);

    // One step at game time now (seconds): sends what is due. Returns the
    // game time of its next step; infinity while nothing is due until an
    // answer comes (or after Stop).
    double Tick(double now);
    // Sends nothing new from now on.
    void Stop() { stopped = true; }
    HttpTransport& Transport() { return transport; }
    // Game time on this bot's clock.
    double Time() const;
    bool Idle() const { return transport.Pending() == 0; }

    bool Playing() const { return playing; }
    bool Failed() const { return failed; }
    int Id() const { return id; }
    int MapId() const { return mapId; }
    const std::string& Name() const { return name; }
    const std::vector<Acknowledged>& Mines() const { return mines; }
    // Counters when the account was made; fruits collected; jam bonuses got.
    const UserRewards& Start() const { return start; }
    int FruitsCollected() const { return fruitsCollected; }
    int Bonuses() const { return bonuses; }
    // Jam bonuses and fruit taps that ended in a network failure.
    int UnansweredGains() const { return unansweredGains; }

    // Calls for the checks: the mined pixels of the bot's map and its
    // counters. Without `done` the mined pixels are fetched as the game does
    // after a mine answer, and their answer is dropped unread.
    void FetchMinedPixels(std::function<void(std::shared_ptr<MinedPixelsOnMap>)> done);
    void FetchRewards(std::function<void(std::shared_ptr<UserRewards>)> done);

private:
    // The answer type of calls whose answer the bot drops undecoded: the
    // game reads it, the bot has no use for it.
    struct Dropped {};
    template <class Answer>
    void Call(std::optional<RequestOptions> options, std::function<void(std::shared_ptr<Answer>)> ok,
              std::function<void(const RequestError&)> failed = nullptr);
    void Register();
    void Validate();
    void LoadMap();
    void Sync();
    void Tap();
    void MineAt(int cell, bool fruit);
    void Reduce();
    void ClaimBonus();
    void Rewards();
    void JamTimer();
    void TakeMap(const std::string& data);
    void TakeCounters(const UserRewards& rewards);
    // A cell holding value, not yet tried by this bot; -1 when none is found.
    int PickCell(int32_t value);
    double Uniform(double low, double high);

    int number;
    std::string name;
    const EndpointConfig& endpoints;
    const Clock& clock;
    LatencyBook& book;
    HttpTransport transport;
    RequestLayer layer;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::mt19937_64 random;

    bool started = false;
    bool playing = false;
    bool stopped = false;
    bool failed = false;
    int id = 0;
    int mapId = 0;
    int rows = 0;
    int columns = 0;
    std::vector<int32_t> cells;
    std::set<int> tried;
    int row = 1;
    int column = 1;
    UserRewards counters;
    // Whether counters are the server's word, not lessened by the bot's own
    // taps since: the bonus is asked for only when the server says no jam is
    // left (it gives jams back from fruits meanwhile).
    bool countersFromServer = true;
    UserRewards start;
    int fruitsCollected = 0;
    int bonuses = 0;
    int unansweredGains = 0;
    std::vector<Acknowledged> mines;
    double nextSync = 0;
    double nextMap = 0;
    double nextTap = 0;
    double nextRewards = 0;
    double nextReduce = -1;
    double nextBonus = 0;
    // When a registration the server put off (429) is sent again; -1: none.
    double nextRegister = -1;
};

} // namespace pixora::bots
