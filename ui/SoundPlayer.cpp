/*
 * Turns a play type into the matching call on the audio source, reading only the Timing field that
 * type uses; a null clip leaves the source untouched.
 */
#include "ui/SoundPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace pixora {

void SoundPlayer::Play(AudioSource& source, const std::shared_ptr<AudioClip>& clip, SoundsPlayType type,
                       const Timing& timing) {
    if (!clip)
        return;
    switch (type) {
    case SoundsPlayType::StandartPlay:
        source.clip = clip;
        source.Play();
        break;
    case SoundsPlayType::OneShot:
        // Unlike the other cases, this one does not assign source.clip.
        source.PlayOneShot(clip, timing.oneShotScale);
        break;
    case SoundsPlayType::PlayDelayed:
        source.clip = clip;
        source.PlayDelayed(timing.delay);
        break;
    case SoundsPlayType::PlayScheduled:
        source.clip = clip;
        source.PlayScheduled(timing.startAt);
        break;
    }
}

} // namespace pixora
