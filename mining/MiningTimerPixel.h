#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/math/Color.h"

namespace pixora {

class AnimationController;
class GameObject;
class Text;

// A countdown display (5 minutes by default) that turns red and plays its
// warning animation in its last minute. The scene starts and stops it; the
// time left is never reset, so once it has run out a new start stops again on
// the next frame.
class MiningTimerPixel : public Behaviour {
public:
    static constexpr float warningSeconds = 60.0f;

    // The scene's display (the newest created), or nullptr.
    static MiningTimerPixel* Instance();

    // --- Set in the scene. ---
    Ref<GameObject> timerObjects;
    Ref<Text> timerText;
    Ref<AnimationController> textAnim;
    float targetTime = 300.0f;

    // --- State. ---
    bool startMiningTimer = false;
    Color textColor = Color::White(); // the text's colour before the warning
    bool played = false;

    // Shows or hides the display and starts or stops the countdown.
    void SetTimerState(bool state);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

protected:
    void OnAttached() override;

private:
    bool firstEnable = true;
};

} // namespace pixora
