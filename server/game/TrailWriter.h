#pragma once

#include "server/game/PositionTrail.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

namespace pixora::server {

class Store;

// Commits the avatar steps of many syncs in one transaction. A sync that
// moved waits until a transaction holding its step has committed, so its
// answer still comes after the commit, but steps that arrive together share
// one commit: the first waiting sync writes everything pending while the
// others wait for it.
class TrailWriter {
public:
    explicit TrailWriter(Store& store) : store(store) {}

    // Returns once the trail is committed; throws what the store threw when
    // it could not be.
    void Put(int userId, int mapId, const PositionTrail& trail);

private:
    struct Ticket {
        bool done = false;
        std::exception_ptr error;
    };
    struct Item {
        int userId = 0;
        int mapId = 0;
        PositionTrail trail;
        Ticket* ticket = nullptr;
    };

    // Writes the batch (outside the lock) and fills in every ticket.
    void Commit(std::vector<Item>& batch);

    Store& store;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Item> pending;
    bool writing = false;
};

} // namespace pixora::server
