#pragma once

#include "engine/audio/AudioBackend.h"

#include <string>
#include <vector>

namespace pixora {

// Plays nothing but keeps an audio clock (advanced by the frames) and a record
// of every voice, so tests can see what would sound and when.
class NullAudioBackend : public AudioBackend {
public:
    struct Voice {
        VoiceId id;
        std::string clip;
        float volume;
        bool loop;
        double startAt; // audio-clock time it begins
        double endsAt;  // startAt + length, or +infinity when looping
        bool stopped = false;
    };

    double DspTime() const override { return dspTime; }
    VoiceId Start(const AudioClip& clip, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetMasterVolume(float volume) override { masterVolume = volume; }
    // Makes a silent clip of one second for any name.
    std::shared_ptr<AudioClip> LoadClip(std::string_view name) override;
    void Advance(double realSeconds) override { dspTime += realSeconds; }

    const std::vector<Voice>& Voices() const { return voices; }
    float MasterVolume() const { return masterVolume; }

private:
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;

    std::vector<Voice> voices;
    double dspTime = 0.0;
    float masterVolume = 1.0f;
    VoiceId nextId = 1;
};

} // namespace pixora
