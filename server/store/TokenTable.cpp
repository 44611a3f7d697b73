/*
 * Stores, looks up and deletes sign-in tokens by hash. Hashes are bound as blobs throughout,
 * because SQLite never treats a text value as equal to a blob.
 */
#include "server/store/TokenTable.h"

#include "server/store/Database.h"

namespace pixora::server {

void TokenTable::Insert(std::string_view hash, int userId, double at) {
    db.Prepare("INSERT INTO tokens(hash, user_id, created_at) VALUES (?, ?, ?)")
        ->BindBlob(1, hash)
        .Bind(2, userId)
        .Bind(3, at)
        .Run();
}

std::optional<int> TokenTable::FindUser(std::string_view hash) {
    auto q = db.Prepare("SELECT user_id FROM tokens WHERE hash = ?");
    q->BindBlob(1, hash);
    if (!q->Step())
        return std::nullopt;
    return static_cast<int>(q->Int(0));
}

// A keepHash that matches no row of the player leaves nothing out, so all of the player's tokens
// go.
void TokenTable::DeleteOthers(int userId, std::string_view keepHash) {
    db.Prepare("DELETE FROM tokens WHERE user_id = ? AND hash <> ?")
        ->Bind(1, userId)
        .BindBlob(2, keepHash)
        .Run();
}

} // namespace pixora::server
