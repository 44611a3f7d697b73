#pragma once

#include "server/game/GameContext.h"
#include "server/game/Outcome.h"
#include "server/game/Player.h"
#include "server/game/Settlement.h"

#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

// Invitations: a friend by e-mail address, or another player as a friend.
class SocialService {
public:
    struct InvitedList {
        struct Email {
            std::string email;
            double at = 0;
            bool joined = false; // an account with this address exists now
        };
        struct Friend {
            int userId = 0;
            std::string username;
            double at = 0;
        };
        std::vector<Email> emails;
        std::vector<Friend> friends;
    };

    explicit SocialService(GameContext& context) : context(context), settlement(context) {}

    // Records the invitation; answers the inviting player. Inviting oneself,
    // an address that already has an account, or an address this player
    // invited before is refused.
    Outcome<Player> InviteByEmail(int userId, std::string_view email);
    // A friend request to another player; answers the inviting player. Asking
    // oneself, an unknown player, or a player asked before is refused.
    Outcome<Player> ReferPlayer(int userId, int inviteeId);
    InvitedList Invited(int userId);

private:
    GameContext& context;
    Settlement settlement;
};

} // namespace pixora::server
