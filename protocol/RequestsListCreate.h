#pragma once

#include "protocol/Request.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class Config;

// The address configuration of the game server: its base address, four full
// addresses, and the request list addressed by position. Addresses are formed
// at call time by plain concatenation, so a change here applies to the next call.
class RequestsListCreate {
public:
    static constexpr std::string_view defaultServerURL = "http://127.0.0.1:8787/";

    // Ends with "/"; every relative path is appended to it as it is.
    std::string serverURL;
    std::string validateUser;
    std::string invitedFriends;
    std::string friendRefer;
    std::string fetchUserData;
    std::vector<Request> requests;

    // serverURL + requests[index].uri; nothing when the list has no such
    // position (a configuration fault, logged once per position).
    std::optional<std::string> ListAddress(size_t index) const;
    std::string BaseAddress(std::string_view path) const { return serverURL + std::string(path); }

    // From the "endpoints" settings (config/endpoints.toml and its overrides).
    static RequestsListCreate FromConfig(const Config& config);
    // The built-in defaults, the same as config/endpoints.toml.
    static RequestsListCreate Defaults();
    // A full address setting: a value with "://" is used as it is, anything
    // else is a path appended to the base address.
    static std::string FullAddress(std::string_view base, std::string_view value);

private:
    mutable std::set<size_t> reportedMissing;
};

} // namespace pixora
