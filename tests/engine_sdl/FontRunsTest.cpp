// Characters the interface font lacks come from an installed font that has them.
#include "engine/sdl/FontRuns.h"
#include "engine/sdl/FontLibrary.h"
#include "engine/sdl/SdlContext.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

namespace pixora {
namespace {

TEST(FontRunsTest, NamesInOtherScriptsAndEmojiAreDrawnByFallbackFonts) {
    SdlContext sdl(false);
    ASSERT_TRUE(sdl.Ready());
    FontLibrary fonts;
    ASSERT_NE(fonts.Get(24, false), nullptr);
    EXPECT_TRUE(FontRuns::PrimaryHasAll(fonts, "Zoë Ann", 24, false));
    const int latin = FontRuns::Width(fonts, "Ann", 24, false);
    EXPECT_GT(latin, 0);

    const char* chinese = "Ann \xe6\x9d\x8e\xe6\x98\x8e"; // "Ann 李明"
    EXPECT_FALSE(FontRuns::PrimaryHasAll(fonts, chinese, 24, false));
    const std::vector<FontRuns::Run> runs = FontRuns::Split(fonts, chinese, 24, false);
    if (runs.back().font == nullptr)
        GTEST_SKIP() << "no installed font has Chinese characters (fonts-noto-cjk)";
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
    SDL_Surface* drawn = FontRuns::Render(fonts, smile, 24, false);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->h, TTF_FontHeight(fonts.Get(24, false)));
    EXPECT_EQ(drawn->w, FontRuns::Width(fonts, smile, 24, false));
    SDL_FreeSurface(drawn);
}

} // namespace
} // namespace pixora
