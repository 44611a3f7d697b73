#pragma once

#include "server/game/GameContext.h"
#include "server/game/Outcome.h"
#include "server/game/Player.h"
#include "server/game/Settlement.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pixora::server {

// Accounts: registration, sign-in with bearer tokens, password changes and
// profiles.
class AccountService {
public:
    struct SignedIn {
        Player player;
        std::string token; // the only time the token exists in clear
    };

    explicit AccountService(GameContext& context) : context(context), settlement(context) {}

    Outcome<SignedIn> Register(std::string_view username, std::string_view password, std::string_view email,
                               bool dev = false);
    // By user name, or by e-mail when the credential holds "@".
    Outcome<SignedIn> SignIn(std::string_view credential, std::string_view password,
                             std::string_view address);
    // The player a bearer token belongs to.
    Outcome<int> Authenticate(std::string_view token);
    Outcome<Player> Validate(int userId);
    // The player userId as viewerId may see it: the e-mail address only when
    // it is the viewer's own or the shown player asked the viewer to be friends.
    Outcome<Player> Profile(int viewerId, int userId);
    // Needs the account's own name or e-mail and its current password; signs
    // out every other device of the player.
    Outcome<Player> ChangePassword(int userId, std::string_view token, std::string_view credential,
                                   std::string_view password, std::string_view newPassword,
                                   std::string_view confirmation, std::string_view address);
    // The push-notification target: the player's own id as decimal text.
    Outcome<std::string> RegisterPushId(int userId, std::string_view playerId);
    // "active" while seen lately, else "idle".
    std::string StateOf(const Player& player) const;

private:
    std::optional<int> FindAccount(StoreSession& session, std::string_view credential);
    // The sign-in limiter's key: the account whichever credential names it
    // (its name or its e-mail count as one), else the credential itself.
    static std::string LimiterKey(std::optional<int> account, std::string_view credential);
    void ForgetTokens();

    GameContext& context;
    Settlement settlement;
    std::mutex tokenMutex;
    std::unordered_map<std::string, int> tokenCache; // token hash -> player
    // Counts ForgetTokens calls, so a token read before one is not kept after it.
    uint64_t tokenGeneration = 0;
};

} // namespace pixora::server
