/*
 * Makes every sprite and sound clip that the generators list by name and checks properties that
 * all of them must share, without comparing exact pixels or samples. A new name in either list is
 * therefore covered without a change here. An unknown name must give an empty optional.
 */
#include "engine/sdl/ClipSynth.h"
#include "engine/sdl/SpriteFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pixora {
namespace {

TEST(GeneratedAssetsTest, EverySpriteHasShapeAndSoftEdges) {
    // With an empty list the loop would check nothing and the test would pass.
    ASSERT_FALSE(SpriteFactory::Names().empty());
    for (const std::string& name : SpriteFactory::Names()) {
        const std::optional<GeneratedSprite> sprite = SpriteFactory::Make(name);
        ASSERT_TRUE(sprite.has_value()) << name;
        const SpriteCanvas& c = sprite->canvas;
        size_t opaque = 0, clear = 0, partial = 0;
        for (int y = 0; y < c.Height(); ++y) {
            for (int x = 0; x < c.Width(); ++x) {
                // Only alpha is sorted into the three groups: 255 is opaque, 0 is clear and
                // anything between is a soft edge.
                const uint8_t a = c.At(x, y).a;
                (a == 255 ? opaque : a == 0 ? clear : partial)++;
            }
        }
        EXPECT_GT(opaque, 0u) << name;
        EXPECT_GT(clear, 0u) << name << ": corners are transparent";
        EXPECT_GT(partial, 0u) << name << ": edges are anti-aliased";
        // The border is taken from both sides, so twice its width must leave at least one column
        // in the middle.
        EXPECT_LT(sprite->border * 2, c.Width()) << name;
    }
    EXPECT_FALSE(SpriteFactory::Make("NoSuchSprite").has_value());
}

TEST(GeneratedAssetsTest, EveryClipIsShortAndStartsAndEndsQuietly) {
    ASSERT_FALSE(ClipSynth::Names().empty());
    for (const std::string& name : ClipSynth::Names()) {
        const std::optional<SynthClip> clip = ClipSynth::Make(name);
        ASSERT_TRUE(clip.has_value()) << name;
        ASSERT_GT(clip->samples.size(), 100u) << name;
        EXPECT_LT(clip->Seconds(), 1.0) << name;
        // A jump from silence to a large sample is heard as a click, so both ends must stay near
        // zero.
        EXPECT_LT(std::abs(clip->samples.front()), 2000) << name << " clicks at its start";
        EXPECT_LT(std::abs(clip->samples.back()), 2000) << name << " clicks at its end";
        // Compares magnitudes, so a peak below zero counts as well.
        const auto peak = std::max_element(clip->samples.begin(), clip->samples.end(),
                                           [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
        EXPECT_GT(std::abs(*peak), 3000) << name << " is audible";

        const std::vector<uint8_t> wav = clip->ToWav();
        // A 44-byte header is followed by two bytes per sample: 1000 samples make 2044 bytes.
        // Stopping on a mismatch also protects the reads at fixed offsets below.
        ASSERT_EQ(wav.size(), 44 + clip->samples.size() * 2);
        EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
        uint32_t dataBytes = 0;
        // Bytes 40 to 43 hold the length of the sample data. Copying them avoids a misaligned
        // read.
        std::memcpy(&dataBytes, wav.data() + 40, 4); // little-endian host
        EXPECT_EQ(dataBytes, clip->samples.size() * 2);
    }
    EXPECT_FALSE(ClipSynth::Make("NoSuchClip").has_value());
}

} // namespace
} // namespace pixora
