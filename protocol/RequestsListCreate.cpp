/*
 * Builds the game server's addresses from the configuration or from built-in defaults. FromConfig
 * reads the base address first, because the four full addresses are resolved against it, and then
 * collects the request list by position up to the first gap. At call time ListAddress joins the
 * base and one entry, or reports the missing position.
 */
#include "protocol/RequestsListCreate.h"

#include "engine/Config.h"
#include "engine/Log.h"

#include <array>

namespace pixora {
namespace {

// Positions 3 to 5 are unused but keep 6 to 9 in place.
constexpr std::array<std::string_view, 10> defaultList = {
    "map",     "map/create", "map/deactivate", "unused3",      "unused4",
    "unused5", "maps",       "sync",           "mined_pixels", "player_id",
};

// Positions past the first gap are unreachable; look this far for them so the
// fault is reported.
constexpr size_t maxListPosition = 64;

// Position 6 with field "uri" gives "endpoints.requests.6.uri".
std::string ListKey(size_t index, std::string_view field) {
    return "endpoints.requests." + std::to_string(index) + "." + std::string(field);
}

} // namespace

std::string RequestsListCreate::FullAddress(std::string_view base, std::string_view value) {
    // The marker counts anywhere in the value, not only near its start.
    if (value.find("://") != std::string_view::npos)
        return std::string(value);
    return std::string(base) + std::string(value);
}

RequestsListCreate RequestsListCreate::Defaults() {
    RequestsListCreate list;
    list.serverURL = defaultServerURL;
    list.validateUser = list.serverURL + "validate";
    list.invitedFriends = list.serverURL + "invited_users";
    list.friendRefer = list.serverURL + "refer_user";
    list.fetchUserData = list.serverURL + "fetch_user";
    // The order must be kept, since the endpoint table asks for entries by index: "maps" has to
    // stay at 6.
    for (std::string_view uri : defaultList)
        list.requests.push_back(Request{std::string(uri), true});
    return list;
}

RequestsListCreate RequestsListCreate::FromConfig(const Config& config) {
    RequestsListCreate list;
    list.serverURL = config.GetString("endpoints.server_url", defaultServerURL);
    // This only warns; the value is still used. A base ending in "8787" would turn "validate" into
    // "8787validate".
    if (list.serverURL.empty() || list.serverURL.back() != '/')
        Log::Warning(
            "Config: endpoints.server_url should end with \"/\"; paths are appended to it as they are");
    // Captures the list by reference, so serverURL has to be set before the first use.
    auto full = [&](std::string_view key, std::string_view fallback) {
        return FullAddress(list.serverURL, config.GetString("endpoints." + std::string(key), fallback));
    };
    list.validateUser = full("validate_user", "validate");
    list.invitedFriends = full("invited_friends", "invited_users");
    list.friendRefer = full("friend_refer", "refer_user");
    list.fetchUserData = full("fetch_user_data", "fetch_user");

    // Position 0 decides whether a list was configured. Without it the built-in list is taken
    // whole and later configured positions are not merged in.
    if (!config.Has(ListKey(0, "uri"))) {
        Log::Warning("Config: no request list under endpoints.requests; using the built-in list");
        list.requests = Defaults().requests;
        return list;
    }
    size_t count = 0;
    // With positions 0, 1, 2 and 6 set, this stops at count 3. The loop below then finds 6, and
    // its warning names 3 as the missing position.
    while (count < maxListPosition && config.Has(ListKey(count, "uri"))) {
        list.requests.push_back(
            Request{config.GetString(ListKey(count, "uri")), config.GetBool(ListKey(count, "post"), true)});
        ++count;
    }
    for (size_t later = count + 1; later < maxListPosition; ++later) {
        if (config.Has(ListKey(later, "uri"))) {
            Log::Warning("Config: endpoints.requests." + std::to_string(count) +
                         " is missing; the request list ends there and later positions are not used");
            break;
        }
    }
    return list;
}

std::optional<std::string> RequestsListCreate::ListAddress(size_t index) const {
    if (index < requests.size())
        return serverURL + requests[index].uri;
    // The second member of insert's result is true only for an index not seen before. The set is
    // mutable so that this const lookup can remember what it has reported.
    if (reportedMissing.insert(index).second) {
        Log::Warning("Request list has no position " + std::to_string(index) + " (" +
                     std::to_string(requests.size()) + " entries); the request is not sent");
    }
    return std::nullopt;
}

} // namespace pixora
