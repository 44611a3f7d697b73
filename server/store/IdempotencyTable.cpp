/*
 * Stores one answer per request id and gives it back while it is recent enough. Find returns the
 * fingerprint without comparing it, so telling a true repeat from a reused id is left to the
 * caller.
 */
#include "server/store/IdempotencyTable.h"

#include "server/store/Database.h"

namespace pixora::server {

std::optional<IdempotencyTable::Kept> IdempotencyTable::Find(std::string_view id, double notBefore) {
    auto q = db.Prepare("SELECT fingerprint, status, content_type, body FROM idempotent_answers WHERE id = ? "
                        "AND stored_at >= ?");
    q->BindBlob(1, id).Bind(2, notBefore);
    if (!q->Step())
        return std::nullopt;
    return Kept{q->Blob(0), static_cast<int>(q->Int(1)), q->Text(2), q->Blob(3)};
}

// A row too old for Find still holds its id, and a new answer is dropped until Prune has removed
// that row.
void IdempotencyTable::Keep(std::string_view id, const Kept& kept, double at) {
    db.Prepare("INSERT INTO idempotent_answers(id, fingerprint, status, content_type, body, stored_at) "
               "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO NOTHING")
        ->BindBlob(1, id)
        .BindBlob(2, kept.fingerprint)
        .Bind(3, kept.status)
        .Bind(4, kept.contentType)
        .BindBlob(5, kept.body)
        .Bind(6, at)
        .Run();
}

// The strict comparison complements the >= in Find: with the same cutoff, an answer stored exactly
// then is still found and not deleted.
void IdempotencyTable::Prune(double before) {
    db.Prepare("DELETE FROM idempotent_answers WHERE stored_at < ?")->Bind(1, before).Run();
}

} // namespace pixora::server
