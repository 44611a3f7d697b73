#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace pixora {

struct AudioClip;

// Where sounds go: the null backend by default, a mixer in the window build.
// Times are on the audio clock (DspTime), which runs in real seconds and is
// unaffected by the game's time scale.
class AudioBackend {
public:
    using VoiceId = uint32_t; // 0: no voice

    struct VoiceParams {
        float volume = 1.0f;
        bool loop = false;
        double startAt = 0.0; // audio-clock time; 0 or past: at once
    };

    virtual ~AudioBackend() = default;

    virtual double DspTime() const = 0;
    // Starts (or schedules) a clip; returns its voice.
    virtual VoiceId Start(const AudioClip& clip, const VoiceParams& params) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVoiceVolume(VoiceId voice, float volume) = 0;
    // True while scheduled or sounding.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // The global listener volume, 0..1.
    virtual void SetMasterVolume(float volume) = 0;
    // Loads a clip by asset name; nullptr (with a log line) when it cannot.
    virtual std::shared_ptr<AudioClip> LoadClip(std::string_view name) = 0;
    // Called once a frame with the real seconds elapsed.
    virtual void Advance(double realSeconds) { (void)realSeconds; }
};

} // namespace pixora
