#pragma once

#include "engine/NewestInstance.h"
#include "ui/SoundsPlayType.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class AudioSource;
struct AudioClip;

// One ambient sound, found by its key rather than by the clip's own name.
struct EnviroSound {
    std::shared_ptr<AudioClip> clip;
    std::string audioClipName;
    SoundsPlayType playType = SoundsPlayType::OneShot;
    float playDelay = 0.0f;
    // A time on the audio clock; 0 takes the caller's.
    float specifiedTimeToPlay = 0.0f;
};

// The scene's ambient sounds on this object's own audio source, whose volume
// it leaves as set. The newest one created is the instance. When first
// enabled it plays "TreeCut".
class EnviroSoundsManager : public NewestInstance<EnviroSoundsManager> {
public:
    static constexpr std::string_view startSound = "TreeCut";

    // Set in the scene.
    std::vector<EnviroSound> soundsToPlay;

    // Plays every entry with that key, in list order: one-shots at the given
    // scale, delayed plays after the entry's own delay, scheduled plays at the
    // entry's time or else the given one.
    void PlaySound(std::string_view clipNameToPlay, float volumeScale, double specifiedTimeToPlay);

    void Awake() override;
    void OnEnable() override;

private:
    AudioSource* audioSource = nullptr;
    bool started = false;
};

} // namespace pixora
