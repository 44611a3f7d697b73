#pragma once

namespace pixora {

// The global volume every source is heard at (0..1). It belongs to the
// engine, not to a scene, so it survives scene changes.
class AudioListener {
public:
    static float Volume();
    static void SetVolume(float volume);
    // The audio clock (seconds) for scheduled plays.
    static double DspTime();
};

} // namespace pixora
