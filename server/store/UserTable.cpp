/*
 * Turns rows of the users table into Player values and writes them back. Reads of whole players
 * share one column list and one row reader, and the locking ones append the engine's lock clause
 * to the same SELECT. Each Prefetch method builds its statement through the same helper as the
 * read it prepares, so both run the same text with the same values. The two updates of play state
 * are deferred, so their failure can surface at a later statement or at the commit.
 */
#include "server/store/UserTable.h"

#include "server/store/Database.h"
#include "server/store/PixelTable.h"

namespace pixora::server {
namespace {

// The order is a contract with ReadPlayer, which reads by position: a column added in the middle
// shifts all the later indexes. The trailing space lets callers append WHERE directly.
constexpr std::string_view selectColumns =
    "SELECT id, username, email, dev, created_at, last_login, last_online, last_mined, loc_map_id, jam, "
    "coin_aur, coin_lucky, fruit, jam_anchor, bonus_at, push_player_id FROM users ";

// Needs a row that Step has just reached. Times that may be NULL go through OptionalReal, so "not
// yet" stays distinct from time 0.
Player ReadPlayer(const Statement& row) {
    Player p;
    p.id = static_cast<int>(row.Int(0));
    p.username = row.Text(1);
    p.email = row.Text(2);
    p.dev = row.Int(3) != 0;
    p.createdAt = row.Real(4);
    p.lastLogin = row.OptionalReal(5);
    p.lastOnline = row.OptionalReal(6);
    p.lastMined = row.OptionalReal(7);
    p.locMapId = static_cast<int>(row.Int(8));
    p.counters.jam = static_cast<int>(row.Int(9));
    p.counters.coinAur = static_cast<int>(row.Int(10));
    p.counters.coinLucky = static_cast<int>(row.Int(11));
    p.counters.fruit = static_cast<int>(row.Int(12));
    p.jamAnchor = row.OptionalReal(13);
    p.bonusAt = row.OptionalReal(14);
    p.pushPlayerId = row.Text(15);
    return p;
}

} // namespace

// Stores just the columns listed: lastLogin, lastOnline, lastMined, bonusAt and pushPlayerId of
// `p` are ignored here and need an Update. An empty jamAnchor is bound as NULL.
int UserTable::Insert(const Player& p, std::string_view usernameKey, std::string_view emailKey,
                      std::string_view passwordHash) {
    auto q = db.Prepare("INSERT INTO users(username, username_key, email, email_key, password_hash, dev, "
                        "created_at, loc_map_id, jam, coin_aur, coin_lucky, fruit, jam_anchor) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q->Bind(1, p.username).Bind(2, usernameKey).Bind(3, p.email).Bind(4, emailKey).Bind(5, passwordHash);
    q->Bind(6, p.dev ? 1 : 0).Bind(7, p.createdAt).Bind(8, p.locMapId).Bind(9, p.counters.jam);
    q->Bind(10, p.counters.coinAur).Bind(11, p.counters.coinLucky).Bind(12, p.counters.fruit);
    q->Bind(13, p.jamAnchor).Run();
    return static_cast<int>(db.LastInsertId());
}

Query UserTable::ById(int id) {
    static const std::string byId = std::string(selectColumns) + "WHERE id = ?";
    auto q = db.Prepare(byId);
    q->Bind(1, id);
    return q;
}

void UserTable::PrefetchFind(int id) {
    ById(id)->Send();
}

std::optional<Player> UserTable::Find(int id) {
    auto q = ById(id);
    if (!q->Step())
        return std::nullopt;
    return ReadPlayer(*q);
}

Query UserTable::Locking(int id, RowLock wait) {
    // The text depends on the lock mode, so it is put together on each call, unlike the fixed text
    // in ById.
    auto q = db.Prepare(std::string(selectColumns) + "WHERE id = ?" + std::string(db.LockClause(wait)));
    q->Bind(1, id);
    return q;
}

std::optional<Player> UserTable::Lock(int id, RowLock wait) {
    auto q = Locking(id, wait);
    if (!q->Step())
        return std::nullopt;
    return ReadPlayer(*q);
}

// Uses the default mode of Lock, so it prepares a plain Lock(id), not one with SkipLocked.
void UserTable::PrefetchLock(int id) {
    Locking(id, RowLock::Wait)->Send();
}

Query UserTable::LockingDueOnMap(int mapId, double now, int slice) {
    // The three parameters belong to the subquery, in the order map, time, slice. IN promises no
    // order, hence the ORDER BY.
    auto q = db.Prepare(std::string(selectColumns) + "WHERE id IN (" + PixelTable::playersDueOnMap +
                        ") ORDER BY id" + std::string(db.LockClause(RowLock::SkipLocked)));
    q->Bind(1, mapId).Bind(2, now).Bind(3, slice);
    return q;
}

std::vector<Player> UserTable::LockDueOnMap(int mapId, double now, int slice) {
    auto q = LockingDueOnMap(mapId, now, slice);
    std::vector<Player> players;
    while (q->Step())
        players.push_back(ReadPlayer(*q));
    return players;
}

// `now` must be the very value passed to LockDueOnMap later; another reading of the clock would
// bind different values and the rows sent for would not serve.
void UserTable::PrefetchLockDueOnMap(int mapId, double now, int slice) {
    LockingDueOnMap(mapId, now, slice)->Send();
}

std::optional<int> UserTable::FindIdByUsernameKey(std::string_view key) {
    auto q = db.Prepare("SELECT id FROM users WHERE username_key = ?");
    q->Bind(1, key);
    if (!q->Step())
        return std::nullopt;
    return static_cast<int>(q->Int(0));
}

std::optional<int> UserTable::FindIdByEmailKey(std::string_view key) {
    auto q = db.Prepare("SELECT id FROM users WHERE email_key = ?");
    q->Bind(1, key);
    if (!q->Step())
        return std::nullopt;
    return static_cast<int>(q->Int(0));
}

// An unknown id gives an empty string, not an error.
std::string UserTable::PasswordHash(int id) {
    auto q = db.Prepare("SELECT password_hash FROM users WHERE id = ?");
    q->Bind(1, id);
    return q->Step() ? q->Text(0) : std::string();
}

void UserTable::SetPasswordHash(int id, std::string_view hash) {
    db.Prepare("UPDATE users SET password_hash = ? WHERE id = ?")->Bind(1, hash).Bind(2, id).Run();
}

void UserTable::SetDev(int id, bool dev) {
    db.Prepare("UPDATE users SET dev = ? WHERE id = ?")->Bind(1, dev ? 1 : 0).Bind(2, id).Run();
}

// Overwrites all these columns with what `p` holds, and an empty optional becomes NULL, so `p`
// should come from a locked read in the same transaction. Name, e-mail, dev and password are left
// alone.
void UserTable::Update(const Player& p) {
    auto q = db.Prepare("UPDATE users SET last_login = ?, last_online = ?, last_mined = ?, loc_map_id = ?, "
                        "jam = ?, coin_aur = ?, coin_lucky = ?, fruit = ?, jam_anchor = ?, bonus_at = ?, "
                        "push_player_id = ? WHERE id = ?");
    q->Bind(1, p.lastLogin).Bind(2, p.lastOnline).Bind(3, p.lastMined).Bind(4, p.locMapId);
    q->Bind(5, p.counters.jam).Bind(6, p.counters.coinAur).Bind(7, p.counters.coinLucky);
    q->Bind(8, p.counters.fruit).Bind(9, p.jamAnchor).Bind(10, p.bonusAt).Bind(11, p.pushPlayerId);
    q->Bind(12, p.id).Defer();
}

// Moves the time forward but not back: with 100 stored, 90 leaves 100 and 120 makes it 120. NULL
// counts as 0. ?1 appears twice but is bound once.
void UserTable::SetLastOnline(int id, double at) {
    db.Prepare("UPDATE users SET last_online = CASE WHEN coalesce(last_online, 0) > ?1 THEN last_online ELSE "
               "?1 END "
               "WHERE id = ?2")
        ->Bind(1, at)
        .Bind(2, id)
        .Defer();
}

int UserTable::Count() {
    auto q = db.Prepare("SELECT count(*) FROM users");
    return q->Step() ? static_cast<int>(q->Int(0)) : 0;
}

} // namespace pixora::server
