/*
 * Advances game time by scaled frame deltas and derives UTC from either that time or a scaled real
 * source.
 */
#include "engine/Clock.h"

#include <chrono>

namespace pixora {

Clock::Clock()
    : realUtc([] {
          using namespace std::chrono;
          return duration<double>(system_clock::now().time_since_epoch()).count();
      }) {}

double Clock::UtcNow() const {
    // Started at 1000 when game time was 5, simulated UTC reads 1002 at game time 7.
    return simulatedUtc ? simulatedUtcStart + (time - simulatedTimeAtStart) : scale.Apply(realUtc());
}

void Clock::SetRealUtcSource(RealUtcSource source) {
    realUtc = std::move(source);
    // Otherwise UtcNow would go on ignoring the new source.
    simulatedUtc = false;
}

void Clock::UseSimulatedUtc(double startUnixSeconds) {
    simulatedUtc = true;
    simulatedUtcStart = startUnixSeconds;
    simulatedTimeAtStart = time;
}

void Clock::BeginFrame(double realDelta) {
    deltaTime = realDelta * scale.scale;
    time += deltaTime;
}

} // namespace pixora
