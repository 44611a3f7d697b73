/*
 * Forwards volume calls to the current Engine and clock reads to its audio backend, keeping no
 * state of its own.
 */
#include "engine/audio/AudioListener.h"

#include "engine/Engine.h"
#include "engine/audio/AudioBackend.h"

namespace pixora {

float AudioListener::Volume() {
    return Engine::Current().ListenerVolume();
}

void AudioListener::SetVolume(float volume) {
    Engine::Current().SetListenerVolume(volume);
}

double AudioListener::DspTime() {
    return Engine::Current().Audio().DspTime();
}

} // namespace pixora
