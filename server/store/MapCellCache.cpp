/*
 * Keeps the cells of maps both as bytes and as the joined decimal text, and shares finished copies
 * between threads. Patch changes the two forms together, falling back to TextOf when the text
 * cannot be edited in place. The cache hands out pointers to const cells, so an update is made on
 * a copy and then stored with Put.
 */
#include "server/store/MapCellCache.h"

#include <charconv>

namespace pixora::server {

std::string MapCells::TextOf(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text.push_back('|');
        auto value = static_cast<unsigned char>(bytes[i]);
        if (value < 10) {
            text.push_back(static_cast<char>('0' + value));
        } else {
            // A byte has at most three decimal digits, so the four characters of the buffer are
            // enough.
            auto end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(value)).ptr;
            text.append(digits, end);
        }
    }
    return text;
}

void MapCells::Patch(size_t at, std::string_view changed) {
    if (at >= bytes.size())
        return;
    // Bytes that would run past the last cell are dropped; the map never grows here.
    changed = changed.substr(0, bytes.size() - at);
    // While every cell is one digit, cell i is text[2 i] and the text is
    // patched in place; otherwise it is made again.
    const bool oneDigit = text.size() == 2 * bytes.size() - 1;
    // Three one-digit cells such as 1|0|2 take 5 characters, 2 * 3 - 1. Once a value of 10 or more
    // arrives, only the bytes are still updated, and the text is rebuilt at the end.
    bool fits = oneDigit;
    for (size_t i = 0; i < changed.size(); ++i) {
        const auto value = static_cast<unsigned char>(changed[i]);
        bytes[at + i] = changed[i];
        if (value >= 10)
            fits = false;
        else if (fits)
            text[2 * (at + i)] = static_cast<char>('0' + value);
    }
    if (!fits)
        text = TextOf(bytes);
}

std::shared_ptr<const MapCells> MapCellCache::Latest(int mapId) const {
    std::lock_guard lock(mutex);
    auto it = entries.find(mapId);
    return it == entries.end() ? nullptr : it->second;
}

std::shared_ptr<const MapCells> MapCellCache::Find(int mapId, int64_t version) const {
    std::lock_guard lock(mutex);
    auto it = entries.find(mapId);
    if (it == entries.end() || it->second->version != version)
        return nullptr;
    return it->second;
}

void MapCellCache::Put(int mapId, std::shared_ptr<const MapCells> cells) {
    std::lock_guard lock(mutex);
    // A slower reader may arrive with older cells, which must not replace newer ones. At an equal
    // version the entry already held stays.
    auto& slot = entries[mapId];
    if (!slot || slot->version < cells->version)
        slot = std::move(cells);
}

} // namespace pixora::server
