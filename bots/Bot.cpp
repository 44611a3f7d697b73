/*
 * Plays one simulated client as a state machine: Tick sends what is due by the game clock, and the
 * answers' callbacks change the state that the next Tick reads. The first Tick registers, a good
 * answer leads to Validate and then LoadMap, and the first map with a size above zero sets
 * playing, after which the timers drive the requests. Every request goes through Call, which times
 * it into the latency book. The counters come from the server but are lowered locally by soil
 * taps, so countersFromServer tells whether a zero can be acted on.
 */
#include "bots/Bot.h"

#include "bots/LatencyBook.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "protocol/EndpointTable.h"
#include "protocol/records/MapDataBody.h"
#include "protocol/records/MapDataJSON.h"
#include "protocol/records/MapStringSplit.h"
#include "protocol/records/MinePixelBody.h"
#include "protocol/records/MinePixelData.h"
#include "protocol/records/MineTimerBody.h"
#include "protocol/records/MinedPixelsBody.h"
#include "protocol/records/SyncDataBody.h"
#include "protocol/records/User.h"
#include "protocol/records/UserIdBody.h"
#include "protocol/records/UserJsonReq.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace pixora::bots {
namespace {

// Endpoint numbers of the game's endpoint table.
enum : int {
    validateEndpoint = 1,
    registerEndpoint = 7,
    fullMapEndpoint = 9,
    syncEndpoint = 13,
    minedPixelsEndpoint = 14,
    mineEndpoint = 18,
    reduceEndpoint = 19,
    rewardsEndpoint = 20,
    bonusEndpoint = 21,
    jamTimerEndpoint = 22,
};

constexpr int soil = 1;
constexpr int fruit = 2;
constexpr int maxFruits = 24;
constexpr double bonusCooldown = 15 * 60;

// The last part of an address: the endpoint's name in the report.
std::string EndpointName(const std::string& address) {
    size_t slash = address.find_last_of('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

// Real time from the steady clock, not game time, so the time scale does not stretch or shrink the
// latencies.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// endpoints, clock and book are kept as references and have to outlive the bot. transport is
// declared before layer in the class because layer is built on it.
Bot::Bot(int number, const std::string& namePrefix, const EndpointConfig& endpoints, const Clock& clock,
         HttpSettings settings, LatencyBook& book, uint64_t seed, std::shared_ptr<HttpMulti> shared)
    : number(number), name(namePrefix + std::to_string(number)), endpoints(endpoints), clock(clock),
      book(book), transport(clock, std::move(settings), std::move(shared)), layer(transport, clock),
      random(seed) {}

double Bot::Time() const {
    return clock.Time();
}

double Bot::Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

// Wraps both callbacks so that the latency is recorded before they run; the time they take is thus
// not counted. Either callback may be null.
template <class Answer>
void Bot::Call(std::optional<RequestOptions> options, std::function<void(std::shared_ptr<Answer>)> ok,
               std::function<void(const RequestError&)> fail) {
    if (!options)
        return;
    const std::string what = EndpointName(options->address);
    const auto started = std::chrono::steady_clock::now();
    LatencyBook* record = &book;
    auto success = [record, what, started, ok = std::move(ok)](std::shared_ptr<Answer> answer) {
        record->Record(what, MillisecondsSince(started), 200);
        if (ok)
            ok(std::move(answer));
    };
    auto failure = [record, what, started, fail = std::move(fail)](const RequestError& error) {
        record->Record(what, MillisecondsSince(started), error.status, error.message);
        if (fail)
            fail(error);
    };
    // The answer is asked for as a string with dropAnswer set, and ok gets a null pointer, so a
    // callback for Dropped must not look at its argument.
    if constexpr (std::is_same_v<Answer, Dropped>) {
        options->dropAnswer = true;
        auto empty = [success](std::shared_ptr<std::string>) { success(nullptr); };
        if (options->method == HttpMethod::Get)
            layer.Get<std::string>(std::move(*options), alive, std::move(empty), std::move(failure));
        else
            layer.Post<std::string>(std::move(*options), alive, std::move(empty), std::move(failure));
    } else if (options->method == HttpMethod::Get) {
        layer.Get<Answer>(std::move(*options), alive, std::move(success), std::move(failure));
    } else {
        layer.Post<Answer>(std::move(*options), alive, std::move(success), std::move(failure));
    }
}

// Each timer is set from now before its action is sent, so a late step shifts the rhythm instead
// of causing a burst: a sync due at 10 but stepped at 10.4 is next due at 13.4.
double Bot::Tick(double now) {
    constexpr double never = std::numeric_limits<double>::infinity();
    if (!started) {
        started = true;
        Register();
        return never;
    }
    // After a 429 at game time 50 with a draw of 2, nextRegister is 52: a step at 51 only returns
    // 52, and the step at 52 clears the field and registers again.
    if (nextRegister >= 0 && !stopped) {
        if (now < nextRegister)
            return nextRegister;
        nextRegister = -1;
        Register();
        return never;
    }
    if (!playing || stopped)
        return never;
    if (now >= nextSync) {
        nextSync = now + 3.0;
        Sync();
    }
    if (now >= nextMap) {
        nextMap = now + 60.0;
        LoadMap();
    }
    if (now >= nextRewards) {
        nextRewards = now + Uniform(8, 12);
        Rewards();
        if (counters.jam < 8)
            JamTimer();
    }
    if (now >= nextTap) {
        nextTap = now + Uniform(3, 8);
        Tap();
    }
    if (nextReduce >= 0 && now >= nextReduce) {
        nextReduce = -1;
        Reduce();
    }
    // A zero reached by the bot's own taps does not count here: MineAt clears countersFromServer,
    // and a later answer with counters has to confirm the zero. nextBonus starts at 0, so the
    // first confirmed zero claims at once.
    if (counters.jam == 0 && countersFromServer && now >= nextBonus) {
        nextBonus = now + bonusCooldown;
        ClaimBonus();
    }
    double next = std::min({nextSync, nextMap, nextRewards, nextTap});
    if (nextReduce >= 0)
        next = std::min(next, nextReduce);
    // nextBonus counts only while a claim is possible. Otherwise its old value, once past, would
    // be the minimum and wake the bot again at once, round after round.
    if (counters.jam == 0 && countersFromServer)
        next = std::min(next, nextBonus);
    return next;
}

void Bot::Register() {
    auto options = EndpointTable::Options(registerEndpoint, endpoints);
    if (!options)
        return;
    options->address = endpoints.paths.registration;
    options->Body(UserJsonReq{name, "bot-password-" + std::to_string(number), name + "@bots.test"});
    Call<User>(
        std::move(options),
        [this](std::shared_ptr<User> user) {
            if (user->token.empty() || !user->rewards) {
                failed = true;
                return;
            }
            id = user->id;
            start = *user->rewards;
            TakeCounters(start);
            layer.Headers().Set("Authorization", "Bearer " + user->token);
            Validate();
        },
        [this](const RequestError& error) {
            // Registrations beyond the server's rate are put off, as a person
            // would try again a moment later.
            if (error.status == 429) {
                nextRegister = clock.Time() + Uniform(1, 3);
                return;
            }
            failed = true;
            Log::Warning(name + ": registration refused: " + error.message + " " + error.body);
        });
}

void Bot::Validate() {
    Call<User>(
        EndpointTable::Options(validateEndpoint, endpoints),
        [this](std::shared_ptr<User> user) {
            mapId = user->loc_map_id;
            LoadMap();
        },
        [this](const RequestError&) { failed = true; });
}

void Bot::LoadMap() {
    auto options = EndpointTable::Options(fullMapEndpoint, endpoints);
    if (options)
        options->Body(MapDataBody{mapId});
    Call<MapDataJSON>(std::move(options), [this](std::shared_ptr<MapDataJSON> map) {
        rows = map->x_size;
        columns = map->y_size;
        TakeMap(map->data);
        if (!playing && rows > 0 && columns > 0) {
            playing = true;
            row = 1 + static_cast<int>(random() % static_cast<uint64_t>(std::max(1, rows - 1)));
            column = 1 + static_cast<int>(random() % static_cast<uint64_t>(std::max(1, columns - 1)));
            // The map has just come, so the first playing Tick need not fetch it again.
            nextMap = clock.Time() + 60.0;
        }
    });
}

void Bot::TakeMap(const std::string& data) {
    if (!data.empty())
        MapStringSplit::Split(data, cells);
}

void Bot::TakeCounters(const UserRewards& rewards) {
    counters = rewards;
    countersFromServer = true;
}

// The answer (the map and every player on it: some 1.3 MB at 10,000 players,
// 170 KB compressed) is dropped unread. The bot knows the map from the full
// map each minute and its counters from its rewards; decoding it every three
// seconds would make the bots, not the server, what a run measures.
void Bot::Sync() {
    // A step to a neighbouring cell, as the avatar walks.
    row = std::clamp(row + static_cast<int>(random() % 3) - 1, 1, std::max(1, rows - 1));
    // The step is -1, 0 or 1, and a bot at column 1 that draws -1 stays there. The max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    column = std::clamp(column + static_cast<int>(random() % 3) - 1, 1, std::max(1, columns - 1));
    auto options = EndpointTable::Options(syncEndpoint, endpoints);
    if (options)
        options->Body(SyncDataBody{mapId, row, column});
    Call<Dropped>(std::move(options), nullptr);
}

// If one cell in 100 matches, all 64 probes miss about half the time (0.99 to the 64th is 0.53),
// and the walk then finds the lowest untried match. Only the walk can show that none is left.
int Bot::PickCell(int32_t value) {
    if (cells.empty())
        return -1;
    // Random probes first (a big map has plenty of soil), then a walk.
    for (int probe = 0; probe < 64; ++probe) {
        int cell = static_cast<int>(random() % cells.size());
        if (cells[static_cast<size_t>(cell)] == value && !tried.count(cell))
            return cell;
    }
    for (size_t cell = 0; cell < cells.size(); ++cell)
        if (cells[cell] == value && !tried.count(static_cast<int>(cell)))
            return static_cast<int>(cell);
    return -1;
}

void Bot::Tap() {
    // One tap in four goes for fruit while the bot holds fewer than 24. It needs no jam, and with
    // no fruit cell left the tap falls through to soil.
    if (counters.fruit < maxFruits && Uniform(0, 1) < 0.25) {
        int cell = PickCell(fruit);
        if (cell >= 0)
            return MineAt(cell, true);
    }
    if (counters.jam <= 0)
        return;
    int cell = PickCell(soil);
    if (cell >= 0)
        MineAt(cell, false);
}

void Bot::MineAt(int cell, bool isFruit) {
    // Marked before the answer, so a cell is tapped once at most, even if the request fails.
    tried.insert(cell);
    // Cells are numbered row by row: with 50 columns, cell 123 is x 2, y 23.
    const int x = cell / columns;
    const int y = cell % columns;
    auto options = EndpointTable::Options(mineEndpoint, endpoints);
    if (options)
        options->Body(MinePixelBody{id, mapId, x, y});
    if (!isFruit) {
        // Taken off at once, so that taps do not outrun the jams while answers are on their way. A
        // failed tap is not given back here; the next answer with counters sets the number right.
        --counters.jam;
        countersFromServer = false;
    }
    Call<MinePixelData>(
        std::move(options),
        [this, x, y](std::shared_ptr<MinePixelData> a) {
            // A fruit cell answers at once with its fruits; a soil cell starts a mining.
            if (!a->mining) {
                const bool gotFruit = a->content && a->content->reward && a->content->reward->name == "Fruit";
                if (gotFruit)
                    fruitsCollected += std::max(0, a->content->quantity);
                return;
            }
            // Only an answer that reports a mining gets here, so mines holds what the server
            // acknowledged, not what was tapped.
            mines.push_back({x, y});
            // The game fetches the mined pixels after every mine answer.
            FetchMinedPixels(nullptr);
            if (!a->queued && Uniform(0, 1) < 0.4)
                nextReduce = clock.Time() + Uniform(5, 20);
        },
        [this, isFruit](const RequestError& error) {
            // Status 0 means no answer came, so the server may have given the fruit all the same;
            // the final check gets the count.
            if (isFruit && error.status == 0)
                ++unansweredGains;
        });
}

void Bot::Reduce() {
    auto options = EndpointTable::Options(reduceEndpoint, endpoints);
    // The cast cuts off the fraction, so the value is 3 to 11.
    if (options)
        options->Body(MineTimerBody{id, static_cast<int32_t>(Uniform(3, 12))});
    Call<Dropped>(std::move(options), [this](std::shared_ptr<Dropped>) { FetchMinedPixels(nullptr); });
}

void Bot::ClaimBonus() {
    auto options = EndpointTable::Options(bonusEndpoint, endpoints);
    if (options)
        options->Body(UserIdBody{id});
    Call<UserRewards>(
        std::move(options),
        [this](std::shared_ptr<UserRewards> rewards) {
            ++bonuses;
            TakeCounters(*rewards);
        },
        [this](const RequestError& error) {
            if (error.status == 0)
                ++unansweredGains;
        });
}

void Bot::Rewards() {
    FetchRewards([this](std::shared_ptr<UserRewards> rewards) { TakeCounters(*rewards); });
}

void Bot::JamTimer() {
    Call<Dropped>(EndpointTable::Options(jamTimerEndpoint, endpoints), nullptr);
}

// On failure done is not called, so a caller has to tell it by the result it never got.
void Bot::FetchMinedPixels(std::function<void(std::shared_ptr<MinedPixelsOnMap>)> done) {
    auto options = EndpointTable::Options(minedPixelsEndpoint, endpoints);
    if (options)
        options->Body(MinedPixelsBody{mapId});
    if (!done)
        return Call<Dropped>(std::move(options), nullptr);
    Call<MinedPixelsOnMap>(std::move(options), std::move(done));
}

void Bot::FetchRewards(std::function<void(std::shared_ptr<UserRewards>)> done) {
    auto options = EndpointTable::Options(rewardsEndpoint, endpoints);
    if (options)
        options->Body(UserIdBody{id});
    Call<UserRewards>(std::move(options), std::move(done));
}

} // namespace pixora::bots
