/*
 * Paints shapes by evaluating a distance function at every pixel of the canvas. The shape methods
 * only wrap their geometry in a lambda; Fill turns the distance into coverage and Blend composites
 * the colour into the shared byte buffer. Shapes drawn later lie over earlier ones, so the order
 * of calls is the layering. Each call costs a pass over the whole canvas, however small the shape.
 */
#include "engine/sdl/SpriteCanvas.h"

#include <algorithm>
#include <cmath>

namespace pixora {

// A size below 1 becomes 1, so the buffer is never empty. The buffer is sized from the clamped
// members, not the parameters, and starts fully transparent.
SpriteCanvas::SpriteCanvas(int width, int height)
    : width(std::max(1, width)), height(std::max(1, height)),
      bytes(static_cast<size_t>(this->width) * static_cast<size_t>(this->height) * 4, 0) {}

Rgba SpriteCanvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return Rgba{0, 0, 0, 0};
    }
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return Rgba{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

// Source-over compositing on straight alpha: colours are weighted by alpha, then divided by the
// resulting alpha. White at coverage 0.5 over opaque black gives 127.5 / 1, stored as 128, with
// alpha still 255. There is no bounds check here, so x and y must lie on the canvas, as Fill's
// loops ensure.
void SpriteCanvas::Blend(int x, int y, Rgba colour, float coverage) {
    const float srcA = (colour.a / 255.0f) * coverage;
    // Leaving early also keeps outA above zero for the division in mix.
    if (srcA <= 0.0f) {
        return;
    }
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    const float dstA = bytes[i + 3] / 255.0f;
    const float outA = srcA + dstA * (1.0f - srcA);
    auto mix = [&](uint8_t src, uint8_t dst) {
        const float value = (src * srcA + dst * dstA * (1.0f - srcA)) / outA;
        return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    };
    bytes[i] = mix(colour.r, bytes[i]);
    bytes[i + 1] = mix(colour.g, bytes[i + 1]);
    bytes[i + 2] = mix(colour.b, bytes[i + 2]);
    bytes[i + 3] = static_cast<uint8_t>(std::clamp(std::lround(outA * 255.0f), 0L, 255L));
}

void SpriteCanvas::Fill(const Distance& distance, Rgba colour) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sample at the pixel centre; a distance of +-0.5 px spans the soft edge.
            const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // A distance of -0.5 or less is full coverage, 0 is half, and 0.5 or more is none.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            Blend(x, y, colour, coverage);
        }
    }
}

// Symmetry folds the point into one quadrant, where it is measured from the centre of the corner
// arc. For a 96 x 96 rectangle at the origin with radius 28, the point (96, 48) gives qx = 48 - 20
// = 28 and qy = -20, so the result is 28 + 0 - 28 = 0: on the edge.
float SpriteCanvas::RoundedRectDistance(float px, float py, float x, float y, float w, float h,
                                        float radius) {
    // A radius over half the shorter side is cut to that half, which gives a pill shape.
    radius = std::min({radius, w / 2, h / 2});
    const float cx = x + w / 2;
    const float cy = y + h / 2;
    const float qx = std::fabs(px - cx) - (w / 2 - radius);
    const float qy = std::fabs(py - cy) - (h / 2 - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - radius;
}

float SpriteCanvas::PolygonDistance(float px, float py, const std::vector<CanvasPoint>& points) {
    // Fewer than three points enclose nothing; the huge distance makes Fill paint nothing.
    if (points.size() < 3) {
        return 1e9f;
    }
    float best = 1e18f;
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is included without repeating
    // the first point.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const CanvasPoint a = points[j];
        const CanvasPoint b = points[i];
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float wx = px - a.x;
        const float wy = py - a.y;
        const float len = ex * ex + ey * ey;
        // The nearest point is kept within the edge; a zero-length edge counts as its single
        // point.
        const float t = len > 0 ? std::clamp((wx * ex + wy * ey) / len, 0.0f, 1.0f) : 0.0f;
        const float dx = wx - ex * t;
        const float dy = wy - ey * t;
        best = std::min(best, dx * dx + dy * dy);
        // Even-odd crossing test for the sign.
        if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * ex / ey) {
            inside = !inside;
        }
    }
    const float d = std::sqrt(best);
    return inside ? -d : d;
}

void SpriteCanvas::FillRoundedRect(float x, float y, float w, float h, float radius, Rgba colour) {
    Fill([=](float px, float py) { return RoundedRectDistance(px, py, x, y, w, h, radius); }, colour);
}

void SpriteCanvas::FillCircle(float cx, float cy, float radius, Rgba colour) {
    Fill([=](float px, float py) { return std::hypot(px - cx, py - cy) - radius; }, colour);
}

void SpriteCanvas::FillEllipse(float cx, float cy, float rx, float ry, Rgba colour) {
    // Scaled circle distance: exact on the axes, close enough elsewhere for small sprites.
    const float scale = std::min(rx, ry);
    Fill(
        [=](float px, float py) {
            // Dividing by the radii turns the outline into a unit circle, so the result is zero on
            // the edge; the smaller radius then scales it towards pixels.
            const float nx = (px - cx) / rx;
            const float ny = (py - cy) / ry;
            return (std::sqrt(nx * nx + ny * ny) - 1.0f) * scale;
        },
        colour);
}

void SpriteCanvas::FillPolygon(const std::vector<CanvasPoint>& points, Rgba colour) {
    // Capturing by reference avoids copying the points and holds because Fill finishes before this
    // method returns.
    Fill([&points](float px, float py) { return PolygonDistance(px, py, points); }, colour);
}

// Clamping t to the segment measures points past an end from that end, which makes the round caps.
// When a equals b the result is a dot of diameter thickness.
void SpriteCanvas::StrokeLine(CanvasPoint a, CanvasPoint b, float thickness, Rgba colour) {
    Fill(
        [=](float px, float py) {
            const float ex = b.x - a.x;
            const float ey = b.y - a.y;
            const float len = ex * ex + ey * ey;
            const float t =
                len > 0 ? std::clamp(((px - a.x) * ex + (py - a.y) * ey) / len, 0.0f, 1.0f) : 0.0f;
            return std::hypot(px - a.x - ex * t, py - a.y - ey * t) - thickness / 2;
        },
        colour);
}

// The stroke straddles the radius: radius 58 with thickness 5 covers 55.5 to 60.5.
void SpriteCanvas::StrokeCircle(float cx, float cy, float radius, float thickness, Rgba colour) {
    Fill([=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - radius) - thickness / 2; },
         colour);
}

} // namespace pixora
