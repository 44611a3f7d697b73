#include "tests/avatars/AvatarWorld.h"

#include "engine/ui/InputField.h"
#include "scenes/UiFactory.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

using Sides = CharacterSides;

// A 3 x 5 map: rows 1 and 2 and columns 0 to 3 are within the step bounds.
TEST(CharacterSteps, StayOnTheCellsOfAThreeByFiveMap) {
    AvatarWorld w;
    w.Build(3, 5, AvatarWorld::Soil(15));
    struct Case {
        int row, column;
        const char* side;
        int toRow, toColumn;
    };
    const Case cases[] = {
        {1, 0, "left", 1, 0}, {1, 0, "front", 1, 0}, {1, 0, "back", 2, 0},  {1, 0, "right", 1, 1},
        {2, 3, "back", 2, 3}, {2, 3, "right", 2, 3}, {2, 3, "left", 2, 2},  {2, 3, "front", 1, 3},
        {2, 1, "back", 2, 1}, {1, 2, "right", 1, 3}, {1, 3, "right", 1, 3}, {1, 1, "sideways", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + " " + c.side);
        w.Place(c.row, c.column);
        w.avatar->MoveBtnCharacter(c.side);
        EXPECT_EQ(w.avatar->currentX, c.toRow);
        EXPECT_EQ(w.avatar->currentY, c.toColumn);
        w.Step(0.6);
    }
}

TEST(CharacterSteps, NoStepOntoACellTheGridDoesNotHold) {
    AvatarWorld w;
    // Before any grid there is no cell to stand on or step to.
    w.avatar->StartPosition(true, 1, 1);
    w.avatar->MoveBtnCharacter("back");
    EXPECT_EQ(w.avatar->currentX, 0);
    EXPECT_EQ(w.avatar->currentY, 0);
    // A short map string: row 1 holds only columns 0 and 1.
    w.Build(3, 5, AvatarWorld::Soil(7));
    w.Place(1, 1);
    for (const char* side : {"right", "back"}) {
        w.avatar->MoveBtnCharacter(side);
        EXPECT_EQ(w.avatar->currentX, 1) << side;
        EXPECT_EQ(w.avatar->currentY, 1) << side;
    }
    w.avatar->StartPosition(false, 2, 3);
    EXPECT_EQ(w.avatar->currentX, 1);
}

TEST(CharacterSteps, JoystickDirectionPicksTheStepAndTheSide) {
    AvatarWorld w;
    w.Build(3, 5, AvatarWorld::Soil(15));
    struct Case {
        float x, y;
        int fromRow, toRow, toColumn; // from column 1
        int side;                     // -1: no step, side unchanged
    };
    const Case cases[] = {
        {1.0f, 0.0f, 1, 1, 2, static_cast<int>(Sides::RightSide)},
        {0.871f, 0.4913f, 1, 1, 2, static_cast<int>(Sides::RightSide)},
        {0.87f, 0.4931f, 1, 1, 1, -1},
        {0.7071f, 0.7071f, 1, 1, 1, -1},
        {-1.0f, 0.0f, 1, 1, 0, static_cast<int>(Sides::LeftSide)},
        {0.0f, 1.0f, 2, 1, 1, static_cast<int>(Sides::BackSide)},
        {-0.3f, -0.954f, 1, 2, 1, static_cast<int>(Sides::FrontSide)},
        {0.5f, 0.866f, 2, 2, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        w.Place(c.fromRow, 1);
        w.avatar->manager->SetCharacterSide(Sides::FrontSide);
        w.joystick->joystickVec = {c.x, c.y};
        w.joystick->CharacterMove();
        w.joystick->joystickVec = {};
        EXPECT_EQ(w.avatar->currentX, c.toRow);
        EXPECT_EQ(w.avatar->currentY, c.toColumn);
        EXPECT_EQ(w.avatar->manager->sideArray, c.side < 0 ? 0 : c.side);
        EXPECT_EQ(w.avatar->targetEntered, c.side >= 0);
        w.Step(0.6);
    }
}

// Held to the right, the joystick steps once and then waits for the lock.
TEST(CharacterSteps, AHeldJoystickStepsEveryHalfSecond) {
    AvatarWorld w;
    w.Build(3, 5, AvatarWorld::Soil(15));
    w.Place(1, 0);
    w.joystick->joystickVec = {1.0f, 0.0f};
    w.World().StepFrames(1);
    EXPECT_EQ(w.avatar->currentY, 1);
    EXPECT_TRUE(w.avatar->targetEntered);
    w.Step(0.45);
    EXPECT_EQ(w.avatar->currentY, 1);
    w.Step(0.1);
    EXPECT_EQ(w.avatar->currentY, 2);
    w.Step(1.0);
    EXPECT_EQ(w.avatar->currentY, 3); // the last column but one: no further
    w.joystick->joystickVec = {};
    w.Step(0.6);
    EXPECT_FALSE(w.avatar->targetEntered);
}

TEST(CharacterSteps, DragMovesTheKnobWithinTheRadiusAndReleaseStepsOnce) {
    AvatarWorld w;
    w.Build(3, 5, AvatarWorld::Soil(15));
    w.Place(1, 0);
    GameObject& background = *w.joystick->joystickBg;
    Vector2 anchor = background.Transform().Position().XY();
    // Pressed: the radius takes the divisor the first set-up left (no aspect: 2.8).
    w.World().PointerDown(anchor.x, anchor.y);
    float radius = background.Transform().Size().y / 2.8f;
    EXPECT_NEAR(w.joystick->joystickRadius, radius, 0.01f);
    w.World().GetEngine().Events().PointerMove({anchor.x + 20, anchor.y});
    w.World().StepFrames(1);
    w.World().GetEngine().Events().PointerMove({anchor.x + 200, anchor.y});
    w.World().StepFrames(1);
    Vector2 knob = w.joystick->joystick->Transform().Position().XY();
    Vector2 ring = w.joystick->joystickCenterBg->Transform().Position().XY();
    EXPECT_NEAR(knob.x - anchor.x, radius, 0.01f);
    EXPECT_NEAR(ring.x - anchor.x, radius - 20.0f, 0.01f);
    EXPECT_EQ(w.avatar->currentY, 1);
    w.Step(0.6);
    EXPECT_EQ(w.avatar->currentY, 2);
    // Released with the lock free: one more step, then the knob rests.
    w.Step(0.45);
    w.World().PointerUp(anchor.x + 200, anchor.y);
    EXPECT_EQ(w.avatar->currentY, 3);
    EXPECT_EQ(w.joystick->joystickVec.x, 0.0f);
    EXPECT_NEAR(w.joystick->joystick->Transform().Position().x, anchor.x, 0.01f);
}

// Every step reports the cell; a joystick step reports where it began too.
TEST(CharacterSteps, SyncBodiesCarryTheRowAndTheColumn) {
    AvatarWorld w;
    w.Build(3, 5, AvatarWorld::Soil(15));
    w.Place(1, 2);
    size_t before = w.SyncBodies().size();
    w.avatar->MoveBtnCharacter("back");
    w.World().StepFrames(2);
    w.Step(0.6);
    w.joystick->joystickVec = {1.0f, 0.0f};
    w.joystick->CharacterMove();
    w.joystick->joystickVec = {};
    w.World().StepFrames(2);
    auto bodies = w.SyncBodies();
    ASSERT_EQ(bodies.size(), before + 3);
    EXPECT_EQ(bodies[before], (SyncDataBody{5, 2, 2}));
    // The two of one joystick step travel side by side: either may land first.
    std::vector<SyncDataBody> joystick(bodies.begin() + static_cast<long>(before) + 1, bodies.end());
    EXPECT_THAT(joystick, ::testing::UnorderedElementsAre(SyncDataBody{5, 2, 2}, SyncDataBody{5, 2, 3}));
}

// After a joystick walk a button step still keeps the avatar on its own
// cell's corner (it starts from the cell it stands on), and the joystick,
// hidden for the step, comes back after the lock.
TEST(CharacterSteps, AButtonStepAfterAJoystickWalkStandsOnItsOwnCell) {
    AvatarWorld w;
    w.Build(3, 5, AvatarWorld::Soil(15));
    w.Place(1, 0);
    w.joystick->joystickVec = {1.0f, 0.0f};
    w.Step(0.6); // two steps: columns 1 and 2
    w.joystick->joystickVec = {};
    w.Step(0.6);
    ASSERT_EQ(w.avatar->currentY, 2);
    w.avatar->MoveBtnCharacter("back");
    EXPECT_FALSE(w.joystick->joystickBg->ActiveSelf());
    w.Step(2.5);
    EXPECT_TRUE(w.joystick->joystickBg->ActiveSelf());
    ASSERT_EQ(w.avatar->currentX, 2);
    Vector2 corner = w.web->GetPixelData(2, 2)->posSections().TopRight;
    Vector2 at = w.avatar->Object().Transform().Position().XY();
    EXPECT_NEAR(at.x, corner.x, 0.5f);
    EXPECT_NEAR(at.y, corner.y, 0.5f);
}

// Arrow keys and W, A, S, D step like the buttons, once per lock while held.
TEST(CharacterSteps, KeysStepOnTheDesktop) {
    AvatarWorld w;
    w.Build(3, 5, AvatarWorld::Soil(15));
    w.Place(1, 0);
    w.World().PressKey(Key::Right);
    EXPECT_EQ(w.avatar->currentY, 1);
    w.World().PressKey(Key::D); // a repeat within the lock
    EXPECT_EQ(w.avatar->currentY, 1);
    w.Step(0.6);
    w.World().PressKey(Key::S);
    EXPECT_EQ(w.avatar->currentX, 2);
    w.Step(0.6);
    w.World().PressKey(Key::Up);
    EXPECT_EQ(w.avatar->currentX, 1);
    EXPECT_EQ(w.avatar->manager->sideArray, static_cast<int>(Sides::BackSide));

    // Keys typed into a field are the field's: the avatar stays.
    InputField* field = UiFactory::Field(w.World().Root(), "Field", "Name", {100, 100, 300, 50},
                                         InputField::ContentType::Standard);
    w.Step(0.6);
    ASSERT_TRUE(w.World().Type("GameScene/Field", "wasd"));
    for (Key key : {Key::W, Key::A, Key::S, Key::D, Key::Up, Key::Left, Key::Down, Key::Right}) {
        w.World().PressKey(key);
        w.Step(0.6);
    }
    EXPECT_EQ(field->GetText(), "wasd");
    EXPECT_EQ(w.avatar->currentX, 1);
    EXPECT_EQ(w.avatar->currentY, 1);
}

TEST(CharacterPlacement, HidesTheAvatarUntilTheViewArrivesAndStandsOnTheCorner) {
    AvatarWorld w;
    w.Build(3, 5, AvatarWorld::Soil(15));
    GameObject* look = w.World().Find("GameScene/MapArea/Avatar/Look");
    w.avatar->StartPosition(true, 2, 3);
    w.World().StepFrames(2);
    EXPECT_EQ(w.SyncBodies().back(), (SyncDataBody{5, 2, 3}));
    w.Step(0.5);
    EXPECT_FALSE(look->ActiveSelf());
    w.Step(0.6);
    EXPECT_TRUE(look->ActiveSelf());
    MapBlock* cell = w.web->GetPixelData(2, 3);
    Vector2 corner = cell->posSections().TopRight;
    Vector2 at = w.avatar->Object().Transform().Position().XY();
    // The view's tween ends in the frame after: within a hair of the corner.
    EXPECT_NEAR(at.x, corner.x, 0.1f);
    EXPECT_NEAR(at.y, corner.y, 0.1f);
}

} // namespace
} // namespace pixora
