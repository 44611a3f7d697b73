/*
 * Drives the menu registry through a headless scene: opening and closing by name, closing all,
 * clicking a background, and which of two registries is the instance. The fixture registers its
 * entries in a fixed order and the tests address them by index: 0 is MapsListMenu, 1 and 2 are the
 * two Settings. Each check reads the menu objects' active state after a call, so a test's steps
 * build on one another.
 */
#include "tests/support/HeadlessWorld.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/UIMenus.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Three menus on a scene: two kinds, one of them twice; each a full-screen
// backdrop button with nothing else on it.
class UIMenusTest : public testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("Menus", [this](Scene& scene) {
            menus = GameObject::Create("UIMenus", &scene.Root())->AddComponent<UIMenus>();
            for (const char* name : {"MapsListMenu", "Settings", "Settings"}) {
                // The running count tells the objects apart (MapsListMenu0, Settings1, Settings2),
                // while the registered name stays bare, so two entries share "Settings".
                GameObject* menu =
                    GameObject::Create(std::string(name) + std::to_string(count++), &scene.Root());
                GameObject* bg = GameObject::Create("Background", menu);
                bg->Transform().SetAnchors({0, 0}, {1, 1});
                bg->AddComponent<Image>();
                menus->AddMenu(name, *menu, bg->AddComponent<Button>());
            }
        });
        world.StepFrames(1);
    }
    bool Open(int i) { return menus->centerPartsMenus[static_cast<size_t>(i)].menuObj->ActiveSelf(); }
    Button& Bg(int i) { return *menus->centerPartsMenus[static_cast<size_t>(i)].bgButton; }

    HeadlessWorld world;
    UIMenus* menus = nullptr;
    int count = 0;
};

TEST_F(UIMenusTest, OpeningOneMenuClosesTheOthersAndSetsItsBackground) {
    EXPECT_EQ(UIMenus::Instance(), menus);
    EXPECT_FALSE(Open(0) || Open(1) || Open(2)); // registered menus start hidden

    menus->OpenMenuByName("Settings", true);
    EXPECT_TRUE(!Open(0) && Open(1) && Open(2)); // every entry of the name
    menus->OpenMenuByName("MapsListMenu", false);
    EXPECT_TRUE(Open(0) && !Open(1) && !Open(2));
    // The second argument ended up as the background's interactable flag.
    EXPECT_FALSE(Bg(0).Interactable());

    // A background that is not interactable keeps its menu open.
    EXPECT_TRUE(world.Click("Menus/MapsListMenu0/Background"));
    EXPECT_TRUE(Open(0));
    // The menu is still open here, so this call only turns its background on; the same click then
    // closes it.
    menus->OpenMenuByName("MapsListMenu", true);
    EXPECT_TRUE(world.Click("Menus/MapsListMenu0/Background"));
    EXPECT_FALSE(Open(0));
}

TEST_F(UIMenusTest, UnknownNamesAndClosing) {
    menus->OpenMenuByName("Settings", true);
    // No entry matches, yet the open Settings menus close all the same.
    menus->OpenMenuByName("settings", true); // names are case-sensitive
    EXPECT_FALSE(Open(0) || Open(1) || Open(2));

    menus->OpenMenuByName("Settings", true);
    // Closing a name that is not open leaves the other menus alone.
    menus->CloseMenuByName("MapsListMenu");
    EXPECT_TRUE(Open(1) && Open(2));
    menus->CloseMenuByName("Settings");
    EXPECT_FALSE(menus->IsMenuOpen("Settings"));

    menus->OpenMenuByName("MapsListMenu", true);
    menus->CloseAllMenus();
    EXPECT_FALSE(Open(0) || Open(1) || Open(2));

    // A destroyed menu is skipped, not dereferenced.
    menus->centerPartsMenus[0].menuObj->Destroy();
    // The first call asks for the destroyed menu by name, the second passes over it to open
    // another. Only index 1 is read afterwards, as entry 0 has no object left to ask.
    menus->OpenMenuByName("MapsListMenu", true);
    menus->OpenMenuByName("Settings", true);
    EXPECT_TRUE(Open(1));
}

TEST(UIMenusInstance, TheNewestRegistryIsTheInstance) {
    HeadlessWorld world;
    EXPECT_EQ(UIMenus::Instance(), nullptr);
    UIMenus* second = nullptr;
    world.LoadScene("Two", [&](Scene& scene) {
        GameObject::Create("A", &scene.Root())->AddComponent<UIMenus>();
        second = GameObject::Create("B", &scene.Root())->AddComponent<UIMenus>();
    });
    EXPECT_EQ(UIMenus::Instance(), second);
}

} // namespace
} // namespace pixora
