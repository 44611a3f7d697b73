/*
 * Records invitations and map subscriptions as rows that can exist once per pair, and lists them
 * by time. The three inserts share one pattern: a duplicate is ignored by the database, and the
 * count of changed rows tells the caller whether the row was new. This rests on unique keys in the
 * schema, since the code makes no check of its own.
 */
#include "server/store/InviteTable.h"

#include "server/store/Database.h"

namespace pixora::server {

bool InviteTable::AddEmail(int inviterId, std::string_view emailKey, std::string_view email, double at) {
    db.Prepare(
          "INSERT OR IGNORE INTO email_invites(inviter_id, email_key, email, created_at) VALUES (?, ?, ?, ?)")
        ->Bind(1, inviterId)
        .Bind(2, emailKey)
        .Bind(3, email)
        .Bind(4, at)
        .Run();
    // Must directly follow the insert, because another write on this connection would replace the
    // count. A repeat gives 0 and leaves the first created_at in place.
    return db.Changes() > 0;
}

bool InviteTable::AddReferral(int inviterId, int inviteeId, double at) {
    db.Prepare("INSERT OR IGNORE INTO friend_referrals(inviter_id, invitee_id, created_at) VALUES (?, ?, ?)")
        ->Bind(1, inviterId)
        .Bind(2, inviteeId)
        .Bind(3, at)
        .Run();
    return db.Changes() > 0;
}

std::vector<InviteTable::EmailInvite> InviteTable::EmailsOf(int inviterId) {
    auto q =
        db.Prepare("SELECT email, created_at FROM email_invites WHERE inviter_id = ? ORDER BY created_at");
    q->Bind(1, inviterId);
    std::vector<EmailInvite> invites;
    while (q->Step())
        invites.push_back({q->Text(0), q->Real(1)});
    return invites;
}

std::vector<InviteTable::Referral> InviteTable::ReferralsOf(int inviterId) {
    auto q = db.Prepare("SELECT invitee_id, created_at FROM friend_referrals WHERE inviter_id = ? "
                        "ORDER BY created_at");
    q->Bind(1, inviterId);
    std::vector<Referral> referrals;
    while (q->Step())
        referrals.push_back({static_cast<int>(q->Int(0)), q->Real(1)});
    return referrals;
}

// The pair has a direction: a row for 1 inviting 2 does not answer for 2 inviting 1.
bool InviteTable::HasReferral(int inviterId, int inviteeId) {
    auto q = db.Prepare("SELECT 1 FROM friend_referrals WHERE inviter_id = ? AND invitee_id = ?");
    q->Bind(1, inviterId).Bind(2, inviteeId);
    return q->Step();
}

// Returns false when the player already subscribed to this map.
bool InviteTable::Subscribe(int userId, int mapId, double at) {
    db.Prepare("INSERT OR IGNORE INTO map_subscriptions(user_id, map_id, created_at) VALUES (?, ?, ?)")
        ->Bind(1, userId)
        .Bind(2, mapId)
        .Bind(3, at)
        .Run();
    return db.Changes() > 0;
}

} // namespace pixora::server
