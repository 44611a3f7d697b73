/*
 * Records invitations and lists them with what is known of the invitees now. Both recording
 * methods load the inviting player through Settlement inside the write, refuse what is not
 * allowed, and insert last, so a refusal leaves no invitation behind. Invited only reads and
 * settles nothing.
 */
#include "server/game/SocialService.h"

#include "server/game/AccountRules.h"

namespace pixora::server {

Outcome<Player> SocialService::InviteByEmail(int userId, std::string_view email) {
    if (auto problem = context.accounts.CheckEmail(email))
        return *problem;
    // Addresses are compared by this key, so spellings that share a key count as one address,
    // while the invitation also keeps the text as given.
    std::string key = AccountRules::Key(email);
    double now = context.Now();
    return context.store.Write([&](StoreSession& s) -> Outcome<Player> {
        std::optional<Player> player = settlement.LoadPlayer(s, userId, now);
        if (!player)
            return GameError::NotAuthenticated();
        if (AccountRules::Key(player->email) == key)
            return GameError::BadInput("You cannot invite yourself");
        if (s.users.FindIdByEmailKey(key))
            return GameError::Conflict("This e-mail address already has an account");
        // A false result is how a repeated invitation shows; no separate lookup comes before it.
        if (!s.invites.AddEmail(userId, key, email, now))
            return GameError::Conflict("You already invited this address");
        return *player;
    });
}

Outcome<Player> SocialService::ReferPlayer(int userId, int inviteeId) {
    if (inviteeId == userId)
        return GameError::BadInput("You cannot invite yourself");
    double now = context.Now();
    return context.store.Write([&](StoreSession& s) -> Outcome<Player> {
        std::optional<Player> player = settlement.LoadPlayer(s, userId, now);
        if (!player)
            return GameError::NotAuthenticated();
        // An id of zero or less is refused without a query, as the second test is then skipped.
        if (inviteeId <= 0 || !s.users.Find(inviteeId))
            return GameError::NotFound("User Not Found");
        if (!s.invites.AddReferral(userId, inviteeId, now))
            return GameError::Conflict("You already invited this player");
        return *player;
    });
}

SocialService::InvitedList SocialService::Invited(int userId) {
    return context.store.Read([&](StoreSession& s) {
        InvitedList list;
        for (const InviteTable::EmailInvite& invite : s.invites.EmailsOf(userId)) {
            // Worked out on each call rather than stored, so it turns true once an account has
            // this key.
            bool joined = s.users.FindIdByEmailKey(AccountRules::Key(invite.email)).has_value();
            list.emails.push_back({invite.email, invite.at, joined});
        }
        for (const InviteTable::Referral& referral : s.invites.ReferralsOf(userId)) {
            std::optional<Player> friendPlayer = s.users.Find(referral.inviteeId);
            // An invitee who is no longer found stays in the list with an empty name.
            list.friends.push_back(
                {referral.inviteeId, friendPlayer ? friendPlayer->username : "", referral.at});
        }
        return list;
    });
}

} // namespace pixora::server
