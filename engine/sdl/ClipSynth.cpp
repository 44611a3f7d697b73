/*
 * Generates short sound effects in code instead of loading them. A maker function sizes a buffer
 * in seconds, adds one or more voices to it and turns the sum into 16-bit samples under the clip's
 * name. The catalogue maps names to makers, so asking for a clip runs its maker afresh; nothing is
 * cached here. A finished clip can then be wrapped as the bytes of a WAV file.
 */
#include "engine/sdl/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace pixora {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// Adds a voice to the buffer: frequency sweeps from f0 to f1, the envelope
// rises in attack seconds and decays exponentially, the wave mixes a sine with
// some of its octave for a rounder, less beepy tone.
struct Voice {
    double start = 0;
    double length = 0.1;
    double f0 = 440;
    double f1 = 440;
    double gain = 0.5;
    double attack = 0.004;
    double decay = 12; // per second
    double noise = 0;  // share of white noise
};

class Mixdown {
public:
    // Add drops samples past this length, so it must cover the end of the last voice: Coin's
    // second note ends at 0.38 seconds in a buffer of 0.4.
    explicit Mixdown(double seconds) : buffer(static_cast<size_t>(seconds * SynthClip::sampleRate), 0.0) {}

    void Add(const Voice& v) {
        const auto first = static_cast<size_t>(v.start * SynthClip::sampleRate);
        const auto count = static_cast<size_t>(v.length * SynthClip::sampleRate);
        double phase = 0;
        for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
            const double t = static_cast<double>(i) / SynthClip::sampleRate;
            const double progress = t / v.length;
            const double freq = v.f0 + (v.f1 - v.f0) * progress;
            // Summed sample by sample instead of taken as frequency times time, so the wave stays
            // continuous while the pitch sweeps.
            phase += twoPi * freq / SynthClip::sampleRate;
            const double attack = std::min(1.0, t / v.attack);
            // The last 6 ms fade linearly towards zero, so a voice that has not decayed by its end
            // still stops without a click.
            const double release = std::min(1.0, (v.length - t) / 0.006);
            const double env = attack * release * std::exp(-v.decay * t);
            const double tone = std::sin(phase) + 0.3 * std::sin(2 * phase);
            // Unsigned arithmetic wraps here by design. The state starts from the same seed in
            // each Mixdown, so a clip gets the same noise every time it is made.
            noiseState = noiseState * 1103515245u + 12345u;
            // Takes 16 bits above the lowest 8 and maps them to the range from -1 up to just under
            // 1: 0 gives -1, 32768 gives 0.
            const double white = static_cast<double>((noiseState >> 8) & 0xFFFF) / 32768.0 - 1.0;
            // The sine and its octave together cannot exceed 1.3, so the division keeps the tone
            // within -1 to 1 before the gain applies.
            buffer[first + i] += v.gain * env * ((1 - v.noise) * tone / 1.3 + v.noise * white);
        }
    }

    SynthClip Finish(std::string name) const {
        SynthClip clip;
        clip.name = std::move(name);
        clip.samples.reserve(buffer.size());
        for (double s : buffer) {
            // Overlapping voices can sum past full scale; without the clamp the cast to 16 bits
            // could overflow.
            clip.samples.push_back(static_cast<int16_t>(std::clamp(s, -1.0, 1.0) * 32000));
        }
        return clip;
    }

private:
    std::vector<double> buffer;
    uint32_t noiseState = 22222;
};

SynthClip Click() {
    Mixdown m(0.06);
    m.Add({.length = 0.05, .f0 = 1500, .f1 = 900, .gain = 0.45, .attack = 0.001, .decay = 60});
    return m.Finish("Click");
}

SynthClip Pop() {
    Mixdown m(0.12);
    m.Add({.length = 0.11, .f0 = 300, .f1 = 900, .gain = 0.5, .decay = 25});
    return m.Finish("Pop");
}

SynthClip Coin() {
    Mixdown m(0.4);
    m.Add({.length = 0.08, .f0 = 988, .f1 = 988, .gain = 0.35, .decay = 8});
    m.Add({.start = 0.08, .length = 0.3, .f0 = 1319, .f1 = 1319, .gain = 0.35, .decay = 9});
    return m.Finish("Coin");
}

SynthClip Jam() {
    Mixdown m(0.35);
    for (int i = 0; i < 3; ++i) {
        // The sweeps start 0.09 seconds apart and last 0.1, so neighbours overlap by 10 ms. They
        // run from 400 to 700, 550 to 850 and 700 to 1000 Hz.
        m.Add({.start = i * 0.09,
               .length = 0.1,
               .f0 = 400.0 + 150 * i,
               .f1 = 700.0 + 150 * i,
               .gain = 0.4,
               .decay = 20});
    }
    return m.Finish("Jam");
}

SynthClip TreeCut() {
    // A dull knock: low thump with a short noise burst on top.
    Mixdown m(0.25);
    m.Add({.length = 0.2, .f0 = 160, .f1 = 70, .gain = 0.7, .attack = 0.002, .decay = 18});
    m.Add({.length = 0.08, .f0 = 200, .f1 = 200, .gain = 0.35, .attack = 0.001, .decay = 40, .noise = 1});
    return m.Finish("TreeCut");
}

SynthClip Mined() {
    Mixdown m(0.6);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i) {
        // Each note rings on under the next ones; the last starts at 0.27 and ends at 0.51
        // seconds, inside the buffer.
        m.Add({.start = i * 0.09, .length = 0.24, .f0 = notes[i], .f1 = notes[i], .gain = 0.3, .decay = 9});
    }
    return m.Finish("Mined");
}

SynthClip Error() {
    Mixdown m(0.35);
    m.Add({.length = 0.14, .f0 = 330, .f1 = 320, .gain = 0.4, .decay = 6});
    m.Add({.start = 0.16, .length = 0.16, .f0 = 247, .f1 = 240, .gain = 0.4, .decay = 6});
    return m.Finish("Error");
}

SynthClip Notify() {
    Mixdown m(0.7);
    m.Add({.length = 0.65, .f0 = 880, .f1 = 880, .gain = 0.3, .decay = 5});
    m.Add({.length = 0.65, .f0 = 1320, .f1 = 1320, .gain = 0.12, .decay = 7});
    return m.Finish("Notify");
}

const std::map<std::string, std::function<SynthClip()>, std::less<>>& Catalogue() {
    // Built on first use. The transparent comparator lets Make look up a string_view without
    // building a string.
    static const std::map<std::string, std::function<SynthClip()>, std::less<>> makers = {
        {"Click", Click},     {"Pop", Pop},     {"Coin", Coin},   {"Jam", Jam},
        {"TreeCut", TreeCut}, {"Mined", Mined}, {"Error", Error}, {"Notify", Notify},
    };
    return makers;
}

// Writes the lowest byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

} // namespace

std::vector<uint8_t> SynthClip::ToWav() const {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 44 header bytes less 8, plus the
    // samples.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, 1); // mono
    PutU32(out, sampleRate);
    // Bytes per second: one channel of two bytes per sample. The next two fields are bytes per
    // sample frame and bits per sample.
    PutU32(out, sampleRate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (int16_t s : samples) {
        PutU16(out, static_cast<uint16_t>(s));
    }
    return out;
}

const std::vector<std::string>& ClipSynth::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, maker] : Catalogue()) {
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

std::optional<SynthClip> ClipSynth::Make(std::string_view name) {
    const auto it = Catalogue().find(name);
    if (it == Catalogue().end()) {
        return std::nullopt;
    }
    return it->second();
}

} // namespace pixora
