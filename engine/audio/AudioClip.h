#pragma once

#include <memory>
#include <string>

namespace pixora {

// A sound by name with its length; the backend keeps the decoded samples in
// `data`. Clips are shared through the asset cache.
struct AudioClip {
    std::string name;
    double length = 0.0;        // seconds
    std::shared_ptr<void> data; // backend-specific

    static std::shared_ptr<AudioClip> Make(std::string name, double length) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = std::move(name);
        clip->length = length;
        return clip;
    }
};

} // namespace pixora
