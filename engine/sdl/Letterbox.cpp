/*
 * The constructor settles one scale and a whole-pixel viewport, and every mapping works from those
 * and the canvas, so a resized window needs a new Letterbox.
 */
#include "engine/sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace pixora {

Letterbox::Letterbox(Rect canvas, int outputWidth, int outputHeight) : canvas(canvas) {
    const float w = static_cast<float>(std::max(1, outputWidth));
    const float h = static_cast<float>(std::max(1, outputHeight));
    if (canvas.width > 0 && canvas.height > 0) {
        // The tighter axis decides: a 500 x 1000 canvas in a 1000 x 1000 output gives min(2, 1) =
        // 1, so the viewport is 500 wide and starts at x 250.
        scale = std::min(w / canvas.width, h / canvas.height);
    }
    // Whole pixels for the viewport so bars and canvas edges do not shimmer.
    const float vw = std::round(canvas.width * scale);
    const float vh = std::round(canvas.height * scale);
    viewport = Rect{std::floor((w - vw) / 2), std::floor((h - vh) / 2), vw, vh};
}

Vector2 Letterbox::ToWindow(Vector2 p) const {
    return {viewport.x + (p.x - canvas.x) * scale, viewport.y + (canvas.YMax() - p.y) * scale};
}

Vector2 Letterbox::ToCanvas(Vector2 px) const {
    return {canvas.x + (px.x - viewport.x) / scale, canvas.YMax() - (px.y - viewport.y) / scale};
}

Rect Letterbox::ToWindow(const Rect& r) const {
    // The y axis flips, so the canvas top edge, YMax, supplies the window y.
    const Vector2 topLeft = ToWindow(Vector2{r.x, r.YMax()});
    return Rect{topLeft.x, topLeft.y, r.width * scale, r.height * scale};
}

bool Letterbox::OnCanvas(Vector2 px) const {
    return px.x >= viewport.x && px.x < viewport.XMax() && px.y >= viewport.y && px.y < viewport.YMax();
}

} // namespace pixora
