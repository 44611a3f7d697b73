#pragma once

#include "engine/sdl/TextCache.h"

#include <SDL2/SDL_pixels.h>

#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace pixora {

class FontLibrary;

// Text cut where the font changes: runs of characters the interface font
// has, and runs drawn by a fallback font (Chinese, emoji...). Joiners and
// variation selectors stay with the character before them. A run whose font
// is taller than the line (a colour emoji's bitmap strike) is scaled to the
// line's height, so every run sits on one line. Lines break at line breaks
// and, within a width, after spaces and around Chinese, Japanese or Korean
// characters and emoji (which have no spaces between them).
class FontRuns {
public:
    struct Run {
        TTF_Font* font = nullptr; // nullptr: no installed font has these characters
        std::string text;
    };

    // Whether the interface font draws every character of text by itself.
    static bool PrimaryHasAll(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold);
    static std::vector<Run> Split(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold);
    // Width of one line in pixels, as Render draws it.
    static int Width(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold);
    // The lines drawn within wrapWidth pixels (0: broken only at line
    // breaks); a piece that is wider alone stands on a line of its own.
    static std::vector<std::string> Lines(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold,
                                          int wrapWidth);
    // Glyphs in `color` (colour glyphs in their own colours) on transparency,
    // the lines aligned; nullptr when nothing draws.
    static SDL_Surface* Render(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold,
                               SDL_Color color = {255, 255, 255, 255}, int wrapWidth = 0,
                               TextLineAlign align = TextLineAlign::Left);
};

} // namespace pixora
