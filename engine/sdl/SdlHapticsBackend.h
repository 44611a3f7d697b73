#pragma once

#include "engine/haptics/HapticsBackend.h"

struct _SDL_GameController;
struct _SDL_Haptic;

namespace pixora {

// Pulses through SDL: the rumble of the first game controller that has one,
// else the first haptic device that can rumble. Devices are looked for at
// the first pulse and again after one went away; with none, a pulse does
// nothing.
class SdlHapticsBackend : public HapticsBackend {
public:
    SdlHapticsBackend();
    ~SdlHapticsBackend() override;
    SdlHapticsBackend(const SdlHapticsBackend&) = delete;
    SdlHapticsBackend& operator=(const SdlHapticsBackend&) = delete;

    bool Rumble(float strength, int milliseconds) override;

private:
    void Open();
    void Close();

    bool subsystems = false;
    _SDL_GameController* controller = nullptr;
    _SDL_Haptic* haptic = nullptr;
};

} // namespace pixora
