#pragma once

#include "engine/math/Rect.h"
#include "engine/ui/Text.h"

struct SDL_Renderer;

namespace pixora {

class TextCache;

// Draws a text widget into a window-pixel rectangle (x, y top-left, y down):
// the font is rasterised at the on-screen size, wrapped at the rectangle's
// width when the widget wraps, and placed by its alignment.
class TextPainter {
public:
    TextPainter(SDL_Renderer* renderer, TextCache& cache) : renderer(renderer), cache(cache) {}

    // pixelsPerUnit: window pixels per canvas unit at this object.
    void Draw(const Text& text, Rect windowRect, float pixelsPerUnit);
    // Where an input field's caret stands after `bytes` bytes of a one-line
    // text, as a thin window-pixel rectangle.
    Rect CaretRect(const Text& text, Rect windowRect, float pixelsPerUnit, size_t bytes);

private:
    SDL_Renderer* renderer;
    TextCache& cache;
};

} // namespace pixora
