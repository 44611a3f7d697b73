#include "map/PixelBatch.h"

namespace pixora {
namespace {

// Enough records for the 16 KiB the log line shows.
constexpr size_t firstKept = 64;

} // namespace

void PixelBatch::Add(const MinePixelData& record, int32_t userId) {
    if (record.user_id == userId)
        own.emplace_back(static_cast<uint32_t>(records.size()), record);
    if (first.size() < firstKept)
        first.push_back(record);
    records.push_back(CompactPixel::Of(record, rewards));
}

} // namespace pixora
