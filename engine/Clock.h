#pragma once

#include "engine/TimeScale.h"

#include <cstdint>
#include <functional>

namespace pixora {

// The one injectable clock of a running engine. The engine advances it once per
// frame; tests drive it with fixed deltas, the window with real time. The time
// scale applies to frame deltas and to the UTC wall clock alike, so a client and
// a server started with the same scale and origin agree on time.
class Clock {
public:
    static constexpr double fixedStep = 0.02;

    // Real UTC seconds since the Unix epoch; replaced in tests.
    using RealUtcSource = std::function<double()>;

    Clock();

    // Seconds of game time the current frame covers (already scaled).
    double DeltaTime() const { return deltaTime; }
    // Game seconds since the engine started.
    double Time() const { return time; }
    // Frames completed since start.
    int64_t FrameCount() const { return frameCount; }
    // Scaled UTC now in Unix seconds.
    double UtcNow() const;

    const TimeScale& Scale() const { return scale; }
    void SetScale(TimeScale s) { scale = s; }
    void SetRealUtcSource(RealUtcSource source);
    // Pins UTC now to a fixed value that advances with simulated frames only,
    // so tests see a deterministic wall clock.
    void UseSimulatedUtc(double startUnixSeconds);

    // Called by the engine at the start of a frame with the real seconds elapsed.
    void BeginFrame(double realDelta);
    void EndFrame() { ++frameCount; }

    int targetFrameRate = 60;

private:
    TimeScale scale;
    RealUtcSource realUtc;
    bool simulatedUtc = false;
    // Simulated UTC is start + game time since then: adding frame deltas to a
    // value near 1.7e9 would round away a little every frame.
    double simulatedUtcStart = 0.0;
    double simulatedTimeAtStart = 0.0;
    double deltaTime = 0.0;
    double time = 0.0;
    int64_t frameCount = 0;
};

} // namespace pixora
