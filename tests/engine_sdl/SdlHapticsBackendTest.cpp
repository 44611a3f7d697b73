#include "engine/sdl/SdlHapticsBackend.h"
#include "engine/Log.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Without rumble devices a pulse, in range or not, is taken by nothing and
// the backend keeps looking at the next one.
TEST(SdlHapticsBackendTest, WithoutADevicePulsesAreTakenByNothing) {
    ScopedLogCapture log;
    SdlHapticsBackend haptics;
    if (SDL_NumHaptics() > 0 || SDL_NumJoysticks() > 0)
        GTEST_SKIP() << "this machine has a rumble device";
    EXPECT_FALSE(haptics.Rumble(0.5f, 60));
    EXPECT_FALSE(haptics.Rumble(-3.0f, -10));
    EXPECT_FALSE(haptics.Rumble(7.0f, 100000));
}

} // namespace
} // namespace pixora
