/*
 * Turns play calls into voices on the current engine's backend and keeps their ids so they can be
 * stopped later. The three main plays meet in StartMain and differ only in the start time;
 * one-shots go into a list of their own.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace pixora {
namespace {

AudioBackend& Backend() {
    return Engine::Current().Audio();
}

} // namespace

void AudioSource::SetVolume(float value) {
    // NaN is caught first because std::clamp would pass it through.
    volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (main)
        Backend().SetVoiceVolume(main, volume);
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
    // The old voice stops first: once its id is overwritten, nothing here could stop it.
    if (main)
        Backend().Stop(main);
    main = Backend().Start(*clip, {volume, loop, startAt});
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled())
        return;
    AudioBackend& backend = Backend();
    // Ended voices are dropped here, so the list does not grow with each shot.
    std::erase_if(oneShots, [&](AudioBackend::VoiceId v) { return !backend.IsPlaying(v); });
    oneShots.push_back(backend.Start(*oneShot, {volume * std::max(0.0f, volumeScale), false, 0.0}));
}

void AudioSource::Stop() {
    // Backend() needs the engine, which may be gone by the time OnDisable runs.
    if (!Engine::Exists())
        return;
    AudioBackend& backend = Backend();
    if (main)
        backend.Stop(main);
    main = 0;
    for (AudioBackend::VoiceId v : oneShots)
        backend.Stop(v);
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
