#include "mining/MapCoinsView.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "protocol/records/MapRewards.h"

#include <string>

namespace pixora {
namespace {

void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get())
        o->SetActive(shown);
}

// A map's stock of one coin kind: what is left of what it holds.
std::string Stock(const Coins& coins) {
    return std::to_string(coins.left) + "/" + std::to_string(coins.defined);
}

} // namespace

void MapCoinsView::ShowStocks(const MapRewards& rewards) {
    if (Text* aur = aurText.Get())
        aur->text = Stock(*rewards.coin_aur);
    if (Text* lucky = luckyText.Get())
        lucky->text = Stock(*rewards.coin_lucky);
}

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
