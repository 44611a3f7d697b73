#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

class Database;

// Invitations a player sent: to an e-mail address, or to another player.
class InviteTable {
public:
    struct EmailInvite {
        std::string email;
        double at = 0;
    };
    struct Referral {
        int inviteeId = 0;
        double at = 0;
    };

    explicit InviteTable(Database& db) : db(db) {}

    // Returns false when this player already invited the address.
    bool AddEmail(int inviterId, std::string_view emailKey, std::string_view email, double at);
    // Returns false when this player already invited that player.
    bool AddReferral(int inviterId, int inviteeId, double at);
    std::vector<EmailInvite> EmailsOf(int inviterId);
    std::vector<Referral> ReferralsOf(int inviterId);
    // Whether inviterId asked inviteeId to be friends.
    bool HasReferral(int inviterId, int inviteeId);

    // Subscriptions to maps (a player asks to hear when a map opens).
    bool Subscribe(int userId, int mapId, double at);

private:
    Database& db;
};

} // namespace pixora::server
