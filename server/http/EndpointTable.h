#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pixora::server {

// Every endpoint the client calls, by what it does.
enum class Endpoint {
    Validate,
    InvitedUsers,
    FetchUser,
    FriendRefer,  // a player invited as a friend by id
    InviteFriend, // a friend invited by e-mail (by default the same path)
    Login,
    Register,
    ChangePassword,
    Map,
    MapCreate,
    MapDeactivate,
    Maps,
    Sync,
    MinedPixels,
    PlayerId,
    SubscribeMap,
    GetPixel,
    MinePixel,
    ReduceTimer,
    Rewards,
    JamBonus,
    JamTimer,
    MapEvents, // the live events of a map (a stream)
    Count
};

// The server's side of config/endpoints.toml, the one file that names every
// endpoint path: each endpoint's path as the server sees it in a request
// ("/sync"), worked out the way the client forms addresses (base address +
// path, or a full address as given).
class EndpointTable {
public:
    // The paths of the default endpoints.toml, for when no file is given.
    static EndpointTable Defaults();
    // Reads the file; a missing entry keeps its default. On a file that does
    // not read, returns nothing and sets error.
    static std::optional<EndpointTable> Load(const std::string& path, std::string* error);

    const std::string& PathOf(Endpoint endpoint) const { return paths[static_cast<size_t>(endpoint)]; }
    bool IsPost(Endpoint endpoint) const;
    static std::string_view Name(Endpoint endpoint);

    // The request path of an address: everything after the authority.
    static std::string PathOfAddress(std::string_view address);

private:
    void Set(Endpoint endpoint, std::string path) { paths[static_cast<size_t>(endpoint)] = std::move(path); }

    std::array<std::string, static_cast<size_t>(Endpoint::Count)> paths;
};

} // namespace pixora::server
