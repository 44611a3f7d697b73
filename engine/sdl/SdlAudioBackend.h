#pragma once

#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pixora {

// The audio model's backend over SDL_mixer. Clips are the sounds ClipSynth
// generates, decoded once into mixer chunks. Without a sound device (or with
// SDL_AUDIODRIVER=dummy and no output) it stays silent but keeps the audio
// clock and the voices' timing, so the game behaves the same either way.
class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int channelCount = 32;

    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Whether a device is open and sounds are heard.
    bool HasDevice() const { return open; }

    double DspTime() const override { return dspTime; }
    VoiceId Start(const AudioClip& clip, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetMasterVolume(float volume) override;
    std::shared_ptr<AudioClip> LoadClip(std::string_view name) override;
    void Advance(double realSeconds) override;

private:
    struct Chunk;
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<Chunk> chunk;
        float volume = 1.0f;
        bool loop = false;
        double startAt = 0.0;
        double endsAt = 0.0; // for silent playback
        int channel = -1;    // -1: not started on the mixer
        bool started = false;
    };

    void Begin(Voice& voice);
    void Forget();
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;

    bool open = false;
    bool ownsAudioSubsystem = false;
    double dspTime = 0.0;
    float masterVolume = 1.0f;
    VoiceId nextId = 1;
    std::vector<Voice> voices;
    // Which voice a mixer channel plays now, so a reused channel is not taken for an old voice.
    std::vector<VoiceId> channelOwner = std::vector<VoiceId>(channelCount, 0);
    std::map<std::string, std::shared_ptr<Chunk>, std::less<>> chunks;
};

} // namespace pixora
