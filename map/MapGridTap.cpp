#include "map/MapGridTap.h"

#include "ui/SoundsManager.h"

#include "avatars/CharacterControl.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/driver/TreeQuery.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEventData.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "mining/MineTimerReducer.h"

namespace pixora {
namespace {

// The object a press at `hit` goes to: the first one up from it with a
// running press or click handler, as the event system picks it.
const GameObject* PressTarget(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->Parent()) {
        for (Component* c : o->Components()) {
            if (c->IsActiveAndEnabled() &&
                (dynamic_cast<PointerDownHandler*>(c) || dynamic_cast<PointerClickHandler*>(c)))
                return o;
        }
    }
    return nullptr;
}

} // namespace

// The cell mined is the one the finger pressed on: the view may have moved
// the grid under the finger before it lifted.
void MapGridTap::OnPointerClick(PointerEventData& e) {
    if (!e.pressHit || !IsActiveAndEnabled())
        return;
    if (auto* cell = e.pressHit->GetComponentInParent<MapBlock>())
        Tap(*cell);
}

void MapGridTap::Update() {
    EventSystem& events = Engine::Current().Events();
    if (!events.KeyPressedThisFrame(Key::Enter))
        return;
    const CharacterControl* avatar = CharacterControl::Existing();
    WebSystem* web = WebSystem::Existing();
    MapBlock* cell =
        avatar && avatar->Placed() && web ? web->GetPixelData(avatar->currentX, avatar->currentY) : nullptr;
    if (!cell)
        return;
    const Rect screen{0, 0, Engine::canvasWidth, Engine::canvasHeight};
    const std::optional<Rect> visible = TreeQuery::VisibleRect(cell->Object(), screen);
    GameObject* hit = visible ? events.RaycastTopmost(visible->Center()) : nullptr;
    // Only where a finger's tap would reach this grid and land on this cell.
    if (!hit || PressTarget(hit) != &Object() || hit->GetComponentInParent<MapBlock>() != cell)
        return;
    Tap(*cell);
}

void MapGridTap::Tap(MapBlock& cell) {
    if (const MineTimerReducer* panel = MineTimerReducer::Instance(); panel && panel->SwallowsMapTaps()) {
        Log::Info("MapGridTap: a tap just after the tap-tap panel closed is not taken as a mining");
        return;
    }
    if (SoundsManager* sounds = SoundsManager::Instance())
        sounds->PlayClick();
    cell.MineBlockPixel();
}

} // namespace pixora
