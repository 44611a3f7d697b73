#include "map/MapGridTap.h"

#include "ui/SoundsManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/PointerEventData.h"
#include "mining/MapBlock.h"
#include "mining/MineTimerReducer.h"

namespace pixora {

// The cell mined is the one the finger pressed on: the view may have moved
// the grid under the finger before it lifted.
void MapGridTap::OnPointerClick(PointerEventData& e) {
    if (!e.pressHit || !IsActiveAndEnabled())
        return;
    if (const MineTimerReducer* panel = MineTimerReducer::Instance(); panel && panel->SwallowsMapTaps()) {
        Log::Info("MapGridTap: a tap just after the tap-tap panel closed is not taken as a mining");
        return;
    }
    if (auto* cell = e.pressHit->GetComponentInParent<MapBlock>()) {
        if (SoundsManager* sounds = SoundsManager::Instance())
            sounds->PlayClick();
        cell->MineBlockPixel();
    }
}

} // namespace pixora
