/*
 * Stores one row per request id, which moves from claimed (status 0) to settled (the answer's
 * status). Claim takes the row, Find reads it back, and then either Settle fills in the answer or
 * Release deletes the claim so that the id is free again. The conditions inside the SQL decide who
 * wins, so no method has to read a row first and then write it.
 */
#include "server/store/IdempotencyTable.h"

#include "server/store/Database.h"

namespace pixora::server {

bool IdempotencyTable::Claim(std::string_view id, std::string_view fingerprint, const ClaimTimes& times) {
    // One statement: of two servers claiming at once the unique id lets one
    // insert, and the other waits for its commit and then changes nothing.
    db.Prepare("INSERT INTO idempotent_answers(id, fingerprint, status, content_type, body, stored_at) "
               "VALUES (?1, ?2, 0, '', ?3, ?4) ON CONFLICT(id) DO UPDATE SET "
               "fingerprint = ?2, status = 0, content_type = '', body = ?3, stored_at = ?4 "
               "WHERE idempotent_answers.stored_at < ?5 "
               "OR (idempotent_answers.status = 0 AND idempotent_answers.stored_at < ?6)")
        ->BindBlob(1, id)
        .BindBlob(2, fingerprint)
        .BindBlob(3, "")
        .Bind(4, times.now)
        .Bind(5, times.expiredBefore)
        .Bind(6, times.abandonedBefore)
        .Run();
    // One row changed means it was inserted or taken over. None changed means the WHERE of the
    // upsert kept a row that is settled and unexpired, or claimed too recently.
    return db.Changes() > 0;
}

std::optional<IdempotencyTable::Kept> IdempotencyTable::Find(std::string_view id, double notBefore) {
    auto q = db.Prepare("SELECT fingerprint, status, content_type, body FROM idempotent_answers WHERE id = ? "
                        "AND stored_at >= ?");
    q->BindBlob(1, id).Bind(2, notBefore);
    if (!q->Step())
        return std::nullopt;
    return Kept{q->Blob(0), static_cast<int>(q->Int(1)), q->Text(2), q->Blob(3)};
}

void IdempotencyTable::Settle(std::string_view id, const Kept& kept, double at) {
    // Matches the claim by fingerprint and status 0, so a row already settled, released or claimed
    // anew under another fingerprint stays as it is.
    db.Prepare("UPDATE idempotent_answers SET status = ?, content_type = ?, body = ?, stored_at = ? "
               "WHERE id = ? AND fingerprint = ? AND status = 0")
        ->Bind(1, kept.status)
        .Bind(2, kept.contentType)
        .BindBlob(3, kept.body)
        .Bind(4, at)
        .BindBlob(5, id)
        .BindBlob(6, kept.fingerprint)
        .Run();
}

// A settled answer has another status and survives this call.
void IdempotencyTable::Release(std::string_view id) {
    db.Prepare("DELETE FROM idempotent_answers WHERE id = ? AND status = 0")->BindBlob(1, id).Run();
}

void IdempotencyTable::ReleaseAll() {
    db.Prepare("DELETE FROM idempotent_answers WHERE status = 0")->Run();
}

// Goes by age alone, so old unsettled claims are deleted too.
void IdempotencyTable::Prune(double before) {
    db.Prepare("DELETE FROM idempotent_answers WHERE stored_at < ?")->Bind(1, before).Run();
}

} // namespace pixora::server
