/*
 * Turns controller events into key presses on the EventSystem. Handle sends Enter and Escape at
 * the moment of the press, but only records D-pad and stick changes; Feed turns that held state
 * into direction keys on every call. The open controllers share one held state, so the latest
 * event from any of them decides it.
 */
#include "engine/sdl/SdlGamepads.h"

#include "engine/Log.h"
#include "engine/ui/EventSystem.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace pixora {

SdlGamepads::SdlGamepads() {
    subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlGamepads::~SdlGamepads() {
    // Controllers are closed while their subsystem is still up; the quit then balances a
    // successful init only.
    for (const auto& [id, pad] : controllers)
        SDL_GameControllerClose(pad);
    if (subsystem)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::Handle(const SDL_Event& e, EventSystem& events) {
    switch (e.type) {
    // Here `which` is a device index, while in the removal event it is the instance id, hence the
    // map's key.
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            // SDL counts opens of a controller, so this close drops the extra reference and the
            // stored pad stays usable.
            if (!controllers.emplace(id, pad).second) {
                SDL_GameControllerClose(pad); // already open
            } else {
                const char* name = SDL_GameControllerName(pad);
                Log::Notice(std::string("Game controller: ") + (name ? name : "unnamed"));
            }
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (const auto it = controllers.find(e.cdevice.which); it != controllers.end()) {
            SDL_GameControllerClose(it->second);
            controllers.erase(it);
            // Without this, Feed would go on pressing a direction held when the controller went
            // away.
            dpad = {};
            stick = {};
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        // The D-pad's buttons in the order of dpad: up, down, left, right.
        static constexpr Uint8 directions[] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                               SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                               SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
        for (size_t i = 0; i < dpad.size(); ++i) {
            if (e.cbutton.button == directions[i])
                dpad[i] = down;
        }
        if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_A)
            events.KeyPress(Key::Enter);
        if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
            events.KeyPress(Key::Escape);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
        // A value of 16384 gives just over 0.5 and passes Feed's threshold; 16383 falls just
        // short.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stick[e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1] =
                static_cast<float>(e.caxis.value) / 32767.0f;
        return true;
    default:
        return false;
    }
}

void SdlGamepads::Feed(EventSystem& events) const {
    // Same order as dpad, which indexes it.
    static constexpr Key keys[] = {Key::Up, Key::Down, Key::Left, Key::Right};
    for (size_t i = 0; i < dpad.size(); ++i) {
        if (dpad[i])
            events.KeyPress(keys[i]);
    }
    // The stick as the on-screen joystick: its stronger axis, once past the threshold.
    const float x = stick[0], y = stick[1];
    if (std::max(std::abs(x), std::abs(y)) < stickThreshold)
        return;
    // On a tie the vertical axis wins: (0.6, 0.6) presses Down.
    if (std::abs(x) > std::abs(y))
        events.KeyPress(x < 0 ? Key::Left : Key::Right);
    else
        events.KeyPress(y < 0 ? Key::Up : Key::Down);
}

} // namespace pixora
