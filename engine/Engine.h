#pragma once

#include "engine/AssetCache.h"
#include "engine/Clock.h"
#include "engine/FramePhase.h"
#include "engine/FrameTimes.h"
#include "engine/Lifecycle.h"
#include "engine/SceneManager.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"
#include "engine/haptics/HapticsBackend.h"
#include "engine/math/Vector2.h"
#include "engine/routines/RoutineRunner.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/EventSystem.h"

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace pixora {

class GameObject;

// The running engine: clock, scenes, UI events, routines, tweens, assets,
// audio, haptics and the frame loop. There is one at a time; code reaches it with
// Engine::Current(). Everything runs on the thread that calls Frame.
class Engine {
public:
    // The logical canvas every scene root spans.
    static constexpr float canvasWidth = 540.0f;
    static constexpr float canvasHeight = 960.0f;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine alive now; fails hard when there is none, since every engine
    // call needs one.
    static Engine& Current();
    static bool Exists();

    Clock& GetClock() { return clock; }
    SceneManager& Scenes() { return scenes; }
    EventSystem& Events() { return *events; }
    RoutineRunner& Routines() { return *routines; }
    TweenRunner& Tweens() { return *tweens; }
    AssetCache& Assets() { return *assets; }
    AudioBackend& Audio() { return *audio; }
    // Replaces the audio backend (the null one by default).
    void SetAudioBackend(std::unique_ptr<AudioBackend> backend);
    HapticsBackend& Haptics() { return *haptics; }
    // Replaces the haptics backend (the null one by default).
    void SetHapticsBackend(std::unique_ptr<HapticsBackend> backend);
    Lifecycle& GetLifecycle() { return lifecycle; }
    // The levels of the sources' output groups; kept across scenes and backends.
    AudioMixer& Mixer() { return mixer; }
    // The global listener volume (0..1); kept across scenes and backends.
    float ListenerVolume() const { return listenerVolume; }
    void SetListenerVolume(float volume);

    // Runs fn in the given pass of every frame, after the engine's own work of
    // that pass (Input: before UI events are dispatched). Returns an id for
    // RemoveFrameHook. Hooks added or removed during a pass take effect next frame.
    int AddFrameHook(FramePhase phase, std::function<void()> fn);
    void RemoveFrameHook(int id);

    // One whole frame: Input, FixedUpdate, Http, Update, Routines, Tweens,
    // LateUpdate, EndOfFrame, Render.
    void Frame(double realDeltaSeconds);
    // The pass running now (Render between frames).
    FramePhase CurrentPhase() const { return phase; }
    bool InFrame() const { return inFrame; }
    // The main thread's frame times as the front end measured them.
    FrameTimes& Frames() { return frameTimes; }

    // Application focus and pause, delivered at once to every active behaviour
    // that listens.
    void ApplicationFocus(bool hasFocus);
    void ApplicationPause(bool paused);
    bool HasFocus() const { return hasFocus; }

    // An object by path from the active scene's root ("GameScene/TopBar/Name").
    GameObject* Find(std::string_view path);

    // Frees every object destroyed so far (the end-of-frame step).
    void FreeDestroyed();
    // Queues a destroyed object or component for freeing at the end of the frame.
    void QueueFree(GameObject* object);
    void QueueFree(Component* component);

private:
    struct Hook {
        int id;
        std::function<void()> fn;
        bool removed = false;
    };
    void RunHooks(FramePhase p);
    void RunFixedSteps();

    Clock clock;
    Lifecycle lifecycle;
    std::unique_ptr<EventSystem> events;
    std::unique_ptr<RoutineRunner> routines;
    std::unique_ptr<TweenRunner> tweens;
    std::unique_ptr<AssetCache> assets;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<HapticsBackend> haptics;
    SceneManager scenes;
    std::array<std::vector<Hook>, framePhaseCount> hooks;
    int nextHookId = 1;
    double fixedAccumulator = 0.0;
    std::vector<GameObject*> freeObjects;
    std::vector<Component*> freeComponents;
    FramePhase phase = FramePhase::Render;
    bool inFrame = false;
    bool hasFocus = true;
    float listenerVolume = 1.0f;
    AudioMixer mixer;
    FrameTimes frameTimes;
};

} // namespace pixora
