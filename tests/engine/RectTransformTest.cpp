/*
 * Pins the layout arithmetic that turns anchors, pivot, size delta and scale into local and world
 * coordinates, and back again. The scene root is a 540 by 960 canvas with its origin at the bottom
 * left, so a centred object starts from (270, 480), and the expected numbers build on that point.
 */
#include "engine/GameObject.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Tolerance for results that pass through scaling or its inverse; the others are compared exactly.
constexpr float eps = 1e-4f;

class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("S", [](Scene&) {});
    }
    HeadlessWorld world;
};

TEST_F(RectTransformTest, SceneRootSpansTheCanvasWithYUp) {
    Rect r = world.Root().Transform().WorldRect();
    EXPECT_EQ(r, (Rect{0, 0, 540, 960}));
    // A centred child sits at the middle of the screen.
    GameObject* child = GameObject::Create("C");
    EXPECT_EQ(child->Transform().Position().XY(), (Vector2{270, 480}));
}

TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
    GameObject* panel = GameObject::Create("Panel");
    RectTransform& p = panel->Transform();
    p.SetSizeDelta({200, 100});
    p.SetAnchoredPosition({10, 20});
    GameObject* child = GameObject::Create("Child", panel);
    RectTransform& c = child->Transform();
    // Stretch horizontally, anchored to the top edge, pivot at the top-left.
    c.SetAnchors({0, 1}, {1, 1});
    c.SetPivot({0, 1});
    c.SetSizeDelta({-20, 30});
    c.SetAnchoredPosition({5, -5});
    EXPECT_EQ(c.Size(), (Vector2{180, 30}));
    // Parent's local rect is (-100,-50)-(100,50); the reference point is its top-left.
    EXPECT_EQ(c.LocalPosition().XY(), (Vector2{-95, 45}));
    // The pivot is at the top, so the rectangle's lower edge lies 30 below it: the origin is (185,
    // 515).
    EXPECT_EQ(c.WorldRect(), (Rect{270 + 10 - 95, 480 + 20 + 45 - 30, 180, 30}));
    // SetSize works back to the delta by taking off the anchor span: 100 - 200 = -100 and 40 - 0 =
    // 40.
    c.SetSize({100, 40});
    EXPECT_EQ(c.SizeDelta(), (Vector2{-100, 40}));
}

TEST_F(RectTransformTest, WorldCentreFollowsTheWidgetCentreFormula) {
    GameObject* content = GameObject::Create("Content");
    content->Transform().SetLocalScale({2, 2});
    content->Transform().SetAnchoredPosition({-100, 50});
    GameObject* cell = GameObject::Create("Cell", content);
    RectTransform& c = cell->Transform();
    c.SetPivot({0, 1});
    c.SetSizeDelta({40, 30});
    c.SetLocalPosition({12, -7, 0});
    // centre = local + ((0.5 - px) * w, (0.5 - py) * h), carried to world.
    Vector2 local{12 + 0.5f * 40, -7 - 0.5f * 30};
    Vector2 expected{270 - 100 + 2 * local.x, 480 + 50 + 2 * local.y};
    Vector2 got = c.WorldCenter();
    EXPECT_NEAR(got.x, expected.x, eps);
    EXPECT_NEAR(got.y, expected.y, eps);
    EXPECT_EQ(got, (Rect::Intersect(c.WorldRect(), c.WorldRect()).Center()));
}

TEST_F(RectTransformTest, WorldPositionRoundTripsThroughInverse) {
    GameObject* a = GameObject::Create("A");
    a->Transform().SetLocalScale({0.5f, 4});
    a->Transform().SetAnchoredPosition({33, -12});
    GameObject* b = GameObject::Create("B", a);
    // A sits at (303, 468) with scale (0.5, 4), so the stored local position becomes (-406, -67).
    // Depth is passed through unscaled.
    b->Transform().SetPosition({100, 200, 3});
    EXPECT_NEAR(b->Transform().Position().x, 100, eps);
    EXPECT_NEAR(b->Transform().Position().y, 200, eps);
    EXPECT_EQ(b->Transform().LocalPosition().z, 3);
    Vector2 local = b->Transform().InverseTransformPoint({150, 250});
    Vector2 back = b->Transform().TransformPoint(local);
    EXPECT_NEAR(back.x, 150, eps);
    EXPECT_NEAR(back.y, 250, eps);
    // Reparenting keeps the world position by default.
    b->SetParent(nullptr);
    EXPECT_NEAR(b->Transform().Position().x, 100, eps);
    EXPECT_NEAR(b->Transform().Position().y, 200, eps);
}

TEST_F(RectTransformTest, ZeroScaleInvertsWithoutDividingByZero) {
    GameObject* a = GameObject::Create("A");
    a->Transform().SetLocalScale({0, 0});
    Vector2 p = a->Transform().InverseTransformPoint({1, 1});
    // Only NaN is ruled out; the test does not fix a value for a transform that has collapsed to a
    // point.
    EXPECT_FALSE(std::isnan(p.x));
}

} // namespace
} // namespace pixora
