#pragma once

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/ui/Key.h"
#include "tests/support/FakeApplication.h"
#include "tests/support/FakeDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pixora {

class Button;
class GameObject;
class Text;

// A headless engine for tests: simulated time at 60 frames a second, counted
// in whole frames so waits never drift, a deterministic UTC clock, the null
// audio backend, a log capture, in-memory prefs (plain and encrypted), a fake
// device and a fake application whose focus and pause events reach the
// engine's behaviours.
//
//   HeadlessWorld world;
//   world.LoadScene("GameScene", [](Scene& s) { ... });
//   world.Click("GameScene/Panel/OkButton");
//   world.StepSeconds(4.0);
//   EXPECT_TRUE(world.Log().Contains("Your pixel is mined!"));
class HeadlessWorld {
public:
    static constexpr int framesPerSecond = 60;
    // 2024-01-01T00:00:00Z: a fixed start for the simulated wall clock.
    static constexpr double defaultUtcStart = 1704067200.0;

    explicit HeadlessWorld(bool quietLog = true);
    ~HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    Engine& GetEngine() { return *engine; }
    CaptureLogSink& Log() { return logCapture.Sink(); }
    NullAudioBackend& Audio() { return *audio; }
    FakeDevice& Device() { return device; }
    FakeApplication& App() { return app; }
    MemoryPrefsStore& Prefs() { return prefs; }
    MemoryPrefsStore& EncryptedPrefs() { return encryptedPrefs; }

    // Registers a scene and loads it now; returns its build index.
    int LoadScene(std::string name, SceneManager::Builder builder);
    // The active scene's root.
    GameObject& Root();

    // Runs whole frames of 1/60 s each.
    void StepFrames(int64_t frames);
    // Runs round(seconds x 60) frames.
    void StepSeconds(double seconds);
    // Frames run since the world began.
    int64_t Frames() const { return frames; }

    // An object by path from the scene root ("GameScene/Panel/Ok"), or nullptr.
    GameObject* Find(std::string_view path);
    // The text of the Text on the object at path ("" when there is none).
    std::string TextAt(std::string_view path);
    // True when the object at path exists and is active in the hierarchy.
    bool IsShown(std::string_view path);

    // Presses and releases the pointer at the centre of the object at path and
    // runs one frame. Returns false (and clicks nothing) when the object is
    // missing or hidden, or when another object covers its centre.
    bool Click(std::string_view path);
    // Pointer down at a canvas point, then one frame; likewise up and drag.
    void PointerDown(float x, float y);
    void PointerUp(float x, float y);
    void Drag(float fromX, float fromY, float toX, float toY, int steps = 5);
    // Types text into the focused field (after clicking the field at path when given).
    bool Type(std::string_view path, std::string_view text);
    // Presses a key (Enter submits the focused field) and runs one frame.
    void PressKey(Key key);

    // Replaces the clock's time scale (applies to deltas and the wall clock).
    void SetTimeScale(double scale);
    // The app loses or regains focus (through the application, as the window would).
    void SetFocus(bool hasFocus) { app.RaiseFocus(hasFocus); }

private:
    ScopedLogCapture logCapture;
    FakeDevice device;
    FakeApplication app;
    MemoryPrefsStore prefs;
    MemoryPrefsStore encryptedPrefs;
    std::unique_ptr<Engine> engine;
    NullAudioBackend* audio = nullptr;
    int64_t frames = 0;
};

} // namespace pixora
