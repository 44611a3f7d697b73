/*
 * Turns a player's request for a cell into a fruit pickup or a planned mining, shortens running
 * minings, and reports the state of pixels. Mine looks at the cell's value and hands over to
 * CollectFruit or StartMining within the same locked write, so the checks and the changes belong
 * together. GetPixel and MinedPixels read through the settlement instead. Each operation takes the
 * time once and uses it throughout, so a mining cannot be running in one check and ended in the
 * next.
 */
#include "server/game/MiningService.h"

#include <algorithm>

namespace pixora::server {

// Makes up to three attempts: at once, after settling the map, and after settling the player's own
// minings. Only an empty optional leads to another attempt; a refusal is a filled one and goes
// straight to the caller.
Outcome<MiningService::PixelView> MiningService::Mine(int userId, int mapId, int x, int y) {
    double now = context.Now();
    bool settledFirst = false;
    // nullopt: the player's own minings wait to be settled, which is done
    // first on its own (settling here would hold the player while waiting
    // for the map).
    auto attempt = [&](StoreSession& s) -> std::optional<Outcome<PixelView>> {
        // What a mine reads goes to the database at once, after the lock on
        // its player (so it reads the player's latest state); what settling
        // changes first is read again.
        s.users.PrefetchLock(userId);
        s.maps.PrefetchFind(mapId);
        s.pixels.PrefetchHasDueOnMap(mapId, now);
        s.pixels.PrefetchUnsettled(userId);
        s.maps.PrefetchCell(mapId, x, y);
        s.pixels.PrefetchFind(mapId, x, y);
        std::optional<GameMap> map = s.maps.Find(mapId);
        if (!map || !map->IsOpenAt(now))
            return GameError::MapNotFound();
        if (!map->Contains(x, y))
            return GameError::BadInput("Pixel is outside the map");
        bool settled = false;
        // The order of the two tests matters: Take uses up the map's turn, so it is asked only
        // when something is due.
        if (s.pixels.HasDueOnMap(mapId, now) && context.mapSettling.Take(mapId, now)) {
            settlement.SettleMap(s, mapId, now);
            settled = true;
        }
        std::vector<Mining> own = s.pixels.Unsettled(userId);
        // Looking at the first mining is enough because the list is sorted by end. With ends at 90
        // and 150 and now at 100, the front one is due.
        const bool ownDue = !own.empty() && own.front().endsAt <= now;
        if (ownDue && !settledFirst)
            return std::nullopt;
        // The list goes along so that the minings settled here are marked in it; StartMining drops
        // those later.
        std::optional<Player> player = settlement.LoadPlayer(s, userId, now, &own);
        if (!player)
            return GameError::NotAuthenticated();
        if (settled || ownDue)
            map = s.maps.Find(mapId); // settling may have taken from its totals
        // Read after the settling, so a cell that was just dug out is seen as empty.
        std::optional<uint8_t> cell = s.maps.Cell(mapId, x, y);
        if (!cell)
            return GameError::BadInput("Pixel is outside the map");
        // A soil cell needs no lock: the pixel's unique key lets one mining
        // in. A fruit is taken only if it is still there (CollectFruit).
        switch (static_cast<CellValue>(*cell)) {
        case CellValue::Fruit:
            return CollectFruit(s, *player, *map, x, y, now);
        case CellValue::Soil:
            return StartMining(s, *player, *map, x, y, now, std::move(own));
        case CellValue::Empty:
            return GameError::Conflict("This pixel is already mined");
        }
        // Reached when the stored byte is none of the three values above.
        return GameError::Conflict("This pixel cannot be mined");
    };
    std::optional<Outcome<PixelView>> result = context.store.WriteLocked(attempt);
    if (!result) {
        // Whoever settles the map settles the player too, unless the
        // minings ended after it looked or lie on another map.
        settlement.SettleOnMap(mapId, true, now);
        result = context.store.WriteLocked(attempt);
    }
    if (!result) {
        settlement.SettleOwn(userId, now);
        // The attempt holds this flag by reference. Once it is set, the attempt can no longer
        // answer nullopt, so the last result is filled and may be dereferenced below.
        settledFirst = true;
        result = context.store.WriteLocked(attempt);
    }
    return std::move(*result);
}

Outcome<MiningService::PixelView> MiningService::CollectFruit(StoreSession& s, Player& player, GameMap& map,
                                                              int x, int y, double now) {
    const EnergySettings& energy = context.settings.energy;
    const MiningSettings& mining = context.settings.mining;
    // With a maximum of 10 and 8 fruits held, the room is 2 and a draw of 5 gives 2. A player
    // above the maximum gets a room of 0, not a negative one.
    int room = std::max(0, energy.maxFruits - player.counters.fruit);
    int quantity = std::min(room, context.random.Between(mining.fruitCellLow, mining.fruitCellHigh));
    // A pickup takes the form of a mining that starts and ends now and is already settled, so the
    // caller gets the same view as for soil. With a full basket it is still returned, with
    // quantity 0 and id 0, and nothing is written.
    Mining pickup;
    pickup.mapId = map.id;
    pickup.x = x;
    pickup.y = y;
    pickup.userId = player.id;
    pickup.layer = static_cast<int>(CellValue::Fruit);
    pickup.startsAt = now;
    pickup.endsAt = now;
    pickup.settled = true;
    pickup.quantity = quantity;
    // Without a fruit rule in the table the pickup keeps rule id 0, and a fruit entry is added to
    // the map object that goes into the answer. This method does not store that entry.
    if (const RewardRule* fruit = map.RuleByCode(RewardRule::fruitCode))
        pickup.rewardRuleId = fruit->id;
    else
        map.rewards.push_back({0, "Fruit", std::string(RewardRule::fruitCode), 0, 0, 1, 1, 0});
    // A player whose basket is full leaves the fruit for someone else.
    if (quantity > 0) {
        // Two players may reach for one fruit at once: the one who comes
        // second runs again from the start, and finds soil.
        if (!s.maps.ReplaceCell(map.id, map.CellIndex(x, y), static_cast<uint8_t>(CellValue::Fruit),
                                static_cast<uint8_t>(CellValue::Soil)))
            throw StoreConflict("the fruit at " + std::to_string(x) + "," + std::to_string(y) + " was taken");
        // Credited only once the cell has been swapped, so a request that lost the fruit gains
        // nothing. Rearm comes after the new count and before Update, so it works from that count
        // and its changes to the player are stored with it.
        player.counters.fruit += quantity;
        context.energy.Rearm(player, now);
        s.users.Update(player);
        pickup.id = s.pixels.InsertFruitPickup(map.id, x, y, player.id, quantity, now);
    }
    return PixelView{pickup, map, now};
}

Outcome<MiningService::PixelView> MiningService::StartMining(StoreSession& s, Player& player, GameMap& map,
                                                             int x, int y, double now,
                                                             std::vector<Mining> unsettled) {
    // Any mining found on the pixel refuses the request; the tests inside only choose the message.
    if (std::optional<Mining> existing = s.pixels.Find(map.id, x, y)) {
        if (existing->settled)
            return GameError::Conflict("This pixel is already mined");
        if (existing->userId != player.id)
            return GameError::Conflict("Another player is mining this pixel");
        return GameError::Conflict("You are already mining this pixel");
    }
    // What the settling of the player left.
    std::erase_if(unsettled, [](const Mining& m) { return m.settled; });
    int limit = context.settings.mining.maxInFlight;
    if (MiningRules::InFlight(unsettled, now) >= limit)
        return GameError::Conflict("You can mine at most " + std::to_string(limit) + " pixels at a time");
    if (player.counters.jam < 1)
        return GameError::Conflict("You need an energy jam to mine");
    // The refusals are all above this line, so a refused request costs no jam.
    player.counters.jam -= 1;
    player.lastMined = now;
    context.energy.Rearm(player, now);
    // Plan places the new mining behind those in the list, which is why the settled ones had to be
    // removed first.
    Mining mining = context.mining.Plan(unsettled, map.id, x, y, player.id, now);
    mining.id = s.pixels.Insert(mining);
    s.users.Update(player);
    return PixelView{mining, map, now};
}

Outcome<MiningService::PixelView> MiningService::GetPixel(int mapId, int x, int y) {
    double now = context.Now();
    return settlement.Settled(mapId, 0, now, [&](StoreSession& s) -> Outcome<PixelView> {
        std::optional<GameMap> map = s.maps.Find(mapId);
        if (!map || !map->IsOpenAt(now))
            return GameError::MapNotFound();
        if (!map->Contains(x, y))
            return GameError::BadInput("Pixel is outside the map");
        std::optional<Mining> mining = s.pixels.Find(mapId, x, y);
        if (!mining)
            return GameError::NotFound("Pixel Not Found");
        return PixelView{*mining, std::move(*map), now};
    });
}

Outcome<MiningService::MapPixels> MiningService::MinedPixels(int mapId, const MapVersion* settledSince) {
    double now = context.Now();
    return settlement.Settled(mapId, 0, now, [&](StoreSession& s) -> Outcome<MapPixels> {
        std::optional<GameMap> map = s.maps.Find(mapId);
        if (!map || !map->IsOpenAt(now))
            return GameError::MapNotFound();
        MapPixels pixels;
        pixels.shards = s.maps.Version(mapId).value_or(MapVersion{});
        pixels.version = pixels.shards.Total();
        pixels.own = s.maps.Claimed(mapId);
        // A snapshot older than what the caller holds: everything again.
        if (settledSince && settledSince->AtOrBefore(pixels.shards)) {
            pixels.settledSince = settledSince->Total();
            const std::vector<MapStamp> moved = pixels.shards.ChangedSince(*settledSince);
            pixels.settled = s.pixels.SettledOnMapSince(mapId, &moved);
        } else {
            pixels.settled = s.pixels.SettledOnMapSince(mapId);
        }
        pixels.unsettled = s.pixels.UnsettledOnMap(mapId);
        pixels.map = std::move(*map);
        pixels.now = now;
        return pixels;
    });
}

Outcome<MiningService::Reduced> MiningService::Reduce(int userId, int seconds) {
    int most = MiningSettings::maxReduceSecondsPerRequest;
    if (seconds < 1 || seconds > most)
        return GameError::BadInput("seconds must be 1 to " + std::to_string(most));
    double now = context.Now();
    return context.store.WriteLocked([&](StoreSession& s) -> Outcome<Reduced> {
        if (!settlement.LoadPlayer(s, userId, now))
            return GameError::NotAuthenticated();
        // Read after the player was loaded, so minings settled by that call are no longer in the
        // list.
        std::vector<Mining> unsettled = s.pixels.Unsettled(userId);
        if (!MiningRules::Running(unsettled, now))
            return GameError::Conflict("No pixel is being mined");
        // These pointers lead into `unsettled`, which must not grow or be reordered while they are
        // in use.
        std::vector<Mining*> changed;
        if (context.mining.Reduce(unsettled, now, seconds, changed) <= 0)
            return GameError::Conflict("This mining cannot be shortened any further");
        for (const Mining* m : changed)
            s.pixels.Update(*m);
        const Mining* running = MiningRules::Running(unsettled, now);
        // Taking 30 seconds off a mining with 30 left makes it end at now, which counts as ended.
        // The next in the queue may then be the running one; if none is, the first changed mining
        // is shown. That one exists because Reduce took more than 0 seconds.
        Mining shown = running ? *running : *changed.front();
        std::optional<GameMap> map = s.maps.Find(shown.mapId);
        // If the map is not found, the reduction still stands and an empty map is returned with
        // it.
        Reduced reduced{{shown, map ? std::move(*map) : GameMap{}, now}, {}};
        for (const Mining* m : changed)
            reduced.changed.push_back(*m);
        return reduced;
    });
}

} // namespace pixora::server
