/*
 * Builds an engine with simulated time and null audio, and drives it by hand one frame at a time.
 * The constructor ties the engine to the fake application's focus and pause events, and the
 * helpers here move time through StepFrames alone. Input helpers pass an event to the engine's
 * EventSystem and then run a frame, so a test can check the result as soon as they return. Path
 * helpers look the object up afresh on each call and treat a missing one as empty text, hidden or
 * a failed click.
 */
#include "tests/support/HeadlessWorld.h"

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace pixora {
namespace {

constexpr double frameSeconds = 1.0 / HeadlessWorld::framesPerSecond;

bool IsSelfOrBelow(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->Parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

} // namespace

HeadlessWorld::HeadlessWorld(bool quietLog) : logCapture(quietLog), engine(std::make_unique<Engine>()) {
    auto backend = std::make_unique<NullAudioBackend>();
    // The engine takes ownership of the backend below; this raw pointer stays behind for Audio()
    // and is valid only while the engine lives.
    audio = backend.get();
    engine->SetAudioBackend(std::move(backend));
    engine->GetClock().UseSimulatedUtc(defaultUtcStart);
    Engine* e = engine.get();
    app.AddFocusListener([e](bool hasFocus) { e->ApplicationFocus(hasFocus); });
    app.AddPauseListener([e](bool paused) { e->ApplicationPause(paused); });
}

HeadlessWorld::~HeadlessWorld() {
    // The engine goes first, while the fakes and the log capture still exist. The listeners in app
    // keep a raw pointer to it, so no focus or pause event may be raised after this.
    engine.reset();
}

int HeadlessWorld::LoadScene(std::string name, SceneManager::Builder builder) {
    SceneManager& scenes = engine->Scenes();
    // A name already registered keeps its first builder: the one passed now is ignored and the
    // scene is loaded again.
    int index = scenes.IndexOf(name);
    if (index < 0)
        index = scenes.Register(std::move(name), std::move(builder));
    scenes.LoadSceneNow(index);
    return index;
}

GameObject& HeadlessWorld::Root() {
    return engine->Scenes().ActiveScene().Root();
}

void HeadlessWorld::StepFrames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        engine->Frame(frameSeconds);
        ++frames;
    }
}

void HeadlessWorld::StepSeconds(double seconds) {
    // Rounds to the nearest frame: 0.01 s is 0.6 frames and runs one, 0.005 s is 0.3 and runs
    // none.
    StepFrames(static_cast<int64_t>(std::llround(seconds * framesPerSecond)));
}

GameObject* HeadlessWorld::Find(std::string_view path) {
    return engine->Find(path);
}

std::string HeadlessWorld::TextAt(std::string_view path) {
    GameObject* o = Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string();
}

bool HeadlessWorld::IsShown(std::string_view path) {
    GameObject* o = Find(path);
    return o && o->ActiveInHierarchy();
}

bool HeadlessWorld::Click(std::string_view path) {
    GameObject* target = Find(path);
    if (!target || !target->ActiveInHierarchy())
        return false;
    Vector2 centre = target->Transform().WorldCenter();
    GameObject* top = engine->Events().RaycastTopmost(centre);
    // A hit on a descendant counts, such as the label that lies on top of its button.
    if (!top || !IsSelfOrBelow(top, target))
        return false;
    // A click takes two frames, one after the press and one after the release.
    PointerDown(centre.x, centre.y);
    PointerUp(centre.x, centre.y);
    return true;
}

void HeadlessWorld::PointerDown(float x, float y) {
    engine->Events().PointerDown({x, y});
    StepFrames(1);
}

void HeadlessWorld::PointerUp(float x, float y) {
    engine->Events().PointerUp({x, y});
    StepFrames(1);
}

void HeadlessWorld::Drag(float fromX, float fromY, float toX, float toY, int steps) {
    EventSystem& events = engine->Events();
    events.PointerDown({fromX, fromY});
    StepFrames(1);
    // At least one move is needed to reach the end point. From x 0 to 100 in 5 steps the pointer
    // visits 20, 40, 60, 80 and 100, and the drag takes 7 frames with press and release.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        events.PointerMove({fromX + (toX - fromX) * t, fromY + (toY - fromY) * t});
        StepFrames(1);
    }
    events.PointerUp({toX, toY});
    StepFrames(1);
}

bool HeadlessWorld::Type(std::string_view path, std::string_view text) {
    // An empty path types into whatever has the focus already.
    if (!path.empty() && !Click(path))
        return false;
    if (!engine->Events().Focused())
        return false;
    engine->Events().TextInput(text);
    StepFrames(1);
    return true;
}

void HeadlessWorld::PressKey(Key key) {
    engine->Events().KeyPress(key);
    StepFrames(1);
}

void HeadlessWorld::SetTimeScale(double scale) {
    // Changes a copy of the current scale, so the other settings in it survive.
    TimeScale s = engine->GetClock().Scale();
    s.scale = scale;
    engine->GetClock().SetScale(s);
}

} // namespace pixora
