/*
 * Works out the request path of each endpoint, from the built-in defaults or from a TOML file laid
 * over them. One constant table, ordered like the Endpoint enum, gives each endpoint its setting
 * name, default path and method. Load goes through that table, looks each name up in the file and
 * turns the text it finds into a path; Defaults does the same with the default texts alone. The
 * finished paths sit in an array indexed by the enum.
 */
#include "server/http/EndpointTable.h"

#include <toml++/toml.h>

namespace pixora::server {
namespace {

// The prefix of name tells Load where the setting is: "requests.N" is in the request list,
// "paths.X" in the paths table, and a name with neither is directly under endpoints.
struct Entry {
    Endpoint endpoint;
    std::string_view name;
    std::string_view defaultPath;
    bool post;
};

// EntryOf uses the enum value as an index, so the rows must stand in the order of the enum. The
// assertion below compares only the counts; two swapped rows would still compile and give both
// endpoints the wrong path.
constexpr Entry entries[] = {
    {Endpoint::Validate, "validate_user", "validate", false},
    {Endpoint::InvitedUsers, "invited_friends", "invited_users", false},
    {Endpoint::FetchUser, "fetch_user_data", "fetch_user", true},
    {Endpoint::FriendRefer, "friend_refer", "refer_user", true},
    {Endpoint::InviteFriend, "paths.invite_friend", "refer_user", true},
    {Endpoint::Login, "login", "login", true},
    {Endpoint::Register, "register", "register", true},
    {Endpoint::ChangePassword, "change_password", "change_password", true},
    {Endpoint::Map, "requests.0", "map", true},
    {Endpoint::MapCreate, "requests.1", "map/create", true},
    {Endpoint::MapDeactivate, "requests.2", "map/deactivate", true},
    {Endpoint::Maps, "requests.6", "maps", true},
    {Endpoint::Sync, "requests.7", "sync", true},
    {Endpoint::MinedPixels, "requests.8", "mined_pixels", true},
    {Endpoint::PlayerId, "requests.9", "player_id", true},
    {Endpoint::SubscribeMap, "paths.subscribe_map", "/subscribe_map", true},
    {Endpoint::GetPixel, "paths.get_pixel", "get_pixel", true},
    {Endpoint::MinePixel, "paths.mine_pixel", "mine_pixel", true},
    {Endpoint::ReduceTimer, "paths.reduce_timer", "reduce_timer", true},
    {Endpoint::Rewards, "paths.rewards", "rewards", true},
    {Endpoint::JamBonus, "paths.jam_bonus", "jam_bonus", true},
    {Endpoint::JamTimer, "paths.jam_timer", "jam_timer", false},
    {Endpoint::MapEvents, "paths.map_events", "map_events", false},
};
static_assert(std::size(entries) == static_cast<size_t>(Endpoint::Count));

const Entry& EntryOf(Endpoint endpoint) {
    return entries[static_cast<size_t>(endpoint)];
}

// Base path + relative path, as the client concatenates them.
std::string Join(std::string_view basePath, std::string_view relative) {
    // No slash is added or removed: "/" with "sync" gives "/sync", while "/" with "/subscribe_map"
    // gives "//subscribe_map".
    return std::string(basePath) + std::string(relative);
}

} // namespace

std::string EndpointTable::PathOfAddress(std::string_view address) {
    size_t scheme = address.find("://");
    // Text without a scheme comes back whole, query included; it is taken to be a path already.
    if (scheme == std::string_view::npos)
        return std::string(address);
    size_t slash = address.find('/', scheme + 3);
    if (slash == std::string_view::npos)
        return "/";
    std::string_view path = address.substr(slash);
    size_t query = path.find_first_of("?#");
    return std::string(path.substr(0, query));
}

EndpointTable EndpointTable::Defaults() {
    EndpointTable table;
    for (const Entry& e : entries)
        table.Set(e.endpoint, Join("/", e.defaultPath));
    return table;
}

bool EndpointTable::IsPost(Endpoint endpoint) const {
    return EntryOf(endpoint).post;
}

std::string_view EndpointTable::Name(Endpoint endpoint) {
    return EntryOf(endpoint).name;
}

std::optional<EndpointTable> EndpointTable::Load(const std::string& path, std::string* error) {
    toml::table root;
    // A file that cannot be opened also ends up here, since parse_file reports that as a
    // parse_error too.
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        if (error)
            *error = "cannot read " + path + ": " + std::string(e.description());
        return std::nullopt;
    }
    // Looking up a missing key gives an empty view instead of failing, so the chained lookups
    // below need no checks. A setting that is absent or not a string then falls back to its
    // default.
    const toml::node_view endpoints = root["endpoints"];
    std::string basePath =
        PathOfAddress(endpoints["server_url"].value_or(std::string("http://127.0.0.1:8787/")));
    // Join adds no separator, so a base of "/api" must become "/api/" here, or "sync" would turn
    // into "/apisync".
    if (basePath.empty() || basePath.back() != '/')
        basePath.push_back('/');

    EndpointTable table;
    for (const Entry& e : entries) {
        std::string_view name = e.name;
        std::optional<std::string> value;
        if (name.starts_with("requests.")) {
            // Request-list entries are tables with a "uri"; a position is a
            // table key ("0") in the file.
            std::string position(name.substr(9));
            value = endpoints["requests"][position]["uri"].value<std::string>();
        } else if (name.starts_with("paths.")) {
            value = endpoints["paths"][std::string(name.substr(6))].value<std::string>();
        } else {
            value = endpoints[std::string(name)].value<std::string>();
        }
        std::string text = value.value_or(std::string(e.defaultPath));
        // Full-address settings name their whole address; anything else is a
        // path after the base address.
        table.Set(e.endpoint,
                  text.find("://") != std::string::npos ? PathOfAddress(text) : Join(basePath, text));
    }
    return table;
}

} // namespace pixora::server
