/*
 * Tests coroutine routines that are owned by a game object and resumed by the engine as frames are
 * stepped. Starting a routine runs its body at once up to the first wait; after that it moves on
 * only inside StepFrames. The Runner component writes its progress and frame index to a log, and
 * the tests compare that log and the engine's count of live routines after each step. Ownership
 * decides when a routine ends early, so much of the code is about stopping: by destruction,
 * deactivation, scene change or an explicit call.
 */
#include "engine/GameObject.h"
#include "engine/routines/RoutineRunner.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

struct Runner : Behaviour {
    std::vector<std::string> log;
    int64_t FrameNow() const { return Engine::Current().GetClock().FrameCount(); }

    Routine Waits(double seconds) {
        log.push_back("begin");
        co_await WaitSeconds(seconds);
        log.push_back("after " + std::to_string(FrameNow()));
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            log.push_back("frame " + std::to_string(FrameNow()));
        }
    }
    // Takes a pointer so that the test can change the flag while the routine waits; the flag must
    // outlive the routine.
    Routine Until(const bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        log.push_back("until " + std::to_string(FrameNow()));
    }
    // The name is taken by value, so the coroutine frame owns the text across the wait.
    Routine Child(std::string name) {
        co_await NextFrame();
        log.push_back(name + " done");
    }
    // The second child starts in the frame that ends the first, but its own wait puts its finish
    // one frame later.
    Routine Parent() {
        co_await Child("a");
        co_await Child("b");
        log.push_back("parent done");
    }
    // Using the log after Destroy works because the object's memory stays until the end of the
    // frame. The routine is cut off at its next wait, not in the middle of a statement.
    Routine DestroySelfThenWait() {
        Object().Destroy();
        log.push_back("still running");
        co_await NextFrame();
        log.push_back("never");
    }
    Routine StopAllFromInside() {
        StopAllRoutines();
        log.push_back("goes on to the next wait");
        co_await NextFrame();
        log.push_back("never");
    }
};

// The members are public because the stop cases reach them through a RoutineTest reference from
// lambdas.
class RoutineTest : public ::testing::Test {
public:
    void SetUp() override {
        world.LoadScene("S", [](Scene&) {});
        object = GameObject::Create("O");
        runner = object->AddComponent<Runner>();
    }
    size_t Routines() { return world.GetEngine().Routines().Count(); }
    HeadlessWorld world;
    GameObject* object = nullptr;
    Runner* runner = nullptr;
};

TEST_F(RoutineTest, WaitSecondsResumesOnTheExactFrame) {
    runner->StartRoutine(runner->Waits(4.0));
    EXPECT_EQ(runner->log, (std::vector<std::string>{"begin"}));
    // 4.0 seconds are 240 frames, so the wait must still be pending after 239.
    world.StepFrames(239);
    EXPECT_EQ(runner->log.size(), 1u);
    world.StepFrames(1);
    // Frame indices count from 0; the 240th frame has index 239 and ends at 4.0 s.
    EXPECT_EQ(runner->log.back(), "after 239");
    EXPECT_EQ(Routines(), 0u);
}

TEST_F(RoutineTest, WaitsNeverEndInTheFrameTheyBegin) {
    runner->StartRoutine(runner->Waits(0.0));
    runner->StartRoutine(runner->Frames(2));
    world.StepFrames(2);
    // A wait of zero seconds still costs one frame: "begin" is logged on start and "after 0" in
    // the first step. Routines due in the same frame resume in the order they were started.
    EXPECT_EQ(runner->log, (std::vector<std::string>{"begin", "after 0", "frame 0", "frame 1"}));
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameAndSkipsWhenAlreadyTrue) {
    bool flag = false;
    runner->StartRoutine(runner->Until(&flag));
    // Steps frames 0 to 2 with the flag down, so the condition is first seen true in frame 3.
    world.StepFrames(3);
    EXPECT_TRUE(runner->log.empty());
    flag = true;
    world.StepFrames(1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"until 3"}));
    RoutineHandle h = runner->StartRoutine(runner->Until(&flag));
    EXPECT_FALSE(h); // finished without waiting
    EXPECT_EQ(runner->log.size(), 2u);
}

TEST_F(RoutineTest, NestedRoutinesRunInTurn) {
    runner->StartRoutine(runner->Parent());
    world.StepFrames(1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"a done"}));
    world.StepFrames(1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"a done", "b done", "parent done"}));
}

TEST_F(RoutineTest, EveryStopRuleEndsTheRoutine) {
    struct Case {
        const char* name;
        std::function<void(RoutineTest&, RoutineHandle)> stop;
    };
    const Case cases[] = {
        {"destroy", [](RoutineTest& t, RoutineHandle) { t.object->Destroy(); }},
        {"destroy parent",
         [](RoutineTest& t, RoutineHandle) {
             GameObject* p = GameObject::Create("P");
             t.object->SetParent(p);
             p->Destroy();
         }},
        {"deactivate", [](RoutineTest& t, RoutineHandle) { t.object->SetActive(false); }},
        {"deactivate parent",
         [](RoutineTest& t, RoutineHandle) {
             GameObject* p = GameObject::Create("P");
             t.object->SetParent(p);
             p->SetActive(false);
             // Showing the parent again must not revive the routine; being hidden for a moment is
             // enough to end it.
             p->SetActive(true);
         }},
        {"StopAllRoutines", [](RoutineTest& t, RoutineHandle) { t.runner->StopAllRoutines(); }},
        {"StopRoutine", [](RoutineTest& t, RoutineHandle h) { t.runner->StopRoutine(h); }},
        {"scene change", [](RoutineTest& t, RoutineHandle) { t.world.LoadScene("Next", [](Scene&) {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts over for each case, since the one before may have destroyed the object or
        // replaced the scene.
        world.LoadScene("S", [](Scene&) {});
        object = GameObject::Create("O");
        runner = object->AddComponent<Runner>();
        // Empties if the case destroys the object, which tells the checks below whether the runner
        // may still be used.
        Ref<Runner> alive = runner;
        RoutineHandle h = runner->StartRoutine(runner->Frames(100));
        world.StepFrames(2);
        c.stop(*this, h);
        EXPECT_EQ(Routines(), 0u);
        world.StepFrames(3);
        if (alive) {
            // Two frames gave two entries, and the three frames after the stop must add none.
            EXPECT_EQ(runner->log.size(), 2u);
            // The deactivate case leaves the object off, and an inactive object would refuse the
            // routine started next.
            object->SetActive(true);
            // Disabling the component alone does not stop its routines.
            runner->StartRoutine(runner->Frames(1));
            runner->SetEnabled(false);
            world.StepFrames(1);
            EXPECT_EQ(runner->log.size(), 3u);
        }
    }
}

TEST_F(RoutineTest, AnInactiveObjectStartsNoRoutine) {
    object->SetActive(false);
    // The refusal comes back as an empty handle, and the log names the object by its path, scene
    // first.
    EXPECT_FALSE(runner->StartRoutine(runner->Frames(1)));
    EXPECT_TRUE(world.Log().Contains("Routine not started: S/O is not active"));
}

TEST_F(RoutineTest, ARoutineMayEndItsOwnObjectOrStopItself) {
    Ref<Runner> alive = runner;
    runner->StartRoutine(runner->DestroySelfThenWait());
    EXPECT_EQ(runner->log, (std::vector<std::string>{"still running"}));
    // The routine ran up to its wait inside StartRoutine and was dropped there, before any frame
    // was stepped.
    EXPECT_EQ(Routines(), 0u);
    world.StepFrames(2);
    EXPECT_FALSE(alive);

    GameObject* other = GameObject::Create("Other");
    auto* r2 = other->AddComponent<Runner>();
    r2->StartRoutine(r2->Frames(5));
    // Runs at once and also ends the Frames routine started just before, which is why no "frame"
    // entry reaches the log.
    r2->StartRoutine(r2->StopAllFromInside());
    world.StepFrames(2);
    EXPECT_EQ(r2->log, (std::vector<std::string>{"goes on to the next wait"}));
    EXPECT_EQ(Routines(), 0u);
}

TEST_F(RoutineTest, ARoutineRunOnAnotherObjectBelongsToThatObject) {
    GameObject* host = GameObject::Create("Host");
    auto* hostRunner = host->AddComponent<Runner>();
    hostRunner->StartRoutine(runner->Frames(10)); // runner's code, host's ownership
    world.StepFrames(1);
    // No frame is stepped from here on, so the body, which writes to runner's log, is not resumed
    // after runner is gone.
    object->Destroy(); // the code's object is gone, the owner is not
    EXPECT_EQ(Routines(), 1u);
    host->SetActive(false);
    EXPECT_EQ(Routines(), 0u);
}

} // namespace
} // namespace pixora
