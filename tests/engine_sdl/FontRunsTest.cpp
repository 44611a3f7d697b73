// Characters the interface font lacks come from an installed font that has them.
#include "engine/sdl/FontRuns.h"
#include "engine/sdl/FontLibrary.h"
#include "engine/sdl/SdlContext.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pixora {
namespace {

// Splits a text into runs by the font that can draw each part, then checks that measuring and
// drawing agree. What is installed differs between machines, so a missing fallback font skips the
// rest of the test instead of failing it.
TEST(FontRunsTest, NamesInOtherScriptsAndEmojiAreDrawnByFallbackFonts) {
    // Declared before the font library, so it is destroyed after it.
    SdlContext sdl(false);
    ASSERT_TRUE(sdl.Ready());
    FontLibrary fonts;
    ASSERT_NE(fonts.Get(24, false), nullptr);
    // The primary font itself must have the accented letter; no fallback is needed for it.
    EXPECT_TRUE(FontRuns::PrimaryHasAll(fonts, "Zoë Ann", 24, false));
    const int latin = FontRuns::Width(fonts, "Ann", 24, false);
    EXPECT_GT(latin, 0);

    const char* chinese = "Ann \xe6\x9d\x8e\xe6\x98\x8e"; // "Ann 李明"
    EXPECT_FALSE(FontRuns::PrimaryHasAll(fonts, chinese, 24, false));
    const std::vector<FontRuns::Run> runs = FontRuns::Split(fonts, chinese, 24, false);
    // A run without a font means that nothing installed has its characters. This must be asked
    // before the checks on the run's font and width.
    if (runs.back().font == nullptr)
        GTEST_SKIP() << "no installed font has Chinese characters (fonts-noto-cjk)";
    // The space stays with the Latin letters, and both Chinese characters share the second run.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Ann ");
    EXPECT_NE(runs[1].font, fonts.Get(24, false));
    EXPECT_GT(FontRuns::Width(fonts, chinese, 24, false), latin + 24);

    // An emoji with its variation selector stays one run, drawn no taller than the line.
    const char* smile = "ok \xf0\x9f\xa6\x8a\xef\xb8\x8f"; // "ok 🦊" + U+FE0F
    const std::vector<FontRuns::Run> emoji = FontRuns::Split(fonts, smile, 24, false);
    ASSERT_EQ(emoji.size(), 2u);
    if (emoji[1].font == nullptr)
        GTEST_SKIP() << "no installed font has emoji (fonts-noto-color-emoji)";
    SDL_Surface* drawn = FontRuns::Render(fonts, smile, 24, false, SDL_Color{0, 0, 0, 255});
    ASSERT_NE(drawn, nullptr);
    // The height is that of the primary font's line, so a larger emoji glyph may not stretch the
    // surface.
    EXPECT_EQ(drawn->h, TTF_FontHeight(fonts.Get(24, false)));
    EXPECT_EQ(drawn->w, FontRuns::Width(fonts, smile, 24, false));
    // Drawn in black, the text's "ok" is black and the fox keeps its colours.
    int coloured = 0;
    const int half = drawn->w / 2;
    for (int y = 0; y < drawn->h; ++y) {
        for (int x = 0; x < drawn->w; ++x) {
            // The pitch is in bytes and may include padding, so the row offset is the pitch
            // divided by the four bytes of a pixel, not the width.
            const Uint32 pixel = static_cast<const Uint32*>(drawn->pixels)[y * drawn->pitch / 4 + x];
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRGBA(pixel, drawn->format, &r, &g, &b, &a);
            // Black or grey edge pixels have equal channels and a spread of 0; only a mostly
            // opaque pixel with a spread above 60 counts as coloured.
            if (a > 128 && std::max({r, g, b}) - std::min({r, g, b}) > 60) {
                // Half of the half: no coloured pixel may lie in the left quarter, where the
                // letters are.
                EXPECT_GT(x, half / 2) << "a coloured pixel in the text's letters";
                ++coloured;
            }
        }
    }
    EXPECT_GT(coloured, 20) << "the emoji is drawn in colour";
    // The rendered surface belongs to the caller.
    SDL_FreeSurface(drawn);
}

TEST(FontRunsTest, FallbackTextWrapsAtSpacesAndBetweenWideCharacters) {
    SdlContext sdl(false);
    ASSERT_TRUE(sdl.Ready());
    FontLibrary fonts;
    const std::string ming = "\xe6\x9d\x8e\xe6\x98\x8e"; // 李明
    if (!FontRuns::Split(fonts, ming, 24, false).front().font)
        GTEST_SKIP() << "no installed font has Chinese characters (fonts-noto-cjk)";
    // The limit is exactly four characters wide, so six of them must break into four and two.
    const int width = FontRuns::Width(fonts, ming + ming, 24, false); // four characters
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A space at a break belongs to neither line: "明 Bea" is followed by "Cid Dee", without a
    // space at either end.
    const Case cases[] = {
        {ming + ming + ming, {ming + ming, ming}},             // no spaces: between the characters
        {"Ann " + ming, {"Ann \xe6\x9d\x8e", "\xe6\x98\x8e"}}, // "Ann 李", "明"
        {"Ann " + ming + " Bea Cid Dee", {"Ann \xe6\x9d\x8e", "\xe6\x98\x8e Bea", "Cid Dee"}},
        {"a\n\n" + ming, {"a", "", ming}},
        {std::string(40, 'x') + " y", {std::string(40, 'x'), "y"}}, // too wide alone: a line of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontRuns::Lines(fonts, c.text, 24, false, width), c.lines) << c.text;
        // A width of 0 turns wrapping off. The text with two line breaks in a row still gives
        // three lines, the middle one empty.
        EXPECT_EQ(FontRuns::Lines(fonts, c.text, 24, false, 0).size(),
                  1u + std::count(c.text.begin(), c.text.end(), '\n'))
            << "without a width only line breaks break";
    }
    SDL_Surface* drawn = FontRuns::Render(fonts, ming + ming + ming, 24, false, SDL_Color{255, 255, 255, 255},
                                          width, TextLineAlign::Center);
    ASSERT_NE(drawn, nullptr);
    TTF_Font* primary = fonts.Get(24, false);
    // Two lines: the first takes a full line skip, the last only the font's height.
    EXPECT_EQ(drawn->h, TTF_FontLineSkip(primary) + TTF_FontHeight(primary));
    EXPECT_LE(drawn->w, width);
    SDL_FreeSurface(drawn);
}

} // namespace
} // namespace pixora
