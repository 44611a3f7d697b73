/*
 * Exercises the object tree of a scene: active state, lookup by path, sibling order, destruction,
 * and child parts that are built from a template only when something asks for them. A fixture
 * loads a scene named "Game" before each test, and objects created without a parent land under its
 * root, so paths begin with "Game/". Destruction has two steps that the tests keep apart: Destroy
 * takes effect at once for handles, lookups and counts, and stepping a frame then frees the
 * memory.
 */
#include "engine/GameObject.h"
#include "engine/LazyRef.h"
#include "engine/Template.h"
#include "engine/ui/Text.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Turns lifecycle callbacks into "tag:what" strings. Callbacks that arrive before a test sets
// events are dropped, so the expected list in the destroy test starts at disable and has no
// enable.
struct Probe : Behaviour {
    std::vector<std::string>* events = nullptr;
    std::string tag;
    void Record(const char* what) {
        if (events)
            events->push_back(tag + ":" + what);
    }
    void OnEnable() override { Record("enable"); }
    void OnDisable() override { Record("disable"); }
    void OnDestroy() override { Record("destroy"); }
};

class ObjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("Game", [](Scene&) {});
    }
    HeadlessWorld world;
};

TEST_F(ObjectTreeTest, ActiveInHierarchyFollowsEveryAncestor) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a);
    GameObject* c = GameObject::Create("C", b);
    // C is switched off by its own flag before A hides the whole branch. Showing A again must
    // bring back B but not C, which proves that hiding an ancestor leaves the flags below it
    // untouched.
    c->SetActive(false);
    a->SetActive(false);
    EXPECT_FALSE(b->ActiveInHierarchy());
    EXPECT_TRUE(b->ActiveSelf());
    a->SetActive(true);
    EXPECT_TRUE(b->ActiveInHierarchy());
    EXPECT_FALSE(c->ActiveInHierarchy());
    c->SetActive(true);
    EXPECT_TRUE(c->ActiveInHierarchy());
    // Moving under a hidden parent hides; moving out shows again.
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    c->SetParent(hidden);
    EXPECT_FALSE(c->ActiveInHierarchy());
    c->SetParent(a);
    EXPECT_TRUE(c->ActiveInHierarchy());
}

TEST_F(ObjectTreeTest, FindsByPathNameAndKeepsSiblingOrder) {
    GameObject* bar = GameObject::Create("TopBar");
    GameObject* name = GameObject::Create("UserName", bar);
    GameObject* coins = GameObject::Create("Coins", bar);
    EXPECT_EQ(world.Find("Game/TopBar/UserName"), name);
    EXPECT_EQ(world.Find("Game"), &world.Root());
    EXPECT_EQ(world.Find("Other/TopBar"), nullptr);
    EXPECT_EQ(world.Find("Game/TopBar/Nope"), nullptr);
    // FindDescendant takes a bare name and searches below the direct children, unlike Find, which
    // walks a full path from the scene's name.
    EXPECT_EQ(world.Root().FindDescendant("Coins"), coins);
    EXPECT_EQ(name->Path(), "Game/TopBar/UserName");
    EXPECT_EQ(coins->SiblingIndex(), 1u);
    // Coins moves from index 1 to 0 and pushes UserName from 0 to 1.
    coins->SetAsFirstSibling();
    EXPECT_EQ(bar->Child(0), coins);
    EXPECT_EQ(name->SiblingIndex(), 1u);
    // Parenting under one's own descendant is refused.
    bar->SetParent(name);
    // Accepting the move would have made a cycle cut off from the root, so the old parent must
    // still be in place.
    EXPECT_EQ(bar->Parent(), &world.Root());
}

TEST_F(ObjectTreeTest, DestroyIsImmediateInEffectAndFreesAtEndOfFrame) {
    std::vector<std::string> events;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent);
    auto* probe = child->AddComponent<Probe>();
    probe->events = &events;
    probe->tag = "child";
    Ref<GameObject> handle = child;
    Ref<Probe> probeHandle = probe;
    // A weak pointer, so holding it does not keep the token alive. It lets code outside the tree
    // notice the destruction without touching the object.
    std::weak_ptr<const void> token = parent->AliveToken();

    // Only the parent is destroyed by name; the handles to the child and its component must empty
    // as well. All checks up to the frame step run before any memory is freed.
    parent->Destroy();
    EXPECT_TRUE(token.expired());
    EXPECT_FALSE(handle);
    EXPECT_FALSE(probeHandle);
    EXPECT_EQ(world.Find("Game/Parent"), nullptr);
    EXPECT_EQ(world.Root().ChildCount(), 0u);
    // Disable comes before destroy, and both have run by the time Destroy returns.
    EXPECT_EQ(events, (std::vector<std::string>{"child:disable", "child:destroy"}));
    // Still safe to touch until the frame ends (the sanitizer build checks the free).
    child->SetActive(false);
    EXPECT_TRUE(child->IsDestroyed());
    world.StepFrames(1);
}

TEST_F(ObjectTreeTest, ComponentsRemovedOneByOneLeaveTheRestInOrder) {
    // Past the two kept inline, through growth, with removals from the middle.
    GameObject* o = GameObject::Create("O");
    std::vector<Probe*> probes;
    for (int i = 0; i < 5; ++i) {
        probes.push_back(o->AddComponent<Probe>());
        probes.back()->tag = std::to_string(i);
    }
    probes[1]->Destroy();
    probes[3]->Destroy();
    world.StepFrames(1);
    std::vector<std::string> tags;
    // The cast holds because Probe is the only component type added to this object.
    for (Component* c : o->Components())
        tags.push_back(static_cast<Probe*>(c)->tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"0", "2", "4"}));
    EXPECT_EQ(o->GetComponent<Probe>(), probes[0]);
}

TEST_F(ObjectTreeTest, ALazyPartsTemplateLivesAsLongAsItCanBeBuilt) {
    GameObject* cell = GameObject::Create("Cell");
    // Nobody but the object holds the template from here on.
    uint16_t slot = cell->AddLazyChild(Template::Make("Overlay", [](GameObject& root) {
        GameObject::Create("Label", &root)->AddComponent<Text>()->text = "built late";
    }));
    GameObject* other = GameObject::Create("Other");
    other->AddLazyChild(Template::Make("Never", [](GameObject&) {}));
    world.StepFrames(3);
    // The first request for the slot builds the part, three frames after it was declared and long
    // after the local template pointer is gone.
    GameObject* part = cell->LazyChild(slot);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Find("Label")->GetComponent<Text>()->text, "built late");
    // A destroyed object builds nothing, even when its scene is gone too.
    other->Destroy();
    // The declared but unbuilt part no longer counts as a child once its owner is destroyed.
    EXPECT_EQ(other->ChildCount(), 0u);
    EXPECT_EQ(other->FindChild("Never"), nullptr);
    world.LoadScene("Next", [](Scene&) {});
    world.StepFrames(1);
}

TEST_F(ObjectTreeTest, DestroyingManyChildrenLeavesTheRestInOrder) {
    GameObject* list = GameObject::Create("List");
    std::vector<GameObject*> items;
    for (int i = 0; i < 6; ++i)
        items.push_back(GameObject::Create("I" + std::to_string(i), list));
    // I0, I2, I3 and I5 remain, so I3 is at index 2 and I5 at index 3. The count and the indices
    // are already right before the frame ends.
    items[1]->Destroy();
    items[4]->Destroy();
    ASSERT_EQ(list->ChildCount(), 4u);
    EXPECT_EQ(list->Child(2)->Name(), "I3");
    EXPECT_EQ(items[5]->SiblingIndex(), 3u);
    world.StepFrames(1);
    EXPECT_EQ(list->BuiltChildren().size(), 4u);
}

// A template with two lazy parts between two eager children.
std::shared_ptr<const Template> CellTemplate(int* builds) {
    auto overlay = Template::Make("Overlay", [builds](GameObject& root) {
        ++*builds;
        GameObject::Create("text", &root)->AddComponent<Text>()->text = "5";
    });
    auto reward = Template::Make("Reward", [builds](GameObject&) { ++*builds; });
    return Template::Make("Cell", [overlay, reward](GameObject& root) {
        GameObject::Create("Dirt", &root);
        root.AddLazyChild(overlay);
        root.AddLazyChild(reward);
        GameObject::Create("Button", &root);
    });
}

TEST_F(ObjectTreeTest, LazyPartsAppearAsIfTheyAlwaysExisted) {
    int builds = 0;
    auto cellTemplate = CellTemplate(&builds);
    GameObject* cell = cellTemplate->Instantiate(nullptr);
    EXPECT_EQ(builds, 0);
    // Unbuilt parts count as children: four declared, of which only Dirt and Button are built.
    ASSERT_EQ(cell->ChildCount(), 4u);
    EXPECT_EQ(cell->BuiltChildren().size(), 2u);

    // The numbers are lazy slots in the order of the AddLazyChild calls, not sibling indices: slot
    // 0 is Overlay, which sits at sibling index 1.
    LazyRef<Text> overlayText(cell, 0, "text");
    LazyRef<GameObject> reward(cell, 1);
    reward.SetActive(false); // hiding an unbuilt part builds nothing
    EXPECT_EQ(builds, 0);

    // Reading through the reference builds Overlay and nothing else, so the count goes from 0 to
    // 1.
    EXPECT_EQ(overlayText->text, "5");
    EXPECT_EQ(builds, 1);
    GameObject* overlay = world.Find("Game/Cell/Overlay");
    ASSERT_NE(overlay, nullptr);
    // Being built by a read does not show the part; it stays inactive until something activates
    // it.
    EXPECT_FALSE(overlay->ActiveSelf());
    // Sibling order is the declared one: Dirt, Overlay, Reward, Button.
    EXPECT_EQ(overlay->SiblingIndex(), 1u);
    // Asking for Reward as a child needs the real object, so by now the second part is built too
    // and the count is 2.
    EXPECT_EQ(cell->Child(2)->Name(), "Reward");
    EXPECT_EQ(cell->Child(3)->Name(), "Button");
    EXPECT_EQ(builds, 2);
    // A destroyed part stays gone.
    overlay->Destroy();
    // Get returns null instead of building the part again, which the unchanged count confirms.
    EXPECT_EQ(overlayText.Get(), nullptr);
    EXPECT_EQ(builds, 2);
}

TEST_F(ObjectTreeTest, TheSceneKeepsEachLazyPartTemplateOnceHoweverManyCellsDeclareIt) {
    // More parts than any small recent-parts window, declared cell after cell.
    std::vector<std::shared_ptr<const Template>> parts;
    for (int i = 0; i < 12; ++i)
        parts.push_back(Template::Make("Part" + std::to_string(i), [](GameObject&) {}));
    // Captures the list by reference, so the cell template adds nothing to the use counts checked
    // at the end.
    auto cell = Template::Make("Cell", [&parts](GameObject& root) {
        for (const auto& part : parts)
            root.AddLazyChild(part);
    });
    // 50 cells with 12 parts make 600 declarations of the same 12 templates. The cells are
    // destroyed straight away, and the frame step then frees them along with any hold they have on
    // a part.
    for (int i = 0; i < 50; ++i)
        cell->Instantiate(nullptr)->Destroy();
    world.StepFrames(1);
    // Ours plus the scene's one copy, not one per cell.
    for (const auto& part : parts)
        EXPECT_EQ(part.use_count(), 2) << part->Name();
}

} // namespace
} // namespace pixora
