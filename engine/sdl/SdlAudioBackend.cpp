/*
 * Plays generated clips through SDL_mixer while keeping its own clock, so voices start and end on
 * time with or without a device. LoadClip caches one chunk per name, Start queues a voice, and
 * Begin puts it on a mixer channel once the clock reaches its start time, either at once or from a
 * later Advance. A channel can pass to a newer voice, so Stop, SetVoiceVolume and IsPlaying check
 * channelOwner before they use it. Forget drops finished voices during Start and Advance, after
 * which their ids are no longer found.
 */
#include "engine/sdl/SdlAudioBackend.h"

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/sdl/ClipSynth.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pixora {

// A decoded sound; the mixer chunk is freed with it (safe after the device closed).
struct SdlAudioBackend::Chunk {
    Mix_Chunk* mix = nullptr;
    double length = 0.0;
    ~Chunk() {
        if (mix) {
            Mix_FreeChunk(mix);
        }
    }
};

namespace {

// Clamps first, then scales to the mixer's integer range: 0.5 becomes 64 of 128, and 1.7 becomes
// 128.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No sound device, playing silently: ") + SDL_GetError());
        return;
    }
    // Set before the mixer is opened, so the destructor still balances the subsystem start when
    // Mix_OpenAudio fails.
    ownsAudioSubsystem = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Info(std::string("No sound device, playing silently: ") + Mix_GetError());
        return;
    }
    open = true;
    Mix_AllocateChannels(channelCount);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (open) {
        Mix_HaltChannel(-1);
    }
    // Voices and the cache release their chunks while the mixer is still open. A clip held
    // elsewhere keeps its chunk alive through its data pointer.
    voices.clear();
    chunks.clear();
    if (open) {
        Mix_CloseAudio();
    }
    if (ownsAudioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::shared_ptr<AudioClip> SdlAudioBackend::LoadClip(std::string_view name) {
    auto it = chunks.find(name);
    if (it == chunks.end()) {
        // An unknown name is not cached, so asking for it again repeats the lookup and the
        // warning.
        std::optional<SynthClip> synth = ClipSynth::Make(name);
        if (!synth) {
            Log::Warning("Sound not found: \"" + std::string(name) + "\"");
            return nullptr;
        }
        auto chunk = std::make_shared<Chunk>();
        chunk->length = synth->Seconds();
        if (open) {
            const std::vector<uint8_t> wav = synth->ToWav();
            // The last argument makes the mixer close the stream. The chunk holds its own decoded
            // samples, so wav may go out of scope afterwards.
            chunk->mix = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
            if (!chunk->mix) {
                Log::Warning("Sound \"" + std::string(name) + "\" could not be decoded: " + Mix_GetError());
            }
        }
        // A chunk that failed to decode is cached too: its length still times the voices, which
        // then run silently.
        it = chunks.emplace(std::string(name), std::move(chunk)).first;
    }
    auto clip = AudioClip::Make(std::string(name), it->second->length);
    clip->data = it->second;
    return clip;
}

AudioBackend::VoiceId SdlAudioBackend::Start(const AudioClip& clip, const VoiceParams& params) {
    std::shared_ptr<Chunk> chunk = std::static_pointer_cast<Chunk>(clip.data);
    if (!chunk) {
        // A clip made elsewhere (another backend, a test): find ours by name.
        const auto own = LoadClip(clip.name);
        if (!own) {
            return 0;
        }
        chunk = std::static_pointer_cast<Chunk>(own->data);
    }
    Forget();
    Voice voice;
    voice.id = nextId++;
    voice.chunk = std::move(chunk);
    voice.volume = params.volume;
    voice.loop = params.loop;
    // A start time in the past becomes now: with the clock at 2.0, a startAt of 1.5 turns into 2.0
    // and the voice begins below. A later time waits for Advance.
    voice.startAt = std::max(params.startAt, dspTime);
    voices.push_back(voice);
    if (voices.back().startAt <= dspTime) {
        Begin(voices.back());
    }
    return voices.back().id;
}

void SdlAudioBackend::Begin(Voice& voice) {
    voice.started = true;
    // Timed from when it was due, so a start late by part of a frame still ends on time.
    voice.endsAt = voice.loop ? std::numeric_limits<double>::infinity() : voice.startAt + voice.chunk->length;
    if (!open || !voice.chunk->mix) {
        return;
    }
    // Channel -1 asks for any free one. When all are busy the call returns -1, and the voice
    // carries on silently, timed by endsAt.
    voice.channel = Mix_PlayChannel(-1, voice.chunk->mix, voice.loop ? -1 : 0);
    if (voice.channel >= 0 && voice.channel < channelCount) {
        // Taking over the entry cuts off an earlier voice that still remembers this channel
        // number.
        channelOwner[static_cast<size_t>(voice.channel)] = voice.id;
        Mix_Volume(voice.channel, MixVolume(voice.volume));
    } else {
        voice.channel = -1;
    }
}

void SdlAudioBackend::Stop(VoiceId id) {
    Voice* voice = Find(id);
    if (!voice) {
        return;
    }
    if (open && voice->channel >= 0 && channelOwner[static_cast<size_t>(voice->channel)] == id) {
        Mix_HaltChannel(voice->channel);
        channelOwner[static_cast<size_t>(voice->channel)] = 0;
    }
    voices.erase(voices.begin() + (voice - voices.data()));
}

void SdlAudioBackend::SetVoiceVolume(VoiceId id, float volume) {
    if (Voice* voice = Find(id)) {
        voice->volume = volume;
        if (open && voice->channel >= 0 && channelOwner[static_cast<size_t>(voice->channel)] == id) {
            Mix_Volume(voice->channel, MixVolume(volume));
        }
    }
}

bool SdlAudioBackend::IsPlaying(VoiceId id) const {
    const Voice* voice = Find(id);
    if (!voice) {
        return false;
    }
    if (!voice->started) {
        return true;
    }
    if (open && voice->channel >= 0) {
        return channelOwner[static_cast<size_t>(voice->channel)] == id && Mix_Playing(voice->channel) != 0;
    }
    return dspTime < voice->endsAt;
}

void SdlAudioBackend::SetMasterVolume(float volume) {
    masterVolume = std::clamp(volume, 0.0f, 1.0f);
    if (open) {
        Mix_MasterVolume(MixVolume(masterVolume));
    }
}

void SdlAudioBackend::Advance(double realSeconds) {
    // Negative time is dropped, so the clock never runs backwards.
    dspTime += std::max(0.0, realSeconds);
    for (Voice& voice : voices) {
        if (!voice.started && voice.startAt <= dspTime) {
            Begin(voice);
        }
    }
    Forget();
}

void SdlAudioBackend::Forget() {
    std::erase_if(voices, [this](const Voice& v) { return v.started && !IsPlaying(v.id); });
}

SdlAudioBackend::Voice* SdlAudioBackend::Find(VoiceId id) {
    const auto it = std::find_if(voices.begin(), voices.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices.end() ? nullptr : &*it;
}

const SdlAudioBackend::Voice* SdlAudioBackend::Find(VoiceId id) const {
    const auto it = std::find_if(voices.begin(), voices.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices.end() ? nullptr : &*it;
}

} // namespace pixora
