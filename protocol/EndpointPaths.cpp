/*
 * Builds the set of request paths and account addresses, either from built-in names or from the
 * settings. Game paths stay relative, while the three account addresses are joined to the server's
 * address here.
 */
#include "protocol/EndpointPaths.h"

#include "engine/Config.h"
#include "protocol/RequestsListCreate.h"

namespace pixora {

EndpointPaths EndpointPaths::Defaults(std::string_view serverURL) {
    EndpointPaths paths;
    // The parts are joined as they are, so serverURL must bring its own closing slash.
    paths.login = std::string(serverURL) + "login";
    paths.registration = std::string(serverURL) + "register";
    paths.changePassword = std::string(serverURL) + "change_password";
    return paths;
}

EndpointPaths EndpointPaths::FromConfig(const Config& config, std::string_view serverURL) {
    EndpointPaths paths;
    auto path = [&](std::string& field, std::string_view key) {
        // The field's present value is the fallback, so a missing key keeps the default from the
        // struct.
        field = config.GetString("endpoints.paths." + std::string(key), field);
    };
    path(paths.inviteFriend, "invite_friend");
    path(paths.subscribeMap, "subscribe_map");
    path(paths.getPixel, "get_pixel");
    path(paths.minePixel, "mine_pixel");
    path(paths.reduceTimer, "reduce_timer");
    path(paths.rewards, "rewards");
    path(paths.jamBonus, "jam_bonus");
    path(paths.jamTimer, "jam_timer");
    path(paths.mapEvents, "map_events");
    // These keys sit directly under "endpoints.", not under "endpoints.paths." like those above.
    auto full = [&](std::string_view key, std::string_view fallback) {
        return RequestsListCreate::FullAddress(serverURL,
                                               config.GetString("endpoints." + std::string(key), fallback));
    };
    paths.login = full("login", "login");
    paths.registration = full("register", "register");
    paths.changePassword = full("change_password", "change_password");
    return paths;
}

} // namespace pixora
