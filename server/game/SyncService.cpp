#include "server/game/SyncService.h"

#include <algorithm>

namespace pixora::server {

Outcome<SyncService::SyncView> SyncService::Sync(int userId, int mapId, int mapX, int mapY) {
    double now = context.Now();
    bool placed = !(mapX == 0 && mapY == 0);
    std::optional<PresenceTracker::Entry> presence;
    bool persisted = false;
    bool stepPending = false; // a step to store through the trail writer
    bool ownDue = false;      // the reader found minings of the player to settle
    bool mapDue = false;      // the reader found minings of others on the map to settle
    bool settled = false;     // what was due on the map was settled since
    std::string ownName;

    // Tried on a reader first. A sync that finds minings to settle settles
    // the map in a short write and reads again; one that has to store the
    // player, or still finds its own minings due, is done again on the
    // writer. A step alone is stored by the trail writer after the read.
    auto attempt = [&](StoreSession& s) -> std::optional<Outcome<SyncView>> {
        // The player's own minings are read once: on a reader nothing gets
        // settled, so the list that says nothing is due is also the answer's.
        std::vector<Mining> unsettled;
        if (!s.IsWriter()) {
            // What a reader needs goes to the database at once.
            if (context.presence.Shared())
                s.presence.PrefetchFind(userId);
            s.pixels.PrefetchUnsettled(userId);
            s.pixels.PrefetchHasDueOnMap(mapId, now);
            s.maps.PrefetchFind(mapId);
            s.users.PrefetchFind(userId);
        }
        presence = context.presence.Find(s, userId);
        if (!s.IsWriter()) {
            unsettled = s.pixels.Unsettled(userId);
            ownDue = !unsettled.empty() && unsettled.front().endsAt <= now;
            mapDue = !settled && s.pixels.HasDueOnMap(mapId, now) && context.mapSettling.Take(mapId, now);
            if (ownDue || mapDue)
                return std::nullopt;
        } else {
            // The own player is locked first, as every write of a player
            // does. The map was settled, when it was this sync's turn, by
            // the reader's round before; holding the map here for the rest
            // of the sync would make the map's other requests wait.
            s.users.PrefetchLock(userId);
        }
        // On a reader nothing changes within the transaction, so the cells
        // come with the map row; on the writer they are read last, after
        // anything this sync settles.
        std::shared_ptr<const MapCells> cells;
        std::optional<GameMap> map = s.maps.Find(mapId, s.IsWriter() ? nullptr : &cells);
        if (!map || !map->IsOpenAt(now))
            return Outcome<SyncView>(GameError::MapNotFound());
        if (placed && !map->Contains(mapX, mapY))
            return Outcome<SyncView>(GameError::BadInput("Position is outside the map"));
        std::optional<Player> player = settlement.LoadPlayer(s, userId, now);
        if (!player)
            return Outcome<SyncView>(GameError::NotAuthenticated());
        ownName = player->username;

        PositionTrail trail;
        if (presence && presence->mapId == mapId)
            trail = presence->trail;
        else if (auto stored = s.positions.Find(userId, mapId))
            trail = *stored;
        bool moved = placed && trail.Push(CellPos{mapX, mapY});
        bool changedMap = player->locMapId != mapId;
        double stored = std::max(presence ? presence->persistedAt : 0.0, player->lastOnline.value_or(0.0));
        bool persistDue = now - stored >= context.settings.presence.persistEverySeconds;
        if ((changedMap || persistDue) && !s.IsWriter())
            return std::nullopt;
        // The step goes through the trail writer on the writer too: rows of
        // positions and sightings are only written by transactions that
        // lock no player, so a write that holds a player (and, on
        // PostgreSQL, keeps the trail writer's new rows waiting on that
        // player for their key check) never waits for those rows in turn.
        stepPending = moved;
        // "Last online" between persists lives in the presence tracker.
        if (changedMap || persistDue) {
            player->locMapId = mapId;
            player->lastOnline = now;
            s.users.Update(*player);
            persisted = true;
        }

        SyncView view;
        view.userId = userId;
        view.cells = s.IsWriter() ? s.maps.Cells(mapId) : std::move(cells);
        view.map = std::move(*map);
        view.counters = player->counters;
        if (s.IsWriter())
            unsettled = s.pixels.Unsettled(userId);
        if (const Mining* running = MiningRules::Running(unsettled, now))
            view.miningPixel = *running;
        view.trail = trail;
        view.now = now;
        return Outcome<SyncView>(std::move(view));
    };

    std::optional<Outcome<SyncView>> result = context.store.Read(attempt);
    if (!result && (ownDue || mapDue)) {
        // Someone else settling the map settles the others; the player's own
        // minings are worth the wait.
        settlement.SettleOnMap(mapId, ownDue, now);
        settled = true;
        result = context.store.Read(attempt);
    }
    if (!result && ownDue) {
        // Minings of the player that ended after the map's settler looked,
        // or that lie on another map.
        settlement.SettleOwn(userId, now);
        result = context.store.Read(attempt);
    }
    if (!result)
        result = context.store.WriteLocked(attempt);
    if (!result->Ok())
        return std::move(*result);
    SyncView& view = result->Value();
    const PresenceSettings& settings = context.settings.presence;
    const PresenceTracker::Report report{userId,
                                         mapId,
                                         view.trail,
                                         now,
                                         persisted,
                                         now - settings.listSeconds,
                                         now - settings.onlineSeconds,
                                         context.presence.Shared()};
    // The step and, on a shared store, the sighting share one commit.
    const PresenceTable::Row sighting = PresenceTracker::RowOf(report);
    trails.Put(userId, mapId, view.trail, stepPending, report.stored ? &sighting : nullptr);
    PresenceTracker::Around around = context.presence.SeenOnMap(report);
    view.players = std::move(around.players);
    // Players who never stood anywhere on this map have no avatar to draw.
    std::erase_if(view.players, [](const PresenceTracker::Entry& e) { return e.trail.Newest().IsNone(); });
    view.online = around.online;
    context.names.Put(userId, ownName);
    NamePlayers(view);
    return std::move(*result);
}

void SyncService::NamePlayers(SyncView& view) {
    std::vector<int> unknown;
    for (const PresenceTracker::Entry& e : view.players) {
        if (unknown.size() < nameReadsPerSync && !context.names.Knows(e.userId))
            unknown.push_back(e.userId);
    }
    if (!unknown.empty()) {
        context.store.Read([&](StoreSession& s) {
            for (int id : unknown) {
                if (std::optional<Player> player = s.users.Find(id))
                    context.names.Put(id, player->username);
            }
            return true;
        });
    }
    view.playerNames.reserve(view.players.size());
    for (const PresenceTracker::Entry& e : view.players)
        view.playerNames.push_back(context.names.Find(e.userId));
}

void SyncService::PersistPresence() {
    std::vector<PresenceTracker::Entry> pending = context.presence.Unpersisted();
    if (pending.empty())
        return;
    context.store.Write([&](StoreSession& s) {
        for (const PresenceTracker::Entry& entry : pending)
            s.users.SetLastOnline(entry.userId, entry.lastSeen);
    });
    for (const PresenceTracker::Entry& entry : pending)
        context.presence.MarkPersisted(entry.userId, entry.lastSeen);
    context.presence.Prune(context.Now() - 2.0 * context.settings.presence.listSeconds);
}

} // namespace pixora::server
