#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pixora {

// Straight (non-premultiplied) 8-bit colour of a generated sprite pixel.
struct Rgba {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
};

struct CanvasPoint {
    float x = 0;
    float y = 0;
};

// A small anti-aliased rasteriser for the sprites the project draws itself.
// Every shape is a signed distance (negative inside, in pixels), so edges get
// the same one-pixel soft coverage whatever the shape. Coordinates are pixels
// with y pointing down, as in the image file.
class SpriteCanvas {
public:
    using Distance = std::function<float(float x, float y)>;

    SpriteCanvas(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    // RGBA bytes, row by row from the top.
    const std::vector<uint8_t>& Bytes() const { return bytes; }
    Rgba At(int x, int y) const;

    // Composites colour over the canvas where the distance field is below zero.
    void Fill(const Distance& distance, Rgba colour);
    void FillRoundedRect(float x, float y, float w, float h, float radius, Rgba colour);
    void FillCircle(float cx, float cy, float radius, Rgba colour);
    void FillEllipse(float cx, float cy, float rx, float ry, Rgba colour);
    void FillPolygon(const std::vector<CanvasPoint>& points, Rgba colour);
    // A line with round caps.
    void StrokeLine(CanvasPoint a, CanvasPoint b, float thickness, Rgba colour);
    void StrokeCircle(float cx, float cy, float radius, float thickness, Rgba colour);

    static float RoundedRectDistance(float px, float py, float x, float y, float w, float h, float radius);
    static float PolygonDistance(float px, float py, const std::vector<CanvasPoint>& points);

private:
    void Blend(int x, int y, Rgba colour, float coverage);

    int width;
    int height;
    std::vector<uint8_t> bytes;
};

} // namespace pixora
