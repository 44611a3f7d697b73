/*
 * Picks and caches the SDL_ttf fonts that text is drawn with. For tries the interface font from
 * Get first; when that lacks the glyph, FallbackFace asks fontconfig for a face, which For then
 * opens at the wanted size. Three maps keep the results, failures included, so a lookup that
 * failed is not retried while the object lives. The library owns the fonts and closes them in its
 * destructor, so callers must not.
 */
#include "engine/sdl/FontLibrary.h"

#include "engine/Log.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

namespace pixora {

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : fonts) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
    for (auto& [key, font] : fallbacks) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
}

const std::pair<std::string, int>& FontLibrary::FallbackFace(char32_t codepoint) {
    if (const auto it = faceOf.find(codepoint); it != faceOf.end()) {
        return it->second;
    }
    std::pair<std::string, int> face{"", 0};
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, codepoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // FcFontMatch needs both substitutions applied to the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcCharSet* has = nullptr;
        int index = 0;
        // The best match may still lack the character: then no font has it.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
            FcCharSetHasChar(has, codepoint)) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The path belongs to match, so it is copied before match is destroyed.
            face = {reinterpret_cast<const char*>(file), index};
        }
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    // An empty face is stored too; the returned reference stays valid because map nodes do not
    // move.
    return faceOf.emplace(codepoint, std::move(face)).first->second;
}

TTF_Font* FontLibrary::For(char32_t codepoint, int pixelSize, bool bold) {
    TTF_Font* primary = Get(pixelSize, bold);
    if (primary && TTF_GlyphIsProvided32(primary, codepoint)) {
        return primary;
    }
    const std::pair<std::string, int>& face = FallbackFace(codepoint);
    if (face.first.empty()) {
        return nullptr;
    }
    // Get clamps only its own copy. Sizes 600 and 512 share one entry here.
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Weight is not in the key: bold and regular text share a fallback font.
    const auto key = std::make_pair(face, pixelSize);
    if (const auto it = fallbacks.find(key); it != fallbacks.end()) {
        return it->second;
    }
    // A bitmap font (colour emoji) opens at its nearest strike; the caller scales it.
    TTF_Font* font = TTF_OpenFontIndex(face.first.c_str(), pixelSize, face.second);
    if (!font) {
        Log::Warning("Font not available: " + face.first + " (" + TTF_GetError() + ")");
    }
    fallbacks[key] = font;
    return font;
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(pixelSize, bold);
    if (const auto it = fonts.find(key); it != fonts.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(bold ? boldPath : regularPath, pixelSize);
    // The regular file is opened again rather than shared with the regular entry, so the
    // destructor closes each handle once.
    if (!font && bold) {
        font = TTF_OpenFont(regularPath, pixelSize);
    }
    // One flag covers all sizes and both weights.
    if (!font && !reportedMissing) {
        reportedMissing = true;
        Log::Error(std::string("Font not available: ") + regularPath + " (" + TTF_GetError() + ")");
    }
    fonts[key] = font;
    return font;
}

} // namespace pixora
