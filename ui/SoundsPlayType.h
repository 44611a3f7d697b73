#pragma once

namespace pixora {

// How a listed sound starts on its manager's audio source.
enum class SoundsPlayType {
    // Becomes the source's clip and plays, replacing what the source played.
    StandartPlay = 0,
    // Plays once on top of whatever the source plays.
    OneShot = 1,
    // Becomes the source's clip and starts after a delay on the audio clock.
    PlayDelayed = 2,
    // Becomes the source's clip and starts at a time on the audio clock.
    PlayScheduled = 3,
};

} // namespace pixora
