#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/math/Color.h"

namespace pixora {

class AnimationController;
class GameObject;
class Text;

// A countdown display of the time left of the pixel mining now, set by the
// mining statistics at each refresh and counted down on the device between
// them; it turns red and plays its warning animation in its last seconds and
// stays at 00:00 once the time is over.
class MiningTimerPixel : public Behaviour {
public:
    static constexpr float warningSeconds = 10.0f;

    // The scene's display (the newest created), or nullptr.
    static MiningTimerPixel* Instance();

    // --- Set in the scene. ---
    Ref<GameObject> timerObjects;
    Ref<Text> timerText;
    Ref<AnimationController> textAnim;
    float targetTime = 0.0f; // seconds left

    // --- State. ---
    bool startMiningTimer = false;
    Color textColor = Color::White(); // the text's colour before the warning
    bool played = false;

    // Shows or hides the display and starts or stops the countdown.
    void SetTimerState(bool state);
    // Shows seconds left (started when it was not).
    void ShowRemaining(float seconds);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

protected:
    void OnAttached() override;

private:
    bool firstEnable = true;
};

} // namespace pixora
