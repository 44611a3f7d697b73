/*
 * Draws labels, input fields and a very large grid into a software frame and checks the pixels
 * that come out. Tests place boxes on the canvas, call Draw, then either probe single points or
 * let Ink measure the rectangle that the text covers. Positions are canvas units with y up, so
 * expected values follow from the boxes' own numbers. A change to a text, a caret or a position
 * shows only after the next Draw.
 */
#include "SceneCanvas.h"

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace pixora {
namespace {

class TextAndGridTest : public SceneCanvas {
protected:
    Text* Label(Rect rect, std::string_view value, Text::Alignment alignment, bool wrap = true) {
        auto* text = Box(Root(), "Label", rect)->AddComponent<Text>();
        text->text = value;
        text->fontSize = 24;
        text->alignment = alignment;
        text->wrap = wrap;
        return text;
    }
    // The canvas box of every pixel in area that is not the white background.
    std::optional<Rect> Ink(Rect area) const {
        // The box starts inside out, so the first inked pixel sets all four sides. If none is
        // found x1 stays below x0, and the result is empty.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // Samples are taken at pixel centres, half a unit in, so the resulting box runs from
        // centre to centre and is one unit smaller than the inked pixels.
        for (float y = area.y + 0.5f; y < area.YMax(); y += 1) {
            for (float x = area.x + 0.5f; x < area.XMax(); x += 1) {
                if (!Near(At(x, y), white, 0.1f)) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (x1 < x0) {
            return std::nullopt;
        }
        return Rect::FromMinMax({x0, y0}, {x1, y1});
    }
};

TEST_F(TextAndGridTest, TextIsPlacedByItsAlignment) {
    // Created before the label, so that the label is drawn over it.
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    const Rect row{20, 800, 500, 100};
    Text* text = Label(row, "Dig", Text::Alignment::UpperLeft);
    struct Case {
        Text::Alignment alignment;
        bool left, centre, right, top, bottom;
    };
    using A = Text::Alignment;
    const Case cases[] = {
        {A::UpperLeft, true, false, false, true, false},
        {A::MiddleCenter, false, true, false, false, false},
        {A::LowerRight, false, false, true, false, true},
        {A::UpperCenter, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        text->alignment = c.alignment;
        Draw();
        // Searches well beyond the row, so that text placed outside it would be found and fail the
        // next check.
        const std::optional<Rect> ink = Ink({0, 700, 540, 260});
        ASSERT_TRUE(ink.has_value());
        EXPECT_TRUE(row.Contains(ink->Min()) && row.Contains(ink->Max()));
        // The row runs from x 20 to 520 with its centre at 270: below 120 is its first 100 units,
        // 220 to 320 its middle and above 420 its last 100. Vertically it spans 800 to 900, and
        // top and bottom mean within 20 units of an edge, so MiddleCenter is neither.
        const float middle = ink->Center().x;
        EXPECT_EQ(c.left, middle < 120) << static_cast<int>(c.alignment);
        EXPECT_EQ(c.centre, middle > 220 && middle < 320) << static_cast<int>(c.alignment);
        EXPECT_EQ(c.right, middle > 420) << static_cast<int>(c.alignment);
        EXPECT_EQ(c.top, ink->YMax() > 880) << static_cast<int>(c.alignment);
        EXPECT_EQ(c.bottom, ink->YMin() < 820) << static_cast<int>(c.alignment);
    }
}

TEST_F(TextAndGridTest, WrappingKeepsLinesInsideTheBoxAndUtf8Renders) {
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    const char* sentence = "Ünïcødé wraps here ✓ and keeps going past the edge";
    // Three variants of one sentence: wrapped, a single line fitted to its box, and a single line
    // left unfitted. Each lies in its own band of the canvas, so Ink can measure them one at a
    // time.
    Label({20, 600, 200, 300}, sentence, Text::Alignment::UpperLeft);
    Label({20, 100, 200, 40}, sentence, Text::Alignment::UpperLeft, false);
    Label({20, 20, 200, 40}, sentence, Text::Alignment::UpperLeft, false)->fit = false;
    Draw();
    const std::optional<Rect> wrapped = Ink({0, 400, 540, 560});
    ASSERT_TRUE(wrapped.has_value());
    // The box ends at x 220; one more unit is allowed.
    EXPECT_LE(wrapped->XMax(), 221);
    EXPECT_GT(wrapped->height, 3 * 24); // several lines
    const std::optional<Rect> single = Ink({0, 60, 540, 120});
    ASSERT_TRUE(single.has_value());
    EXPECT_LE(single->XMax(), 221) << "smaller and cut, it stays in its box";
    EXPECT_LT(single->height, 40);
    const std::optional<Rect> unfitted = Ink({0, 0, 540, 60});
    ASSERT_TRUE(unfitted.has_value());
    // The box ends at 220, so ink beyond 300 is clearly outside it.
    EXPECT_GT(unfitted->XMax(), 300) << "a text that is not fitted runs past its box";
}

TEST_F(TextAndGridTest, LongFieldTextStaysInsideTheFieldAndFollowsTheCaret) {
    // Green around a white field makes both kinds of error visible: Ink finds the blue letters on
    // white, and anything drawn past the field covers the green.
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), green);
    GameObject* fieldObject = Box(Root(), "Field", {100, 400, 200, 50});
    Paint(*fieldObject, white);
    auto* field = fieldObject->AddComponent<InputField>();
    // Inset by 10 on both sides: the field spans x 100 to 300, the label 110 to 290.
    Text* label = Box(*fieldObject, "Text", {10, 0, 180, 50})->AddComponent<Text>();
    label->fontSize = 24;
    label->wrap = false;
    label->alignment = Text::Alignment::MiddleLeft;
    label->color = blue;
    field->textComponent = label;
    world.StepFrames(1);
    // Far wider than the field, with ink only at its two ends.
    field->SetText("W" + std::string(40, ' ') + "W");
    const Rect inside{100, 400, 200, 50};

    Draw(); // not focused: the start shows at the left
    std::optional<Rect> ink = Ink(inside);
    ASSERT_TRUE(ink.has_value());
    EXPECT_LT(ink->x, 115);
    EXPECT_LT(ink->XMax(), 150); // only the first letter
    // Points just past the right edge at 300 and further along the line the text would take; 425
    // is the field's middle height.
    for (float x : {305.0f, 400.0f, 530.0f}) {
        EXPECT_TRUE(Near(At(x, 425), green)) << x << ": nothing is drawn past the field";
    }

    world.GetEngine().Events().SetFocus(field);
    field->MoveCaretToEnd();
    Draw(); // focused with the caret at the end: the text slides left, the end shows
    ink = Ink(inside);
    ASSERT_TRUE(ink.has_value());
    EXPECT_GT(ink->x, 250); // only the last letter and the caret
    EXPECT_LE(ink->XMax(), 300);
    // 90 lies left of the field, where the start of the text would appear after sliding if it were
    // not cut.
    for (float x : {90.0f, 305.0f, 400.0f}) {
        EXPECT_TRUE(Near(At(x, 425), green)) << x << ": nothing is drawn outside the field";
    }
}

TEST_F(TextAndGridTest, HugeGridUnderAMaskCostsAScreenful) {
    constexpr int side = 300; // 90,000 cells
    Paint(*Box(Root(), "Back", {0, 0, 540, 960}), white);
    GameObject* viewport = Box(Root(), "Viewport", {20, 20, 500, 900});
    viewport->AddComponent<Mask>();
    // A cell of 48 plus a gap of 2 takes 50 units, so 300 cells need 15,000 units each way.
    GameObject* content = Box(*viewport, "Cells", {0, 0, side * 50.0f, side * 50.0f});
    // Anchor the content's top-left to the viewport's top-left, as a map would be.
    content->Transform().SetAnchors({0, 1}, {0, 1});
    content->Transform().SetPivot({0, 1});
    content->Transform().SetAnchoredPosition({0, 0});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({48, 48});
    grid->SetSpacing({2, 2});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, side);
    for (int i = 0; i < side * side; ++i) {
        // The grid fills row by row, so row 151, column 150 is child 151 x 300 + 150 = 45,450.
        Paint(*GameObject::Create("Cell", content), i == 151 * side + 150 ? red : blue);
    }
    Draw();
    const int64_t visited = frame.LastStats().visited;
    // The 500 x 900 mask has room for 10 x 18 = 180 cells, so a count below 1000 shows that most
    // of the 90,000 are passed over without a visit.
    EXPECT_LT(visited, 1000) << "about 10 x 18 cells plus a margin should be visited";
    // The viewport's top-left corner is (20, 920); 24 right and 24 down is the centre of the first
    // cell.
    EXPECT_TRUE(Near(At(44, 896), blue));
    EXPECT_TRUE(Near(At(530, 500), white)); // past the mask's right edge

    // Scroll so that cell (row 151, column 150) sits at the viewport's top-left.
    content->Transform().SetAnchoredPosition({-150 * 50.0f, 151 * 50.0f});
    Draw();
    EXPECT_TRUE(Near(At(44, 896), red));
    // The cost has to stay as low in the middle of the grid as at its start.
    EXPECT_LT(frame.LastStats().visited, 1000);
}

} // namespace
} // namespace pixora
