/*
 * Plays ambient clips by key through SoundPlayer on one audio source. Awake finds or adds that
 * source, and until then PlaySound does nothing. The first enable plays startSound; later ones do
 * not repeat it.
 */
#include "ui/EnviroSoundsManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "ui/SoundPlayer.h"

#include <typeinfo>

namespace pixora {

void EnviroSoundsManager::Awake() {
    audioSource = Object().GetComponent<AudioSource>();
    if (!audioSource)
        audioSource = Object().AddComponent<AudioSource>();
}

void EnviroSoundsManager::OnEnable() {
    if (started)
        return;
    started = true;
    PlaySound(startSound, 0.4f, 0.0);
}

void EnviroSoundsManager::PlaySound(std::string_view clipNameToPlay, float volumeScale,
                                    double specifiedTimeToPlay) {
    if (!audioSource)
        return;
    for (const EnviroSound& entry : soundsToPlay) {
        if (entry.audioClipName != clipNameToPlay)
            continue;
        SoundPlayer::Timing timing;
        timing.oneShotScale = volumeScale;
        timing.delay = entry.playDelay;
        // The entry's own time wins unless it is 0: with 10 against a caller's 4 the clip starts
        // at 10, with 0 at 4.
        timing.startAt = entry.specifiedTimeToPlay != 0.0f ? entry.specifiedTimeToPlay : specifiedTimeToPlay;
        SoundPlayer::Play(*audioSource, entry.clip, entry.playType, timing);
    }
}

} // namespace pixora
