#pragma once

#include "engine/sdl/SdlGamepads.h"
#include "engine/sdl/TreeRenderer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace pixora {

class Application;
class Engine;

// The player's window: the portrait canvas letterboxed into a resizable
// window, frames paced to the engine's frame-rate target (vsync or not), a
// frame drawn and presented only when it differs from the one on screen, and
// mouse, touch, wheel, keyboard and game controllers fed to the event system.
// F11 or Alt+Enter toggles fullscreen (the canvas stays letterboxed), Ctrl+Q
// quits, F12 writes a screenshot into the screenshot directory. On a
// high-density screen the frame is drawn at the real pixel size.
class SdlWindow {
public:
    SdlWindow(Engine& engine, Application& application, std::filesystem::path screenshotDirectory = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool Open() const { return renderer != nullptr; }
    // The window's icon from an image file (the game's SVG icon); false when it cannot be read.
    bool SetIcon(const std::filesystem::path& image);
    void ToggleFullscreen();
    bool Fullscreen() const;
    // Told the drawable size in pixels now and whenever the window changes size.
    void SetResizeListener(std::function<void(int width, int height)> listener);
    // Runs frames until the window closes or the application quits.
    void Run();
    // One frame: events, engine frame, drawing. False once the window should close.
    bool RunFrame(double realDeltaSeconds);
    // Frames drawn and presented, and frames skipped as unchanged.
    int64_t PresentedFrames() const { return presentedFrames; }
    int64_t SkippedFrames() const { return skippedFrames; }

private:
    void Handle(const SDL_Event& event);
    void Draw();
    void FollowTextInput();
    void SaveScreenshot();
    Letterbox CurrentLetterbox() const;
    // Window coordinates (as events give them) to canvas units.
    Vector2 ToCanvas(float windowX, float windowY) const;
    int FingerIndex(int64_t fingerId, bool add);

    void NotifyResize();

    Engine& engine;
    Application& application;
    std::filesystem::path screenshotDirectory;
    std::function<void(int, int)> resizeListener;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<TreeRenderer> tree;
    std::unique_ptr<SdlGamepads> gamepads;
    std::map<int64_t, int> fingers; // SDL finger id -> 0, 1, ...
    bool textInputOn = false;
    bool vsync = false;
    bool closing = false;
    // The next frame is drawn even when unchanged (exposed, resized, restored).
    bool redraw = true;
    uint64_t shownSignature = 0;
    int64_t presentedFrames = 0;
    int64_t skippedFrames = 0;
    int screenshotCount = 0;
    // When the frame being run began.
    std::chrono::steady_clock::time_point frameStart;
};

} // namespace pixora
