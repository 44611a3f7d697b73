#include "engine/sdl/FontRuns.h"

#include "engine/sdl/FontLibrary.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

namespace pixora {
namespace {

// The next code point of UTF-8 text from i (moved past it); U+FFFD for a bad byte.
char32_t Next(std::string_view s, size_t& i) {
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return cp;
}

bool JoinsPrevious(char32_t cp) {
    return cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF);
}

// The height a run is drawn at: its own, or the line's when its font is taller.
int RunHeight(TTF_Font* font, int lineHeight) {
    return std::min(TTF_FontHeight(font), lineHeight);
}

} // namespace

bool FontRuns::PrimaryHasAll(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold) {
    TTF_Font* primary = fonts.Get(pixelSize, bold);
    if (!primary) {
        return true; // nothing better to offer
    }
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!TTF_GlyphIsProvided32(primary, Next(text, i))) {
            return false;
        }
    }
    return true;
}

std::vector<FontRuns::Run> FontRuns::Split(FontLibrary& fonts, std::string_view text, int pixelSize,
                                           bool bold) {
    std::vector<Run> runs;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t cp = Next(text, i);
        TTF_Font* font =
            runs.empty() || !JoinsPrevious(cp) ? fonts.For(cp, pixelSize, bold) : runs.back().font;
        if (runs.empty() || runs.back().font != font) {
            runs.push_back(Run{font, {}});
        }
        runs.back().text.append(text.substr(start, i - start));
    }
    return runs;
}

int FontRuns::Width(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold) {
    TTF_Font* primary = fonts.Get(pixelSize, bold);
    const int line = primary ? TTF_FontHeight(primary) : pixelSize;
    int width = 0;
    for (const Run& run : Split(fonts, text, pixelSize, bold)) {
        int w = 0, h = 0;
        if (run.font && TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0 && h > 0) {
            width += w * RunHeight(run.font, line) / std::max(1, TTF_FontHeight(run.font));
        }
    }
    return width;
}

SDL_Surface* FontRuns::Render(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold) {
    TTF_Font* primary = fonts.Get(pixelSize, bold);
    const int line = primary ? TTF_FontHeight(primary) : pixelSize;
    std::vector<std::pair<SDL_Surface*, SDL_Rect>> parts;
    int x = 0;
    for (const Run& run : Split(fonts, text, pixelSize, bold)) {
        if (!run.font) {
            continue;
        }
        SDL_Surface* part = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!part) {
            continue;
        }
        const int h = RunHeight(run.font, line);
        const int w = part->w * h / std::max(1, part->h);
        parts.push_back({part, SDL_Rect{x, (line - h) / 2, w, h}});
        x += w;
    }
    SDL_Surface* out =
        x > 0 ? SDL_CreateRGBSurfaceWithFormat(0, x, line, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    for (auto& [part, place] : parts) {
        if (out) {
            SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);
            SDL_BlitScaled(part, nullptr, out, &place);
        }
        SDL_FreeSurface(part);
    }
    return out;
}

} // namespace pixora
