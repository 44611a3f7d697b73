/*
 * Drives the audio backend once with SDL's dummy driver and once with a driver name that cannot be
 * opened. In both cases voices start, play and end by the same calls; without a device, Advance
 * moves the time by hand. Each test sets the environment first, then captures the log, then builds
 * the backend, since the constructor reads the one and writes to the other.
 */
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pixora {
namespace {

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // Copied at once, because setenv may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) {
            previous = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name;
    // Empty means that the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> previous;
};

TEST(SdlAudioBackendTest, PlaysGeneratedClipsOnTheDummyDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedLogCapture log;
    SdlAudioBackend audio;
    EXPECT_TRUE(audio.HasDevice());
    const auto click = audio.LoadClip("Click");
    ASSERT_NE(click, nullptr);
    EXPECT_GT(click->length, 0.0);
    const auto voice = audio.Start(*click, {});
    EXPECT_NE(voice, 0u);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.Stop(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));

    // A clip made by another backend carries no samples: ours are found by name.
    const auto foreign = AudioClip::Make("Coin", 1.0);
    // Looping keeps the voice from running out while the test is still asking about it.
    const auto coin = audio.Start(*foreign, {.volume = 0.5f, .loop = true});
    EXPECT_TRUE(audio.IsPlaying(coin));
    audio.SetMasterVolume(0.0f); // the listener mutes everything; the voice keeps its place
    EXPECT_TRUE(audio.IsPlaying(coin));

    EXPECT_EQ(audio.LoadClip("NoSuchClip"), nullptr);
    EXPECT_TRUE(log.Sink().Contains("Sound not found: \"NoSuchClip\""));
}

TEST(SdlAudioBackendTest, WithoutADeviceKeepsTimeSilently) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ScopedLogCapture log;
    SdlAudioBackend audio;
    EXPECT_FALSE(audio.HasDevice());
    EXPECT_TRUE(log.Sink().Contains("No sound device"));
    const auto clip = audio.LoadClip("Mined");
    ASSERT_NE(clip, nullptr);

    const auto now = audio.Start(*clip, {});
    // Start times are absolute on the audio clock, so the delay is added to the current time.
    const auto later = audio.Start(*clip, {.startAt = audio.DspTime() + 1.0});
    EXPECT_TRUE(audio.IsPlaying(now));
    EXPECT_TRUE(audio.IsPlaying(later)); // scheduled counts as playing
    // With a clip of 0.6 s the scheduled voice ends at 1.6. The three advances reach 0.61, 1.11
    // and 1.71, so it is waiting, then playing, then over. The last check needs a clip of at least
    // 0.49 s.
    audio.Advance(clip->length + 0.01);
    EXPECT_FALSE(audio.IsPlaying(now));
    EXPECT_TRUE(audio.IsPlaying(later));
    audio.Advance(0.5);
    EXPECT_TRUE(audio.IsPlaying(later)); // started at 1 s, lasts its length
    audio.Advance(clip->length);
    EXPECT_FALSE(audio.IsPlaying(later));
}

} // namespace
} // namespace pixora
