/*
 * Drives the game one frame at a time and owns the subsystems that each frame steps through. Frame
 * advances the clock and audio, then walks the phases in a fixed order, doing the engine's work
 * and running the hooks registered for each phase. Destroyed objects and components are only
 * queued during the frame; FreeDestroyed deletes them at its end, so pointers held by running
 * callbacks stay valid until then. The single live instance is published through a file-level
 * pointer that object code uses by way of Current().
 */
#include "engine/Engine.h"

#include "engine/AssetCache.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/haptics/NullHapticsBackend.h"
#include "engine/routines/RoutineRunner.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pixora {
namespace {

Engine* current = nullptr;

// More fixed steps than this in one frame of real time (a long stall) are
// dropped, so a slow frame cannot snowball into ever more physics work. The
// bound grows with the time scale: at scale 10 a plain 60 fps frame already
// holds 8.3 steps, and none of those may be lost.
constexpr int maxFixedStepsPerFrame = 8;
// Frame deltas are sums of doubles; a step due within this margin runs now.
constexpr double stepEpsilon = 1e-9;

} // namespace

Engine::Engine()
    : events(std::make_unique<EventSystem>()), routines(std::make_unique<RoutineRunner>(clock)),
      tweens(std::make_unique<TweenRunner>()), assets(std::make_unique<AssetCache>()),
      scenes(canvasWidth, canvasHeight) {
    if (current) {
        std::fputs("pixora: a second Engine was created while one is running\n", stderr);
        std::abort();
    }
    current = this;
    SetAudioBackend(std::make_unique<NullAudioBackend>());
    SetHapticsBackend(std::make_unique<NullHapticsBackend>());
}

Engine::~Engine() {
    // Scenes go first and the current pointer is cleared last, because destroying game objects
    // calls Engine::Current() and queues them here for FreeDestroyed.
    scenes.UnloadAll();
    routines->Clear();
    tweens->Clear();
    FreeDestroyed();
    lifecycle.Clear();
    current = nullptr;
}

Engine& Engine::Current() {
    if (!current) {
        std::fputs("pixora: no Engine is running\n", stderr);
        std::abort();
    }
    return *current;
}

bool Engine::Exists() {
    return current != nullptr;
}

void Engine::SetAudioBackend(std::unique_ptr<AudioBackend> backend) {
    audio = std::move(backend);
    audio->SetMasterVolume(listenerVolume);
    // The loader captures the engine, not the backend, so each load goes to whichever backend is
    // installed at that moment.
    assets->SetLoader<AudioClip>([this](std::string_view name) { return audio->LoadClip(name); });
}

void Engine::SetHapticsBackend(std::unique_ptr<HapticsBackend> backend) {
    haptics = std::move(backend);
}

void Engine::SetListenerVolume(float volume) {
    listenerVolume = std::clamp(volume, 0.0f, 1.0f);
    audio->SetMasterVolume(listenerVolume);
}

int Engine::AddFrameHook(FramePhase p, std::function<void()> fn) {
    int id = nextHookId++;
    hooks[static_cast<size_t>(p)].push_back({id, std::move(fn)});
    return id;
}

// Hooks are only marked here, since RunHooks may be walking the same list by index. It skips
// marked entries and erases them once its pass is done.
void Engine::RemoveFrameHook(int id) {
    for (auto& list : hooks) {
        for (Hook& h : list) {
            if (h.id == id)
                h.removed = true;
        }
    }
}

void Engine::RunHooks(FramePhase p) {
    auto& list = hooks[static_cast<size_t>(p)];
    // The count is taken before the loop, so hooks added by a hook wait for the next run of this
    // phase.
    size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        if (!list[i].removed) {
            // Copy: the hook may add hooks, which can move the list.
            std::function<void()> fn = list[i].fn;
            fn();
        }
    }
    std::erase_if(list, [](const Hook& h) { return h.removed; });
}

void Engine::RunFixedSteps() {
    fixedAccumulator += clock.DeltaTime();
    // Slow motion does not lower the bound: scale 0.5 still allows 8 steps, while scale 2.5 allows
    // 20.
    const int maxSteps =
        static_cast<int>(std::ceil(maxFixedStepsPerFrame * std::max(1.0, clock.Scale().scale)));
    int steps = 0;
    while (fixedAccumulator + stepEpsilon >= Clock::fixedStep) {
        fixedAccumulator -= Clock::fixedStep;
        // The step past the bound is not run, and the whole backlog is dropped with it. Otherwise
        // time below one step stays in the accumulator for the next frame.
        if (++steps > maxSteps) {
            fixedAccumulator = 0.0;
            break;
        }
        lifecycle.RunFixedUpdates();
        RunHooks(FramePhase::FixedUpdate);
    }
}

void Engine::Frame(double realDeltaSeconds) {
    if (inFrame) {
        Log::Error("Engine::Frame called from inside a frame; ignored");
        return;
    }
    inFrame = true;
    clock.BeginFrame(realDeltaSeconds);
    audio->Advance(realDeltaSeconds);

    phase = FramePhase::Input;
    RunHooks(FramePhase::Input);
    events->Process();

    phase = FramePhase::FixedUpdate;
    lifecycle.RunStarts();
    RunFixedSteps();

    phase = FramePhase::Http;
    RunHooks(FramePhase::Http);

    phase = FramePhase::Update;
    // Starts run a second time because fixed steps and Http hooks may have added components since
    // the first pass.
    lifecycle.RunStarts();
    lifecycle.RunUpdates();
    RunHooks(FramePhase::Update);

    phase = FramePhase::Routines;
    routines->Step();
    RunHooks(FramePhase::Routines);

    phase = FramePhase::Tweens;
    tweens->Step(clock.DeltaTime());
    RunHooks(FramePhase::Tweens);

    phase = FramePhase::LateUpdate;
    lifecycle.RunLateUpdates();
    RunHooks(FramePhase::LateUpdate);

    phase = FramePhase::EndOfFrame;
    // The load comes before freeing, so whatever it queues for deletion goes in this same frame.
    scenes.ApplyPendingLoad();
    FreeDestroyed();
    RunHooks(FramePhase::EndOfFrame);

    phase = FramePhase::Render;
    RunHooks(FramePhase::Render);

    clock.EndFrame();
    inFrame = false;
}

void Engine::ApplicationFocus(bool focus) {
    hasFocus = focus;
    lifecycle.SendFocus(focus);
}

void Engine::ApplicationPause(bool paused) {
    lifecycle.SendPause(paused);
}

GameObject* Engine::Find(std::string_view path) {
    return scenes.ActiveScene().Find(path);
}

void Engine::QueueFree(GameObject* object) {
    freeObjects.push_back(object);
}

void Engine::QueueFree(Component* component) {
    freeComponents.push_back(component);
}

void Engine::FreeDestroyed() {
    lifecycle.Compact();
    // Destructors run no callbacks, so nothing new is queued while freeing.
    std::vector<Component*> comps = std::move(freeComponents);
    freeComponents.clear();
    // Components leave their owners' lists before any is deleted, because ~GameObject deletes the
    // components it still lists and would free them twice. Objects are deleted last, since
    // c->Object() needs a living owner.
    for (Component* c : comps) {
        c->Object().components.EraseValue(c);
    }
    for (Component* c : comps)
        delete c;
    std::vector<GameObject*> objects = std::move(freeObjects);
    freeObjects.clear();
    for (GameObject* o : objects)
        delete o;
}

} // namespace pixora
