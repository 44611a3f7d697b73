#include "engine/sdl/Letterbox.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

TEST(LetterboxTest, FitsThePortraitCanvasKeepingItsAspect) {
    const Rect canvas{0, 0, 540, 960};
    struct Case {
        int width, height;
        float scale;
        Rect viewport;
    };
    const Case cases[] = {
        {540, 960, 1.0f, {0, 0, 540, 960}},     // exact
        {1080, 1920, 2.0f, {0, 0, 1080, 1920}}, // phone resolution
        {1000, 960, 1.0f, {230, 0, 540, 960}},  // wide window: bars left and right
        {540, 1200, 1.0f, {0, 120, 540, 960}},  // tall window: bars above and below
        {270, 1000, 0.5f, {0, 260, 270, 480}},  // narrow window scales down
    };
    for (const Case& c : cases) {
        const Letterbox box(canvas, c.width, c.height);
        EXPECT_FLOAT_EQ(box.Scale(), c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(box.Viewport(), c.viewport) << c.width << "x" << c.height;
    }
}

TEST(LetterboxTest, MapsCanvasPointsToWindowPixelsAndBack) {
    const Letterbox box(Rect{0, 0, 540, 960}, 1000, 960);
    // The canvas's top-left (y up) is the viewport's top-left pixel (y down).
    EXPECT_EQ(box.ToWindow(Vector2{0, 960}), (Vector2{230, 0}));
    EXPECT_EQ(box.ToWindow(Vector2{540, 0}), (Vector2{770, 960}));
    const Vector2 p{123.5f, 456.25f};
    const Vector2 back = box.ToCanvas(box.ToWindow(p));
    EXPECT_FLOAT_EQ(back.x, p.x);
    EXPECT_FLOAT_EQ(back.y, p.y);
    EXPECT_EQ(box.ToWindow(Rect{10, 900, 20, 30}), (Rect{240, 30, 20, 30}));
    EXPECT_TRUE(box.OnCanvas({500, 500}));
    EXPECT_FALSE(box.OnCanvas({100, 500})); // on the left bar
    // A window collapsed to nothing does not divide by zero.
    const Letterbox empty(Rect{0, 0, 540, 960}, 0, 0);
    EXPECT_GT(empty.Scale(), 0.0f);
}

} // namespace
} // namespace pixora
