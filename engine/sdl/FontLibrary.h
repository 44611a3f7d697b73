#pragma once

#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace pixora {

// Opens the interface font once per pixel size and weight. Sizes are window
// pixels, so text is rasterised at the scale it is shown instead of being
// stretched. A character the interface font lacks (Chinese, Japanese or
// Korean, emoji) comes from the font fontconfig names for it, when one is
// installed. Needs TTF_Init (SdlContext) for its lifetime.
class FontLibrary {
public:
    static constexpr const char* regularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    FontLibrary() = default;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    // The font at that size, or nullptr (logged once) when the file cannot be opened.
    TTF_Font* Get(int pixelSize, bool bold);
    // The font that draws `codepoint` at that size: the interface font when it
    // has the character, else an installed font that has it, else nullptr.
    TTF_Font* For(char32_t codepoint, int pixelSize, bool bold);

private:
    // The file and face index fontconfig gives for a character ("" when none has it).
    const std::pair<std::string, int>& FallbackFace(char32_t codepoint);

    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    std::map<char32_t, std::pair<std::string, int>> faceOf;
    std::map<std::pair<std::pair<std::string, int>, int>, TTF_Font*> fallbacks;
    bool reportedMissing = false;
};

} // namespace pixora
