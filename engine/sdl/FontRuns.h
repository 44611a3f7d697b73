#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace pixora {

class FontLibrary;

// One line of text cut where the font changes: runs of characters the
// interface font has, and runs drawn by a fallback font (Chinese, emoji...).
// Joiners and variation selectors stay with the character before them. A run
// whose font is taller than the line (a colour emoji's bitmap strike) is
// scaled to the line's height, so every run sits on one line.
class FontRuns {
public:
    struct Run {
        TTF_Font* font = nullptr; // nullptr: no installed font has these characters
        std::string text;
    };

    // Whether the interface font draws every character of text by itself.
    static bool PrimaryHasAll(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold);
    static std::vector<Run> Split(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold);
    // Width of the line in pixels, as Render draws it.
    static int Width(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold);
    // White glyphs (colour ones in colour) on transparency; nullptr when nothing draws.
    static SDL_Surface* Render(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold);
};

} // namespace pixora
