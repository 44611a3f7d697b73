#pragma once

#include "server/game/MiningService.h"
#include "server/http/ApiResponse.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace pixora::server {

// The settled pixels of each map as answer text, per version of the map's
// cells: a settled pixel's record never changes, so the text of one version
// grows into the next by the pixels settled in between, and is kept in
// shared pieces (compressed once each) of `recordsPerPiece` records. Pixels
// in mining change with the clock and are written for every answer.
class MinedPixelsCache {
public:
    static constexpr size_t recordsPerPiece = 1024;

    struct Entry {
        int64_t version = -1;
        std::vector<std::shared_ptr<const SharedText>> pieces;
        size_t inLastPiece = 0;
    };

    // The newest entry of the map; nullptr before the first.
    std::shared_ptr<const Entry> Latest(int mapId) const;
    // The entry of `pixels.version`: `base` (of `pixels.settledSince`, or
    // none when that is -1) with the pixels settled since. Kept when newer
    // than the one held.
    std::shared_ptr<const Entry> Extend(int mapId, const std::shared_ptr<const Entry>& base,
                                        const MiningService::MapPixels& pixels);
    // The answer's "pixels" list: the settled ones, then those in mining.
    static std::vector<BodyPart> Parts(const Entry& settled, const MiningService::MapPixels& pixels);

private:
    mutable std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<const Entry>> entries;
};

} // namespace pixora::server
