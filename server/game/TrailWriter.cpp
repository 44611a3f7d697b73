#include "server/game/TrailWriter.h"

#include "server/store/Store.h"

#include <algorithm>
#include <utility>

namespace pixora::server {

void TrailWriter::Put(int userId, int mapId, const PositionTrail& trail, bool step,
                      const PresenceTable::Row* sighting) {
    if (!step && !sighting)
        return;
    Ticket ticket;
    std::unique_lock lock(mutex);
    pending.push_back(
        Item{userId, mapId, trail, step, sighting ? std::optional(*sighting) : std::nullopt, &ticket});
    while (!ticket.done) {
        if (writing) {
            finished.wait(lock);
            continue;
        }
        writing = true;
        std::vector<Item> batch;
        batch.swap(pending);
        lock.unlock();
        Commit(batch);
        lock.lock();
        for (Item& item : batch)
            item.ticket->done = true;
        writing = false;
        finished.notify_all();
    }
    if (ticket.error)
        std::rethrow_exception(ticket.error);
}

void TrailWriter::Write(StoreSession& session, std::span<const Item> items) {
    for (const Item& item : items)
        if (item.step)
            session.positions.Put(item.userId, item.mapId, item.trail);
    for (const Item& item : items)
        if (item.sighting)
            session.presence.Put(*item.sighting);
}

void TrailWriter::Commit(std::vector<Item>& batch) {
    // Rows are written in one order, every trail before every sighting and
    // each in order of player and map (a player's own in the order they
    // came), so two servers' batches never wait for each other in a circle.
    std::stable_sort(batch.begin(), batch.end(), [](const Item& a, const Item& b) {
        return std::pair(a.userId, a.mapId) < std::pair(b.userId, b.mapId);
    });
    try {
        store.Bookkeep([&](StoreSession& s) { Write(s, batch); });
        return;
    } catch (...) {
    }
    // One bad step must not cost the others theirs: each on its own.
    for (Item& item : batch) {
        try {
            store.Bookkeep([&](StoreSession& s) { Write(s, std::span<const Item>(&item, 1)); });
        } catch (...) {
            item.ticket->error = std::current_exception();
        }
    }
}

} // namespace pixora::server
