#include "server/game/Settlement.h"

#include "server/game/RewardDraw.h"

#include <algorithm>
#include <map>

namespace pixora::server {

std::optional<Player> Settlement::LoadPlayer(StoreSession& session, int userId, double now,
                                             std::vector<Mining>* unsettled) {
    if (!session.IsWriter()) {
        std::optional<Player> player = session.users.Find(userId);
        if (player)
            context.energy.Settle(*player, now);
        return player;
    }
    // A writer changes what it reads of the player: the row stays locked
    // until the commit, so two requests of one player take turns.
    std::optional<Player> player = session.users.Lock(userId);
    if (player && unsettled) {
        std::map<int, GameMap> maps;
        SettleMinings(session, *player, *unsettled, maps, now);
    } else if (player) {
        SettlePlayer(session, *player, now);
    }
    return player;
}

void Settlement::SettlePlayer(StoreSession& session, Player& player, double now) {
    std::map<int, GameMap> maps;
    std::vector<Mining> minings = session.pixels.Unsettled(player.id);
    SettleMinings(session, player, minings, maps, now);
}

void Settlement::SettleMinings(StoreSession& session, Player& player, std::span<Mining> minings,
                               std::map<int, GameMap>& maps, double now) {
    bool changed = false;
    for (Mining& mining : minings) {
        if (mining.endsAt > now)
            break;
        context.energy.Settle(player, mining.endsAt);
        auto it = maps.find(mining.mapId);
        if (it == maps.end()) {
            std::optional<GameMap> map = session.maps.Find(mining.mapId);
            if (!map)
                continue;
            it = maps.emplace(mining.mapId, std::move(*map)).first;
        }
        GameMap& map = it->second;
        // The draw takes from the part of each total that this write's shard
        // of the map holds, so settlements on one map do not take turns.
        GameMap drawn = map;
        for (RewardRule& rule : drawn.rewards)
            if (rule.Capped())
                rule.left = session.maps.Share(map.id, rule.id, rule.left, std::max(1, rule.high));
        RewardDraw::Result reward =
            RewardDraw::Draw(drawn, player.counters, context.settings.energy, context.random);
        RewardDraw::Apply(reward, drawn, player.counters);
        if (const RewardRule* rule = drawn.RuleById(reward.ruleId); rule && rule->Capped()) {
            session.maps.SetShare(map.id, rule->id, rule->left);
            for (RewardRule& total : map.rewards)
                if (total.id == rule->id)
                    total.left = std::max(0, total.left - reward.quantity);
        }
        mining.settled = true;
        mining.rewardRuleId = reward.ruleId;
        mining.quantity = reward.quantity;
        // The pixel and its cell carry the mark of this write.
        const MapStamp stamp = session.maps.Claim(map.id);
        if (map.Contains(mining.x, mining.y))
            session.maps.SetCell(map.id, map.CellIndex(mining.x, mining.y),
                                 static_cast<uint8_t>(CellValue::Empty));
        session.pixels.Update(mining, stamp);
        context.energy.Rearm(player, mining.endsAt);
        changed = true;
    }
    context.energy.Settle(player, now);
    if (changed)
        session.users.Update(player);
}

void Settlement::SettleMap(StoreSession& session, int mapId, double now) {
    // A request that holds the map is settling on it now: what it leaves
    // is left to the next read, so busy maps do not make reads queue.
    if (!session.maps.Lock(mapId, RowLock::SkipLocked))
        return;
    // The players due, their ended minings and the map, in one round trip:
    // every player's writes go out with the commit, so the map is held for
    // a few round trips whatever the number of players settled. A player
    // whose row another request holds is left to it (every write of a
    // player settles the player first) or to the next read: waiting here
    // for players in any order could deadlock.
    // A backlog is settled a slice at a time, oldest first, so that no
    // request waits long for it; the next reads settle the rest.
    const int slice = context.settings.mining.settleSlice;
    session.users.PrefetchLockDueOnMap(mapId, now, slice);
    session.pixels.PrefetchEndedOfPlayersDueOnMap(mapId, now, slice);
    session.maps.PrefetchFind(mapId);
    std::vector<Player> players = session.users.LockDueOnMap(mapId, now, slice);
    std::vector<Mining> ended = session.pixels.EndedOfPlayersDueOnMap(mapId, now, slice);
    std::map<int, GameMap> maps;
    if (std::optional<GameMap> map = session.maps.Find(mapId))
        maps.emplace(mapId, std::move(*map));
    auto next = ended.begin();
    for (Player& player : players) {
        // Both lists are in the order of the players' ids.
        while (next != ended.end() && next->userId < player.id)
            ++next;
        auto last = next;
        while (last != ended.end() && last->userId == player.id)
            ++last;
        SettleMinings(session, player, std::span<Mining>(next, last), maps, now);
        next = last;
    }
}

void Settlement::SettleOnMap(int mapId, bool wait, double now) {
    // Another request that holds the map settles every player due when it
    // looked; waiting for it to commit, beside the others that wait, is
    // enough, unless its look came before `now`: then the next holder's.
    for (int turn = 0; turn < 2; ++turn) {
        const bool settled = context.store.WriteLocked([&](StoreSession& session) {
            if (!session.maps.Lock(mapId, RowLock::SkipLocked))
                return false;
            SettleMap(session, mapId, now);
            return true;
        });
        if (settled || !wait)
            return;
        context.store.WriteLocked([&](StoreSession& session) { session.maps.Lock(mapId, RowLock::Shared); });
    }
}

void Settlement::SettleOwn(int userId, double now) {
    context.store.WriteLocked([&](StoreSession& session) { LoadPlayer(session, userId, now); });
}

void Settlement::SettleDue(StoreSession& session, int mapId, int userId, double now) {
    // The own player is locked first, as every write of a player does; the
    // row is read after the map is settled, which may have settled the
    // player too.
    if (userId > 0)
        session.users.PrefetchLock(userId);
    // A read of the pixels or the map shows what they yielded: it waits for
    // the map's current settler rather than leave the map to it.
    if (mapId > 0 && session.maps.Lock(mapId))
        SettleMap(session, mapId, now);
    if (userId > 0) {
        if (std::optional<Player> player = session.users.Lock(userId))
            SettlePlayer(session, *player, now);
    }
}

} // namespace pixora::server
