/*
 * Keeps a level per group name and weak references to the sources playing into groups:
 * SetGroupVolume pushes a new level to them, and GroupVolume answers when a source works out its
 * own volume.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace pixora {

float AudioMixer::GroupVolume(std::string_view group) const {
    auto found = volumes.find(group);
    return found == volumes.end() ? 1.0f : found->second;
}

void AudioMixer::SetGroupVolume(std::string_view group, float volume) {
    // std::clamp would hand NaN back, as its comparisons are false, so NaN is tested first.
    const float level = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    auto found = volumes.find(group);
    if (found == volumes.end())
        volumes.emplace(std::string(group), level);
    else
        found->second = level;
    std::erase_if(sources, [](const Ref<AudioSource>& s) { return !s; });
    for (const Ref<AudioSource>& source : sources) {
        // A source that moved to another group is still listed, hence the check.
        if (source->Output() == group)
            source->ApplyLevels();
    }
}

void AudioMixer::Attach(AudioSource& source) {
    std::erase_if(sources, [](const Ref<AudioSource>& s) { return !s; });
    if (std::none_of(sources.begin(), sources.end(), [&](const Ref<AudioSource>& s) { return s == &source; }))
        sources.emplace_back(&source);
}

} // namespace pixora
