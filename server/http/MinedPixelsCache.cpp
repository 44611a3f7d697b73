#include "server/http/MinedPixelsCache.h"

#include "protocol/records/RecordJson.h"
#include "server/http/RecordBuilder.h"
#include "server/http/SharedText.h"

namespace pixora::server {
namespace {

void AppendRecords(std::string& text, const std::vector<Mining>& minings, size_t from, size_t to,
                   const MiningService::MapPixels& pixels) {
    for (size_t i = from; i < to; ++i) {
        if (!text.empty())
            text.push_back(',');
        text += RecordJson::Write(RecordBuilder::Pixel(minings[i], pixels.map, pixels.now));
    }
}

} // namespace

std::shared_ptr<const MinedPixelsCache::Entry> MinedPixelsCache::Latest(int mapId) const {
    std::lock_guard lock(mutex);
    auto it = entries.find(mapId);
    return it == entries.end() ? nullptr : it->second;
}

std::shared_ptr<const MinedPixelsCache::Entry>
MinedPixelsCache::Extend(int mapId, const std::shared_ptr<const Entry>& base,
                         const MiningService::MapPixels& pixels) {
    auto entry = std::make_shared<Entry>();
    if (base && pixels.settledSince >= 0 && base->version == pixels.settledSince)
        *entry = *base;
    entry->version = pixels.version;
    const std::vector<Mining>& added = pixels.settled;
    size_t next = 0;
    while (next < added.size()) {
        // The last piece takes records until it is full; then new pieces.
        std::string text;
        if (!entry->pieces.empty() && entry->inLastPiece < recordsPerPiece) {
            text = entry->pieces.back()->Text();
            entry->pieces.pop_back();
        } else {
            entry->inLastPiece = 0;
        }
        const size_t take = std::min(added.size() - next, recordsPerPiece - entry->inLastPiece);
        AppendRecords(text, added, next, next + take, pixels);
        next += take;
        entry->inLastPiece += take;
        entry->pieces.push_back(
            std::make_shared<SharedText>(std::move(text), entry->inLastPiece == recordsPerPiece));
    }
    std::lock_guard lock(mutex);
    auto& held = entries[mapId];
    if (!held || held->version < entry->version)
        held = entry;
    return entry;
}

std::vector<BodyPart> MinedPixelsCache::Parts(const Entry& settled, const MiningService::MapPixels& pixels) {
    std::vector<BodyPart> parts;
    parts.reserve(settled.pieces.size() * 2 + 1);
    for (const auto& piece : settled.pieces) {
        if (!parts.empty())
            parts.push_back(BodyPart{",", nullptr});
        parts.push_back(BodyPart{{}, piece});
    }
    std::string mining;
    AppendRecords(mining, pixels.unsettled, 0, pixels.unsettled.size(), pixels);
    if (!mining.empty()) {
        if (!parts.empty())
            parts.push_back(BodyPart{",", nullptr});
        parts.push_back(BodyPart{std::move(mining), nullptr});
    }
    return parts;
}

} // namespace pixora::server
