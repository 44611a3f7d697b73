/*
 * Runs tweens on one target object in a headless world and checks their timing, their end and the
 * easing curves. A tween created in a test does nothing until the world is stepped at 60 frames a
 * second. It then moves the target, calls its completion once and leaves the engine's list. The
 * expected values follow from counting frames.
 */
#include "engine/tween/Tween.h"
#include "engine/GameObject.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("S", [](Scene&) {});
        target = GameObject::Create("Avatar");
    }
    HeadlessWorld world;
    GameObject* target = nullptr;
};

TEST_F(TweenTest, EndsExactlyOnTimeAndCompletesOnce) {
    int completions = 0;
    Tween::MoveAnchoredPosition(*target, 100, -50, 0.5, Ease::Linear).OnComplete([&] { ++completions; });
    // Half a second is 30 frames, so 15 of them reach the midpoint (50, -25). After 29 frames the
    // completion must still be waiting.
    world.StepFrames(15);
    Vector2 half = target->Transform().AnchoredPosition();
    EXPECT_NEAR(half.x, 50, 1e-3);
    EXPECT_NEAR(half.y, -25, 1e-3);
    world.StepFrames(14);
    EXPECT_EQ(completions, 0);
    world.StepFrames(1); // frame 30 = 0.5 s
    EXPECT_EQ(target->Transform().AnchoredPosition(), (Vector2{100, -50}));
    EXPECT_EQ(completions, 1);
    // Runs well past the end to show that a finished tween neither completes again nor stays in
    // the list.
    world.StepFrames(30);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.GetEngine().Tweens().Count(), 0u);
}

TEST_F(TweenTest, StartsFromWhereTheTargetIsWhenItFirstSteps) {
    Tween t = Tween::MovePosition(*target, 300, 500, 1.0);
    target->Transform().SetPosition({200, 500, 0}); // moved before the tween pass
    world.StepFrames(1);
    float x = target->Transform().Position().x;
    // A start taken at the first step gives a small move from 200 towards 300. A start taken at
    // creation would ignore the SetPosition above.
    EXPECT_GT(x, 200);
    EXPECT_LT(x, 210);
    EXPECT_TRUE(t.IsActive());
    t.Kill();
    // Sixty frames would have finished the tween, so an unchanged x proves that Kill stopped it
    // where it was.
    world.StepFrames(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(target->Transform().Position().x, x);
}

TEST_F(TweenTest, TwoMovesOnOneTargetBothRunAndTheLastWritesWins) {
    int done = 0;
    Tween::MoveLocalPosition(*target, 10, 0, 1.0).OnComplete([&] { ++done; });
    Tween::MoveLocalPosition(*target, 20, 0, 0.5).OnComplete([&] { ++done; });
    // The shorter tween ends here. The longer one then writes alone for another half second, so
    // the final x is its 10 and not 20.
    world.StepSeconds(0.5);
    EXPECT_EQ(done, 1);
    world.StepSeconds(0.5);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(target->Transform().LocalPosition().x, 10);
}

TEST_F(TweenTest, ADestroyedTargetEndsTheTweenWithoutCompletion) {
    bool completed = false;
    Tween::MoveAnchoredPosition(*target, 5, 5, 0.2).OnComplete([&] { completed = true; });
    // Two of the tween's 12 frames run, so it is destroyed in mid-flight.
    world.StepFrames(2);
    target->Destroy();
    world.StepSeconds(1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(world.GetEngine().Tweens().Count(), 0u);
}

TEST_F(TweenTest, EasingCurvesStartAndLandExactly) {
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, Ease::OutBounce,
                   Ease::InOutBack, Ease::OutElastic}) {
        // Compared exactly, because a tween must land on its end value without a rounding
        // remainder.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    }
    // OutQuad gives 1 - 0.5 * 0.5 = 0.75, and InQuad gives 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6);
}

TEST_F(TweenTest, TimeScaleSpeedsUpTweensRoutinesAndTheWallClock) {
    int completions = 0;
    Tween::MoveAnchoredPosition(*target, 1, 1, 6.0).OnComplete([&] { ++completions; });
    world.SetTimeScale(10.0);
    double utcBefore = world.GetEngine().GetClock().UtcNow();
    // StepSeconds counts unscaled time: 36 frames of 10/60 s each make up the tween's 6 seconds.
    world.StepSeconds(0.6);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(world.GetEngine().GetClock().UtcNow() - utcBefore, 6.0, 1e-6);
    EXPECT_NEAR(world.GetEngine().GetClock().DeltaTime(), 10.0 / 60.0, 1e-12);
}

TEST_F(TweenTest, SteppingSecondsCountsWholeFramesWithoutDrift) {
    world.StepSeconds(60.0);
    EXPECT_EQ(world.Frames(), 3600);
    EXPECT_NEAR(world.GetEngine().GetClock().Time(), 60.0, 1e-9);
    EXPECT_NEAR(world.GetEngine().GetClock().UtcNow(), HeadlessWorld::defaultUtcStart + 60.0, 1e-6);
}

} // namespace
} // namespace pixora
