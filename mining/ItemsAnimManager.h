#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace pixora {

class GameObject;
class Template;

// Makes collected items fly from a pixel to a fixed point of the screen (the
// counter they add to). The copies are made once, when the manager is first
// enabled, and reused: each is idle in the queue or flying. A burst larger
// than the idle copies shows only as many items as are idle.
class ItemsAnimManager : public SceneSingleton<ItemsAnimManager> {
public:
    // --- Set in the scene. ---
    std::shared_ptr<const Template> coinTemplate; // one flying item
    Ref<GameObject> target;                       // where the items fly to
    Ref<GameObject> parent;                       // holds the pooled copies
    int32_t maxCoins = 10;
    float minAnimDuration = 0.6f;
    float maxAnimDuration = 1.0f;
    Ease easeType = Ease::InOutQuad;
    float spread = 20.0f; // horizontal scatter of the start point
    // Runs as each item lands (the scene's sound seam); optional.
    std::function<void()> onItemLanded;
    // A uniform number in [0, 1]; a fixed sequence in tests.
    std::function<float()> random;

    // --- State. ---
    std::deque<Ref<GameObject>> coinsQueue;
    Vector3 targetPosition; // the target's position when first enabled
    int32_t _c = 0;

    // Flies amount items from a world position now.
    void AddCoins(Vector3 collectedCoinPosition, int32_t amount);
    // Waits afterTime seconds, then flies the items; the caller runs it.
    Routine AddCoinsAfterTime(Vector3 collectedCoinPosition, int32_t amount, float afterTime);

    void Awake() override;
    void OnEnable() override;

private:
    void Animate(Vector3 position, int32_t amount);
    void Land(GameObject& copy);
    float Between(float low, float high);

    bool poolMade = false;
};

} // namespace pixora
