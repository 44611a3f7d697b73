#pragma once

#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace pixora {

// Opens the interface font once per pixel size and weight. Sizes are window
// pixels, so text is rasterised at the scale it is shown instead of being
// stretched. Needs TTF_Init (SdlContext) for its lifetime.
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

private:
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    bool reportedMissing = false;
};

} // namespace pixora
