#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace pixora {

// Fits the portrait canvas into a window of any size: one uniform scale (aspect
// kept), centred, bars on the two spare sides. Maps canvas points (y up) to
// window pixels (y down) and back, for drawing and for pointer input.
class Letterbox {
public:
    Letterbox(Rect canvas, int outputWidth, int outputHeight);

    // Window pixels per canvas unit.
    float Scale() const { return scale; }
    // The canvas area inside the window, in window pixels (x, y top-left).
    Rect Viewport() const { return viewport; }
    const Rect& Canvas() const { return canvas; }

    Vector2 ToWindow(Vector2 canvasPoint) const;
    Vector2 ToCanvas(Vector2 windowPixel) const;
    // A canvas rectangle as window pixels, top-left corner first.
    Rect ToWindow(const Rect& canvasRect) const;
    // True when the window pixel lies on the canvas, not on a bar.
    bool OnCanvas(Vector2 windowPixel) const;

private:
    Rect canvas;
    Rect viewport;
    float scale = 1.0f;
};

} // namespace pixora
