/*
 * Turns a source's clip, volume and mixer group into backend voices. A starting voice gets the
 * heard volume of that moment; SetVolume, SetOutput and the mixer then call ApplyLevels to bring
 * sounding voices up to date. Voice id 0 stands for no main voice.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace pixora {
namespace {

AudioBackend& Backend() {
    return Engine::Current().Audio();
}

} // namespace

void AudioSource::SetVolume(float value) {
    volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    ApplyLevels();
}

void AudioSource::SetOutput(std::string group) {
    output = std::move(group);
    // The mixer pushes levels only to attached sources, so without this a later change would not
    // reach the playing voices.
    if (!output.empty())
        Engine::Current().Mixer().Attach(*this);
    ApplyLevels();
}

float AudioSource::HeardVolume() const {
    return output.empty() ? volume : volume * Engine::Current().Mixer().GroupVolume(output);
}

void AudioSource::ApplyLevels() {
    if (!Engine::Exists() || (!main && oneShots.empty()))
        return;
    AudioBackend& backend = Backend();
    const float heard = HeardVolume();
    if (main)
        backend.SetVoiceVolume(main, heard);
    // A volume of 0.5 in a group at 0.5 is heard at 0.25; a one-shot scaled by 2 then plays at
    // 0.5.
    for (const OneShot& shot : oneShots)
        backend.SetVoiceVolume(shot.voice, heard * shot.scale);
}

void AudioSource::Play() {
    StartMain(0.0);
}

void AudioSource::PlayDelayed(double delaySeconds) {
    StartMain(Backend().DspTime() + std::max(0.0, delaySeconds));
}

void AudioSource::PlayScheduled(double dspTime) {
    StartMain(dspTime);
}

void AudioSource::StartMain(double startAt) {
    if (!clip || !IsActiveAndEnabled())
        return;
    // The old voice must stop before its id is overwritten, or nothing could stop it later.
    if (main)
        Backend().Stop(main);
    main = Backend().Start(*clip, {HeardVolume(), loop, startAt});
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled())
        return;
    AudioBackend& backend = Backend();
    // Finished one-shots are dropped here, so the list does not grow with every sound played.
    std::erase_if(oneShots, [&](const OneShot& s) { return !backend.IsPlaying(s.voice); });
    const float scale = std::max(0.0f, volumeScale);
    oneShots.push_back({backend.Start(*oneShot, {HeardVolume() * scale, false, 0.0}), scale});
}

void AudioSource::Stop() {
    if (!Engine::Exists())
        return;
    AudioBackend& backend = Backend();
    if (main)
        backend.Stop(main);
    main = 0;
    for (const OneShot& shot : oneShots)
        backend.Stop(shot.voice);
    oneShots.clear();
}

bool AudioSource::IsPlaying() const {
    return main && Backend().IsPlaying(main);
}

void AudioSource::Awake() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace pixora
