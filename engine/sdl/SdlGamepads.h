#pragma once

#include "engine/ui/Key.h"

#include <array>
#include <map>

struct _SDL_GameController;
union SDL_Event;

namespace pixora {

class EventSystem;

// Game controllers, opened as they are plugged in: the D-pad and the left
// stick walk as the direction keys do (a held direction is pressed again
// every frame; the game steps at its own pace), A presses Enter. Their rumble
// is the haptics backend's (it opens the same controllers).
class SdlGamepads {
public:
    // The stick's deflection (of 1) past which it counts as a direction.
    static constexpr float stickThreshold = 0.5f;

    SdlGamepads();
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes controller events; false for any other event.
    bool Handle(const SDL_Event& event, EventSystem& events);
    // Presses the held directions, once a frame.
    void Feed(EventSystem& events) const;

private:
    bool subsystem = false;
    std::map<int, _SDL_GameController*> controllers; // by joystick instance id
    std::array<bool, 4> dpad{};                      // up, down, left, right
    std::array<float, 2> stick{};                    // x, y (down is positive)
};

} // namespace pixora
