/*
 * Serves maps to players and lets developers add or retire them. The store work of each operation
 * runs in a lambda handed to the store or to the settlement, and refusals come back as a GameError
 * inside the result. Where time matters, the clock is read once before the lambda, so the checks
 * in it agree on one moment. Create and Deactivate share one developer check, made in the same
 * write as the change.
 */
#include "server/game/MapService.h"

#include "protocol/records/NameRule.h"

#include "protocol/records/Utf16Text.h"
#include "server/game/AccountRules.h"
#include "server/game/MapSeeder.h"

namespace pixora::server {

int MapService::SeedIfEmpty() {
    double now = context.Now();
    return context.store.Write([&](StoreSession& s) {
        // Counting and inserting share one write, so a store that already holds maps is left as it
        // is and 0 comes back.
        if (s.maps.Count() > 0)
            return 0;
        int made = 0;
        for (const MapSeeder::NewMap& seed : MapSeeder::FirstStart(now, context.random)) {
            s.maps.Insert(seed.map, seed.cells);
            ++made;
        }
        return made;
    });
}

Outcome<MapService::MapView> MapService::FullMap(int mapId) {
    double now = context.Now();
    return settlement.Settled(mapId, 0, now, [&](StoreSession& s) -> Outcome<MapView> {
        std::optional<GameMap> map = s.maps.Find(mapId);
        if (!map || !map->IsOpenAt(now))
            return GameError::MapNotFound();
        return MapView{std::move(*map), s.maps.Cells(mapId)};
    });
}

// Most full-map requests (one a minute) come from a player already on the
// map: they are only read.
void MapService::RecordJoin(int userId, int mapId) {
    // True means there is nothing to write. An unknown player counts as true too, so such an id
    // does not reach the locked write.
    auto onMap = [&](StoreSession& s) {
        std::optional<Player> player = s.users.Find(userId);
        return !player || player->locMapId == mapId;
    };
    if (context.store.Read(onMap))
        return;
    context.store.WriteLocked([&](StoreSession& s) {
        // Read again under the lock, because another request may have moved the player since the
        // unlocked read. Updating this fresh copy keeps what others wrote to his account
        // meanwhile.
        std::optional<Player> player = s.users.Lock(userId);
        if (player && player->locMapId != mapId) {
            player->locMapId = mapId;
            s.users.Update(*player);
        }
        return 0;
    });
}

std::vector<GameMap> MapService::List() {
    return context.store.Read([&](StoreSession& s) { return s.maps.All(); });
}

// Returns the refusal, or nullopt when the player may go on.
std::optional<GameError> MapService::RequireDeveloper(StoreSession& session, int userId) {
    std::optional<Player> player = session.users.Find(userId);
    if (!player)
        return GameError::NotAuthenticated();
    if (!player->dev)
        return GameError::Forbidden("Only developers can change maps");
    return std::nullopt;
}

Outcome<GameMap> MapService::Create(int userId, const std::string& name, int xSize, int ySize, int users) {
    // Only developers learn what a map may look like.
    if (auto problem = context.store.Read([&](StoreSession& s) { return RequireDeveloper(s, userId); }))
        return *problem;
    const MapSettingsLimits& limits = context.settings.maps;
    size_t nameLength = Utf16Text::Length(name);
    if (nameLength == 0 || nameLength > 64)
        return GameError::BadInput("Map name must have 1 to 64 characters");
    if (std::optional<std::string> problem = NameRule::Problem(name))
        return GameError::BadInput("Map name " + *problem);
    if (xSize < 1 || ySize < 1 || xSize > limits.maxSide || ySize > limits.maxSide)
        return GameError::BadInput("Map sides must be 1 to " + std::to_string(limits.maxSide) + " cells");
    // Each side can be within its limit while the product is not. Widening before the
    // multiplication matters: 50,000 by 50,000 is 2,500,000,000, more than a 32-bit int holds.
    if (static_cast<int64_t>(xSize) * ySize > limits.maxCells)
        return GameError::BadInput("A map holds at most " + std::to_string(limits.maxCells) + " cells");
    if (users < 0)
        return GameError::BadInput("users must not be negative");
    double now = context.Now();
    MapSeeder::NewMap made =
        MapSeeder::Make(name, xSize, ySize, users, limits.fruitPercent, now, context.random);
    return context.store.Write([&](StoreSession& s) -> Outcome<GameMap> {
        // Asked again inside the write, as the dev flag may have changed since the first read.
        if (auto problem = RequireDeveloper(s, userId))
            return *problem;
        made.map.id = s.maps.Insert(made.map, made.cells);
        return made.map;
    });
}

Outcome<int> MapService::Deactivate(int userId, int mapId) {
    return context.store.Write([&](StoreSession& s) -> Outcome<int> {
        if (auto problem = RequireDeveloper(s, userId))
            return *problem;
        if (!s.maps.Find(mapId))
            return GameError::MapNotFound();
        // The map is only flagged, so deactivating an inactive one succeeds again with the same
        // id.
        s.maps.SetActive(mapId, false);
        return mapId;
    });
}

Outcome<int> MapService::Subscribe(int userId, int mapId) {
    double now = context.Now();
    return context.store.Write([&](StoreSession& s) -> Outcome<int> {
        // Upcoming maps take subscriptions; deactivated ones are gone.
        std::optional<GameMap> map = s.maps.Find(mapId);
        if (!map || !map->active)
            return GameError::MapNotFound();
        s.invites.Subscribe(userId, mapId, now);
        return mapId;
    });
}

} // namespace pixora::server
