/*
 * Keeps a pool of item copies and flies them to screen counters by tween. The first enable records
 * the target positions and fills the queue; AddCoins and AddReward then both go through Launch,
 * which takes copies from the front of the queue, and Land puts them at the back when their tween
 * completes. Coins use the template's look and the common target, while rewards bring their own
 * look, end point and callbacks. Flights in the air share the one queue, so overlapping bursts
 * compete for idle copies.
 */
#include "mining/ItemsAnimManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

#include <algorithm>

#include <random>

namespace pixora {

void ItemsAnimManager::Awake() {
    // A source set before Awake is kept. The engine sits behind a shared pointer because
    // std::function copies its callable, and copies must advance one sequence.
    if (!random) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        random = [engine] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*engine); };
    }
}

void ItemsAnimManager::OnEnable() {
    if (poolMade)
        return;
    // Set before the template and parent are checked, so a failed setup is not tried again on a
    // later enable.
    poolMade = true;
    // Where the items fly is taken once: a target that moves later does not
    // move their end point.
    if (GameObject* t = target.Get())
        targetPosition = t->Transform().WorldCenter();
    for (Destination& d : destinations) {
        if (GameObject* t = d.target.Get())
            d.position = t->Transform().WorldCenter();
    }
    GameObject* holder = parent.Get();
    if (!coinTemplate || !holder) {
        Log::Error("ItemsAnimManager: the scene gave it no item template or parent; nothing will fly");
        return;
    }
    for (int32_t i = 0; i < maxCoins; ++i) {
        GameObject* copy = coinTemplate->Instantiate(holder);
        copy->SetActive(false);
        coinsQueue.emplace_back(copy);
        // Read before the first flight, since Launch overwrites a copy's sprite and color and a
        // reward's look would otherwise stay on later coins.
        if (const Image* image = i == 0 ? copy->GetComponent<Image>() : nullptr)
            itemLook = {image->sprite, image->color};
    }
}

void ItemsAnimManager::AddCoins(Vector3 collectedCoinPosition, int32_t amount) {
    Animate(collectedCoinPosition, amount);
}

Routine ItemsAnimManager::AddCoinsAfterTime(Vector3 collectedCoinPosition, int32_t amount, float afterTime) {
    // The manager may be destroyed during the wait, so it is looked up again afterwards through
    // the Ref.
    Ref<ItemsAnimManager> self(this);
    co_await WaitSeconds(afterTime);
    if (ItemsAnimManager* me = self.Get())
        me->Animate(collectedCoinPosition, amount);
}

float ItemsAnimManager::Between(float low, float high) {
    // Without a source the midpoint is used: a spread of 20 gives offset 0.
    return low + (high - low) * (random ? random() : 0.5f);
}

bool ItemsAnimManager::AddReward(Vector3 from, std::string_view reward, int32_t amount) {
    auto found = std::find_if(destinations.begin(), destinations.end(),
                              [&](const Destination& d) { return d.reward == reward; });
    if (found == destinations.end() || amount <= 0)
        return false;
    if (found->onTakeOff)
        found->onTakeOff(amount);
    // Copied, so the flight does not depend on the entry in destinations staying in place.
    auto landed = found->onLanded;
    auto done = [landed, amount] {
        if (landed)
            landed(amount);
    };
    // Only the copies are capped: an amount of 12 flies at most 5, yet onLanded gets 12.
    if (Launch(from, std::min(amount, maxRewardItems), found->position, {found->sprite, found->color},
               done) == 0)
        done(); // nothing idle to fly: the counter changes at once
    return true;
}

void ItemsAnimManager::Animate(Vector3 position, int32_t amount) {
    Launch(position, amount, targetPosition, itemLook, nullptr);
}

int32_t ItemsAnimManager::Launch(Vector3 from, int32_t amount, Vector3 to, const Look& look,
                                 std::function<void()> done) {
    // Shared by the copies of one flight: the last to land runs done.
    auto remaining = std::make_shared<int32_t>(0);
    for (int32_t i = 0; i < amount; ++i) {
        // A copy destroyed with its parent is dropped from the queue.
        while (!coinsQueue.empty() && !coinsQueue.front().Get())
            coinsQueue.pop_front();
        if (coinsQueue.empty())
            continue; // no copy is made beyond the pool
        GameObject* copy = coinsQueue.front().Get();
        coinsQueue.pop_front();
        ++*remaining;
        if (Image* image = copy->GetComponent<Image>()) {
            image->sprite = look.sprite;
            image->color = look.color;
        }
        copy->SetActive(true);
        copy->Transform().SetPosition({from.x + Between(-spread, spread), from.y, from.z});
        double duration = Between(minAnimDuration, maxAnimDuration);
        Ref<ItemsAnimManager> self(this);
        Ref<GameObject> flying(copy);
        Tween::MovePosition(*copy, to.x, to.y, duration, easeType)
            .OnComplete([self, flying, remaining, done] {
                ItemsAnimManager* me = self.Get();
                GameObject* landed = flying.Get();
                if (me && landed)
                    me->Land(*landed);
                // Counted even if the manager or copy is gone, so the reward still reaches its
                // counter.
                if (--*remaining == 0 && done)
                    done();
            });
    }
    return *remaining;
}

void ItemsAnimManager::Land(GameObject& copy) {
    copy.SetActive(false);
    // Queued before onItemLanded runs, so a launch from that callback can reuse this copy.
    coinsQueue.emplace_back(&copy);
    if (onItemLanded)
        onItemLanded();
}

} // namespace pixora
