#pragma once

#include "server/game/GameContext.h"
#include "server/game/Player.h"
#include "server/store/Store.h"

#include <optional>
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
    // Settles every player with minings on the map that ended by `now`, but
    // for those whose row another request holds (it settles them itself).
    void SettleMap(StoreSession& session, int mapId, double now);
    // The player as of `now`. On the writer everything due is settled; on a
    // reader (where nothing is due) only jam regeneration is worked out,
    // which needs no write: it follows from the stored cycle start.
    std::optional<Player> LoadPlayer(StoreSession& session, int userId, double now);

    // Runs fn(session) on a snapshot where nothing of the map (0 = none) or
    // the player waits to be settled: on a reader when nothing does, else on
    // the writer after settling.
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
        return context.store.WriteLocked([&](StoreSession& session) {
            SettleDue(session, mapId, userId, now);
            return fn(session);
        });
    }

    void SettleDue(StoreSession& session, int mapId, int userId, double now);

private:
    GameContext& context;
};

} // namespace pixora::server
