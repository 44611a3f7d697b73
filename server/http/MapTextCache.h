#pragma once

#include "server/http/ApiResponse.h"
#include "server/store/MapCellCache.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace pixora::server {

// The map strings of answers in shared pieces of a fixed size: every answer
// on a map carries the same pieces, and when cells change only the pieces
// whose text changed are made (and compressed) again.
class MapTextCache {
public:
    static constexpr size_t pieceSize = 32 * 1024;
    using Pieces = std::vector<BodyPart>;

    Pieces PiecesOf(int mapId, const std::shared_ptr<const MapCells>& cells);

private:
    struct Entry {
        int64_t version = -1;
        Pieces pieces;
    };
    std::mutex mutex;
    std::unordered_map<int, Entry> entries;
};

} // namespace pixora::server
