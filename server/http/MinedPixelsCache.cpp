/*
 * Keeps the JSON text of each map's settled pixels and grows it as more are settled. A caller
 * takes Latest, reads what was settled since that entry, passes both to Extend, and gives the
 * result to Parts for the answer. Shared entries and pieces are never altered, so the lock guards
 * only the table of entries and the text is built outside it.
 */
#include "server/http/MinedPixelsCache.h"

#include "protocol/records/RecordJson.h"
#include "server/http/RecordBuilder.h"
#include "server/http/SharedText.h"

#include <algorithm>

namespace pixora::server {
namespace {

std::string RecordOf(const Mining& m, const MiningService::MapPixels& pixels) {
    return RecordJson::Write(RecordBuilder::Pixel(m, pixels.map, pixels.now));
}

} // namespace

// The shared pointer keeps the entry alive for the caller even when a newer one replaces it in the
// table.
std::shared_ptr<const MinedPixelsCache::Entry> MinedPixelsCache::Latest(int mapId) const {
    std::lock_guard lock(mutex);
    auto it = entries.find(mapId);
    return it == entries.end() ? nullptr : it->second;
}

std::shared_ptr<const MinedPixelsCache::Entry>
MinedPixelsCache::Extend(int mapId, const std::shared_ptr<const Entry>& base,
                         const MiningService::MapPixels& pixels) {
    auto entry = std::make_shared<Entry>();
    // The base is used only at exactly the version the new pixels count from; from any other,
    // records would be missing or doubled. Otherwise the entry starts empty.
    if (base && pixels.settledSince >= 0 && base->version == pixels.settledSince)
        *entry = *base;
    entry->version = pixels.version;
    entry->shards = pixels.shards;
    const std::vector<Mining>& added = pixels.settled;
    for (size_t next = 0; next < added.size();) {
        // The last piece takes records until it is full; then new pieces.
        Piece piece;
        std::string text;
        // An unfilled last piece is copied and replaced, because other answers may still hold it.
        // With 1000 records in it and 100 added, 24 fill it up to 1024 and 76 begin the next
        // piece.
        if (!entry->pieces.empty() && entry->pieces.back()->starts.size() < recordsPerPiece) {
            piece = *entry->pieces.back();
            text = piece.text->Text();
            entry->pieces.pop_back();
        }
        for (; next < added.size() && piece.starts.size() < recordsPerPiece; ++next) {
            if (!text.empty())
                text.push_back(',');
            // Noted after the comma is added, so a start points at the record itself; Parts relies
            // on this to find where the record before it ends.
            piece.starts.push_back(static_cast<uint32_t>(text.size()));
            piece.endsAt.push_back(added[next].endsAt);
            piece.lastEnd = std::max(piece.lastEnd, added[next].endsAt);
            text += RecordOf(added[next], pixels);
        }
        // The flag is set only for a full piece, whose text will not grow again.
        piece.text = std::make_shared<SharedText>(std::move(text), piece.starts.size() == recordsPerPiece);
        entry->pieces.push_back(std::make_shared<const Piece>(std::move(piece)));
    }
    if (pixels.own)
        return entry;
    std::lock_guard lock(mutex);
    auto& held = entries[mapId];
    // Two requests may extend the same base at once; whichever finishes last, the higher version
    // stays.
    if (!held || held->version < entry->version)
        held = entry;
    return entry;
}

std::vector<BodyPart> MinedPixelsCache::Parts(const Entry& settled, const MiningService::MapPixels& pixels,
                                              std::optional<double> since) {
    std::vector<BodyPart> parts;
    std::string loose; // records picked from pieces, then those in mining
    for (const auto& piece : settled.pieces) {
        if (!since) {
            if (!parts.empty())
                parts.push_back(BodyPart{",", nullptr});
            parts.push_back(BodyPart{{}, piece->text});
            continue;
        }
        // With a last end of 90 and `since` at 100, the whole piece is skipped without looking at
        // its records.
        if (piece->lastEnd < *since)
            continue;
        const std::string& text = piece->text->Text();
        for (size_t i = 0; i < piece->starts.size(); ++i) {
            if (piece->endsAt[i] < *since)
                continue;
            // One less than the next start leaves out the comma: with starts 0 and 11, the first
            // record is the bytes 0 to 9.
            const size_t end = i + 1 < piece->starts.size() ? piece->starts[i + 1] - 1 : text.size();
            if (!loose.empty())
                loose.push_back(',');
            loose.append(text, piece->starts[i], end - piece->starts[i]);
        }
    }
    for (const Mining& m : pixels.unsettled) {
        if (!loose.empty())
            loose.push_back(',');
        loose += RecordOf(m, pixels);
    }
    if (!loose.empty()) {
        if (!parts.empty())
            parts.push_back(BodyPart{",", nullptr});
        parts.push_back(BodyPart{std::move(loose), nullptr});
    }
    return parts;
}

} // namespace pixora::server
