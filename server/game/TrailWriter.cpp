#include "server/game/TrailWriter.h"

#include "server/store/Store.h"

namespace pixora::server {

void TrailWriter::Put(int userId, int mapId, const PositionTrail& trail) {
    Ticket ticket;
    std::unique_lock lock(mutex);
    pending.push_back(Item{userId, mapId, trail, &ticket});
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

void TrailWriter::Commit(std::vector<Item>& batch) {
    try {
        store.Bookkeep([&](StoreSession& s) {
            for (const Item& item : batch)
                s.positions.Put(item.userId, item.mapId, item.trail);
        });
        return;
    } catch (...) {
    }
    // One bad step must not cost the others theirs: each on its own.
    for (Item& item : batch) {
        try {
            store.Bookkeep([&](StoreSession& s) { s.positions.Put(item.userId, item.mapId, item.trail); });
        } catch (...) {
            item.ticket->error = std::current_exception();
        }
    }
}

} // namespace pixora::server
