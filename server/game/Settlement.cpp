#include "server/game/Settlement.h"

#include "server/game/RewardDraw.h"

#include <map>

namespace pixora::server {

std::optional<Player> Settlement::LoadPlayer(StoreSession& session, int userId, double now) {
    if (!session.IsWriter()) {
        std::optional<Player> player = session.users.Find(userId);
        if (player)
            context.energy.Settle(*player, now);
        return player;
    }
    // A writer changes what it reads of the player: the row stays locked
    // until the commit, so two requests of one player take turns.
    std::optional<Player> player = session.users.Lock(userId);
    if (player)
        SettlePlayer(session, *player, now);
    return player;
}

void Settlement::SettlePlayer(StoreSession& session, Player& player, double now) {
    std::map<int, GameMap> maps;
    bool changed = false;
    for (Mining& mining : session.pixels.Unsettled(player.id)) {
        if (mining.endsAt > now)
            break;
        context.energy.Settle(player, mining.endsAt);
        auto it = maps.find(mining.mapId);
        if (it == maps.end()) {
            // The draw takes from the map's totals: settlements on one map
            // take turns.
            session.maps.Lock(mining.mapId);
            std::optional<GameMap> map = session.maps.Find(mining.mapId);
            if (!map)
                continue;
            it = maps.emplace(mining.mapId, std::move(*map)).first;
        }
        GameMap& map = it->second;
        RewardDraw::Result reward =
            RewardDraw::Draw(map, player.counters, context.settings.energy, context.random);
        RewardDraw::Apply(reward, map, player.counters);
        if (const RewardRule* rule = map.RuleById(reward.ruleId); rule && rule->Capped())
            session.maps.SetRuleLeft(map.id, rule->id, rule->left);
        mining.settled = true;
        mining.rewardRuleId = reward.ruleId;
        mining.quantity = reward.quantity;
        session.pixels.Update(mining);
        if (map.Contains(mining.x, mining.y))
            session.maps.SetCell(map.id, map.CellIndex(mining.x, mining.y),
                                 static_cast<uint8_t>(CellValue::Empty));
        context.energy.Rearm(player, mining.endsAt);
        changed = true;
    }
    context.energy.Settle(player, now);
    if (changed)
        session.users.Update(player);
}

void Settlement::SettleMap(StoreSession& session, int mapId, double now) {
    for (int userId : session.pixels.PlayersDueOnMap(mapId, now)) {
        // A player whose row another request holds is left to it (every
        // write of a player settles the player first) or to the next read:
        // waiting here for players in any order could deadlock.
        std::optional<Player> player = session.users.Lock(userId, RowLock::SkipLocked);
        if (player)
            SettlePlayer(session, *player, now);
    }
}

void Settlement::SettleDue(StoreSession& session, int mapId, int userId, double now) {
    // The own player is locked first, as every write of a player does.
    std::optional<Player> player;
    if (userId > 0)
        player = session.users.Lock(userId);
    if (mapId > 0)
        SettleMap(session, mapId, now);
    if (player) {
        player = session.users.Lock(userId); // settling the map may have settled the player too
        if (player)
            SettlePlayer(session, *player, now);
    }
}

} // namespace pixora::server
