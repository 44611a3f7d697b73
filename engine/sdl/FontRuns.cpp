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

// Chinese, Japanese and Korean characters, emoji and the like: a line may
// break before or after one.
bool Wide(char32_t cp) {
    return cp >= 0x2E80 && !JoinsPrevious(cp);
}

// Where a run sits on a line of the interface font. A font far taller than
// the line (a colour emoji's bitmap strike, which opens at its one size) is
// scaled to the line's height; any other keeps its size with its baseline on
// the line's, so a Chinese name is as large as the Latin one beside it.
struct RunPlace {
    int height = 0; // drawn height of the run's pixels
    int top = 0;    // of its pixels on the line
    bool scaled = false;
};
RunPlace PlaceOf(TTF_Font* font, TTF_Font* primary, int line) {
    const int height = TTF_FontHeight(font);
    if (height > line * 3 / 2) {
        return {line, 0, true};
    }
    return {height, primary ? TTF_FontAscent(primary) - TTF_FontAscent(font) : (line - height) / 2, false};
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
            width += w * PlaceOf(run.font, primary, line).height / std::max(1, TTF_FontHeight(run.font));
        }
    }
    return width;
}

namespace {

// One line: each run in its font, scaled to the line where its font is taller.
SDL_Surface* RenderLine(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold,
                        SDL_Color color) {
    TTF_Font* primary = fonts.Get(pixelSize, bold);
    const int line = primary ? TTF_FontHeight(primary) : pixelSize;
    std::vector<std::pair<SDL_Surface*, SDL_Rect>> parts;
    int x = 0;
    for (const FontRuns::Run& run : FontRuns::Split(fonts, text, pixelSize, bold)) {
        if (!run.font) {
            continue;
        }
        SDL_Surface* part = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), color);
        if (!part) {
            continue;
        }
        const RunPlace place = PlaceOf(run.font, primary, line);
        const int w = place.scaled ? part->w * place.height / std::max(1, part->h) : part->w;
        parts.push_back({part, SDL_Rect{x, place.top, w, place.scaled ? place.height : part->h}});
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

std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

// Where a line may break in a paragraph: after a space, around a wide character.
std::vector<size_t> BreakPoints(std::string_view paragraph) {
    std::vector<size_t> points;
    char32_t previous = 0;
    for (size_t i = 0; i < paragraph.size();) {
        const size_t at = i;
        const char32_t cp = Next(paragraph, i);
        if (at > 0 && !JoinsPrevious(cp) && (previous == ' ' || Wide(cp) || Wide(previous))) {
            points.push_back(at);
        }
        previous = cp;
    }
    points.push_back(paragraph.size());
    return points;
}

} // namespace

std::vector<std::string> FontRuns::Lines(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold,
                                         int wrapWidth) {
    std::vector<std::string> lines;
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view paragraph = text.substr(from, end - from);
        from = end + 1;
        if (wrapWidth <= 0) {
            lines.emplace_back(paragraph);
            continue;
        }
        const auto piece = [&](size_t a, size_t b) {
            return b > a ? TrimEnd(paragraph.substr(a, b - a)) : std::string_view();
        };
        const auto fits = [&](size_t a, size_t b) {
            return Width(fonts, piece(a, b), pixelSize, bold) <= wrapWidth;
        };
        const auto skipSpaces = [&](size_t at) {
            while (at < paragraph.size() && paragraph[at] == ' ') {
                ++at;
            }
            return at;
        };
        size_t start = 0;
        size_t fitting = 0; // the furthest break point that fits on the line from start (start: none)
        for (const size_t point : BreakPoints(paragraph)) {
            if (fits(start, point)) {
                fitting = point;
                continue;
            }
            if (fitting > start) {
                lines.emplace_back(piece(start, fitting));
                start = skipSpaces(fitting);
                fitting = start;
                if (fits(start, point)) {
                    fitting = point;
                    continue;
                }
            }
            // Wider than the line on its own: a line of its own.
            lines.emplace_back(piece(start, point));
            start = skipSpaces(point);
            fitting = start;
        }
        if (start < paragraph.size() || paragraph.empty()) {
            lines.emplace_back(piece(start, paragraph.size()));
        }
    }
    return lines;
}

SDL_Surface* FontRuns::Render(FontLibrary& fonts, std::string_view text, int pixelSize, bool bold,
                              SDL_Color color, int wrapWidth, TextLineAlign align) {
    TTF_Font* primary = fonts.Get(pixelSize, bold);
    const int height = primary ? TTF_FontHeight(primary) : pixelSize;
    const int skip = primary ? std::max(height, TTF_FontLineSkip(primary)) : pixelSize;
    std::vector<SDL_Surface*> drawn;
    int width = 0;
    for (const std::string& line : Lines(fonts, text, pixelSize, bold, wrapWidth)) {
        SDL_Surface* surface = line.empty() ? nullptr : RenderLine(fonts, line, pixelSize, bold, color);
        width = std::max(width, surface ? surface->w : 0);
        drawn.push_back(surface);
    }
    SDL_Surface* out =
        width > 0
            ? SDL_CreateRGBSurfaceWithFormat(0, width, skip * static_cast<int>(drawn.size() - 1) + height, 32,
                                             SDL_PIXELFORMAT_ARGB8888)
            : nullptr;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (!drawn[i]) {
            continue;
        }
        if (out) {
            const int free = width - drawn[i]->w;
            SDL_Rect place{align == TextLineAlign::Center  ? free / 2
                           : align == TextLineAlign::Right ? free
                                                           : 0,
                           static_cast<int>(i) * skip, drawn[i]->w, drawn[i]->h};
            SDL_SetSurfaceBlendMode(drawn[i], SDL_BLENDMODE_NONE);
            SDL_BlitSurface(drawn[i], nullptr, out, &place);
        }
        SDL_FreeSurface(drawn[i]);
    }
    return out;
}

} // namespace pixora
