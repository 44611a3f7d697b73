#include "mining/MapCoinsView.h"

#include "engine/GameObject.h"

namespace pixora {
namespace {

void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get())
        o->SetActive(shown);
}

} // namespace

void MapCoinsView::OnDisable() {
    // Routines end with the object's activity: the loop starts again on enable.
    loopStarted = false;
}

void MapCoinsView::OnEnable() {
    if (loopStarted)
        return;
    loopStarted = true;
    StartRoutine(Alternate());
}

Routine MapCoinsView::Alternate() {
    // The scene's first look stays for the first turn.
    while (true) {
        co_await WaitSeconds(changeTime);
        SetShown(aurCoins, true);
        SetShown(luckyCoins, false);
        co_await WaitSeconds(changeTime);
        SetShown(aurCoins, false);
        SetShown(luckyCoins, true);
    }
}

} // namespace pixora
