#pragma once

#include <string_view>

namespace pixora {

// Yes/no flags that travel as JSON strings (MapDataJSON.status,
// SyncData.mining_pixel_on_current_map, MapsListBody.status). They are compared
// as exact texts: "True" is neither yes nor no.
struct FlagText {
    static constexpr std::string_view yes = "true";
    static constexpr std::string_view no = "false";

    static bool IsYes(std::string_view text) { return text == yes; }
    static bool IsNo(std::string_view text) { return text == no; }
};

} // namespace pixora
