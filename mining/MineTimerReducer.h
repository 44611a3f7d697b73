#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>
#include <string>

namespace pixora {

class GameObject;
class Image;
class RequestLayer;
class Text;
class WebSystem;
struct EndpointConfig;

// The tap-tap panel: while one of the player's pixels mines, its cell opens
// the panel once for 8 s, and the player taps it fast to fill the meter. A tap
// on a meter at 0.9 or more sends the counted taps to the server as seconds to
// take off the mining (1 to 30; 10 for any other count), and the grid is then
// refreshed so the shortened timer shows. The meter drains while the panel
// shows, by drainPerSecond (0.01 a frame at 60 frames a second), so a faster
// screen makes it no harder. Taps on the map in the half second
// after the panel closed were aimed at the panel: the map swallows them
// (SwallowsMapTaps).
//
// The panel lives on a child object (tapTapObj); this behaviour stays active
// with its drain loop for the life of its object.
class MineTimerReducer : public Behaviour {
public:
    static constexpr float startLevel = 0.1f;
    static constexpr float tapLevel = 0.14f;
    static constexpr float sendLevel = 0.9f;
    // Seconds after the panel closed in which the map takes no tap.
    static constexpr double swallowSeconds = 0.5;

    // The scene's reducer (the first one created), or nullptr.
    static MineTimerReducer* Instance();

    // --- Set in the scene. ---
    std::string requestURL; // relative path of the reduction endpoint (no default)
    Ref<GameObject> tapTapObj;
    Ref<Image> sliderTop; // the meter; its fill amount is the level
    float showTime = 8.0f;
    // How often the drain runs, and how much level it takes a second.
    float checkDownTimer = 0.01f;
    float drainPerSecond = 0.6f;
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    // Shows the seconds counted so far (optional).
    Ref<Text> countText;

    // --- State. ---
    int32_t timeToReduce = 0;

    // Opens the panel (state) for time seconds (showTime when time is 0 or
    // less), then closes it. The cell runs it as a routine of its own.
    Routine ShowTapTap(bool state, float time);
    // One tap on the panel.
    void MineTimerReduce();
    // Opens the panel for 8 s as a routine of this object (a developer control).
    void TestTapTap();
    // The meter's level (0 to 1).
    float Level() const;
    // Whether a tap on the map now follows the panel's closing too closely
    // to have been aimed at the map.
    bool SwallowsMapTaps() const;

    void Awake() override;
    void OnEnable() override;

protected:
    void OnAttached() override;

private:
    Routine DrainLoop();
    void MineTimerRequest();
    void ResetPanel(bool shown);
    void SetLevel(float level);
    void DrawCount();
    bool PanelShown() const;

    // Game time the panel last closed at.
    double closedAt = -1e9;
};

} // namespace pixora
