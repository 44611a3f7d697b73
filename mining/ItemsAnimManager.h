#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class GameObject;
class Template;

// Makes collected items fly from a pixel to a fixed point of the screen (the
// counter they add to). The copies are made once, when the manager is first
// enabled, and reused: each is idle in the queue or flying. A burst larger
// than the idle copies shows only as many items as are idle.
class ItemsAnimManager : public SceneSingleton<ItemsAnimManager> {
public:
    // The counter a mined pixel's reward kind flies to. The counter's owner
    // is told when the items take off and when the last one lands, so the
    // count changes as they arrive, not before.
    struct Destination {
        std::string reward; // the reward name: "Aur Coin", "Lucky Coin", "Jam"
        Ref<GameObject> target;
        std::string sprite;
        Color color = Color::White();
        std::function<void(int32_t amount)> onTakeOff; // optional
        std::function<void(int32_t amount)> onLanded;
        Vector3 position; // the target's position when first enabled
    };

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
    std::vector<Destination> destinations;
    int32_t maxRewardItems = 5; // copies one reward flies at most

    // --- State. ---
    std::deque<Ref<GameObject>> coinsQueue;
    Vector3 targetPosition; // the target's position when first enabled
    int32_t _c = 0;

    // Flies amount items from a world position now.
    void AddCoins(Vector3 collectedCoinPosition, int32_t amount);
    // Waits afterTime seconds, then flies the items; the caller runs it.
    Routine AddCoinsAfterTime(Vector3 collectedCoinPosition, int32_t amount, float afterTime);
    // Flies a mined pixel's reward of amount to its counter. The counter's
    // onLanded runs once, as the last copy lands (at once when no copy is
    // idle). False when the reward kind has no counter.
    bool AddReward(Vector3 from, std::string_view reward, int32_t amount);

    void Awake() override;
    void OnEnable() override;

private:
    struct Look {
        std::string sprite;
        Color color = Color::White();
    };
    void Animate(Vector3 position, int32_t amount);
    // Flies up to amount copies; done runs as the last lands. The number flown.
    int32_t Launch(Vector3 from, int32_t amount, Vector3 to, const Look& look, std::function<void()> done);
    void Land(GameObject& copy);
    float Between(float low, float high);

    bool poolMade = false;
    Look itemLook; // the template's own look, for the collected fruits
};

} // namespace pixora
