#include "mining/MiningStatsGenerate.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "mining/MiningTimerPixel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pixora {

void MiningStatsGenerate::OnDisable() {
    // Routines end with the object's activity: the loop starts again on enable.
    loopStarted = false;
}

void MiningStatsGenerate::OnEnable() {
    // One loop for the life of the panel, however often it is enabled again.
    if (loopStarted)
        return;
    loopStarted = true;
    StartRoutine(RefreshLoop());
}

Routine MiningStatsGenerate::RefreshLoop() {
    while (true) {
        Refresh();
        co_await WaitSeconds(1.0);
    }
}

void MiningStatsGenerate::UpdateUI() {
    Refresh();
}

void MiningStatsGenerate::NewMining() {
    StartRoutine(Popup(true, 1, popupSeconds));
    Refresh();
}

Routine MiningStatsGenerate::Popup(bool state, int32_t count, double time) {
    if (GameObject* popup = popupObj.Get())
        popup->SetActive(state);
    if (Text* t = newInfo.Get())
        t->text = "+" + std::to_string(count);
    co_await WaitSeconds(time);
    // The popup is looked up again because it may have been destroyed during the wait. It is
    // hidden here whatever state was passed in.
    if (GameObject* popup = popupObj.Get())
        popup->SetActive(false);
}

int32_t MiningStatsGenerate::FreeSlots() const {
    const WebSystem* web = webSystem.Get();
    if (!web)
        return maxMiningQ;
    return maxMiningQ - static_cast<int32_t>(web->minedTally.OwnMining());
}

void MiningStatsGenerate::Refresh() {
    if (Text* t = miningPixels.Get())
        t->text = std::to_string(FreeSlots()) + "/" + std::to_string(maxMiningQ);
    const WebSystem* web = webSystem.Get();
    const MapBlock* cell = web ? web->currentMining.Get() : nullptr;
    Text* percent = percentsValue.Get();
    Image* bar = fillActiveImg.Get();
    if (cell) {
        if (percent) {
            percent->Object().SetActive(true);
            percent->text = std::to_string(MapBlock::PercentDone(cell->RunningTime())) + "%";
        }
        if (bar)
            bar->SetFillAmount(cell->Percents());
    } else {
        if (percent)
            percent->Object().SetActive(false);
        // A fill amount is capped at 1: the bar shows full.
        if (bar)
            bar->SetFillAmount(static_cast<float>(miningTime));
    }
    // The scene's countdown shows the time left of the pixel mining now.
    if (MiningTimerPixel* timer = miningTimer.Get()) {
        if (cell)
            timer->ShowRemaining(MapBlock::miningTime - cell->RunningTime());
        else if (timer->startMiningTimer)
            timer->SetTimerState(false);
    }
}

} // namespace pixora
