/*
 * Takes the token out of the Authorization header, turns it into a user id or a written refusal,
 * and checks that the id a body names is that same user's. The id Authenticate returns is what
 * RequireSelf expects as userId; when either fails, the response already holds the refusal.
 */
#include "server/http/RouteSupport.h"

#include "server/store/Store.h"

#include <chrono>

#include <cctype>

namespace pixora::server {

RouteSupport::RouteSupport(Game& game, RegistrationLimiter::Limits registrationLimits)
    : game(game), registrations(registrationLimits, [] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }) {
    // The relay is handed events, which is declared before it in the class and so already built
    // here.
    if (game.context.store.Shared())
        relay = std::make_unique<MapEventRelay>(events, game, game.context.store.Address());
}

std::string_view RouteSupport::Body(const ApiRequest& req) {
    return req.body;
}

std::string_view RouteSupport::BearerToken(const ApiRequest& req) {
    auto it = req.headers.find("Authorization");
    if (it == req.headers.end())
        return {};
    std::string_view value = it->second;
    constexpr std::string_view scheme = "bearer ";
    if (value.size() < scheme.size())
        return {};
    // The scheme is held in lower case, so "BEARER x" matches too. Without the cast a negative
    // char would be undefined behaviour in tolower.
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) != scheme[i])
            return {};
    value.remove_prefix(scheme.size());
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return value;
}

std::optional<int> RouteSupport::Authenticate(const ApiRequest& req, ApiResponse& res) {
    Outcome<int> user = game.accounts.Authenticate(BearerToken(req));
    if (!user.Ok()) {
        Reply::Error(res, user.Error());
        return std::nullopt;
    }
    return user.Value();
}

bool RouteSupport::RequireSelf(int bodyUserId, int userId, ApiResponse& res) {
    if (bodyUserId == userId)
        return true;
    Reply::Fail(res, 403, "You can only act for yourself");
    return false;
}

} // namespace pixora::server
