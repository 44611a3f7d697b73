#include "mining/ItemsAnimManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/tween/Tween.h"

#include <random>

namespace pixora {

void ItemsAnimManager::Awake() {
    if (!random) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        random = [engine] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*engine); };
    }
}

void ItemsAnimManager::OnEnable() {
    if (poolMade)
        return;
    poolMade = true;
    // Where the items fly is taken once: a target that moves later does not
    // move their end point.
    if (GameObject* t = target.Get())
        targetPosition = t->Transform().WorldCenter();
    GameObject* holder = parent.Get();
    if (!coinTemplate || !holder) {
        Log::Error("ItemsAnimManager: the scene gave it no item template or parent; nothing will fly");
        return;
    }
    for (int32_t i = 0; i < maxCoins; ++i) {
        GameObject* copy = coinTemplate->Instantiate(holder);
        copy->SetActive(false);
        coinsQueue.emplace_back(copy);
    }
}

void ItemsAnimManager::AddCoins(Vector3 collectedCoinPosition, int32_t amount) {
    Animate(collectedCoinPosition, amount);
}

Routine ItemsAnimManager::AddCoinsAfterTime(Vector3 collectedCoinPosition, int32_t amount, float afterTime) {
    Ref<ItemsAnimManager> self(this);
    co_await WaitSeconds(afterTime);
    if (ItemsAnimManager* me = self.Get())
        me->Animate(collectedCoinPosition, amount);
}

float ItemsAnimManager::Between(float low, float high) {
    return low + (high - low) * (random ? random() : 0.5f);
}

void ItemsAnimManager::Animate(Vector3 position, int32_t amount) {
    for (int32_t i = 0; i < amount; ++i) {
        // A copy destroyed with its parent is dropped from the queue.
        while (!coinsQueue.empty() && !coinsQueue.front().Get())
            coinsQueue.pop_front();
        if (coinsQueue.empty())
            continue; // no copy is made beyond the pool
        GameObject* copy = coinsQueue.front().Get();
        coinsQueue.pop_front();
        copy->SetActive(true);
        copy->Transform().SetPosition({position.x + Between(-spread, spread), position.y, position.z});
        double duration = Between(minAnimDuration, maxAnimDuration);
        Ref<ItemsAnimManager> self(this);
        Ref<GameObject> flying(copy);
        Tween::MovePosition(*copy, targetPosition.x, targetPosition.y, duration, easeType)
            .OnComplete([self, flying] {
                ItemsAnimManager* me = self.Get();
                GameObject* landed = flying.Get();
                if (me && landed)
                    me->Land(*landed);
            });
    }
}

void ItemsAnimManager::Land(GameObject& copy) {
    copy.SetActive(false);
    coinsQueue.emplace_back(&copy);
    if (onItemLanded)
        onItemLanded();
}

} // namespace pixora
