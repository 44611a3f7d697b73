/*
 * Caches opened fonts by clamped pixel size and weight, and closes them on destruction. Failures
 * are cached as null too, so a missing file is not tried again for the same key.
 */
#include "engine/sdl/FontLibrary.h"

#include "engine/Log.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>

namespace pixora {

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : fonts) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(pixelSize, bold);
    if (const auto it = fonts.find(key); it != fonts.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(bold ? boldPath : regularPath, pixelSize);
    // Without a bold face the regular one is opened again and kept under the bold key.
    if (!font && bold) {
        font = TTF_OpenFont(regularPath, pixelSize);
    }
    if (!font && !reportedMissing) {
        reportedMissing = true;
        Log::Error(std::string("Font not available: ") + regularPath + " (" + TTF_GetError() + ")");
    }
    fonts[key] = font;
    return font;
}

} // namespace pixora
