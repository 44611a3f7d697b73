#include "engine/BuildScope.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Template.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

using Events = std::vector<std::string>;

// Where recorders made without their own log write (set by the fixture).
Events* defaultLog = nullptr;

struct Recorder : Behaviour {
    Events* log = defaultLog;
    int setting = 0; // set by the builder before Awake
    int fixedSteps = 0;
    void Awake() override { log->push_back("awake " + std::to_string(setting)); }
    void OnEnable() override { log->push_back("enable"); }
    void Start() override { log->push_back("start"); }
    void Update() override { log->push_back("update"); }
    void LateUpdate() override { log->push_back("late"); }
    void FixedUpdate() override { ++fixedSteps; }
    void OnDisable() override { log->push_back("disable"); }
    void OnDestroy() override { log->push_back("destroy"); }
    void OnApplicationFocus(bool f) override { log->push_back(f ? "focus" : "unfocus"); }
    void OnApplicationPause(bool p) override { log->push_back(p ? "pause" : "resume"); }
};

// Overrides nothing per frame: never enters the update lists.
struct Idle : Behaviour {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("S", [](Scene&) {});
        defaultLog = &scratch;
    }
    void TearDown() override { defaultLog = nullptr; }
    // Declared before the world: objects still write to them while it ends.
    Events log;
    Events scratch;
    Events hiddenLog;
    HeadlessWorld world;
};

TEST_F(LifecycleTest, CallsRunInTheDocumentedOrder) {
    GameObject* o = GameObject::Create("O");
    auto* r = o->AddComponent<Recorder>();
    // Outside a build, Awake and OnEnable run inside AddComponent.
    EXPECT_EQ(scratch, (Events{"awake 0", "enable"}));
    GameObject* o2 = GameObject::Create("O2");
    {
        BuildScope scope;
        auto* r2 = o2->AddComponent<Recorder>();
        r2->log = &log;
        r2->setting = 7;
        EXPECT_TRUE(log.empty()); // held back while building
    }
    EXPECT_EQ(log, (Events{"awake 7", "enable"}));
    r->log = &log;
    log.clear();
    world.StepFrames(2);
    EXPECT_EQ(log, (Events{"start", "start", "update", "update", "late", "late", "update", "update", "late",
                           "late"}));
    log.clear();
    o2->SetActive(false);
    o2->SetActive(true);
    o2->Destroy();
    EXPECT_EQ(log, (Events{"disable", "enable", "disable", "destroy"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstShownAndStartOnce) {
    GameObject* o = GameObject::Create("O");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    r->log = &log;
    world.StepFrames(1);
    EXPECT_TRUE(log.empty());
    o->SetActive(true);
    world.StepFrames(1);
    o->SetActive(false);
    o->SetActive(true);
    world.StepFrames(1);
    EXPECT_EQ(
        log, (Events{"awake 0", "enable", "start", "update", "late", "disable", "enable", "update", "late"}));
    // A component disabled by its own flag stops updating but keeps its object.
    log.clear();
    r->SetEnabled(false);
    world.StepFrames(1);
    EXPECT_EQ(log, (Events{"disable"}));
}

TEST_F(LifecycleTest, TemplateFieldsAreSetBeforeAwake) {
    Template t("Cell", [&](GameObject& root) {
        auto* r = root.AddComponent<Recorder>();
        r->log = &log;
        r->setting = 42;
    });
    t.Instantiate(nullptr);
    EXPECT_EQ(log, (Events{"awake 42", "enable"}));
}

TEST_F(LifecycleTest, ATemplateInstantiatedInAwakeWakesInsideItWithoutReordering) {
    struct Spawner : Behaviour {
        Events* log = nullptr;
        const Template* inner = nullptr;
        void Awake() override {
            log->push_back("outer awake begins");
            inner->Instantiate(&Object());
            log->push_back("outer awake ends");
        }
        void OnEnable() override { log->push_back("outer enable"); }
    };
    Template inner("Inner", [&](GameObject& root) { root.AddComponent<Recorder>()->log = &log; });
    Template outer("Outer", [&](GameObject& root) {
        auto* s = root.AddComponent<Spawner>();
        s->log = &log;
        s->inner = &inner;
    });
    outer.Instantiate(nullptr);
    EXPECT_EQ(log, (Events{"outer awake begins", "awake 0", "enable", "outer awake ends", "outer enable"}));
}

TEST_F(LifecycleTest, FixedStepRunsEvery20MillisecondsOfGameTime) {
    auto* r = GameObject::Create("O")->AddComponent<Recorder>();
    r->log = &log;
    world.StepSeconds(1.0);
    EXPECT_EQ(r->fixedSteps, 50);
    world.SetTimeScale(2.0);
    world.StepSeconds(1.0);
    EXPECT_EQ(r->fixedSteps, 150);
    // At the scale scenario runs use, a frame holds more than 8 steps: none is dropped.
    world.SetTimeScale(10.0);
    world.StepSeconds(1.0);
    EXPECT_EQ(r->fixedSteps, 650);
    // A stall (one frame of 5 s) runs a bounded number of steps instead of 250.
    world.SetTimeScale(1.0);
    world.GetEngine().Frame(5.0);
    EXPECT_LT(r->fixedSteps, 650 + 250);
}

TEST_F(LifecycleTest, FocusAndPauseReachActiveBehavioursOnly) {
    auto* shown = GameObject::Create("Shown")->AddComponent<Recorder>();
    shown->log = &log;
    GameObject* hiddenObject = GameObject::Create("Hidden");
    auto* hidden = hiddenObject->AddComponent<Recorder>();
    hidden->log = &hiddenLog;
    hiddenObject->SetActive(false);
    log.clear();
    hiddenLog.clear();
    world.SetFocus(false);
    world.App().RaisePause(true);
    world.SetFocus(true);
    EXPECT_EQ(log, (Events{"unfocus", "pause", "focus"}));
    EXPECT_TRUE(hiddenLog.empty());
}

TEST_F(LifecycleTest, DestroyingInsideUpdateIsSafe) {
    struct SelfDestroyer : Behaviour {
        int updates = 0;
        void Update() override {
            ++updates;
            Object().Destroy();
            Object().SetActive(true); // still callable until the frame ends
        }
    };
    auto* a = GameObject::Create("A")->AddComponent<SelfDestroyer>();
    auto* b = GameObject::Create("B")->AddComponent<SelfDestroyer>();
    Ref<SelfDestroyer> ra = a, rb = b;
    world.StepFrames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    world.StepFrames(2);
}

TEST_F(LifecycleTest, FrameUpdatesSwitchedOffSkipEveryPerFrameCallOnly) {
    GameObject* o = GameObject::Create("O");
    auto* r = o->AddComponent<Recorder>();
    r->log = &log;
    world.StepFrames(1);
    log.clear();
    r->SetFrameUpdates(false);
    world.StepFrames(3); // 50 ms: two fixed steps would be due
    world.SetFocus(false);
    o->SetActive(false);
    o->SetActive(true); // re-enabling keeps the choice
    world.StepFrames(1);
    EXPECT_EQ(log, (Events{"unfocus", "disable", "enable"}));
    EXPECT_EQ(r->fixedSteps, 0);
    EXPECT_FALSE(r->FrameUpdates());
    // Off and on again in one frame, and on after the lists were compacted:
    // one call per frame each time, never two.
    log.clear();
    r->SetFrameUpdates(true);
    world.StepFrames(1);
    r->SetFrameUpdates(false);
    r->SetFrameUpdates(true);
    world.StepFrames(1);
    EXPECT_EQ(log, (Events{"update", "late", "update", "late"}));
}

// A behaviour that overrides no per-frame callback is never listed, however
// many there are; one that overrides them all is listed once for each.
TEST_F(LifecycleTest, IdleBehavioursCostNoPerFrameCall) {
    Lifecycle& lifecycle = Engine::Current().GetLifecycle();
    world.StepFrames(1);
    const size_t before = lifecycle.ListedEntries();
    GameObject* o = GameObject::Create("Idle", &world.Root());
    for (int i = 0; i < 100; ++i)
        o->AddComponent<Idle>();
    world.StepFrames(2);
    EXPECT_EQ(lifecycle.ListedEntries(), before);
    o->AddComponent<Recorder>();
    world.StepFrames(2);
    EXPECT_EQ(lifecycle.ListedEntries(), before + 4)
        << "update, fixed update, late update, application events";
}

} // namespace
} // namespace pixora
