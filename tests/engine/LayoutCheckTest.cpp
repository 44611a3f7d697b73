#include "engine/ui/LayoutCheck.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextFit.h"
#include "engine/ui/TextMetrics.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

// A rectangle from the canvas's top-left corner, y downwards, as scenes place them.
GameObject* Place(GameObject& parent, const char* name, float x, float y, float w, float h) {
    GameObject* o = GameObject::Create(name, &parent);
    RectTransform& t = o->Transform();
    t.SetAnchors({0, 1}, {0, 1});
    t.SetPivot({0, 1});
    t.SetSizeDelta({w, h});
    t.SetAnchoredPosition({x, -y});
    return o;
}

GameObject* MakeButton(GameObject& parent, const char* name, float x, float y, float w, float h) {
    GameObject* o = Place(parent, name, x, y, w, h);
    o->AddComponent<Image>();
    o->AddComponent<Button>();
    return o;
}

Text* Label(GameObject& parent, const char* name, std::string value, float w, float h, int size = 20) {
    Text* t = Place(parent, name, 0, 0, w, h)->AddComponent<Text>();
    t->text = std::move(value);
    t->fontSize = size;
    t->raycastTarget = false;
    return t;
}

bool Mentions(const LayoutCheck::Report& report, const std::string& fragment) {
    for (const std::string& fault : report.faults)
        if (fault.find(fragment) != std::string::npos)
            return true;
    return false;
}

class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("S", [](Scene&) {});
    }
    GameObject& Root() { return world.Root(); }
    HeadlessWorld world;
};

TEST_F(LayoutCheckTest, OverlappingAndPartlyCoveredControlsAreFaults) {
    MakeButton(Root(), "Focus", 400, 370, 112, 44);
    MakeButton(Root(), "Maps", 408, 380, 104, 44); // over the focus button but for a strip
    MakeButton(Root(), "Left", 0, 0, 100, 40);
    MakeButton(Root(), "Right", 100, 0, 100, 40);                  // only the edge is shared
    Place(Root(), "Notice", 0, 30, 60, 30)->AddComponent<Image>(); // takes taps over part of "Left"
    LayoutCheck::Report report = LayoutCheck::Run(Root());
    EXPECT_TRUE(Mentions(report, "S/Focus (400,546 112x44) overlaps S/Maps")) << report.Summary();
    EXPECT_TRUE(Mentions(report, "S/Focus (400,546 112x44) is partly covered by S/Maps")) << report.Summary();
    EXPECT_TRUE(Mentions(report, "S/Left (0,920 100x40) is partly covered by S/Notice")) << report.Summary();
    EXPECT_FALSE(Mentions(report, "overlaps S/Right")) << report.Summary();
    EXPECT_EQ(report.faults.size(), 3u) << report.Summary();
}

// A popup's backdrop closes it beside its card; whatever a popup covers whole
// is out of reach; content scrolls under the controls over its view.
TEST_F(LayoutCheckTest, BackdropsCoveredControlsAndScrolledContentAreTidy) {
    GameObject* view = Place(Root(), "View", 0, 0, 540, 960);
    view->AddComponent<Mask>();
    auto* scroll = view->AddComponent<ScrollView>();
    GameObject* content = Place(*view, "Content", 0, 0, 540, 960);
    scroll->content = content;
    MakeButton(*content, "Cell", 0, 0, 100, 100);
    MakeButton(*content, "FarCell", 0, 2000, 100, 100); // clipped away by the mask
    MakeButton(Root(), "Zoom", 50, 50, 100, 100);
    EXPECT_TRUE(LayoutCheck::Run(Root()).Tidy()) << LayoutCheck::Run(Root()).Summary();

    GameObject* popup = Place(Root(), "Popup", 0, 0, 540, 960);
    popup->AddComponent<Image>();
    popup->AddComponent<Button>(); // the backdrop
    GameObject* card = Place(*popup, "Card", 70, 300, 400, 300);
    card->AddComponent<Image>();
    MakeButton(*card, "Ok", 20, 200, 160, 60);
    const LayoutCheck::Report report = LayoutCheck::Run(Root());
    EXPECT_TRUE(report.Tidy()) << report.Summary();
    EXPECT_EQ(report.controls, 2u) << "the backdrop and its button";
    EXPECT_EQ(report.covered, 2u) << "the cell and the zoom under the popup";
}

TEST_F(LayoutCheckTest, TextsThatLeaveTheirRectOrTheirButtonAreFaults) {
    FixedTextMetrics metrics; // 0.55 of the size a character, 1.2 sizes a line
    GameObject* button = MakeButton(Root(), "Subscribe", 0, 0, 100, 40);
    Text* caption = Label(*button, "Label", "Subscribed", 100, 40, 20); // 110 wide at 20: shrinks
    Text* tag = Label(Root(), "Tag", "A very long text that cannot fit in any way at all", 80, 24);
    EXPECT_TRUE(LayoutCheck::Run(Root(), &metrics).Tidy()) << "shrunk and cut to fit";

    tag->fit = false;                                      // drawn as it is, it runs past its edge
    caption->Object().Transform().SetSizeDelta({140, 40}); // wider than its button
    const LayoutCheck::Report report = LayoutCheck::Run(Root(), &metrics);
    EXPECT_TRUE(Mentions(report, "of S/Tag")) << report.Summary();
    EXPECT_TRUE(Mentions(report, "text \"Subscribed\" of S/Subscribe/Label")) << report.Summary();
}

TEST(TextFit, ShrinksThenCutsAndNeverBreaksAWord) {
    FixedTextMetrics m; // a character is 0.55 of the size wide
    struct Case {
        const char* text;
        bool wrap;
        float width, height;
        int size;          // drawn at
        const char* shown; // drawn as
    };
    const Case cases[] = {
        {"Notify me", true, 200, 40, 24, "Notify me"},   // fits as it is
        {"Subscribed", true, 100, 40, 18, "Subscribed"}, // 132 wide at 24: smaller, not "Subscribe / d"
        {"Notify me", true, 90, 40, 18, "Notify me"},    // one line at a smaller size, not two
        {"one two three four", true, 120, 90, 24, "one two three four"},          // wraps in a tall box
        {"Installing content 12%", false, 100, 30, 15, "Installing\xE2\x80\xA6"}, // cut at the smallest size
        {"", true, 10, 10, 24, ""},
    };
    for (const Case& c : cases) {
        Text t;
        t.text = c.text;
        t.wrap = c.wrap;
        const TextFit fit = TextFit::Fit(t, 24, c.width, c.height, m);
        EXPECT_EQ(fit.pixelSize, c.size) << c.text;
        EXPECT_EQ(fit.shown, c.shown) << c.text;
        EXPECT_LE(fit.width, c.width + 0.5f) << c.text;
    }
}

} // namespace
} // namespace pixora
