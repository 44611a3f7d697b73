/*
 * Steps a headless world frame by frame to check when a scene change takes effect and what ends
 * with the old scene. The fixture registers three scenes and loads the first. A test then asks for
 * another one and runs a frame before it looks at the result, because the swap happens at the
 * frame's end. Objects created without a parent land in the active scene, so its objects, their
 * routines and the singleton registrations all go with it. Results that must outlive a scene are
 * therefore kept in locals of the test, reached through pointers or references.
 */
#include "engine/GameObject.h"
#include "engine/SceneSingleton.h"
#include "engine/routines/RoutineRunner.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

namespace pixora {

// Counts its wake-ups, so a test can tell an instance that was registered (1) from a duplicate
// that was turned away (0).
struct WebSystemProbe : SceneSingleton<WebSystemProbe> {
    int awakes = 0;
    void Awake() override { ++awakes; }
};

namespace {

struct Ticker : Behaviour {
    // Points outside the component because the count is still read after the component has been
    // destroyed.
    int* ticks = nullptr;
    Routine Tick() {
        // The loop has no exit, so the routine ends only when something outside ends it, here the
        // scene change.
        while (true) {
            // Waiting before counting means that StartRoutine itself adds nothing: two stepped
            // frames give exactly two ticks.
            co_await NextFrame();
            ++*ticks;
        }
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager& scenes = world.GetEngine().Scenes();
        // The order of registration gives the build index: FirstScene is 0, LoginScene 1 and
        // GameScene 2. The tests use these numbers directly, so a new scene belongs at the end.
        scenes.Register("FirstScene", [](Scene& s) { GameObject::Create("Boot", &s.Root()); });
        scenes.Register("LoginScene", [](Scene& s) { GameObject::Create("Login", &s.Root()); });
        scenes.Register("GameScene", [](Scene& s) { GameObject::Create("TopBar", &s.Root()); });
        // No frame is running here, so the load happens at once and each test begins with index 0
        // active.
        scenes.LoadSceneNow(0);
    }
    SceneManager& Scenes() { return world.GetEngine().Scenes(); }
    HeadlessWorld world;
};

TEST_F(SceneTest, LoadsAtTheEndOfTheFrameByIndexOrName) {
    EXPECT_EQ(Scenes().ActiveSceneIndex(), 0);
    EXPECT_NE(world.Find("FirstScene/Boot"), nullptr);
    Scenes().LoadScene(1);
    EXPECT_EQ(Scenes().ActiveSceneIndex(), 0); // not yet
    world.StepFrames(1);
    EXPECT_EQ(Scenes().ActiveSceneIndex(), 1);
    EXPECT_NE(world.Find("LoginScene/Login"), nullptr);
    EXPECT_EQ(world.Find("FirstScene/Boot"), nullptr);
    Scenes().LoadScene("GameScene");
    world.StepFrames(1);
    EXPECT_EQ(Scenes().ActiveScene().Name(), "GameScene");
    EXPECT_EQ(Scenes().SceneCountInBuildSettings(), 3);
}

TEST_F(SceneTest, UnknownScenesAreRefusedWithALogLine) {
    // Valid indexes are 0 to 2. Both bad requests are only logged, and the frame that follows
    // leaves scene 0 active.
    Scenes().LoadScene(7);
    Scenes().LoadScene("Nowhere");
    world.StepFrames(1);
    EXPECT_EQ(Scenes().ActiveSceneIndex(), 0);
    EXPECT_TRUE(world.Log().Contains("LoadScene: no scene at build index 7"));
    EXPECT_TRUE(world.Log().Contains("LoadScene: no scene named \"Nowhere\""));
}

TEST_F(SceneTest, LoadingAtOnceFromInsideAFrameWaitsForTheFrameEnd) {
    struct Loader : Behaviour {
        bool* stillHere = nullptr;
        void Update() override {
            // Update runs in the middle of a frame, where swapping would destroy the component
            // that is executing. The load is put off, so the next line still reads index 0.
            Engine::Current().Scenes().LoadSceneNow(1);
            *stillHere = Engine::Current().Scenes().ActiveSceneIndex() == 0;
        }
    };
    bool stillHere = false;
    GameObject::Create("L")->AddComponent<Loader>()->stillHere = &stillHere;
    world.StepFrames(1);
    EXPECT_TRUE(stillHere);
    EXPECT_EQ(Scenes().ActiveSceneIndex(), 1);
    EXPECT_TRUE(world.Log().Contains("LoadSceneNow inside a frame"));
}

TEST_F(SceneTest, ChangingSceneEndsEverythingOfTheOldOne) {
    int ticks = 0;
    auto* ticker = GameObject::Create("T")->AddComponent<Ticker>();
    ticker->ticks = &ticks;
    ticker->StartRoutine(ticker->Tick());
    // The raw pointer dangles after the scene change. From then on only this handle and the weak
    // tokens may be asked about the component.
    Ref<Ticker> handle = ticker;
    std::weak_ptr<const void> sceneToken = Scenes().ActiveScene().AliveToken();
    std::weak_ptr<const void> objectToken = ticker->AliveToken();
    bool continuationRan = false;
    // What the request layer does with a continuation bound to an owner.
    auto continuation = [objectToken, &continuationRan] {
        if (!objectToken.expired())
            continuationRan = true;
    };
    world.StepFrames(2);
    EXPECT_EQ(ticks, 2);
    Scenes().LoadScene(2);
    world.StepFrames(1);
    EXPECT_EQ(ticks, 3); // the routine pass of the frame that loaded ran first
    EXPECT_FALSE(handle);
    EXPECT_TRUE(sceneToken.expired());
    continuation();
    EXPECT_FALSE(continuationRan);
    // Counts the engine's routines as a whole, so a leftover from the old scene would show even if
    // it never ticked again.
    EXPECT_EQ(world.GetEngine().Routines().Count(), 0u);
    world.StepFrames(2);
    EXPECT_EQ(ticks, 3);
}

TEST_F(SceneTest, SingletonsRegisterFirstDestroyLaterOnesAndAreCreatedOnFirstAccess) {
    // First access with none: an object named after the class is made.
    WebSystemProbe* made = WebSystemProbe::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Object().Name(), "WebSystemProbe");
    EXPECT_EQ(made->awakes, 1);
    EXPECT_EQ(WebSystemProbe::Instance(), made);

    // A later instance destroys its own object before waking.
    GameObject* second = GameObject::Create("Second");
    GameObject::Create("ChildOfSecond", second);
    auto* duplicate = second->AddComponent<WebSystemProbe>();
    // Destruction is only a mark at this point: the object reports it, yet the duplicate can still
    // be read on the next line.
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_EQ(duplicate->awakes, 0);
    EXPECT_EQ(WebSystemProbe::Instance(), made);

    // Registrations end with the scene.
    Scenes().LoadScene(1);
    world.StepFrames(1);
    // Existing looks without creating. Instance would make a new object here and hide the fact
    // that the registration is gone.
    EXPECT_EQ(WebSystemProbe::Existing(), nullptr);
    auto* placed = GameObject::Create("Managers")->AddComponent<WebSystemProbe>();
    EXPECT_EQ(WebSystemProbe::Instance(), placed);
    // Once the registered one is destroyed, the next access makes a new one.
    placed->Object().Destroy();
    WebSystemProbe* fresh = WebSystemProbe::Instance();
    // No frame runs between Destroy and this access, so a destroyed instance stops counting as
    // registered at once.
    EXPECT_NE(fresh, placed);
    EXPECT_EQ(fresh->Object().Path(), "LoginScene/WebSystemProbe");
}

TEST_F(SceneTest, StaticInstanceReferencesReadEmptyOnceTheirObjectIsGone) {
    // The newest-wins static reference pattern: a Ref held in a static.
    static Ref<GameObject> instance;
    instance = GameObject::Create("UiUtils");
    EXPECT_TRUE(instance);
    Scenes().LoadScene(1);
    world.StepFrames(1);
    EXPECT_FALSE(instance);
}

} // namespace
} // namespace pixora
