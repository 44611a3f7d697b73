#include "engine/sdl/SdlWindow.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/ui/EventSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace pixora {

namespace {

Rect CanvasRect() {
    return Rect{0, 0, Engine::canvasWidth, Engine::canvasHeight};
}

// The editing commands, with Ctrl held.
std::optional<Key> CommandOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_a:
        return Key::SelectAll;
    case SDLK_c:
        return Key::Copy;
    case SDLK_x:
        return Key::Cut;
    case SDLK_v:
        return Key::Paste;
    default:
        return std::nullopt;
    }
}

// Keys outside this list give no value, and Handle then ignores the press. Typed characters reach
// the engine separately, through SDL_TEXTINPUT.
std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_w:
        return Key::W;
    case SDLK_a:
        return Key::A;
    case SDLK_s:
        return Key::S;
    case SDLK_d:
        return Key::D;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    default:
        return std::nullopt;
    }
}

} // namespace

SdlWindow::SdlWindow(Engine& engine, Application& application, std::filesystem::path screenshotDirectory)
    : engine(engine), application(application), screenshotDirectory(std::move(screenshotDirectory)) {
    // The canvas at a size that fits the desktop: full size where it fits, smaller on low screens.
    int height = static_cast<int>(Engine::canvasHeight);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        height = std::min(height, usable.h * 9 / 10);
    }
    const int width = static_cast<int>(std::lround(height * Engine::canvasWidth / Engine::canvasHeight));
    // High-density screens: the drawable is the real pixel size (the frame is
    // drawn at the renderer's output size, events are scaled to it).
    window = SDL_CreateWindow("Pixora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Log::Error(std::string("The window cannot open: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowMinimumSize(window, 180, 320);
    // Text fields copy and paste through the desktop's clipboard.
    engine.Events().SetClipboard({[] {
                                      char* text = SDL_GetClipboardText();
                                      std::string value = text ? text : "";
                                      SDL_free(text);
                                      return value;
                                  },
                                  [](const std::string& value) { SDL_SetClipboardText(value.c_str()); }});
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        Log::Info(std::string("No accelerated renderer, drawing in software: ") + SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        Log::Error(std::string("The window has no renderer: ") + SDL_GetError());
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    Log::Notice(std::string("Window: ") + (driver ? driver : "?") + " video, " +
                (info.name ? info.name : "?") + " renderer" + (vsync ? ", vsync" : ""));
    tree = std::make_unique<TreeRenderer>(renderer);
    gamepads = std::make_unique<SdlGamepads>();
    SDL_StopTextInput();
}

bool SdlWindow::SetIcon(const std::filesystem::path& image) {
    if (!window) {
        return false;
    }
    SDL_Surface* icon = IMG_Load(image.c_str());
    if (!icon) {
        Log::Info("Window: no icon from " + image.string() + " (" + IMG_GetError() + ")");
        return false;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
    return true;
}

bool SdlWindow::Fullscreen() const {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::ToggleFullscreen() {
    // The desktop's own mode: no mode switch, the canvas letterboxed into the screen.
    const bool wanted = !Fullscreen();
    if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Window: fullscreen cannot be changed: ") + SDL_GetError());
        return;
    }
    redraw = true;
    Log::Info(wanted ? "Window: fullscreen" : "Window: windowed");
}

SdlWindow::~SdlWindow() {
    // The tree draws with the renderer, and the renderer belongs to the window, so they are torn
    // down in that order.
    tree.reset();
    if (renderer) {
        SDL_DestroyRenderer(renderer);
    }
    if (window) {
        SDL_DestroyWindow(window);
    }
}

void SdlWindow::SetResizeListener(std::function<void(int, int)> listener) {
    resizeListener = std::move(listener);
    // Reports the current size straight away, so a new listener need not wait for the first
    // resize.
    NotifyResize();
}

void SdlWindow::NotifyResize() {
    if (!resizeListener || !renderer) {
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    resizeListener(w, h);
}

void SdlWindow::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto due = last;
    while (Open()) {
        const auto frameStart = Clock::now();
        // A long stall (a dragged window, a debugger) counts as one slow frame, not a jump.
        const double delta = std::min(0.25, std::chrono::duration<double>(frameStart - last).count());
        last = frameStart;
        if (!RunFrame(delta)) {
            break;
        }
        // Frames are paced to the target by the clock in every case: vsync may
        // do nothing (the dummy driver, some X servers) and a skipped present
        // never waits for it. A frame that ran late starts the count afresh
        // rather than hurrying to catch up.
        const int target = std::max(1, engine.GetClock().targetFrameRate);
        // The deadline moves on by whole periods rather than from the current time, so small
        // oversleeps do not add up. At a target of 50 the period is 20 ms: a frame that took 5 ms
        // sleeps about 15, and one that took 30 resets the deadline to now.
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
        const auto now = Clock::now();
        if (due > now) {
            std::this_thread::sleep_until(due);
        } else {
            due = now;
        }
    }
    Log::Info("Window: " + std::to_string(presentedFrames) + " frames drawn, " +
              std::to_string(skippedFrames) + " unchanged frames skipped");
}

bool SdlWindow::RunFrame(double realDeltaSeconds) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Handle(event);
    }
    if (closing || application.QuitRequested()) {
        return false;
    }
    frameStart = std::chrono::steady_clock::now();
    gamepads->Feed(engine.Events());
    engine.Frame(realDeltaSeconds);
    FollowTextInput();
    Draw();
    return !application.QuitRequested();
}

void SdlWindow::Draw() {
    GameObject& root = engine.Scenes().ActiveScene().Root();
    const Letterbox box = CurrentLetterbox();
    const double time = engine.GetClock().Time();
    // A frame that would look as the last one is not drawn: an idle screen
    // costs a walk of the visible tree, not a redraw and a present.
    const uint64_t signature = tree->Signature(root, box, time);
    // The frame's time is its work: the wait for the display's refresh in
    // the present that follows is not.
    auto worked = [this] {
        engine.Frames().Add(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count());
    };
    if (!redraw && signature == shownSignature) {
        ++skippedFrames;
        worked();
        return;
    }
    redraw = false;
    shownSignature = signature;
    tree->Render(root, box, time);
    worked();
    SDL_RenderPresent(renderer);
    ++presentedFrames;
}

Letterbox SdlWindow::CurrentLetterbox() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return Letterbox(CanvasRect(), w, h);
}

Vector2 SdlWindow::ToCanvas(float windowX, float windowY) const {
    // Events come in window coordinates; drawing happens in output pixels (they
    // differ on high-density screens).
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    int ow = 1;
    int oh = 1;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // Output pixels per window unit: a window 400 wide with an 800 pixel output gives 2, so x 100
    // becomes pixel 200 before the letterbox is undone.
    const float sx = static_cast<float>(ow) / static_cast<float>(std::max(1, ww));
    const float sy = static_cast<float>(oh) / static_cast<float>(std::max(1, wh));
    return CurrentLetterbox().ToCanvas(Vector2{windowX * sx, windowY * sy});
}

// Returns the small stable number of a finger, or -1 when it is unknown and add is false. Only a
// finger going down adds one, so a stray motion or release is ignored by Handle.
int SdlWindow::FingerIndex(int64_t fingerId, bool add) {
    if (const auto it = fingers.find(fingerId); it != fingers.end()) {
        return it->second;
    }
    if (!add) {
        return -1;
    }
    // The lowest free number, so two fingers are 0 and 1 whatever ids SDL gives them.
    int index = 0;
    // With numbers 0 and 2 in use, 0 is taken and 1 is free, so the new finger becomes 1.
    while (
        std::any_of(fingers.begin(), fingers.end(), [index](const auto& f) { return f.second == index; })) {
        ++index;
    }
    fingers[fingerId] = index;
    return index;
}

void SdlWindow::Handle(const SDL_Event& e) {
    EventSystem& events = engine.Events();
    if (gamepads->Handle(e, events)) {
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        closing = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            const Vector2 p = ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            e.type == SDL_MOUSEBUTTONDOWN ? events.PointerDown(p) : events.PointerUp(p);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            events.PointerMove(ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        }
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) {
            break;
        }
        // The pointer's place when the wheel turned, not when the event is read.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        events.Wheel(ToCanvas(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)),
                     Vector2{e.wheel.preciseX * flip, e.wheel.preciseY * flip});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int ww = 1;
        int wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        const Vector2 p =
            ToCanvas(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
        const int finger = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (finger < 0) {
            break;
        }
        if (e.type == SDL_FINGERDOWN) {
            events.TouchBegin(finger, p);
        } else if (e.type == SDL_FINGERMOTION) {
            events.TouchMove(finger, p);
        } else {
            events.TouchEnd(finger, p);
            fingers.erase(e.tfinger.fingerId);
        }
        break;
    }
    case SDL_TEXTINPUT:
        events.TextInput(e.text.text);
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode code = e.key.keysym.sym;
        const Uint16 mods = e.key.keysym.mod;
        if (code == SDLK_F12) {
            SaveScreenshot();
        } else if (code == SDLK_F11 || (code == SDLK_RETURN && (mods & KMOD_ALT) != 0)) {
            if (e.key.repeat == 0) {
                ToggleFullscreen();
            }
        } else if (code == SDLK_q && (mods & KMOD_CTRL) != 0) {
            Log::Info("Window: Ctrl+Q, quitting");
            closing = true;
        } else if (const std::optional<Key> command = (mods & KMOD_CTRL) ? CommandOf(code) : std::nullopt) {
            events.KeyPress(*command);
        } else if (const std::optional<Key> key = KeyOf(e.key.keysym.sym)) {
            // A held Enter is one press (one submit, one tap); the other keys
            // repeat (a held arrow walks, a held Backspace deletes).
            if (*key != Key::Enter || e.key.repeat == 0)
                events.KeyPress(*key);
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            application.RaiseFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            redraw = true;
            NotifyResize();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
            // The window system lost what was shown: draw it again.
            redraw = true;
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                   e.window.event == SDL_WINDOWEVENT_RESTORED) {
            redraw = true;
            application.RaisePause(e.window.event == SDL_WINDOWEVENT_MINIMIZED);
        }
        break;
    default:
        break;
    }
}

void SdlWindow::FollowTextInput() {
    // The platform's text input (and its on-screen keyboard) is on only while a field has focus.
    const bool wanted = engine.Events().Focused() != nullptr;
    // SDL is called only when the wish changes, not on every frame a field stays focused.
    if (wanted != textInputOn) {
        textInputOn = wanted;
        wanted ? SDL_StartTextInput() : SDL_StopTextInput();
    }
}

void SdlWindow::SaveScreenshot() {
    // The scene is drawn afresh into its own frame instead of being read from the window, so the
    // window's size and bars do not affect the picture.
    SoftwareFrame frame(2.0f);
    frame.Render(engine.Scenes().ActiveScene().Root(), engine.GetClock().Time());
    std::error_code ec;
    const std::filesystem::path dir =
        screenshotDirectory.empty() ? std::filesystem::current_path(ec) : screenshotDirectory;
    // The error code keeps a failure from throwing. If the folder could not be made, the save
    // below fails and logs its own warning.
    std::filesystem::create_directories(dir, ec);
    // The next free number: screenshots of earlier sessions are kept.
    std::filesystem::path file;
    do {
        // The counter lives on between calls, so the search resumes after the last number tried:
        // if 1 and 2 exist, the file is number 3.
        file = dir / ("pixora-" + std::to_string(++screenshotCount) + ".png");
    } while (std::filesystem::exists(file, ec));
    std::string error;
    if (frame.SavePng(file, error)) {
        Log::Notice("Screenshot: " + file.string());
    } else {
        Log::Warning("Screenshot not written: " + error);
    }
}

} // namespace pixora
