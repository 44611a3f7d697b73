#pragma once

#include "engine/Component.h"
#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace pixora {

struct AudioClip;

// Plays clips through the engine's audio backend. The source has one main
// voice (Play, PlayDelayed, PlayScheduled replace it) and any number of
// one-shots on top. Disabling or destroying the source stops its voices.
// A source given an output group of the engine's mixer is heard at its own
// volume times the group's level, which reaches its playing voices too.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;

    float Volume() const { return volume; }
    // Clamped to 0..1; applies to the main voice and to later one-shots.
    void SetVolume(float value);
    // The mixer group it plays into ("" for none).
    const std::string& Output() const { return output; }
    void SetOutput(std::string group);
    // Its volume times its group's level: what its main voice plays at.
    float HeardVolume() const;
    // Brings the playing voices in step with the volume and the group's level.
    void ApplyLevels();

    void Play();
    // Plays the clip after a delay in seconds of the audio clock.
    void PlayDelayed(double delaySeconds);
    // Plays the clip at an absolute audio-clock time (AudioSettings' clock).
    void PlayScheduled(double dspTime);
    // Plays a clip once over whatever plays, at volume x volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    void Stop();
    bool IsPlaying() const;

    void Awake() override;
    void OnDisable() override;

private:
    void StartMain(double startAt);
    struct OneShot {
        AudioBackend::VoiceId voice = 0;
        float scale = 1.0f;
    };
    AudioBackend::VoiceId main = 0;
    std::vector<OneShot> oneShots;
    float volume = 1.0f;
    std::string output;
};

} // namespace pixora
