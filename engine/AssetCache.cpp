/*
 * Looks assets up by type and name, and on a miss runs the loader registered for that type and
 * keeps what it returns.
 */
#include "engine/AssetCache.h"

#include "engine/Log.h"

namespace pixora {

std::shared_ptr<void> AssetCache::GetErased(std::type_index type, std::string_view name) {
    auto key = std::make_pair(type, std::string(name));
    if (auto it = entries.find(key); it != entries.end())
        return it->second;
    auto loader = loaders.find(type);
    if (loader == loaders.end()) {
        Log::Warning("Asset \"" + key.second + "\": no loader for its kind");
        return nullptr;
    }
    std::shared_ptr<void> asset = loader->second(name);
    // Failures are not cached, so the next request for the same name runs the loader again.
    if (!asset) {
        Log::Warning("Asset \"" + key.second + "\" could not be loaded");
        return nullptr;
    }
    entries.emplace(std::move(key), asset);
    return asset;
}

size_t AssetCache::ReleaseUnreferenced() {
    // A count of 1 is the map's own reference.
    return static_cast<size_t>(
        std::erase_if(entries, [](const auto& e) { return e.second.use_count() == 1; }));
}

} // namespace pixora
