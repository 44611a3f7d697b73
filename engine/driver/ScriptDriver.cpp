/*
 * Parses the whole script, checks the verb and argument count of each line, then calls the
 * handlers in order until one fails, one stops or the application wants to quit. Handlers get the
 * driver itself and use its waits, clicks and taps, which all come down to StepFrame, where
 * simulated time moves. A stop signal leaves StepFrame as an exception that Run catches, so a
 * handler needs no check of its own.
 */
#include "engine/driver/ScriptDriver.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/driver/BuiltinVerbs.h"
#include "engine/driver/ScriptParser.h"
#include "engine/driver/TreeQuery.h"
#include "engine/ui/EventSystem.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <thread>

namespace pixora {

ScriptDriver::ScriptDriver(Engine& engine, Application& application, DriverOptions options)
    : engine(engine), application(application), options(std::move(options)),
      logCapture(std::make_shared<CaptureLogSink>()), out(&std::cout) {
    // The destructor passes the same pointer to RemoveSink, so lines are captured for as long as
    // the driver lives.
    Log::AddSink(logCapture);
    // Built-in verbs go in first, so a later RegisterVerb with the same name replaces them.
    BuiltinVerbs::Register(*this);
}

ScriptDriver::~ScriptDriver() {
    Log::RemoveSink(logCapture);
}

void ScriptDriver::RegisterVerb(const std::string& name, Verb verb) {
    verbs[name] = std::move(verb);
}

namespace {

std::string SignalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "signal";
}

} // namespace

int ScriptDriver::Run(std::string_view script, std::ostream& output, std::ostream& err) {
    out = &output;
    const ScriptParser::Result parsed = ScriptParser::Parse(script);
    if (parsed.error) {
        err << "Script error at line " << parsed.errorLine << ": " << *parsed.error << '\n';
        return exitBadScript;
    }
    // Nothing is played until every line has passed, so a typo near the end cannot leave a script
    // half run.
    for (const ScriptCommand& command : parsed.commands) {
        const auto it = verbs.find(command.verb);
        if (it == verbs.end()) {
            err << "Script error at line " << command.line << ": unknown verb \"" << command.verb << "\"\n";
            return exitBadScript;
        }
        if (command.args.size() < it->second.minArgs || command.args.size() > it->second.maxArgs) {
            err << "Script error at line " << command.line << ": " << command.source
                << "\n  usage: " << it->second.usage << '\n';
            return exitBadScript;
        }
    }
    for (const ScriptCommand& command : parsed.commands) {
        VerbResult result;
        try {
            // No end check is needed: the loop above found each verb, and verbs are added or
            // replaced but not removed.
            result = verbs.find(command.verb)->second.handler(*this, command);
        } catch (const Stopped& stopped) {
            Log::Notice("Script stopped by signal " + std::to_string(stopped.signal) + " (" +
                        SignalName(stopped.signal) + ") at line " + std::to_string(command.line));
            // Follows the shell's convention for signals: SIGINT (2) gives 130 and SIGTERM (15)
            // gives 143.
            return 128 + stopped.signal;
        }
        if (!result.ok) {
            err << "FAILED at line " << command.line << ": " << command.source << "\n  " << result.reason
                << '\n';
            return exitFailed;
        }
        // Ending early still counts as a pass, and the count printed below is of commands parsed,
        // not commands run.
        if (result.stop || application.QuitRequested()) {
            break;
        }
    }
    output << "Script passed (" << parsed.commands.size() << " commands)\n";
    return exitPassed;
}

GameObject& ScriptDriver::SceneRoot() {
    return engine.Scenes().ActiveScene().Root();
}

void ScriptDriver::StepFrame() {
    // Thrown between frames, never from inside one, so the scenes stay whole.
    if (options.stopSignal) {
        if (const int signal = options.stopSignal()) {
            throw Stopped{signal};
        }
    }
    auto start = std::chrono::steady_clock::now();
    // A rate of 60 advances the game by 1/60 s however long the frame really takes; rates below 1
    // count as 1, which keeps the division valid.
    engine.Frame(1.0 / std::max(1, options.frameRate));
    engine.Frames().Add(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

void ScriptDriver::PaceWaitFrame() {
    StepFrame();
    // True means the callback has already done the real waiting, up to one frame's length, so the
    // sleep below is skipped.
    if (options.awaitOutsideWork && options.awaitOutsideWork(1.0 / std::max(1, options.frameRate))) {
        return;
    }
    if (options.realSecondsPerWaitFrame > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(options.realSecondsPerWaitFrame));
    }
}

bool ScriptDriver::WaitUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    if (condition()) {
        return true;
    }
    // Rounds up, so a short timeout still gets a frame: 0.01 s at 60 fps is 0.6, hence 1. A
    // timeout of 0 leaves just the check above.
    const auto frames = static_cast<int64_t>(std::ceil(std::max(0.0, timeoutSeconds) * options.frameRate));
    for (int64_t i = 0; i < frames; ++i) {
        PaceWaitFrame();
        if (condition()) {
            return true;
        }
        // Tested after the condition, so a frame that both meets it and asks to quit counts as
        // held.
        if (application.QuitRequested()) {
            return false;
        }
    }
    return false;
}

void ScriptDriver::Wait(double seconds) {
    // Rounds to the nearest frame, unlike WaitUntil: at 60 fps 0.01 s steps one frame and 0.005 s
    // steps none.
    const auto frames = static_cast<int64_t>(std::llround(std::max(0.0, seconds) * options.frameRate));
    for (int64_t i = 0; i < frames && !application.QuitRequested(); ++i) {
        PaceWaitFrame();
    }
}

std::optional<std::string> ScriptDriver::ClickBlocker(GameObject& target) {
    if (!TreeQuery::IsShown(&target)) {
        return "\"" + target.Path() + "\" is hidden";
    }
    const Rect screen{0, 0, Engine::canvasWidth, Engine::canvasHeight};
    const std::optional<Rect> visible = TreeQuery::VisibleRect(target, screen);
    if (!visible) {
        return "\"" + target.Path() + "\" is outside the screen or its mask";
    }
    // The centre is that of the visible part: a target spanning 0 to 100 but masked to 0 to 40 is
    // tested at 20. A hit on a descendant of the target, such as a label in a button, also counts.
    GameObject* hit = engine.Events().RaycastTopmost(visible->Center());
    if (!TreeQuery::IsWithin(hit, &target)) {
        return "\"" + target.Path() + "\" does not take the click at its centre: " +
               (hit ? "\"" + hit->Path() + "\" is on top" : std::string("nothing there takes clicks"));
    }
    return std::nullopt;
}

VerbResult ScriptDriver::Click(GameObject& target) {
    if (std::optional<std::string> blocker = ClickBlocker(target)) {
        return VerbResult::Fail(*blocker);
    }
    const Rect screen{0, 0, Engine::canvasWidth, Engine::canvasHeight};
    // Safe to dereference because ClickBlocker has just found a visible part and no frame has run
    // since.
    const Vector2 point = TreeQuery::VisibleRect(target, screen)->Center();
    engine.Events().PointerDown(point);
    StepFrame();
    engine.Events().PointerUp(point);
    StepFrame();
    return VerbResult::Ok();
}

void ScriptDriver::TapAt(Vector2 point) {
    engine.Events().TouchBegin(0, point);
    StepFrame();
    engine.Events().TouchEnd(0, point);
    StepFrame();
}

// Tells the caller through words how many arguments belong to the text. With minWords 1, the
// arguments Hello and 3 give one word and 3 seconds, while a lone 3 stays text and gives 0.
double ScriptDriver::TrailingTimeout(const ScriptCommand& command, size_t minWords, size_t* words) {
    *words = command.args.size();
    if (command.args.size() > minWords) {
        if (const std::optional<double> seconds = ScriptParser::ParseSeconds(command.args.back())) {
            *words = command.args.size() - 1;
            return *seconds;
        }
    }
    return 0.0;
}

} // namespace pixora
