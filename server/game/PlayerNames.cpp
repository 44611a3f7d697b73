/*
 * Keeps user names by id behind a shared lock, so repeated reports of a known name do not block
 * readers.
 */
#include "server/game/PlayerNames.h"

namespace pixora::server {

void PlayerNames::Put(int userId, std::string_view name) {
    {
        std::shared_lock lock(mutex);
        auto found = names.find(userId);
        if (found != names.end() && found->second == name)
            return;
    }
    std::unique_lock lock(mutex);
    // Assigning by key also works if another thread added the id between the two locks.
    names[userId] = std::string(name);
}

std::string PlayerNames::Find(int userId) const {
    std::shared_lock lock(mutex);
    auto found = names.find(userId);
    return found == names.end() ? std::string() : found->second;
}

bool PlayerNames::Knows(int userId) const {
    std::shared_lock lock(mutex);
    return names.contains(userId);
}

} // namespace pixora::server
