#pragma once

namespace pixora {

// Scaled wall clock shared by client and server: now = origin + (real - origin) x scale.
// A client and a server given the same pair agree on time, so a 60 s mining
// passes in 6 s of real time at scale 10.
struct TimeScale {
    double scale = 1.0;
    double origin = 0.0; // Unix seconds

    double Apply(double realUnixSeconds) const { return origin + (realUnixSeconds - origin) * scale; }
    // Real seconds that pass while the scaled clock advances by gameSeconds.
    double RealSeconds(double gameSeconds) const { return scale > 0 ? gameSeconds / scale : gameSeconds; }
};

} // namespace pixora
