/*
 * Records each started voice and judges from the clock alone whether it would sound. Stopped and
 * ended voices stay in the list, so Voices() is the full history.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"

#include <limits>

namespace pixora {

AudioBackend::VoiceId NullAudioBackend::Start(const AudioClip& clip, const VoiceParams& params) {
    // A start in the past moves to now: at clock 5, a 2 s clip with startAt 0 runs 5 to 7, with
    // startAt 8 it runs 8 to 10.
    double start = params.startAt > dspTime ? params.startAt : dspTime;
    double end = params.loop ? std::numeric_limits<double>::infinity() : start + clip.length;
    voices.push_back({nextId, clip.name, params.volume, params.loop, start, end});
    return nextId++;
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice))
        v->stopped = true;
}

void NullAudioBackend::SetVoiceVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice))
        v->volume = volume;
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    const Voice* v = Find(voice);
    // A voice still waiting for its startAt counts as playing.
    return v && !v->stopped && dspTime < v->endsAt;
}

std::shared_ptr<AudioClip> NullAudioBackend::LoadClip(std::string_view name) {
    return AudioClip::Make(std::string(name), 1.0);
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) {
    for (Voice& v : voices) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) const {
    return const_cast<NullAudioBackend*>(this)->Find(id);
}

} // namespace pixora
