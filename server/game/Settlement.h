#pragma once

#include "server/game/GameContext.h"
#include "server/game/Player.h"
#include "server/store/Store.h"

#include <map>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace pixora::server {

// Settles on read: minings that ended are given their rewards, in the order
// they ended, with jam regeneration worked out in between, the moment anyone
// looks at the map or the player they concern. No background thread runs.
class Settlement {
public:
    explicit Settlement(GameContext& context) : context(context) {}

    // Settles everything of the player that ended by `now` (writer only).
    void SettlePlayer(StoreSession& session, Player& player, double now);
    // Settles those of `minings` (the player's unsettled ones, in the order
    // they run) that ended by `now`; `maps` keeps the maps read meanwhile,
    // with the totals the draws took from them.
    void SettleMinings(StoreSession& session, Player& player, std::span<Mining> minings,
                       std::map<int, GameMap>& maps, double now);
    // Settles every player with minings on the map that ended by `now`, but
    // for those whose row another request holds (it settles them itself);
    // nothing when another request holds the map (the next read settles).
    void SettleMap(StoreSession& session, int mapId, double now);
    // The player as of `now`. On the writer everything due is settled (from
    // `unsettled` when given: the player's unsettled minings, read after the
    // player's row was locked); on a reader (where nothing is due) only jam
    // regeneration is worked out, which needs no write: it follows from the
    // stored cycle start.
    std::optional<Player> LoadPlayer(StoreSession& session, int userId, double now,
                                     std::vector<Mining>* unsettled = nullptr);

    // Runs fn(session) on a snapshot where nothing of the map (0 = none) or
    // the player waits to be settled: on a reader when nothing does, else on
    // the writer after settling. Without a map, a player whose row another
    // request holds is not waited for: that request settles the player
    // (every write of a player does), and fn reads the last committed state,
    // so a read of a player never queues behind a locked write.
    template <class F> auto Settled(int mapId, int userId, double now, F&& fn) {
        using Result = std::invoke_result_t<F&, StoreSession&>;
        std::optional<Result> result =
            context.store.Read([&](StoreSession& session) -> std::optional<Result> {
                if (session.pixels.HasDue(mapId, userId, now))
                    return std::nullopt;
                return fn(session);
            });
        if (result)
            return std::move(*result);
        if (mapId == 0) {
            result = context.store.WriteLocked([&](StoreSession& session) -> std::optional<Result> {
                if (!session.users.Lock(userId, RowLock::SkipLocked))
                    return std::nullopt;
                SettleDue(session, 0, userId, now);
                return fn(session);
            });
            if (result)
                return std::move(*result);
            return context.store.Read([&](StoreSession& session) { return fn(session); });
        }
        return context.store.WriteLocked([&](StoreSession& session) {
            SettleDue(session, mapId, userId, now);
            return fn(session);
        });
    }

    void SettleDue(StoreSession& session, int mapId, int userId, double now);

    // Settles what ended on the map by `now`, in a short write of its own
    // that holds no player, unless another request holds the map: that one
    // settles every player it finds due, so requests need not queue for the
    // map one by one. With `wait` it then waits for that request to commit.
    void SettleOnMap(int mapId, bool wait, double now);
    // Settles the player's own minings that ended by `now`, in a short write
    // of its own, so that the request that needs them does not hold the
    // player while it waits for the map.
    void SettleOwn(int userId, double now);

private:
    GameContext& context;
};

} // namespace pixora::server
