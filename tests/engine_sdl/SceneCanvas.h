#pragma once

#include "engine/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/ui/Image.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace pixora {

// A scene to draw on plus a software frame to draw it with: objects are
// placed by canvas rectangles (lower-left corner, y up) and pixels are read
// back at canvas points.
class SceneCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("Shot", [](Scene&) {});
        ASSERT_TRUE(sdl.Ready());
        ASSERT_TRUE(frame.Valid());
    }

    // An object covering rect (in its parent's rectangle, lower-left origin).
    static GameObject* Box(GameObject& parent, std::string_view name, Rect rect) {
        GameObject* o = GameObject::Create(name, &parent);
        RectTransform& t = o->Transform();
        t.SetAnchors({0, 0}, {0, 0});
        t.SetPivot({0, 0});
        t.SetSizeDelta(rect.Size());
        t.SetAnchoredPosition(rect.Min());
        return o;
    }
    static Image* Paint(GameObject& o, Color c, std::string_view sprite = "") {
        auto* image = o.AddComponent<Image>();
        image->color = c;
        image->sprite = sprite;
        return image;
    }
    GameObject& Root() { return world.Root(); }
    void Draw() { frame.Render(world.Root()); }
    Color At(float x, float y) const { return frame.PixelAt({x, y}); }

    static bool Near(Color a, Color b, float tolerance = 0.03f) {
        return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
               std::fabs(a.b - b.b) <= tolerance;
    }

    static constexpr Color red{1, 0, 0, 1};
    static constexpr Color green{0, 1, 0, 1};
    static constexpr Color blue{0, 0, 1, 1};
    static constexpr Color white{1, 1, 1, 1};

    SdlContext sdl{false};
    HeadlessWorld world;
    SoftwareFrame frame;
};

} // namespace pixora
