#include "map/MapGridTap.h"

#include "engine/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "mining/MapBlock.h"

namespace pixora {

void MapGridTap::OnPointerClick(PointerEventData& e) {
    // The press lands on the grid (this handler); the cell is what lies under it.
    if (!e.hit || !IsActiveAndEnabled())
        return;
    if (auto* cell = e.hit->GetComponentInParent<MapBlock>())
        cell->MineBlockPixel();
}

} // namespace pixora
