#pragma once

#include "engine/driver/DriverOptions.h"
#include "engine/driver/FrameCapture.h"
#include "engine/driver/ScriptCommand.h"
#include "engine/driver/VerbResult.h"
#include "engine/math/Vector2.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace pixora {

class Application;
class CaptureLogSink;
class Engine;
class GameObject;
class TextMetrics;

// Plays a script against a running engine without a window, like a player:
// clicks go through the event system at the target's visible centre, typing
// through focus and text input, and expectations wait on a simulated clock.
// Verbs are registered by name; the engine's own are built in and the game
// adds its own (tap-cell, joystick, expect-avatar) with RegisterVerb.
class ScriptDriver {
public:
    using Handler = std::function<VerbResult(ScriptDriver& driver, const ScriptCommand& command)>;
    struct Verb {
        std::string usage; // shown when a line does not fit it
        size_t minArgs = 0;
        size_t maxArgs = 0;
        Handler handler;
    };

    static constexpr int exitPassed = 0;
    static constexpr int exitFailed = 1;
    static constexpr int exitBadScript = 2;

    ScriptDriver(Engine& engine, Application& application, DriverOptions options = {});
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    // Adds a verb or replaces one of the same name.
    void RegisterVerb(const std::string& name, Verb verb);
    void SetFrameCapture(FrameCapture frameCapture) { capture = std::move(frameCapture); }
    // The font's measures for the layout check (a fixed stand-in without them).
    void SetTextMetrics(std::function<TextMetrics*()> provider) { metrics = std::move(provider); }
    TextMetrics* Metrics() const { return metrics ? metrics() : nullptr; }

    // Checks every line, then runs them in order until the first failure, a
    // quit, or the end. Returns exitPassed, exitFailed (the failed line is
    // printed to err with its number) or exitBadScript.
    int Run(std::string_view script, std::ostream& out, std::ostream& err);

    // --- For verbs. ---
    Engine& GetEngine() { return engine; }
    Application& GetApplication() { return application; }
    const DriverOptions& Options() const { return options; }
    std::ostream& Out() { return *out; }
    const FrameCapture& Capture() const { return capture; }
    CaptureLogSink& LogLines() { return *logCapture; }
    // The active scene's root.
    GameObject& SceneRoot();
    // One simulated frame.
    void StepFrame();
    // Checks the condition now and after each frame until it holds (true) or
    // timeoutSeconds of simulated time pass (false). Frames stepped here also
    // let a little real time pass (DriverOptions::realSecondsPerWaitFrame).
    bool WaitUntil(const std::function<bool()>& condition, double timeoutSeconds);
    // Steps through seconds of simulated time, letting real time pass the same way.
    void Wait(double seconds);
    // Why a click on target would not reach it now, or nothing when it would.
    std::optional<std::string> ClickBlocker(GameObject& target);
    // Presses and releases the pointer at the target's visible centre.
    VerbResult Click(GameObject& target);
    // A finger's tap at a canvas point, whatever lies there (a frame down, a frame up).
    void TapAt(Vector2 point);
    // A trailing timeout word after at least minWords words; 0 when absent.
    static double TrailingTimeout(const ScriptCommand& command, size_t minWords, size_t* words);

private:
    // Unwinds a verb when a stop signal arrives.
    struct Stopped {
        int signal;
    };
    void PaceWaitFrame();

    Engine& engine;
    Application& application;
    DriverOptions options;
    FrameCapture capture;
    std::function<TextMetrics*()> metrics;
    std::map<std::string, Verb, std::less<>> verbs;
    std::shared_ptr<CaptureLogSink> logCapture;
    std::ostream* out = nullptr;
};

} // namespace pixora
