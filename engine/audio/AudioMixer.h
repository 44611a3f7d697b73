#pragma once

#include "engine/Ref.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class AudioSource;

// The levels of named groups of sources (a game's effects, its music), each
// multiplied into every voice of the sources that play into it. It belongs to
// the engine, not to a scene, so levels survive scene changes. A group never
// set plays at 1; a source with no group hears only its own volume.
class AudioMixer {
public:
    float GroupVolume(std::string_view group) const;
    // Clamped to 0..1 (NaN reads as 0); what the group's sources play now
    // follows at once.
    void SetGroupVolume(std::string_view group, float volume);
    // Called by a source given a group, so a later level reaches it.
    void Attach(AudioSource& source);

private:
    std::map<std::string, float, std::less<>> volumes;
    std::vector<Ref<AudioSource>> sources;
};

} // namespace pixora
