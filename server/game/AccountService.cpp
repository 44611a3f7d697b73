/*
 * Registers accounts, signs players in, resolves their tokens and changes their passwords.
 * Register and SignIn hand the plain token to the caller and store only its hash, which
 * Authenticate later turns back into a user id, through a cache when this process has the store to
 * itself. Password hashing is slow, so it runs between a store read and a store write, and what
 * the read found is checked or loaded again inside the write. A password change ends the player's
 * other tokens and then empties the cache.
 */
#include "server/game/AccountService.h"

#include "server/game/TokenCodec.h"

#include <algorithm>
#include <charconv>

namespace pixora::server {
namespace {

bool HasAt(std::string_view text) {
    return text.find('@') != std::string_view::npos;
}

} // namespace

// The "@" alone picks the index to search. This works because CheckUsername refuses names
// containing one, so a name can never be looked up as an address.
std::optional<int> AccountService::FindAccount(StoreSession& session, std::string_view credential) {
    std::string key = AccountRules::Key(credential);
    return HasAt(credential) ? session.users.FindIdByEmailKey(key) : session.users.FindIdByUsernameKey(key);
}

// Account 42 gets "id:42" whether its name or its e-mail was typed, so switching between the two
// does not start a fresh count. An unknown "Bob" gets "name:bob".
std::string AccountService::LimiterKey(std::optional<int> account, std::string_view credential) {
    // Two prefixes, so no credential can name another account's count.
    return account ? "id:" + std::to_string(*account) : "name:" + AccountRules::Key(credential);
}

Outcome<AccountService::SignedIn> AccountService::Register(std::string_view username,
                                                           std::string_view password, std::string_view email,
                                                           bool dev) {
    // All three checks run while the list is built; the loop then returns the first problem in the
    // order name, password, e-mail.
    for (auto problem : {context.accounts.CheckUsername(username), context.accounts.CheckPassword(password),
                         context.accounts.CheckEmail(email)})
        if (problem)
            return *problem;
    std::string nameKey = AccountRules::Key(username);
    std::string emailKey = AccountRules::Key(email);
    auto taken = [&](StoreSession& s) -> std::optional<GameError> {
        if (s.users.FindIdByUsernameKey(nameKey))
            return GameError::Conflict("User name is already taken");
        if (s.users.FindIdByEmailKey(emailKey))
            return GameError::Conflict("E-mail address is already registered");
        return std::nullopt;
    };
    // Hashing is slow: refuse taken names before paying for it, and check
    // again under the write lock in case someone was quicker.
    if (auto problem = context.store.Read(taken))
        return *problem;
    // An empty hash means the hasher did no work. It must stop here, or the account would be
    // stored without a usable password.
    std::string hash = context.hasher.Hash(password);
    if (hash.empty())
        return GameError::TooMany("The server is busy, try again");
    std::string token = TokenCodec::NewToken();
    double now = context.Now();
    return context.store.Write([&](StoreSession& s) -> Outcome<SignedIn> {
        if (auto problem = taken(s))
            return *problem;
        Player player;
        player.username = std::string(username);
        player.email = std::string(email);
        player.dev = dev;
        player.createdAt = now;
        player.lastLogin = now;
        player.counters.jam = context.settings.energy.startJams;
        player.counters.fruit = context.settings.energy.startFruits;
        // The player starts on the first open map in the order All gives; when none is open,
        // locMapId keeps its default.
        for (const GameMap& map : s.maps.All()) {
            if (map.IsOpenAt(now)) {
                player.locMapId = map.id;
                break;
            }
        }
        context.energy.Rearm(player, now);
        // Insert hands out the id, so the player is saved again with it set, and the token can
        // only be inserted after that.
        player.id = s.users.Insert(player, nameKey, emailKey, hash);
        s.users.Update(player);
        s.tokens.Insert(TokenCodec::Hash(token), player.id, now);
        return SignedIn{player, token};
    });
}

Outcome<AccountService::SignedIn>
AccountService::SignIn(std::string_view credential, std::string_view password, std::string_view address) {
    double now = context.Now();
    struct Found {
        int id = 0;
        std::string hash;
    };
    // Only the id and the hash are copied out, so the slow Verify below runs after the store read
    // has ended.
    std::optional<Found> found = context.store.Read([&](StoreSession& s) -> std::optional<Found> {
        std::optional<int> id = FindAccount(s, credential);
        if (!id)
            return std::nullopt;
        return Found{*id, s.users.PasswordHash(*id)};
    });
    std::string accountKey = LimiterKey(found ? std::optional<int>(found->id) : std::nullopt, credential);
    // Counted before the hash, so guesses at once cannot all pass the check.
    if (!context.limiter.Reserve(accountKey, address, now))
        return GameError::TooMany("Too many sign-in attempts, try again later");
    // An unknown name costs as much time as a wrong password, so answers do
    // not tell which names exist.
    static const std::string decoy = context.hasher.Hash("decoy password for unknown accounts");
    // Without "&& found", typing the decoy text for an unknown name would count as a match, and
    // the code below would read an empty found.
    bool good = context.hasher.Verify(found ? found->hash : decoy, password) && found;
    if (!good)
        return GameError::WrongCredentials();
    context.limiter.Succeeded(accountKey, address);
    std::string token = TokenCodec::NewToken();
    return context.store.Write([&](StoreSession& s) -> Outcome<SignedIn> {
        // The player is loaded afresh inside the write, since the account may have changed or gone
        // while the password was being verified.
        std::optional<Player> player = settlement.LoadPlayer(s, found->id, now);
        if (!player)
            return GameError::WrongCredentials();
        player->lastLogin = now;
        s.users.Update(*player);
        s.tokens.Insert(TokenCodec::Hash(token), player->id, now);
        return SignedIn{*player, token};
    });
}

Outcome<int> AccountService::Authenticate(std::string_view token) {
    // Empty and overlong tokens are refused before any hashing or store lookup is spent on them.
    if (token.empty() || token.size() > 256)
        return GameError::NotAuthenticated();
    std::string hash = TokenCodec::Hash(token);
    // Instances on one database look every token up: a password change on
    // another instance signs the other devices out there at once, which no
    // cache of this process would learn of.
    const bool cached = !context.store.Shared();
    uint64_t generation = 0;
    if (cached) {
        std::lock_guard lock(tokenMutex);
        auto it = tokenCache.find(hash);
        if (it != tokenCache.end())
            return it->second;
        // Read under the same lock as the cache miss and before the store lookup. If it is 4 here
        // and ForgetTokens raises it to 5 during the lookup, the comparison below fails and the
        // result is not cached.
        generation = tokenGeneration;
    }
    // The lookup runs without tokenMutex, so requests whose tokens are cached do not wait for the
    // store.
    std::optional<int> userId =
        context.store.ReadOne([&](StoreSession& s) { return s.tokens.FindUser(hash); });
    if (!userId)
        return GameError::NotAuthenticated();
    if (!cached)
        return *userId;
    std::lock_guard lock(tokenMutex);
    // Tokens were forgotten while this one was read: what was read may be a
    // token that ended since, and is answered once but never kept.
    if (generation != tokenGeneration)
        return *userId;
    // Keeps the cache from growing without bound. Dropping all entries loses nothing but time: the
    // next request with each token looks it up in the store again.
    if (tokenCache.size() > 100000)
        tokenCache.clear();
    tokenCache.emplace(hash, *userId);
    return *userId;
}

// Call this after the write that deletes tokens. Called before it, an Authenticate running in
// between could read a token about to be deleted, see the new generation and cache it.
void AccountService::ForgetTokens() {
    std::lock_guard lock(tokenMutex);
    ++tokenGeneration;
    tokenCache.clear();
}

Outcome<Player> AccountService::Validate(int userId) {
    double now = context.Now();
    std::optional<Player> player = settlement.Settled(
        0, userId, now, [&](StoreSession& s) { return settlement.LoadPlayer(s, userId, now); });
    if (!player)
        return GameError::NotAuthenticated();
    return *player;
}

Outcome<Player> AccountService::Profile(int viewerId, int userId) {
    // Ids of zero or below are answered without touching the store.
    if (userId <= 0)
        return GameError::NotFound("User Not Found");
    double now = context.Now();
    std::optional<Player> player = settlement.Settled(0, userId, now, [&](StoreSession& s) {
        // The address is cleared on this loaded copy, which is not written back here. The argument
        // order of HasReferral matters: the profile's owner comes first and the viewer second, and
        // swapping them would show the address to players who did the asking themselves.
        std::optional<Player> shown = settlement.LoadPlayer(s, userId, now);
        // A player's address is for the players that player asked to be
        // friends with; everyone else sees none.
        if (shown && viewerId != userId && !s.invites.HasReferral(userId, viewerId))
            shown->email.clear();
        return shown;
    });
    if (!player)
        return GameError::NotFound("User Not Found");
    return *player;
}

Outcome<Player> AccountService::ChangePassword(int userId, std::string_view token,
                                               std::string_view credential, std::string_view password,
                                               std::string_view newPassword, std::string_view confirmation,
                                               std::string_view address) {
    double now = context.Now();
    // With an account id given, the key is the same "id:" one SignIn uses, so wrong passwords in
    // both places add to one count.
    std::string accountKey = LimiterKey(userId, credential);
    struct Found {
        std::optional<int> owner;
        std::string hash;
    };
    Found found = context.store.Read([&](StoreSession& s) {
        return Found{FindAccount(s, credential), s.users.PasswordHash(userId)};
    });
    // Checked ahead of Reserve, so naming someone else's account uses up no attempt.
    if (!found.owner || *found.owner != userId)
        return GameError::Forbidden("You can only change your own password");
    // Counted before the hash, as a sign-in is.
    if (!context.limiter.Reserve(accountKey, address, now))
        return GameError::TooMany("Too many attempts, try again later");
    if (!context.hasher.Verify(found.hash, password))
        return GameError::Forbidden("Current password is wrong");
    // Reported as soon as the current password proves right, so a mistyped confirmation or a new
    // password that breaks the rules is not held against the player.
    context.limiter.Succeeded(accountKey, address);
    if (newPassword != confirmation)
        return GameError::BadInput("New password and its confirmation differ");
    if (auto problem = context.accounts.CheckPassword(newPassword))
        return *problem;
    std::string hash = context.hasher.Hash(newPassword);
    if (hash.empty())
        return GameError::TooMany("The server is busy, try again");
    Outcome<Player> result = context.store.Write([&](StoreSession& s) -> Outcome<Player> {
        std::optional<Player> player = settlement.LoadPlayer(s, userId, now);
        if (!player)
            return GameError::NotAuthenticated();
        // Another change that verified the same password was quicker: the
        // password this one was given is no longer the current one.
        if (s.users.PasswordHash(userId) != found.hash)
            return GameError::Forbidden("Current password is wrong");
        s.users.SetPasswordHash(userId, hash);
        // The token of this request is spared, so the device that made the change stays signed in.
        s.tokens.DeleteOthers(userId, TokenCodec::Hash(token));
        return *player;
    });
    // Runs after the write for the reason given at ForgetTokens. It also runs when the write was
    // refused, which costs only some extra lookups.
    ForgetTokens();
    return result;
}

Outcome<std::string> AccountService::RegisterPushId(int userId, std::string_view playerId) {
    int parsed = 0;
    auto [end, ec] = std::from_chars(playerId.data(), playerId.data() + playerId.size(), parsed);
    // The whole text must be a number that fits an int: "42" passes, while "42x", "+42" and " 42"
    // are refused. The text is stored as sent, so "042" passes for player 42 and stays "042".
    if (playerId.empty() || ec != std::errc() || end != playerId.data() + playerId.size())
        return GameError::BadInput("player_id must be a player id");
    if (parsed != userId)
        return GameError::Forbidden("You can only act for yourself");
    double now = context.Now();
    return context.store.Write([&](StoreSession& s) -> Outcome<std::string> {
        std::optional<Player> player = settlement.LoadPlayer(s, userId, now);
        if (!player)
            return GameError::NotAuthenticated();
        player->pushPlayerId = std::string(playerId);
        s.users.Update(*player);
        return player->pushPlayerId;
    });
}

std::string AccountService::StateOf(const Player& player) const {
    double now = context.Now();
    // A missing time counts as 0, so it never wins over a real one. With listSeconds at 60, now at
    // 1000 and a last login at 930, the player is idle; a presence entry at 950 makes the gap 50
    // and the player active.
    double lastSeen = std::max(player.lastOnline.value_or(0), player.lastLogin.value_or(0));
    if (auto entry = context.presence.Find(player.id))
        lastSeen = std::max(lastSeen, entry->lastSeen);
    return now - lastSeen <= context.settings.presence.listSeconds ? "active" : "idle";
}

} // namespace pixora::server
