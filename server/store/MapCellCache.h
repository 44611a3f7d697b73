#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pixora::server {

// The cells of one map at one version: one byte per cell, and the map string
// ("1|0|2|...") that every map and sync answer carries.
struct MapCells {
    int64_t version = 0;
    std::string bytes;
    std::string text;

    static std::string TextOf(const std::string& bytes);
};

// Map strings shared by every connection. An entry is only used when its
// version equals the version stored with the map, so a reader can never see
// cells older than its own snapshot.
class MapCellCache {
public:
    std::shared_ptr<const MapCells> Find(int mapId, int64_t version) const;
    void Put(int mapId, std::shared_ptr<const MapCells> cells);

private:
    mutable std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<const MapCells>> entries;
};

} // namespace pixora::server
