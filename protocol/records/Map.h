#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixora {

class MapBlock;

// The client's model of the map being shown, copied field by field from the
// full-map answer and kept current by the sync (never sent or received as such).
struct Map {
    std::string mapName;
    int32_t mapId = 0;
    std::string mapStatus;
    std::string mapUsers;
    int32_t mapY_size = 0; // cells per row
    int32_t mapX_size = 0; // rows
    // The latest map string. Stored through SetMapData, which counts its changes.
    std::string mapData;
    // Moves on whenever SetMapData stores a text other than the one held, so
    // whoever follows the map string sees a change without comparing it.
    uint64_t mapDataVersion = 0;
    // mapData cut at every "|" into cell values, one per cell in cell order
    // (see MapStringSplit: a piece that is no integer holds MapStringSplit::badCell).
    std::vector<int32_t> splitMapResult;
    // The map string splitMapResult was last made from.
    std::string onlyMapData;
    // The cells of the grid in index order: the cell's object, or nullptr for
    // a cell kept as compact data while it is far from the view (the hub's
    // GetPixelData makes any cell an object). The grid owns the objects and
    // empties this list whenever it destroys them.
    std::vector<MapBlock*> mapBlocks;
    std::string mapCreated_date;

    // Stores text as the map string; a text equal to the one held changes
    // nothing (one comparison, no copy). Returns whether it changed.
    bool SetMapData(std::string_view text) {
        if (text == mapData)
            return false;
        mapData.assign(text);
        ++mapDataVersion;
        return true;
    }
    // The same, taking the text over instead of copying it.
    bool SetMapData(std::string&& text) { return ReplaceMapData(std::move(text)).has_value(); }
    // SetMapData that hands back the string held before when text is another
    // one (nothing when it is the same).
    std::optional<std::string> ReplaceMapData(std::string&& text) {
        if (text == mapData)
            return std::nullopt;
        std::string before = std::exchange(mapData, std::move(text));
        ++mapDataVersion;
        return before;
    }
};

} // namespace pixora
