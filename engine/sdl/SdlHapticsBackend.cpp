/*
 * Sends rumble pulses to at most one open device. Rumble drives the rest: it closes a controller
 * that was detached, calls Open when no device is held, and then plays the pulse. Without the
 * subsystems it returns false before touching a device.
 */
#include "engine/sdl/SdlHapticsBackend.h"

#include "engine/Log.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace pixora {
namespace {

constexpr Uint32 subsystemFlags = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;

} // namespace

SdlHapticsBackend::SdlHapticsBackend() {
    subsystems = SDL_InitSubSystem(subsystemFlags) == 0;
    if (!subsystems)
        Log::Info(std::string("Haptics: no rumble devices (") + SDL_GetError() + ")");
}

SdlHapticsBackend::~SdlHapticsBackend() {
    // Devices must be closed before the subsystems they belong to are shut down.
    Close();
    if (subsystems)
        SDL_QuitSubSystem(subsystemFlags);
}

void SdlHapticsBackend::Open() {
    for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        SDL_GameController* pad = SDL_GameControllerOpen(i);
        // The first pad with rumble is kept and ends the loop; others are closed at once so no
        // handle leaks.
        if (pad && SDL_GameControllerHasRumble(pad))
            controller = pad;
        else if (pad)
            SDL_GameControllerClose(pad);
    }
    // Skipped entirely when a controller was found, so the two pointers are never both set.
    for (int i = 0; i < SDL_NumHaptics() && !controller && !haptic; ++i) {
        SDL_Haptic* device = SDL_HapticOpen(i);
        if (device && SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0)
            haptic = device;
        else if (device)
            SDL_HapticClose(device);
    }
}

void SdlHapticsBackend::Close() {
    if (controller)
        SDL_GameControllerClose(controller);
    if (haptic)
        SDL_HapticClose(haptic);
    controller = nullptr;
    haptic = nullptr;
}

bool SdlHapticsBackend::Rumble(float strength, int milliseconds) {
    if (!subsystems)
        return false;
    // Close clears both pointers, so the test below searches for a replacement within the same
    // call.
    if (controller && !SDL_GameControllerGetAttached(controller))
        Close();
    if (!controller && !haptic)
        Open();
    const float level = std::clamp(strength, 0.0f, 1.0f);
    const auto length = static_cast<Uint32>(std::max(0, milliseconds));
    if (controller) {
        // Both motors get the same 16-bit level: 0.5 becomes 32767.
        const auto motor = static_cast<Uint16>(level * 0xFFFF);
        return SDL_GameControllerRumble(controller, motor, motor, length) == 0;
    }
    if (haptic) {
        if (SDL_HapticRumblePlay(haptic, level, length) == 0)
            return true;
        // The device went away: look again at the next pulse.
        Close();
    }
    return false;
}

} // namespace pixora
