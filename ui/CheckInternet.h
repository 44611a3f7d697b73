#pragma once

#include "engine/Behaviour.h"

namespace pixora {

class Device;

// Watches the device's network reachability every couple of seconds and puts
// the no-internet panel up while there is none. When the network comes back
// it takes the panel down and reloads the scene, so every screen starts over
// on a working connection. Reachability is the device's own judgement (on
// the desktop: a route to the game server); no request is ever sent for it.
class CheckInternet : public Behaviour {
public:
    // The registered instance of the active scene (the first living one), or nullptr.
    static CheckInternet* Instance();

    // --- Set in the scene. ---
    Device* device = nullptr;
    double checkInterval = 2.0;

    // True while this object has the no-internet panel up.
    bool internetChecked = false;

    // One reachability check.
    void CheckConnection();
    // Checks, waits checkInterval seconds, and starts itself anew.
    Routine CheckRuntimeConnection();

    void OnEnable() override;
    void FixedUpdate() override;

protected:
    void OnAttached() override;

private:
    void RegisterIfNone();
    bool started = false;
};

} // namespace pixora
