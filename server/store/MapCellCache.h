#pragma once

#include "server/game/RewardRule.h"
#include "server/store/MapVersion.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pixora::server {

// The cells of one map at one version: one byte per cell, the map string
// ("1|0|2|...") that every map and sync answer carries, and the reward table
// (whose totals only change together with the version).
struct MapCells {
    int64_t version = 0; // shards.Total()
    MapVersion shards;
    // Read by a transaction that changed the map: its own changes are in,
    // so a committed state of the same version may differ.
    bool own = false;
    std::string bytes;
    std::string text;
    std::vector<RewardRule> rules;

    static std::string TextOf(const std::string& bytes);
    // Writes `changed` over the cells from `at` on, and the text with them.
    void Patch(size_t at, std::string_view changed);
};

// Map strings shared by every connection. An entry is only used when its
// version equals the version stored with the map, so a reader can never see
// cells older than its own snapshot.
class MapCellCache {
public:
    std::shared_ptr<const MapCells> Find(int mapId, int64_t version) const;
    // The newest cells held of the map, of whatever version.
    std::shared_ptr<const MapCells> Latest(int mapId) const;
    void Put(int mapId, std::shared_ptr<const MapCells> cells);

private:
    mutable std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<const MapCells>> entries;
};

} // namespace pixora::server
