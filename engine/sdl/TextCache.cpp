/*
 * Turns text into SDL textures and keeps each under a string key spelling out what shapes its
 * pixels. Get returns the stored texture on a match, and otherwise renders a surface, uploads it
 * and stores the result. It stamps the entry with the current frame, which EndFrame advances
 * before dropping entries whose stamp is too old. Measuring bypasses the table but overwrites the
 * same scratch key.
 */
#include "engine/sdl/TextCache.h"

#include "engine/Log.h"
#include "engine/sdl/FontRuns.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

namespace pixora {

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : renderer(renderer), fonts(fonts) {}

// The entries own their textures. SDL_DestroyRenderer frees a renderer's textures itself, so the
// cache must go before the renderer does.
TextCache::~TextCache() {
    for (auto& [key, entry] : entries) {
        if (entry.text.texture) {
            SDL_DestroyTexture(entry.text.texture);
        }
    }
}

// The result borrows the cache's texture, which a later EndFrame may destroy, so ask again each
// frame instead of keeping it.
TextTexture TextCache::Get(std::string_view text, int pixelSize, bool bold, int wrapWidth,
                           TextLineAlign align, Color color) {
    if (text.empty() || pixelSize <= 0) {
        return {};
    }
    // The key is built in a buffer kept between calls, so a hit allocates nothing.
    // It starts with the text and a terminator, which is the string SDL_ttf wants.
    key.clear();
    key.append(text);
    key.push_back('\0');
    // A bold, centred "Hi" at size 24 without wrapping gives Hi, a zero byte, then 24b01.
    key.append(std::to_string(pixelSize)).push_back(bold ? 'b' : 'r');
    key.append(std::to_string(wrapWidth)).push_back(static_cast<char>('0' + static_cast<int>(align)));
    // A tinted texture serves every colour; a coloured one only its own.
    const bool oneFont = FontRuns::PrimaryHasAll(fonts, text, pixelSize, bold);
    // Alpha stays out of the key, so a fading text keeps one entry.
    const SDL_Color rgb{Color::ToByte(color.r), Color::ToByte(color.g), Color::ToByte(color.b), 255};
    if (!oneFont) {
        key.append({'#', static_cast<char>(rgb.r), static_cast<char>(rgb.g), static_cast<char>(rgb.b)});
    }
    if (auto it = entries.find(key); it != entries.end()) {
        it->second.lastUsed = frame;
        return it->second.text;
    }
    TTF_Font* font = fonts.Get(pixelSize, bold);
    if (!font) {
        return {};
    }
    // Alignment is a setting of the font, not an argument of the render call, so it is set before
    // each render.
    TTF_SetFontWrappedAlign(font, align == TextLineAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : align == TextLineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_LEFT);
    // Text with characters the interface font lacks is drawn run by run in
    // the fonts that have them, in its colour: a colour emoji is not tinted.
    SDL_Surface* surface =
        oneFont ? TTF_RenderUTF8_Blended_Wrapped(font, key.c_str(), SDL_Color{255, 255, 255, 255},
                                                 static_cast<Uint32>(std::max(0, wrapWidth)))
                : FontRuns::Render(fonts, text, pixelSize, bold, rgb, wrapWidth, align);
    if (!surface) {
        Log::Warning(std::string("Text could not be rendered: ") + TTF_GetError());
        return {};
    }
    TextTexture rendered;
    rendered.texture = SDL_CreateTextureFromSurface(renderer, surface);
    rendered.width = surface->w;
    rendered.height = surface->h;
    rendered.coloured = !oneFont;
    SDL_FreeSurface(surface);
    // A failed upload is not stored, so the next call tries again.
    if (!rendered.texture) {
        return {};
    }
    SDL_SetTextureBlendMode(rendered.texture, SDL_BLENDMODE_BLEND);
    entries.emplace(key, Entry{rendered, frame});
    return rendered;
}

int TextCache::MeasureWidth(std::string_view text, int pixelSize, bool bold) {
    TTF_Font* font = fonts.Get(pixelSize, bold);
    int w = 0;
    int h = 0;
    if (!font || text.empty()) {
        return 0;
    }
    if (!FontRuns::PrimaryHasAll(fonts, text, pixelSize, bold)) {
        return FontRuns::Width(fonts, text, pixelSize, bold);
    }
    // A string_view need not end in a zero byte, which TTF_SizeUTF8 requires.
    key.assign(text);
    if (TTF_SizeUTF8(font, key.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

int TextCache::LineSkip(int pixelSize, bool bold) {
    TTF_Font* font = fonts.Get(pixelSize, bold);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

float TextCache::LineHeight(int pixelSize, bool bold) {
    return static_cast<float>(LineSkip(pixelSize, bold));
}

void TextCache::EndFrame() {
    ++frame;
    if (entries.size() < 64) {
        return;
    }
    // The counter has already advanced, so entries used in the frame just ended carry frame - 1
    // and survive even an overfull table. Normally, at frame 500, stamps below 320 are dropped.
    const int64_t horizon = entries.size() > maxEntries ? frame - 1 : frame - keepFrames;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.lastUsed < horizon) {
            SDL_DestroyTexture(it->second.text.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace pixora
