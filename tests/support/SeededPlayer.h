#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pixora {

// A player registered on a running server over its API (password
// "password1", address NAME@example.com) who then synced on map 1 at each
// cell of trail in order, so the last one is where the player last stood.
struct SeededPlayer {
    int id = -1; // -1 when the registration or a sync failed
    std::string token;
    std::string error;

    static SeededPlayer Register(int port, const std::string& name,
                                 const std::vector<std::pair<int, int>>& trail);
};

} // namespace pixora
