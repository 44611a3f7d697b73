/*
 * Pushes made-up SDL events into a real window and checks what reaches the widgets, the event
 * system, the frame counters and the screenshot folder. The fixture lays out a button, two input
 * fields and a masked scroll list at fixed canvas rectangles, and its helpers turn canvas points
 * into window pixels before queueing an event. Queued events have no effect until Frame runs the
 * window's loop once, and one frame takes all that are waiting, in order. Tests therefore push,
 * run a frame and then read the state; where a press and a later move must fall in different
 * frames, they call Frame in between.
 */
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/support/HeadlessWorld.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pixora {
namespace {

// A real window on SDL's dummy video driver, fed with the events a desktop
// would send, so the translation from window pixels and SDL keys to the event
// system is checked end to end.
class SdlWindowInputTest : public ::testing::Test {
protected:
    // Runs before the first fixture object exists, and so before its SdlContext member is
    // constructed, which is when the driver choice has to be in place. The last argument, 0, keeps
    // a driver already set in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

    void SetUp() override {
        world.LoadScene("Input", [](Scene&) {});
        ASSERT_TRUE(sdl.Ready());
        // The process id keeps test programs that run at the same time out of each other's folder.
        shots = std::filesystem::temp_directory_path() / ("pixora-window-test-" + std::to_string(getpid()));
        window = std::make_unique<SdlWindow>(world.GetEngine(), world.App(), shots);
        ASSERT_TRUE(window->Open());
        // The window has to report its size as soon as the listener is set: no frame runs before
        // the assert below, and Pixel and Finger need a real width and height.
        window->SetResizeListener([this](int w, int h) {
            width = w;
            height = h;
        });
        ASSERT_GT(width, 0);

        // Covers x 20 to 220 and y 800 to 900, so the tests press its centre at (120, 850).
        button = Box(world.Root(), "Button", {20, 800, 200, 100})->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        first = Field("First", {20, 600, 240, 60});
        second = Field("Second", {280, 600, 240, 60});
        second->onSubmit.AddListener([this](const std::string& text) { submitted = text; });
        // The list shows 400 units of a content 2000 units high, which leaves plenty of room to
        // scroll.
        GameObject* view = Box(world.Root(), "View", {20, 100, 500, 400});
        view->AddComponent<Mask>();
        auto* scroll = view->AddComponent<ScrollView>();
        scroll->horizontal = false;
        content = Box(*view, "Content", {0, 0, 500, 2000});
        scroll->content = content;
        // Lets the window handle the new widgets once before a test sends its first event.
        Frame();
    }

    // With anchors and pivot all at the lower-left corner, the size delta is the size itself and
    // the anchored position is the corner, so rect can be used as it is.
    static GameObject* Box(GameObject& parent, std::string_view name, Rect rect) {
        GameObject* o = GameObject::Create(name, &parent);
        RectTransform& t = o->Transform();
        t.SetAnchors({0, 0}, {0, 0});
        t.SetPivot({0, 0});
        t.SetSizeDelta(rect.Size());
        t.SetAnchoredPosition(rect.Min());
        o->AddComponent<Image>();
        return o;
    }
    InputField* Field(std::string_view name, Rect rect) {
        GameObject* o = Box(world.Root(), name, rect);
        auto* field = o->AddComponent<InputField>();
        GameObject* label = GameObject::Create("Text", o);
        // Anchored to the field's opposite corners, so the label stretches with the field.
        label->Transform().SetAnchors({0, 0}, {1, 1});
        field->textComponent = label->AddComponent<Text>();
        return field;
    }

    // Window pixels of a canvas point (y up) in the current letterbox.
    SDL_Point Pixel(Vector2 canvas) const {
        // The letterbox is rebuilt for each point from the last reported size, so points stay
        // right after a resize.
        const Vector2 p =
            Letterbox(Rect{0, 0, Engine::canvasWidth, Engine::canvasHeight}, width, height).ToWindow(canvas);
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
    void Mouse(Uint32 type, Vector2 canvas) {
        SDL_Event e{};
        e.type = type;
        const SDL_Point p = Pixel(canvas);
        // Motion and button events keep their coordinates in different members of the SDL_Event
        // union, so the type decides which one is filled.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.x;
            e.motion.y = p.y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        SDL_PushEvent(&e);
    }
    void Wheel(Vector2 canvas, float steps) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        const SDL_Point p = Pixel(canvas);
        e.wheel.mouseX = p.x;
        e.wheel.mouseY = p.y;
        // SDL has the wheel movement both in whole steps and as a fraction. Both are filled so
        // that they agree; a part of a step would be cut off in the first.
        e.wheel.y = static_cast<Sint32>(steps);
        e.wheel.preciseY = steps;
        SDL_PushEvent(&e);
    }
    void Key(SDL_Keycode key, Uint16 mods = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mods;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    void PadButton(Uint32 type, Uint8 button) {
        // No controller is attached. The zeroed event leaves the device id at 0, and the window
        // has to take the button all the same.
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = button;
        SDL_PushEvent(&e);
    }
    void PadAxis(Uint8 axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = axis;
        e.caxis.value = value;
        SDL_PushEvent(&e);
    }
    void Type(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies at most one byte less than the buffer holds; the zeroed event supplies the
        // terminator. Longer text would be cut, perhaps within a UTF-8 character.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    void Finger(Uint32 type, SDL_FingerID id, Vector2 canvas) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        const SDL_Point p = Pixel(canvas);
        // SDL gives finger positions as fractions of the window, not pixels, so the pixel is
        // divided by the window's size.
        e.tfinger.x = static_cast<float>(p.x) / static_cast<float>(width);
        e.tfinger.y = static_cast<float>(p.y) / static_cast<float>(height);
        SDL_PushEvent(&e);
    }
    void TearDown() override {
        // Taking an error code keeps a failed removal from throwing; most tests never create the
        // folder at all.
        std::error_code ignored;
        std::filesystem::remove_all(shots, ignored);
    }

    // Returns false once the window has been told to close.
    bool Frame() { return window->RunFrame(1.0 / 60); }
    float ContentY() const { return content->Transform().AnchoredPosition().y; }

    // The window is built from this world's engine and uses SDL, so both are declared before it
    // and destroyed after it.
    HeadlessWorld world;
    SdlContext sdl{true};
    std::filesystem::path shots;
    std::unique_ptr<SdlWindow> window;
    int width = 0;
    int height = 0;
    Button* button = nullptr;
    InputField* first = nullptr;
    InputField* second = nullptr;
    GameObject* content = nullptr;
    int clicks = 0;
    std::string submitted;
};

// An idle window presents nothing; a change on screen is presented at once.
TEST_F(SdlWindowInputTest, UnchangedFramesAreNotPresented) {
    // Presents whatever the setup left pending, so that the count below starts from a settled
    // screen.
    Frame();
    const int64_t presented = window->PresentedFrames();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(window->PresentedFrames(), presented);
    // At least 30, because frames before the loop may have been skipped too.
    EXPECT_GE(window->SkippedFrames(), 30);
    // The label is changed directly, without any event, so the window has to notice the new
    // picture by itself.
    first->textComponent->text = "changed";
    Frame();
    EXPECT_EQ(window->PresentedFrames(), presented + 1);
    // The picture is the same as before, but the system may have lost the window's pixels, so this
    // event must force a new one.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    Frame();
    EXPECT_EQ(window->PresentedFrames(), presented + 2) << "an exposed window is drawn again";
}

TEST_F(SdlWindowInputTest, MouseClicksOnReleaseOverTheSameWidgetDragsAndWheels) {
    // Press and release wait in the same frame and still make a click, so the events must be
    // handled one by one, not just by the last button state.
    Mouse(SDL_MOUSEBUTTONDOWN, {120, 850});
    Mouse(SDL_MOUSEBUTTONUP, {120, 850});
    Frame();
    EXPECT_EQ(clicks, 1);

    // Pressed on the button, released off it: no click.
    Mouse(SDL_MOUSEBUTTONDOWN, {120, 850});
    Frame();
    Mouse(SDL_MOUSEMOTION, {400, 850});
    Mouse(SDL_MOUSEBUTTONUP, {400, 850});
    Frame();
    EXPECT_EQ(clicks, 1);

    const float before = ContentY();
    Wheel({270, 300}, -2); // wheel down over the list: its content moves up
    Frame();
    EXPECT_GT(ContentY(), before);
    const float wheeled = ContentY();
    Wheel({120, 850}, -2); // over the button nothing scrolls
    Frame();
    EXPECT_EQ(ContentY(), wheeled);

    Mouse(SDL_MOUSEBUTTONDOWN, {270, 200});
    Frame();
    // Canvas y points up: from 200 the pointer climbs 20, 40 and 40 units, and the content follows
    // it.
    for (float y : {220.0f, 260.0f, 300.0f}) {
        Mouse(SDL_MOUSEMOTION, {270, y});
        Frame();
    }
    Mouse(SDL_MOUSEBUTTONUP, {270, 300});
    Frame();
    EXPECT_GT(ContentY(), wheeled + 50); // dragged up by about 100 units
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlWindowInputTest, KeyboardTypesTabsToTheNextFieldAndEnterSubmits) {
    Mouse(SDL_MOUSEBUTTONDOWN, {140, 630});
    Mouse(SDL_MOUSEBUTTONUP, {140, 630});
    Frame();
    ASSERT_EQ(world.GetEngine().Events().Focused(), first);
    EXPECT_TRUE(SDL_IsTextInputActive()); // the platform's text input follows the focus

    // Backspace removes the whole "ë", although it is two bytes in UTF-8, and leaves "Zo". All
    // five events share one frame, so the focus has to move at Tab for "ok" to land in the second
    // field.
    Type("Zoë");
    Key(SDLK_BACKSPACE);
    Key(SDLK_TAB);
    Type("ok");
    Key(SDLK_RETURN);
    Frame();
    EXPECT_EQ(first->GetText(), "Zo");
    EXPECT_EQ(second->GetText(), "ok");
    EXPECT_EQ(submitted, "ok");
    EXPECT_EQ(world.GetEngine().Events().Focused(), nullptr);
    // The platform's text input is checked after one more frame, in which the window can follow
    // the lost focus.
    Frame();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlWindowInputTest, FingersAreTouchesNotClicksAndClosingEndsTheLoop) {
    Finger(SDL_FINGERDOWN, 7001, {120, 850});
    Finger(SDL_FINGERDOWN, 9002, {400, 300});
    Frame();
    EventSystem& events = world.GetEngine().Events();
    ASSERT_EQ(events.TouchCount(), 2);
    // SDL's finger ids become 0 and 1, whatever their values.
    EXPECT_EQ(events.GetTouch(0).fingerId + events.GetTouch(1).fingerId, 1);
    Finger(SDL_FINGERUP, 9002, {400, 300});
    // Two frames pass before counting, so a touch still listed as ended in the first one is gone
    // by the second.
    Frame();
    Frame();
    EXPECT_EQ(events.TouchCount(), 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(Frame());
}

TEST_F(SdlWindowInputTest, F12SavesNumberedScreenshotsAndKeepsEarlierOnes) {
    std::filesystem::create_directories(shots);
    // Takes number 1 in advance, so the two shots must become 2 and 3 and leave this file as it
    // is.
    std::ofstream(shots / "pixora-1.png") << "an earlier session's";
    Key(SDLK_F12);
    Key(SDLK_F12);
    Frame();
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(read(shots / "pixora-1.png"), "an earlier session's");
    for (const char* name : {"pixora-2.png", "pixora-3.png"}) {
        // A PNG file starts with one non-text byte followed by the letters "PNG", hence the offset
        // of 1. A missing file reads as empty, and substr then throws, which also fails the test.
        EXPECT_EQ(read(shots / name).substr(1, 3), "PNG") << name;
    }
}

// F11 and Alt+Enter toggle fullscreen, Ctrl+Q ends the loop; a plain Q or
// Enter is not taken.
TEST_F(SdlWindowInputTest, DesktopKeysToggleFullscreenAndQuit) {
    ASSERT_FALSE(window->Fullscreen());
    Key(SDLK_F11);
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(window->Fullscreen());
    // The other shortcut undoes what F11 did, so both must work on the same state.
    Key(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(window->Fullscreen());
    Key(SDLK_q);
    EXPECT_TRUE(Frame());
    Key(SDLK_q, KMOD_LCTRL);
    EXPECT_FALSE(Frame());
}

// The D-pad and the left stick walk as the direction keys, every frame they
// are held; A is Enter and B is Esc.
TEST_F(SdlWindowInputTest, GameControllerWalksLikeTheDirectionKeys) {
    EventSystem& events = world.GetEngine().Events();
    // Only one event is sent for the press. The window has to remember the button and press the
    // key again in each frame until the release arrives.
    PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP);
    Frame();
    EXPECT_TRUE(events.KeyPressedThisFrame(Key::Up));
    Frame();
    EXPECT_TRUE(events.KeyPressedThisFrame(Key::Up)) << "held: pressed again";
    PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_UP);
    Frame();
    EXPECT_FALSE(events.KeyPressedThisFrame(Key::Up));

    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    // Up is negative on SDL's vertical axis. 9000 is weaker than 30000, so only Right is pressed
    // and the walk is never diagonal.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -9000); // the stronger axis wins
    Frame();
    EXPECT_TRUE(events.KeyPressedThisFrame(Key::Right));
    EXPECT_FALSE(events.KeyPressedThisFrame(Key::Up));
    // The vertical axis gets no new event and keeps its -9000, so the check below is about Right
    // alone.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 8000); // inside the dead zone
    Frame();
    EXPECT_FALSE(events.KeyPressedThisFrame(Key::Right));

    PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    Frame();
    EXPECT_TRUE(events.KeyPressedThisFrame(Key::Enter));
    Frame();
    EXPECT_FALSE(events.KeyPressedThisFrame(Key::Enter)) << "a held A is one press";

    // The keyboard's repeats of a held Enter are no new press; an arrow's are.
    Key(SDLK_RETURN, KMOD_NONE, true);
    Key(SDLK_LEFT, KMOD_NONE, true);
    Frame();
    EXPECT_FALSE(events.KeyPressedThisFrame(Key::Enter));
    EXPECT_TRUE(events.KeyPressedThisFrame(Key::Left));
}

} // namespace
} // namespace pixora
