#pragma once

namespace pixora {

// When the map view goes to the player's mining pixel. A sync that first
// reports the pixel asks for it; the view then goes at once if the pixel
// lies outside what the view shows, and otherwise only once the player has
// not touched the screen for idleSeconds: a view that moves between a
// player's taps makes the next tap land on another cell.
class MiningPixelFollow {
public:
    double idleSeconds = 1.5;

    void Ask() { pending = true; }
    void Drop() { pending = false; }
    bool Pending() const { return pending; }
    // Called every frame with the time in seconds as the player lives it,
    // whether a finger or the mouse button is down
    // and whether the pixel's cell is in view; true when the view should go
    // to the pixel now (the ask is then used up).
    bool Due(double now, bool touching, bool cellInView);

private:
    bool pending = false;
    double lastTouch = -1e9;
};

} // namespace pixora
