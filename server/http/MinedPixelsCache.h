#pragma once

#include "server/game/MiningService.h"
#include "server/http/ApiResponse.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pixora::server {

// The settled pixels of each map as answer text, per version of the map's
// cells: a settled pixel's record never changes, so the text of one version
// grows into the next by the pixels settled in between, and is kept in
// shared pieces (compressed once each) of `recordsPerPiece` records. Each
// piece knows where its records begin and when each mining ended, so an
// answer since a moment (ChangeTokens) takes only the records of minings
// that ended since from the pieces that hold any. Pixels in mining change
// with the clock and are written for every answer.
class MinedPixelsCache {
public:
    static constexpr size_t recordsPerPiece = 1024;

    struct Piece {
        std::shared_ptr<const SharedText> text; // records joined by ","
        std::vector<uint32_t> starts;           // where each record begins
        std::vector<double> endsAt;             // when each record's mining ended
        double lastEnd = 0;
    };
    struct Entry {
        int64_t version = -1;
        MapVersion shards;
        std::vector<std::shared_ptr<const Piece>> pieces;
    };

    // The newest entry of the map; nullptr before the first.
    std::shared_ptr<const Entry> Latest(int mapId) const;
    // The entry of `pixels.version`: `base` (of `pixels.settledSince`, or
    // none when that is -1) with the pixels settled since. Kept when newer
    // than the one held and read without a write's own changes.
    std::shared_ptr<const Entry> Extend(int mapId, const std::shared_ptr<const Entry>& base,
                                        const MiningService::MapPixels& pixels);
    // The answer's "pixels" list: the settled ones (with `since`, those that
    // ended at or after it), then those in mining.
    static std::vector<BodyPart> Parts(const Entry& settled, const MiningService::MapPixels& pixels,
                                       std::optional<double> since = std::nullopt);

private:
    mutable std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<const Entry>> entries;
};

} // namespace pixora::server
