#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace pixora {

// Loaded assets (sprites, sounds, fonts) by type and name, shared by whoever
// uses them. ReleaseUnreferenced drops every asset nobody holds any more, the
// way a game frees memory after a scene change.
class AssetCache {
public:
    template <class T> using Loader = std::function<std::shared_ptr<T>(std::string_view name)>;

    // How assets of type T are loaded when first asked for.
    template <class T> void SetLoader(Loader<T> loader) {
        loaders[typeid(T)] = [loader = std::move(loader)](std::string_view name) -> std::shared_ptr<void> {
            return loader(name);
        };
    }
    // The cached asset, loading it when needed; nullptr when it cannot be loaded.
    template <class T> std::shared_ptr<T> Get(std::string_view name) {
        return std::static_pointer_cast<T>(GetErased(typeid(T), name));
    }
    // Puts an asset in the cache (replacing one of the same name).
    template <class T> void Put(std::string_view name, std::shared_ptr<T> asset) {
        entries[{typeid(T), std::string(name)}] = std::move(asset);
    }
    template <class T> bool Contains(std::string_view name) const {
        return entries.count({typeid(T), std::string(name)}) > 0;
    }

    // Drops the assets only the cache holds; returns how many.
    size_t ReleaseUnreferenced();
    size_t Size() const { return entries.size(); }
    void Clear() { entries.clear(); }

private:
    std::shared_ptr<void> GetErased(std::type_index type, std::string_view name);

    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> entries;
    std::map<std::type_index, std::function<std::shared_ptr<void>(std::string_view)>> loaders;
};

} // namespace pixora
