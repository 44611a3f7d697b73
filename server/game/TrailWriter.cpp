#include "server/game/TrailWriter.h"

#include "server/store/Store.h"

#include <algorithm>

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

void TrailWriter::Write(StoreSession& session, const Item& item) {
    if (item.step)
        session.positions.Put(item.userId, item.mapId, item.trail);
    if (item.sighting)
        session.presence.Put(*item.sighting);
}

void TrailWriter::Commit(std::vector<Item>& batch) {
    // Rows are written in order of player (a player's own in the order they
    // came), so two servers' batches never wait for each other in a circle.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Item& a, const Item& b) { return a.userId < b.userId; });
    try {
        store.Bookkeep([&](StoreSession& s) {
            for (const Item& item : batch)
                Write(s, item);
        });
        return;
    } catch (...) {
    }
    // One bad step must not cost the others theirs: each on its own.
    for (Item& item : batch) {
        try {
            store.Bookkeep([&](StoreSession& s) { Write(s, item); });
        } catch (...) {
            item.ticket->error = std::current_exception();
        }
    }
}

} // namespace pixora::server
