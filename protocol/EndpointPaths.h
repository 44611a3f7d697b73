#pragma once

#include <string>
#include <string_view>

namespace pixora {

class Config;

// The paths and full addresses that calling classes hold as their own
// settings (the request list and the four fixed addresses live in
// RequestsListCreate). Defaults are those of config/endpoints.toml.
struct EndpointPaths {
    // Relative to the base address.
    std::string inviteFriend = "refer_user";     // InviteFriendManager.requestApi
    std::string subscribeMap = "/subscribe_map"; // MapListBlock
    std::string getPixel = "get_pixel";          // MapBlock.getPixelRequest
    std::string minePixel = "mine_pixel";        // MapBlock.minePixelRequest
    std::string reduceTimer = "reduce_timer";    // MineTimerReducer.requestURL
    std::string rewards = "rewards";             // EnergyJams
    std::string jamBonus = "jam_bonus";          // EnergyJams.jams3XGetRequest
    std::string jamTimer = "jam_timer";          // WebTimersManager.jamTimeRequest
    std::string mapEvents = "map_events";        // the live events of the map played
    // Full addresses of the account screens (serverRequestURL).
    std::string login;
    std::string registration;
    std::string changePassword;

    static EndpointPaths Defaults(std::string_view serverURL);
    static EndpointPaths FromConfig(const Config& config, std::string_view serverURL);
};

} // namespace pixora
