#include "server/game/Settlement.h"

#include "server/game/RewardDraw.h"

#include <map>

namespace pixora::server {

std::optional<Player> Settlement::LoadPlayer(StoreSession& session, int userId, double now) {
    std::optional<Player> player = session.users.Find(userId);
    if (!player)
        return player;
    if (session.IsWriter())
        SettlePlayer(session, *player, now);
    else
        context.energy.Settle(*player, now);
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
        std::optional<Player> player = session.users.Find(userId);
        if (player)
            SettlePlayer(session, *player, now);
    }
}

void Settlement::SettleDue(StoreSession& session, int mapId, int userId, double now) {
    if (mapId > 0)
        SettleMap(session, mapId, now);
    if (userId > 0) {
        std::optional<Player> player = session.users.Find(userId);
        if (player)
            SettlePlayer(session, *player, now);
    }
}

} // namespace pixora::server
