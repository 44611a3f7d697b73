/*
 * Builds small scenes, renders them and compares single pixels with the colours expected there.
 * Tests that look at pixels share one path through the SceneCanvas helpers: Box places an object,
 * Paint gives it an Image, Draw renders the tree and At reads a pixel of that render, so a changed
 * scene needs a new Draw before it is checked. A white backdrop over the 540 x 960 canvas makes
 * uncovered or clipped spots read as white. The signature test compares values without drawing,
 * and the last test checks the frame through a saved PNG.
 */
#include "SceneCanvas.h"

#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

#include <functional>

#include <SDL2/SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pixora {
namespace {

using SoftwareFrameTest = SceneCanvas;

// An expected colour written as Color{...} needs its own parentheses at the call, because the
// preprocessor would split the macro's arguments at the commas inside the braces. The open stream
// at the end lets a caller append a case name.
#define EXPECT_COLOR(actual, expected) EXPECT_TRUE(Near(actual, expected)) << #actual

TEST_F(SoftwareFrameTest, DrawsFlatColoursInTreeOrderAndSkipsHiddenObjects) {
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    Paint(*Box(Root(), "Red", {10, 10, 100, 100}), red);
    Paint(*Box(Root(), "OnTop", {60, 60, 100, 100}), blue);
    GameObject* hidden = Box(Root(), "Hidden", {300, 10, 100, 100});
    Paint(*hidden, green);
    hidden->SetActive(false);
    Paint(*Box(Root(), "Shade", {300, 300, 100, 100}), Color{0, 0, 0, 0.5f});
    Draw();
    EXPECT_COLOR(At(30, 30), red);
    EXPECT_COLOR(At(100, 100), blue); // the later sibling covers the earlier
    EXPECT_COLOR(At(350, 50), white);
    // Black at half opacity over white: 0 * 0.5 + 1 * 0.5 = 0.5 in each colour channel.
    EXPECT_COLOR(At(350, 350), (Color{0.5f, 0.5f, 0.5f, 1}));
    // y points up: the top edge of the canvas is y = 960.
    Paint(*Box(Root(), "TopStrip", {0, 950, 540, 10}), green);
    Draw();
    EXPECT_COLOR(At(270, 955), green);
    // Just under the strip, which spans y = 950 to 960. With y flipped the strip would lie at 0 to
    // 10 and the check above would find white.
    EXPECT_COLOR(At(270, 945), white);
}

// The window skips frames whose signature is unchanged: every change a player
// could see must change it, and an idle tree must keep it.
TEST_F(SoftwareFrameTest, SignatureChangesWithWhatIsDrawnAndOnlyWithThat) {
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    GameObject* box = Box(Root(), "Box", {10, 10, 100, 100});
    Image* image = Paint(*box, red);
    GameObject* label = Box(Root(), "Label", {10, 200, 200, 40});
    auto* text = label->AddComponent<Text>();
    text->text = "00:07";
    // Starts at x = 2000, far right of the 540 wide canvas, and is still outside after the move to
    // 2100.
    GameObject* offScreen = Box(Root(), "Off", {2000, 10, 10, 10});
    Paint(*offScreen, blue);
    const uint64_t idle = frame.Signature(Root());
    EXPECT_EQ(frame.Signature(Root()), idle);
    offScreen->Transform().SetAnchoredPosition({2100, 10});
    EXPECT_EQ(frame.Signature(Root()), idle) << "nothing drawn moved";

    // Each change comes with an undo that restores the exact starting value, so one baseline
    // serves every row and the order of the rows does not matter.
    struct Change {
        const char* what;
        std::function<void()> make, undo;
    };
    const Change changes[] = {
        {"text", [&] { text->text = "00:08"; }, [&] { text->text = "00:07"; }},
        {"colour", [&] { image->color = green; }, [&] { image->color = red; }},
        {"fill", [&] { image->SetFillAmount(0.5f); }, [&] { image->SetFillAmount(1.0f); }},
        {"sprite", [&] { image->sprite = "Circle"; }, [&] { image->sprite = ""; }},
        {"place",
         [&] {
             box->Transform().SetAnchoredPosition({11, 10});
         },
         [&] {
             box->Transform().SetAnchoredPosition({10, 10});
         }},
        {"shown", [&] { box->SetActive(false); }, [&] { box->SetActive(true); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_NE(frame.Signature(Root()), idle) << c.what;
        c.undo();
        // Getting the old value back shows that the signature depends on the present state of the
        // tree and not on how many edits led to it.
        EXPECT_EQ(frame.Signature(Root()), idle) << c.what;
    }
}

TEST_F(SoftwareFrameTest, MaskClipsDescendantsAndItsGraphicIsOptional) {
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    GameObject* viewport = Box(Root(), "Viewport", {100, 100, 100, 100});
    Paint(*viewport, green);
    viewport->AddComponent<Mask>();
    // The child reaches far past the mask; only the part inside may show.
    GameObject* wide = Box(*viewport, "Wide", {50, 20, 300, 40});
    Paint(*wide, blue);
    // Its box is x = 350 to 400 on the canvas, while the viewport ends at 200. Its parent has no
    // mask of its own, so the clip must reach grandchildren as well as direct children.
    Paint(*Box(*wide, "Deeper", {200, 0, 50, 40}), red); // entirely outside the mask
    GameObject* hiddenMask = Box(Root(), "QuietMask", {300, 100, 100, 100});
    Paint(*hiddenMask, green);
    // Hiding the graphic must not hide the children: the green box disappears while the red one
    // inside it still draws.
    hiddenMask->AddComponent<Mask>()->showMaskGraphic = false;
    Paint(*Box(*hiddenMask, "Inside", {25, 25, 50, 50}), red);
    Draw();
    EXPECT_COLOR(At(120, 150), green);
    EXPECT_COLOR(At(180, 140), blue);
    EXPECT_COLOR(At(260, 140), white); // the wide child, clipped away
    EXPECT_COLOR(At(375, 140), white); // the red grandchild beyond the mask
    EXPECT_COLOR(At(310, 110), white); // mask graphic not drawn
    EXPECT_COLOR(At(350, 150), red);
}

TEST_F(SoftwareFrameTest, SpritesAreTintedAndNineSlicedPanelsKeepTheirCorners) {
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    Paint(*Box(Root(), "Dot", {20, 20, 100, 100}), red, "Circle");
    Paint(*Box(Root(), "Bar", {150, 20, 300, 60}), blue, "Panel");
    Paint(*Box(Root(), "Missing", {20, 300, 50, 50}), green, "NoSuchSprite");
    Draw();
    EXPECT_COLOR(At(70, 70), red);
    // The circle has its centre at (70, 70) and radius 50. This point is 48 away on both axes,
    // about 68 from the centre.
    EXPECT_COLOR(At(22, 22), white); // outside the circle, inside its box
    EXPECT_COLOR(At(300, 50), blue);
    EXPECT_COLOR(At(151, 21), white); // rounded corner
    EXPECT_COLOR(At(151, 50), blue);  // straight left edge: the corner did not stretch
    EXPECT_COLOR(At(40, 320), green); // an unknown sprite draws its colour
    EXPECT_TRUE(world.Log().Contains("Sprite not found: \"NoSuchSprite\""));
}

TEST_F(SoftwareFrameTest, AButtonThatIsNotInteractableDrawsDimmed) {
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    GameObject* live = Box(Root(), "Live", {20, 20, 100, 100});
    Paint(*live, blue);
    live->AddComponent<Button>();
    GameObject* idle = Box(Root(), "Idle", {200, 20, 100, 100});
    Paint(*idle, blue);
    Button* button = idle->AddComponent<Button>();
    // Dimming is mixed in at draw time. Red and green give 0 * 0.5 + 0.5 = 0.5, and blue gives
    // about 0.784 * 0.5 + 0.5 = 0.892.
    button->SetInteractable(false);
    Draw();
    EXPECT_COLOR(At(70, 70), blue);
    // The default dimming: 78% of the colour at half opacity over white.
    EXPECT_COLOR(At(250, 70), (Color{0.5f, 0.5f, 0.892f, 1}));
    // The image's own colour has to survive the dimming, otherwise the full blue could not come
    // back here.
    button->SetInteractable(true);
    Draw();
    EXPECT_COLOR(At(250, 70), blue);
}

struct FillCase {
    const char* name;
    Image::FillMethod method;
    // The meaning depends on the method: 0 is left and 1 right for Horizontal, 0 is bottom and 1
    // top for Vertical, and Radial360 starts at the bottom for 0 and at the top for 2.
    int origin;
    bool clockwise;
    float amount;
    Vector2 filled; // points inside the 200 x 200 box at (100, 100)
    Vector2 unfilled;
};

TEST_F(SoftwareFrameTest, FillAmountCutsTheImageAsItsMethodSays) {
    using M = Image::FillMethod;
    // The right quarter, for example, is 0.25 * 200 = 50 wide and covers x = 250 to 300, so 280 is
    // red and 220 stays white. Radial cases turn about the box centre (200, 200); a clockwise
    // quarter from the top covers the upper right, where (250, 250) lies.
    const FillCase cases[] = {
        {"left half", M::Horizontal, 0, true, 0.5f, {140, 200}, {260, 200}},
        {"right quarter", M::Horizontal, 1, true, 0.25f, {280, 200}, {220, 200}},
        {"bottom half", M::Vertical, 0, true, 0.5f, {200, 140}, {200, 260}},
        {"top quarter", M::Vertical, 1, true, 0.25f, {200, 280}, {200, 220}},
        {"radial quarter clockwise from the top", M::Radial360, 2, true, 0.25f, {250, 250}, {150, 250}},
        {"radial quarter anticlockwise from the top", M::Radial360, 2, false, 0.25f, {150, 250}, {250, 250}},
        {"radial half from the bottom", M::Radial360, 0, true, 0.5f, {150, 200}, {250, 200}},
        {"radial none", M::Radial360, 0, true, 0.0f, {200, 200}, {150, 150}},
    };
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    Image* image = Paint(*Box(Root(), "Fill", {100, 100, 200, 200}), red);
    // One image serves all cases, so each pass sets all four fill properties; a skipped one would
    // carry over from the case before.
    for (const FillCase& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        Draw();
        // At amount 0 no point is filled, so the row's filled point is just a filler and only the
        // white check applies.
        if (c.amount > 0) {
            EXPECT_COLOR(At(c.filled.x, c.filled.y), red) << c.name;
        }
        EXPECT_COLOR(At(c.unfilled.x, c.unfilled.y), white) << c.name;
    }
}

TEST_F(SoftwareFrameTest, ScreenshotIsAPngOfTheCanvas) {
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), blue);
    Draw();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "pixora-frame-test.png";
    std::string error;
    ASSERT_TRUE(frame.SavePng(file, error)) << error;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    // Fatal on failure, since the lines below dereference the surface.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 540);
    EXPECT_EQ(loaded->h, 960);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(file);
    // The folder does not exist, so the save has to fail, and it must report that both by its
    // result and by an error text.
    EXPECT_FALSE(frame.SavePng("/nonexistent-dir/x.png", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace pixora
