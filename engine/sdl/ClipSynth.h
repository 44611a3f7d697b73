#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// Mono 16-bit samples of a sound the project makes itself.
struct SynthClip {
    static constexpr int sampleRate = 44100;

    std::string name;
    std::vector<int16_t> samples;

    double Seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
    // The samples as a RIFF/WAVE file, so the mixer converts them to the device format.
    std::vector<uint8_t> ToWav() const;
};

// The catalogue of generated sounds: short tones, sweeps and noise bursts with
// smooth envelopes (no clicks at the ends), looked up by clip name.
class ClipSynth {
public:
    static const std::vector<std::string>& Names();
    static std::optional<SynthClip> Make(std::string_view name);
};

} // namespace pixora
