/*
 * Implements the commands a script gives the driver: each verb reads its words from a
 * ScriptCommand, acts on the engine through the ScriptDriver and answers with a VerbResult. The
 * verbs that click or type go through ClickWhenReady, which retries until the target can be
 * clicked or the time is up; the expect verbs wait on their condition in the same way. Gestures
 * are fed to the EventSystem in small steps with a frame after each. Register ties the names to
 * the functions and has to run on a driver before its scripts can use them.
 */
#include "engine/driver/BuiltinVerbs.h"

#include "engine/ui/LayoutCheck.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/driver/ScriptDriver.h"
#include "engine/driver/ScriptParser.h"
#include "engine/driver/TreeDump.h"
#include "engine/driver/TreeQuery.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

#include <limits>
#include <map>

namespace pixora {

namespace {

// No upper limit on the words of a verb: a path or text with spaces arrives as several arguments
// and is joined again.
constexpr size_t many = std::numeric_limits<size_t>::max();

std::string Seconds(double s) {
    std::string text = std::to_string(s);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text + " s";
}

// A word that does not parse fails the line instead of counting as no wait.
VerbResult WaitVerb(ScriptDriver& d, const ScriptCommand& c) {
    const std::optional<double> seconds = ScriptParser::ParseSeconds(c.args[0]);
    if (!seconds) {
        return VerbResult::Fail("not a number of seconds: \"" + c.args[0] + "\"");
    }
    d.Wait(*seconds);
    return VerbResult::Ok();
}

// Waits for a target found by find to be clickable, then clicks it.
VerbResult ClickWhenReady(ScriptDriver& d, const std::function<GameObject*(std::string&)>& find) {
    // Holds the reason of the latest attempt, written by find when it has no target and by the
    // blocker check otherwise, so a timeout reports what stood in the way last.
    std::string why;
    GameObject* target = nullptr;
    const bool ready = d.WaitUntil(
        [&] {
            // The target is looked up afresh on each attempt, so an object that appears or is
            // replaced during the wait is picked up and no pointer from an earlier attempt is
            // used.
            target = find(why);
            if (!target) {
                return false;
            }
            std::optional<std::string> blocker = d.ClickBlocker(*target);
            why = blocker.value_or("");
            return !blocker;
        },
        d.Options().targetTimeout);
    if (!ready) {
        return VerbResult::Fail(why + " (waited " + Seconds(d.Options().targetTimeout) + ")");
    }
    return d.Click(*target);
}

VerbResult ClickVerb(ScriptDriver& d, const ScriptCommand& c) {
    const std::string path = c.Join();
    return ClickWhenReady(d, [&](std::string& why) {
        // A missing object is no failure yet: returning nullptr makes ClickWhenReady try again
        // until its timeout.
        GameObject* object = d.GetEngine().Find(path);
        if (!object) {
            why = "no object at \"" + path + "\"";
        }
        return object;
    });
}

VerbResult ClickTextVerb(ScriptDriver& d, const ScriptCommand& c) {
    const std::string label = c.Join();
    return ClickWhenReady(d, [&](std::string& why) -> GameObject* {
        // Searched again on each attempt, as labels and buttons may change while waiting.
        const std::vector<Selectable*> buttons = TreeQuery::FindButtonsByLabel(d.SceneRoot(), label);
        // The topmost button a click reaches, as a player would pick the one in front.
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            if (!d.ClickBlocker((*it)->Object())) {
                return &(*it)->Object();
            }
        }
        // With every match blocked, the last one is still returned: ClickWhenReady then sees its
        // blocker, keeps waiting and names that blocker if time runs out.
        if (!buttons.empty()) {
            // Dereferencing is valid because the loop above has just got a blocker for each match;
            // it relies on ClickBlocker giving the same answer when asked again.
            why = *d.ClickBlocker(buttons.back()->Object());
            return &buttons.back()->Object();
        }
        why = "no shown, interactable button or toggle reads \"" + label + "\"";
        return nullptr;
    });
}

InputField* FindField(ScriptDriver& d, const std::string& field, std::string& why) {
    // "@Name" looks for a field by the placeholder "Name"; anything else is taken as an object
    // path. Both ways return nullptr with the reason in why, which the caller shows if the wait
    // fails.
    if (field.starts_with('@')) {
        const std::vector<InputField*> fields =
            TreeQuery::FindFieldsByPlaceholder(d.SceneRoot(), field.substr(1));
        if (fields.empty()) {
            why = "no shown input field has the placeholder \"" + field.substr(1) + "\"";
            return nullptr;
        }
        // Of several fields with this placeholder the last one found is used, matching the
        // preference of ClickTextVerb.
        return fields.back();
    }
    GameObject* object = d.GetEngine().Find(field);
    InputField* input = object ? object->GetComponent<InputField>() : nullptr;
    if (!input) {
        // Tells a wrong path apart from a path that leads to an object without an InputField.
        why = object ? "\"" + field + "\" is not an input field" : "no object at \"" + field + "\"";
    }
    return input;
}

// Clicks the field to focus it, clears it as a player would, and types the text.
VerbResult TypeVerb(ScriptDriver& d, const ScriptCommand& c) {
    const std::string& fieldName = c.args[0];
    const std::string text = c.Join(1);
    InputField* input = nullptr;
    // The lambda also stores the field in input, so after a successful click input is the field
    // that was clicked and cannot be null.
    const VerbResult clicked = ClickWhenReady(d, [&](std::string& why) -> GameObject* {
        input = FindField(d, fieldName, why);
        return input ? &input->Object() : nullptr;
    });
    if (!clicked.ok) {
        return clicked;
    }
    EventSystem& events = d.GetEngine().Events();
    // Key presses go to whatever holds the focus, so typing on without this check could change
    // another field.
    if (events.Focused() != input) {
        return VerbResult::Fail("the field \"" + fieldName + "\" did not take the keyboard focus");
    }
    events.KeyPress(Key::End);
    for (size_t i = 0; i < input->GetText().size(); ++i) {
        events.KeyPress(Key::Backspace);
    }
    if (!text.empty()) {
        events.TextInput(text);
    }
    d.StepFrame();
    return VerbResult::Ok();
}

VerbResult KeyVerb(ScriptDriver& d, const ScriptCommand& c) {
    // Names must match exactly, including lower case. The usage text of "key" in Register lists
    // the same names, so a key added here belongs there too.
    static const std::map<std::string, Key, std::less<>> keys = {
        {"backspace", Key::Backspace},
        {"delete", Key::Delete},
        {"left", Key::Left},
        {"right", Key::Right},
        {"home", Key::Home},
        {"end", Key::End},
        {"tab", Key::Tab},
        {"enter", Key::Enter},
        {"escape", Key::Escape},
        {"up", Key::Up},
        {"down", Key::Down},
        {"w", Key::W},
        {"a", Key::A},
        {"s", Key::S},
        {"d", Key::D},
        {"ctrl+a", Key::SelectAll},
        {"ctrl+c", Key::Copy},
        {"ctrl+x", Key::Cut},
        {"ctrl+v", Key::Paste},
    };
    const auto it = keys.find(c.args[0]);
    if (it == keys.end()) {
        return VerbResult::Fail("unknown key \"" + c.args[0] + "\"");
    }
    d.GetEngine().Events().KeyPress(it->second);
    // A frame runs before the verb returns, so the next script line meets a scene that has had a
    // chance to react to the key.
    d.StepFrame();
    return VerbResult::Ok();
}

VerbResult ExpectText(ScriptDriver& d, const ScriptCommand& c) {
    size_t words = 0;
    // Splits off an optional trailing timeout; words receives the number of arguments that belong
    // to the text. With words at 2, the arguments "Game" and "over" are joined to "Game over"
    // below.
    const double timeout = ScriptDriver::TrailingTimeout(c, 1, &words);
    std::string text;
    for (size_t i = 0; i < words; ++i) {
        text += (i ? " " : "") + c.args[i];
    }
    if (d.WaitUntil([&] { return TreeQuery::FindTextContaining(d.SceneRoot(), text) != nullptr; }, timeout)) {
        return VerbResult::Ok();
    }
    // The waiting time is mentioned only when there was one; with a timeout of 0 the message ends
    // after the quoted text.
    return VerbResult::Fail("no shown text contains \"" + text + "\"" +
                            (timeout > 0 ? " after " + Seconds(timeout) : std::string()));
}

VerbResult ExpectLog(ScriptDriver& d, const ScriptCommand& c) {
    size_t words = 0;
    const double timeout = ScriptDriver::TrailingTimeout(c, 1, &words);
    std::string text;
    for (size_t i = 0; i < words; ++i) {
        text += (i ? " " : "") + c.args[i];
    }
    // The same wait as in ExpectText, but on the lines the driver has collected instead of on the
    // scene.
    if (d.WaitUntil([&] { return d.LogLines().Contains(text); }, timeout)) {
        return VerbResult::Ok();
    }
    return VerbResult::Fail("no log line contains \"" + text + "\"" +
                            (timeout > 0 ? " after " + Seconds(timeout) : std::string()));
}

VerbResult ExpectShown(ScriptDriver& d, const ScriptCommand& c, bool shown) {
    size_t words = 0;
    const double timeout = ScriptDriver::TrailingTimeout(c, 1, &words);
    std::string path;
    for (size_t i = 0; i < words; ++i) {
        path += (i ? " " : "") + c.args[i];
    }
    // Looks the path up on each attempt, so an object created, removed or replaced during the wait
    // is judged as it is then.
    const auto holds = [&] { return TreeQuery::IsShown(d.GetEngine().Find(path)) == shown; };
    if (d.WaitUntil(holds, timeout)) {
        return VerbResult::Ok();
    }
    GameObject* object = d.GetEngine().Find(path);
    // The state is the opposite of what was expected: waiting for shown and failing on an existing
    // object means it is hidden, and the other way round.
    const std::string state = !object ? "does not exist" : shown ? "is hidden" : "is shown";
    return VerbResult::Fail("\"" + path + "\" " + state +
                            (timeout > 0 ? " after " + Seconds(timeout) : std::string()));
}

// The centre of what the object at path shows on screen, or nothing.
std::optional<Vector2> VisibleCentre(ScriptDriver& d, const std::string& path) {
    GameObject* target = d.GetEngine().Find(path);
    const Rect screen{0, 0, Engine::canvasWidth, Engine::canvasHeight};
    // Empty both when the path finds nothing and when no part of the object is visible; callers
    // report either case as not on screen.
    const std::optional<Rect> visible = target ? TreeQuery::VisibleRect(*target, screen) : std::nullopt;
    return visible ? std::optional<Vector2>(visible->Center()) : std::nullopt;
}

// A press at the centre of PATH that moves by (DX, DY) canvas units over
// FRAMES frames (30 unless given) and lets go: how a player drags a scroll view.
std::optional<double> Distance(std::string_view word) {
    // The sign is taken off before parsing and put back afterwards: "-40" is parsed as "40" and
    // returned as -40. A word that does not parse gives an empty result, not 0.
    const bool negative = !word.empty() && word.front() == '-';
    const std::optional<double> size = ScriptParser::ParseSeconds(negative ? word.substr(1) : word);
    return size ? std::optional<double>(negative ? -*size : *size) : std::nullopt;
}

VerbResult DragVerb(ScriptDriver& d, const ScriptCommand& c) {
    const std::optional<double> dx = Distance(c.args[1]);
    const std::optional<double> dy = Distance(c.args[2]);
    const std::optional<double> frames = c.args.size() > 3 ? ScriptParser::ParseSeconds(c.args[3]) : 30.0;
    // Requiring at least one frame also keeps count at 1 or more, so the division in the loop
    // never divides by zero.
    if (!dx || !dy || !frames || *frames < 1) {
        return VerbResult::Fail("drag PATH DX DY [FRAMES]: the moves are numbers, the frames a count: \"" +
                                c.Join() + "\"");
    }
    const std::optional<Vector2> from = VisibleCentre(d, c.args[0]);
    if (!from) {
        return VerbResult::Fail("\"" + c.args[0] + "\" is not on screen");
    }
    // A fraction is cut off: 2.9 frames run as 2.
    const auto count = static_cast<int>(*frames);
    EventSystem& events = d.GetEngine().Events();
    events.PointerDown(*from);
    // The press gets a frame of its own before the pointer starts to move.
    d.StepFrame();
    for (int i = 1; i <= count; ++i) {
        // Each position is worked out from the start point, so rounding does not add up. With DX
        // 120 over 30 frames, step 1 is at 4 units, step 15 at 60, and the last step has t = 1 and
        // lands on the full distance.
        const float t = static_cast<float>(i) / static_cast<float>(count);
        events.PointerMove(*from + Vector2{static_cast<float>(*dx) * t, static_cast<float>(*dy) * t});
        d.StepFrame();
    }
    // Lets go where the last move ended, so the release adds no movement.
    events.PointerUp(*from + Vector2{static_cast<float>(*dx), static_cast<float>(*dy)});
    d.StepFrame();
    return VerbResult::Ok();
}

// A finger's tap at a canvas point (x from the left, y from the bottom),
// whatever lies there: how a player taps a spot, not an object.
VerbResult TapVerb(ScriptDriver& d, const ScriptCommand& c) {
    // Both numbers are canvas units and may carry a minus sign; unlike click, the tap neither
    // looks for an object nor waits for one.
    const std::optional<double> x = Distance(c.args[0]);
    const std::optional<double> y = Distance(c.args[1]);
    if (!x || !y) {
        return VerbResult::Fail("tap X Y: the point is two numbers: \"" + c.Join() + "\"");
    }
    d.TapAt({static_cast<float>(*x), static_cast<float>(*y)});
    return VerbResult::Ok();
}

// Two fingers on the centre of PATH, 60 units apart, that move SPREAD units
// further apart (or closer, negative) over FRAMES frames (20 unless given)
// and lift: a pinch.
VerbResult PinchVerb(ScriptDriver& d, const ScriptCommand& c) {
    const std::optional<double> spread = Distance(c.args[1]);
    const std::optional<double> frames = c.args.size() > 2 ? ScriptParser::ParseSeconds(c.args[2]) : 20.0;
    if (!spread || !frames || *frames < 1) {
        return VerbResult::Fail("pinch PATH SPREAD [FRAMES]: a number and a count: \"" + c.Join() + "\"");
    }
    const std::optional<Vector2> centre = VisibleCentre(d, c.args[0]);
    if (!centre) {
        return VerbResult::Fail("\"" + c.args[0] + "\" is not on screen");
    }
    EventSystem& events = d.GetEngine().Events();
    auto at = [&](int finger, float t) {
        // Half the gap between the fingers at progress t. A spread of 40 takes it from 30 to 50,
        // so the fingers go from 60 to 100 units apart. A spread of -60 brings them together on
        // the centre, and anything lower makes them cross over.
        const float half = 30.0f + static_cast<float>(*spread) * t / 2.0f;
        return Vector2{centre->x + (finger == 0 ? -half : half), centre->y};
    };
    // Both touches begin before the first frame, so that frame already sees two fingers.
    events.TouchBegin(0, at(0, 0));
    events.TouchBegin(1, at(1, 0));
    d.StepFrame();
    const auto count = static_cast<int>(*frames);
    for (int i = 1; i <= count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        // Both fingers move before the frame runs, which keeps the gesture centred on the same
        // point in each frame.
        events.TouchMove(0, at(0, t));
        events.TouchMove(1, at(1, t));
        d.StepFrame();
    }
    events.TouchEnd(0, at(0, 1));
    events.TouchEnd(1, at(1, 1));
    d.StepFrame();
    return VerbResult::Ok();
}

VerbResult FocusVerb(ScriptDriver& d, const ScriptCommand& c) {
    // Checked first because RaiseFocus is handed a plain yes or no below, where a misspelt word
    // would pass as lost.
    if (c.args[0] != "lost" && c.args[0] != "gained") {
        return VerbResult::Fail("focus takes lost or gained");
    }
    d.GetApplication().RaiseFocus(c.args[0] == "gained");
    d.StepFrame();
    return VerbResult::Ok();
}

VerbResult DumpVerb(ScriptDriver& d, const ScriptCommand&) {
    TreeDump::Print(d.SceneRoot(), d.Out());
    return VerbResult::Ok();
}

VerbResult ScreenshotVerb(ScriptDriver& d, const ScriptCommand& c) {
    // The capture function may be unset; this is tested before a directory is created for a
    // picture that cannot be taken.
    if (!d.Capture()) {
        return VerbResult::Fail("screenshots are not available in this build");
    }
    std::filesystem::path file = c.Join();
    // A relative name goes under the screenshot directory when one is set: "menu/a.png" with the
    // directory "out" becomes "out/menu/a.png". An absolute path is used as given.
    if (file.is_relative() && !d.Options().screenshotDirectory.empty()) {
        file = d.Options().screenshotDirectory / file;
    }
    // Passing an error code keeps the filesystem calls from throwing. It is not examined here: a
    // directory that could not be made is left to show up as a failed capture.
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    std::string error;
    if (!d.Capture()(d.SceneRoot(), file, error)) {
        return VerbResult::Fail("screenshot not written: " + error);
    }
    d.Out() << "Screenshot: " << std::filesystem::absolute(file, ec).string() << '\n';
    return VerbResult::Ok();
}

// The layout check over the active scene as it stands: its report goes to
// the output, and any fault fails the line.
VerbResult CheckLayoutVerb(ScriptDriver& d, const ScriptCommand&) {
    const LayoutCheck::Report report = LayoutCheck::Run(d.SceneRoot(), d.Metrics());
    // The summary is written before the verdict, so it appears for a failed check too.
    d.Out() << "Layout of " << d.SceneRoot().Name() << ": " << report.Summary() << '\n';
    // The message quotes just the first fault, which relies on an untidy report having at least
    // one entry in faults.
    if (!report.Tidy())
        return VerbResult::Fail("the layout is not tidy: " + report.faults.front());
    return VerbResult::Ok();
}

} // namespace

// Each entry holds the usage text, the least and the greatest number of words after the verb, and
// the function to run. The functions index c.args without testing its size, so the least number
// must cover each index they read unconditionally.
void BuiltinVerbs::Register(ScriptDriver& d) {
    d.RegisterVerb("wait", {"wait SECONDS", 1, 1, WaitVerb});
    d.RegisterVerb("click", {"click PATH", 1, many, ClickVerb});
    d.RegisterVerb("click-text", {"click-text TEXT", 1, many, ClickTextVerb});
    d.RegisterVerb("type", {"type FIELD TEXT (FIELD: a path or @placeholder)", 1, many, TypeVerb});
    d.RegisterVerb(
        "key",
        {"key "
         "enter|tab|backspace|delete|left|right|up|down|w|a|s|d|home|end|escape|ctrl+a|ctrl+c|ctrl+x|ctrl+v",
         1, 1, KeyVerb});
    d.RegisterVerb("expect-text", {"expect-text TEXT [TIMEOUT]", 1, many, ExpectText});
    d.RegisterVerb("expect-log", {"expect-log TEXT [TIMEOUT]", 1, many, ExpectLog});
    // ExpectShown needs to know which state is wanted, so small lambdas bind that flag to fit the
    // common verb signature.
    d.RegisterVerb("expect-shown",
                   {"expect-shown PATH [TIMEOUT]", 1, many,
                    [](ScriptDriver& dr, const ScriptCommand& c) { return ExpectShown(dr, c, true); }});
    d.RegisterVerb("expect-hidden",
                   {"expect-hidden PATH [TIMEOUT]", 1, many,
                    [](ScriptDriver& dr, const ScriptCommand& c) { return ExpectShown(dr, c, false); }});
    // The fourth word is the optional frame count, which DragVerb reads only when it is present.
    d.RegisterVerb("drag", {"drag PATH DX DY [FRAMES]", 3, 4, DragVerb});
    d.RegisterVerb("tap", {"tap X Y", 2, 2, TapVerb});
    d.RegisterVerb("pinch", {"pinch PATH SPREAD [FRAMES]", 2, 3, PinchVerb});
    d.RegisterVerb("focus", {"focus lost|gained", 1, 1, FocusVerb});
    d.RegisterVerb("dump", {"dump", 0, 0, DumpVerb});
    d.RegisterVerb("screenshot", {"screenshot FILE.png", 1, many, ScreenshotVerb});
    d.RegisterVerb("check-layout", {"check-layout", 0, 0, CheckLayoutVerb});
    // Does no work itself: Stop is an outcome apart from Ok and Fail.
    d.RegisterVerb("quit",
                   {"quit", 0, 0, [](ScriptDriver&, const ScriptCommand&) { return VerbResult::Stop(); }});
}

} // namespace pixora
