#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pixora::server {

// The user names of the players syncs have met, by id, so each player on a
// map is listed with his name without a read of his account. A name never
// changes once registered, so one once known stays for the server's life.
// Safe to use from every request thread.
class PlayerNames {
public:
    void Put(int userId, std::string_view name);
    // The name, or "" while it is not known here.
    std::string Find(int userId) const;
    bool Knows(int userId) const;

private:
    mutable std::shared_mutex mutex;
    std::unordered_map<int, std::string> names;
};

} // namespace pixora::server
