#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

class GridLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("S", [](Scene&) {});
        content = GameObject::Create("Content");
        content->Transform().SetSizeDelta({400, 300});
        grid = content->AddComponent<GridLayoutGroup>();
        grid->SetCellSize({50, 40});
        grid->SetSpacing({10, 5});
        grid->SetPadding({4, 0, 6, 0});
        grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, 3);
    }
    GameObject* AddCell(int i) { return GameObject::Create("Cell" + std::to_string(i), content); }
    HeadlessWorld world;
    GameObject* content = nullptr;
    GridLayoutGroup* grid = nullptr;
};

TEST_F(GridLayoutTest, PlacesChildrenInTheOrderAdded) {
    for (int i = 0; i < 7; ++i)
        AddCell(i);
    // Content's local rect is (-200,-150)-(200,150); cells start at its top-left + padding.
    struct Expect {
        int index;
        Rect rect;
    };
    const Expect cases[] = {
        {0, {-196, 104, 50, 40}}, {1, {-136, 104, 50, 40}}, {2, {-76, 104, 50, 40}},
        {3, {-196, 59, 50, 40}},  {6, {-196, 14, 50, 40}},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.index);
        RectTransform& t = content->Child(static_cast<size_t>(c.index))->Transform();
        Vector2 pos = t.LocalPosition().XY();
        Rect r{pos.x - t.Pivot().x * t.Size().x, pos.y - t.Pivot().y * t.Size().y, t.Size().x, t.Size().y};
        EXPECT_EQ(r, c.rect);
        EXPECT_EQ(grid->CellRectOf(static_cast<size_t>(c.index)), c.rect);
    }
    EXPECT_EQ(grid->RowCount(), 3);
}

TEST_F(GridLayoutTest, RemovingAChildMovesTheLaterOnesUp) {
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(AddCell(i));
    cells[0]->Destroy();
    EXPECT_EQ(cells[1]->Transform().LocalPosition().XY(), (Vector2{-196 + 25, 104 + 20}));
    EXPECT_EQ(cells[4]->Transform().LocalPosition().XY(), (Vector2{-196 + 25, 59 + 20}));
    // A child moved in from elsewhere takes the next cell, not its old world position.
    GameObject* outside = GameObject::Create("Outside");
    outside->Transform().SetPosition({10, 10, 0});
    outside->SetParent(content);
    EXPECT_EQ(outside->Transform().LocalPosition().XY(), (Vector2{-136 + 25, 59 + 20}));
}

TEST_F(GridLayoutTest, IndexAndVisibleRangeFollowFromPositions) {
    for (int i = 0; i < 9; ++i)
        AddCell(i);
    EXPECT_EQ(grid->IndexAt({-170, 120}), 0);
    EXPECT_EQ(grid->IndexAt({-100, 70}), 4);
    EXPECT_EQ(grid->IndexAt({-141, 120}), -1); // in the spacing between columns
    EXPECT_EQ(grid->IndexAt({-170, 300}), -1); // above the grid
    EXPECT_EQ(grid->IndexAt({100, 120}), -1);  // beyond the third column
    GridLayoutGroup::CellBlock all = grid->CellRange(content->Transform().LocalRect());
    EXPECT_EQ(all.firstRow, 0);
    EXPECT_EQ(all.lastRow, 2);
    EXPECT_EQ(all.firstColumn, 0);
    EXPECT_EQ(all.lastColumn, 2);
    GridLayoutGroup::CellBlock one = grid->CellRange({-120, 60, 5, 5});
    EXPECT_EQ(one.firstRow, 1);
    EXPECT_EQ(one.lastRow, 1);
    EXPECT_EQ(one.firstColumn, 1);
    EXPECT_EQ(one.lastColumn, 1);
    EXPECT_TRUE(grid->CellRange({500, 500, 10, 10}).Empty());
}

TEST_F(GridLayoutTest, HitTestsInAGridFindTheCellUnderThePoint) {
    // Hits in a grid visit only the cell under the point (by index, not by a walk).
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, 100);
    content->AddComponent<Mask>();
    content->Transform().SetSizeDelta({6000, 4500});
    for (int i = 0; i < 300; ++i)
        AddCell(i)->AddComponent<Image>();
    GameObject* cell = content->Child(205);
    Vector2 centre = cell->Transform().WorldCenter();
    EventSystem& events = world.GetEngine().Events();
    EXPECT_EQ(events.RaycastTopmost(centre), cell);

    // What stands on a cell and reaches over its neighbours (drawn after the
    // cells before it) is hit there; the cells drawn after it cover it.
    GameObject* figure = GameObject::Create("Figure", content->Child(205));
    figure->Transform().SetSizeDelta({40, 60});
    figure->Transform().SetAnchoredPosition({25, 25}); // over the top-right corner
    figure->AddComponent<Image>();
    Vector2 over = content->Child(106)->Transform().WorldCenter(); // the cell above-right
    EXPECT_EQ(events.RaycastTopmost({over.x - 20, over.y - 10}), figure);
    EXPECT_EQ(events.RaycastTopmost(over), content->Child(106)); // beside the figure
    Vector2 later = content->Child(206)->Transform().WorldCenter();
    EXPECT_EQ(events.RaycastTopmost({later.x - 24, later.y + 10}), content->Child(206));
}

// Virtual cells: the grid has its count of cells whatever its children; a
// child sits where it was put, hits and lookups find it there, and a child
// that leaves empties its cell without moving the others.
TEST_F(GridLayoutTest, VirtualCellsHoldChildrenWhereTheyWerePut) {
    content->AddComponent<Mask>();
    grid->SetVirtualCells(30);
    EXPECT_EQ(grid->CellCount(), 30u);
    EXPECT_EQ(grid->RowCount(), 10);
    GameObject* a = AddCell(0);
    GameObject* b = AddCell(1);
    a->AddComponent<Image>();
    grid->PlaceAt(*a, 17);
    grid->PlaceAt(*b, 4);
    auto placed = [](GameObject* o) {
        RectTransform& t = o->Transform();
        Vector2 pos = t.LocalPosition().XY();
        return Rect{pos.x - t.Pivot().x * t.Size().x, pos.y - t.Pivot().y * t.Size().y, t.Size().x,
                    t.Size().y};
    };
    EXPECT_EQ(placed(a), grid->CellRectOf(17));
    EXPECT_EQ(placed(b), grid->CellRectOf(4));
    EXPECT_EQ(grid->ChildAt(17), a);
    EXPECT_EQ(grid->ChildAt(0), nullptr);
    EXPECT_EQ(grid->IndexAt(grid->CellRectOf(17).Center()), 17);
    EXPECT_EQ(world.GetEngine().Events().RaycastTopmost(a->Transform().WorldCenter()), a);
    // Putting b on a's cell takes the cell from a; b's old cell is empty.
    grid->PlaceAt(*b, 17);
    EXPECT_EQ(grid->ChildAt(17), b);
    EXPECT_EQ(grid->ChildAt(4), nullptr);
    grid->PlaceAt(*a, 5);
    b->Destroy();
    EXPECT_EQ(grid->ChildAt(17), nullptr);
    content->EnsureLayout();
    EXPECT_EQ(placed(a), grid->CellRectOf(5));
    grid->SetVirtualCells(0);
    EXPECT_EQ(grid->CellCount(), 1u);
}

} // namespace
} // namespace pixora
