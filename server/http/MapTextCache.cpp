/*
 * Cuts a map's text into fixed-size pieces and reuses those an earlier answer already made, under
 * one lock for all maps.
 */
#include "server/http/MapTextCache.h"

#include <string_view>

namespace pixora::server {

MapTextCache::Pieces MapTextCache::PiecesOf(int mapId, const std::shared_ptr<const MapCells>& cells) {
    if (!cells || cells->text.empty())
        return {};
    std::lock_guard lock(mutex);
    Entry& entry = entries[mapId];
    // Cells marked `own` neither take nor replace the held list, though they still share its
    // unchanged pieces.
    if (!cells->own && entry.version == cells->version)
        return entry.pieces;
    std::string_view text = cells->text;
    Pieces pieces;
    // Rounded up: 70000 bytes need 3 pieces, the last of 4464 bytes.
    pieces.reserve((text.size() + pieceSize - 1) / pieceSize);
    for (size_t at = 0, i = 0; at < text.size(); at += pieceSize, ++i) {
        std::string_view slice = text.substr(at, pieceSize);
        if (i < entry.pieces.size() && entry.pieces[i].Text() == slice)
            pieces.push_back(entry.pieces[i]);
        else
            pieces.push_back(BodyPart{{}, std::make_shared<SharedText>(std::string(slice), true)});
    }
    // A reader with an older snapshot must not replace newer pieces.
    if (!cells->own && cells->version > entry.version) {
        entry.version = cells->version;
        entry.pieces = pieces;
    }
    return pieces;
}

} // namespace pixora::server
