#pragma once

#include "engine/math/Rect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextFit.h"

#include <string>
#include <unordered_map>

struct SDL_Renderer;

namespace pixora {

class TextCache;

// Draws a text widget into a window-pixel rectangle (x, y top-left, y down):
// the font is rasterised at the on-screen size, wrapped at the rectangle's
// width when the widget wraps, and placed by its alignment. A text that would
// leave its rectangle is drawn smaller or cut (TextFit).
class TextPainter {
public:
    TextPainter(SDL_Renderer* renderer, TextCache& cache) : renderer(renderer), cache(cache) {}

    // pixelsPerUnit: window pixels per canvas unit at this object.
    void Draw(const Text& text, Rect windowRect, float pixelsPerUnit);
    // Where an input field's caret stands after `bytes` bytes of a one-line
    // text, as a thin window-pixel rectangle.
    Rect CaretRect(const Text& text, Rect windowRect, float pixelsPerUnit, size_t bytes);

private:
    static constexpr size_t maxFits = 4096;

    // How the text is drawn in dst at pixelSize, measured once per text and box.
    const TextFit& Fitted(const Text& text, int pixelSize, const Rect& dst);

    SDL_Renderer* renderer;
    TextCache& cache;
    std::unordered_map<std::string, TextFit> fits;
    TextFit unfitted;
    std::string key; // scratch for lookups
};

} // namespace pixora
