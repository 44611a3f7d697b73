#pragma once

#include "server/game/Player.h"
#include "server/store/Database.h"
#include "server/store/Query.h"

#include <optional>
#include <string>
#include <string_view>

namespace pixora::server {

// The users table: accounts with their counters and energy state.
class UserTable {
public:
    explicit UserTable(Database& db) : db(db) {}

    // Stores a new account; the keys are the case-folded name and e-mail
    // that make them unique. Returns the new id.
    int Insert(const Player& player, std::string_view usernameKey, std::string_view emailKey,
               std::string_view passwordHash);
    std::optional<Player> Find(int id);
    // Prefetch*: starts the read of the method named, for a read-only
    // transaction that reads several things at once (Statement::Send).
    void PrefetchFind(int id);
    // Reads the player and locks the row until the transaction ends, waiting
    // for a transaction that holds it; with RowLock::SkipLocked a player
    // whose row another transaction holds reads as missing instead. A write
    // that reads a player's state and then changes it reads it this way.
    std::optional<Player> Lock(int id, RowLock wait = RowLock::Wait);
    void PrefetchLock(int id);
    // Reads and locks the players of the `slice` oldest minings on the map
    // that ended by `now` unsettled (PixelTable::playersDueOnMap), but for
    // those whose row another transaction holds; in the order of their ids.
    std::vector<Player> LockDueOnMap(int mapId, double now, int slice);
    void PrefetchLockDueOnMap(int mapId, double now, int slice);
    std::optional<int> FindIdByUsernameKey(std::string_view key);
    std::optional<int> FindIdByEmailKey(std::string_view key);
    std::string PasswordHash(int id);
    void SetPasswordHash(int id, std::string_view hash);
    void SetDev(int id, bool dev);
    // Writes every field that play changes (counters, energy, map, times).
    void Update(const Player& player);
    void SetLastOnline(int id, double at);
    int Count();

private:
    Query ById(int id);
    Query Locking(int id, RowLock wait);
    Query LockingDueOnMap(int mapId, double now, int slice);
    Database& db;
};

} // namespace pixora::server
