#pragma once

#include "ui/SoundsPlayType.h"

#include <memory>

namespace pixora {

class AudioSource;
struct AudioClip;

// Starts one clip on an audio source by play type; the sound managers work
// out the scale, delay and start time by their own rules and share this.
class SoundPlayer {
public:
    struct Timing {
        float oneShotScale = 1.0f; // OneShot: the volume scale over the source's volume
        double delay = 0.0;        // PlayDelayed: seconds on the audio clock
        double startAt = 0.0;      // PlayScheduled: time on the audio clock
    };

    static void Play(AudioSource& source, const std::shared_ptr<AudioClip>& clip, SoundsPlayType type,
                     const Timing& timing);
};

} // namespace pixora
