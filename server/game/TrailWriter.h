#pragma once

#include "server/game/PositionTrail.h"
#include "server/store/PresenceTable.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace pixora::server {

class Store;
class StoreSession;

// Commits the avatar steps of many syncs in one transaction, and with them,
// on a database that several servers share, the syncs' sightings. A sync
// waits until a transaction holding its writes has committed, so its answer
// still comes after the commit, but writes that arrive together share one
// commit: the first waiting sync writes everything pending while the others
// wait for it.
class TrailWriter {
public:
    explicit TrailWriter(Store& store) : store(store) {}

    // Returns once the trail is committed; throws what the store threw when
    // it could not be.
    void Put(int userId, int mapId, const PositionTrail& trail) { Put(userId, mapId, trail, true, nullptr); }
    // The same for a step (when `step`) and a sighting (when given).
    void Put(int userId, int mapId, const PositionTrail& trail, bool step,
             const PresenceTable::Row* sighting);

private:
    struct Ticket {
        bool done = false;
        std::exception_ptr error;
    };
    struct Item {
        int userId = 0;
        int mapId = 0;
        PositionTrail trail;
        bool step = true;
        std::optional<PresenceTable::Row> sighting;
        Ticket* ticket = nullptr;
    };

    // Writes the batch (outside the lock) and fills in every ticket.
    void Commit(std::vector<Item>& batch);
    static void Write(StoreSession& session, std::span<const Item> items);

    Store& store;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Item> pending;
    bool writing = false;
};

} // namespace pixora::server
