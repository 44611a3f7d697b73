/*
 * Packs an idle map cell into a small CellState, with its mining clock beside it, and later puts
 * that state back on a new or reused cell object. Idle tells whether a cell may be packed and
 * Reusable whether its object is plain enough to serve another pixel. Save and ShowLooks store the
 * visible looks as bits numbered by the walk of ForEachLook, so both depend on the same layout and
 * the same order.
 */
#include "mining/MapBlockSnapshot.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "mining/FruitsState.h"
#include "mining/MapBlockClock.h"
#include "mining/MapBlockReward.h"

#include <algorithm>
#include <climits>

namespace pixora {
namespace {

using Part = MapBlockLayout::Part;
constexpr size_t maxLooks = 32; // the bits of CellState::shown

} // namespace

// The order here is the bit order of CellState::shown. With one block state and eight topUpMined
// parts, the block state is bit 0, the topUpMined parts are bits 1 to 8 and dirtBlock is bit 9, 16
// looks in all. Reordering breaks states already saved, and ShowLooks also relies on topUpMined
// following blockStates directly.
template <class Fn> void MapBlockSnapshot::ForEachLook(const MapBlockLayout& layout, Fn&& fn) {
    for (const Part& part : layout.blockStates)
        fn(part);
    for (const Part& part : layout.topUpMined)
        fn(part);
    for (const Part* part :
         {&layout.dirtBlock, &layout.emptyPixel, &layout.otherIsMining, &layout.checkRewardState,
          &layout.percentsViewMode, &layout.timerViewMode, &layout.animPixora})
        fn(*part);
}

size_t MapBlockSnapshot::LookCount(const MapBlockLayout& layout) {
    size_t count = 0;
    ForEachLook(layout, [&count](const Part&) { ++count; });
    return count;
}

// Save records none of these, so packing a cell that has one of them would lose a running count, a
// due reward or a pending answer.
bool MapBlockSnapshot::Busy(const MapBlock& cell) {
    return cell.startedMining || cell.counting || cell.changedMode || cell._timeStampMining ||
           cell.rewardDue || cell.requestsInFlight != 0 || cell.RunningRoutineCount() != 0;
}

bool MapBlockSnapshot::Idle(const MapBlock& cell) {
    // A template with more looks than bits keeps its cells from being idle, since Save would shift
    // the bit out and drop the looks past the 32nd.
    return !Busy(cell) && cell.Object().HoldsOnlyLazyParts() &&
           (!cell.layout || LookCount(*cell.layout) <= maxLooks);
}

// A built overlay holder or a fruit view with its _fruitsCount set rules the object out. The fruit
// view is asked for separately because ForEachLook does not visit it, and without building it.
bool MapBlockSnapshot::Reusable(MapBlock& cell) {
    if (!cell.layout)
        return true;
    const GameObject& root = cell.Object();
    bool plain = true;
    ForEachLook(*cell.layout, [&](const Part& part) {
        if (part.kind == Part::Kind::InSlot && root.IsLazyChildBuilt(part.slot))
            plain = false;
    });
    if (GameObject* view = cell.PartObject(cell.layout->fruitsView, false)) {
        const auto* fruits = view->GetComponent<FruitsState>();
        if (fruits && fruits->_fruitsCount)
            plain = false;
    }
    return plain;
}

// Takes the clock away from the cell, so the cell is no longer complete afterwards. The clock
// argument is left untouched when the cell has none; pass it in empty.
CellState MapBlockSnapshot::Save(MapBlock& cell, std::optional<MapBlock::MiningClock>& clock) {
    CellState state;
    state.saved = true;
    state.value = cell.value;
    // The state holds 16 bits, so a larger moment saturates: 40000 becomes 32767.
    state.randomShowTimeReducer =
        static_cast<int16_t>(std::clamp<int32_t>(cell.randomShowTimeReducer, INT16_MIN, INT16_MAX));
    state.drawnMoment = cell.drawnMoment;
    state.timesShown = cell.timesShown != 0;
    state.finishMining = cell.finishMining;
    state.ownPixel = cell.ownPixel;
    state.quantity = cell.shownQuantity;
    if (const MapBlock::MiningClock* own = MapBlockClock::Find(cell))
        clock = *own;
    MapBlockClock::Drop(cell);
    if (!cell.layout)
        return state;
    const Image* ground = cell.Ground();
    uint32_t bit = 1;
    ForEachLook(*cell.layout, [&](const Part& part) {
        bool shown = false;
        if (part.kind == Part::Kind::Ground) {
            // Ground looks share one image and are told apart by sprite alone. Two parts with the
            // same sprite both get their bit, which ShowLooks settles by taking the first.
            shown = ground && ground->Enabled() && ground->sprite == part.sprite;
        } else if (const GameObject* object = cell.PartObject(part, false)) {
            shown = object->ActiveSelf();
        }
        if (shown)
            state.shown |= bit;
        bit <<= 1;
    });
    if (GameObject* view = cell.PartObject(cell.layout->fruitsView, false)) {
        if (const auto* fruits = view->GetComponent<FruitsState>()) {
            state.fruitOn = fruits->fruitState;
            state.fruitButton = fruits->_getButton && fruits->_getButton->Interactable();
        }
    }
    return state;
}

// Needs a cell with a layout. Ground looks are gathered during the walk and applied once after it,
// because a hidden one must not switch off the image that another one uses.
void MapBlockSnapshot::ShowLooks(MapBlock& cell, const CellState& state) {
    const MapBlockLayout& layout = *cell.layout;
    Image* ground = cell.Ground();
    const char* groundSprite = nullptr;
    uint32_t bit = 1;
    ForEachLook(layout, [&](const Part& part) {
        bool shown = (state.shown & bit) != 0;
        bit <<= 1;
        if (part.kind == Part::Kind::Ground) {
            if (shown && !groundSprite)
                groundSprite = part.sprite;
            return;
        }
        cell.SetPart(part, shown);
    });
    if (ground) {
        if (groundSprite)
            ground->sprite = groundSprite;
        // With no ground look saved, the image is switched off and keeps its old sprite.
        ground->SetEnabled(groundSprite != nullptr);
    }
    // Second pass for the counts, which the bits do not carry: it starts at the first topUpMined
    // bit, just past the block states, so one block state gives a start value of 2.
    bit = uint32_t{1} << layout.blockStates.size();
    for (const Part& part : layout.topUpMined) {
        if (state.shown & bit)
            MapBlockReward::ShowQuantity(cell, part, state.quantity);
        bit <<= 1;
    }
    // The view is built only when the fruit was on. Otherwise a view that already exists is
    // switched off, so a reused object does not show the previous pixel's fruit.
    if (state.fruitOn) {
        if (FruitsState* fruits = cell._fruitsScript())
            fruits->State(true, &cell, state.fruitButton, 0);
    } else if (GameObject* view = cell.PartObject(layout.fruitsView, false)) {
        if (auto* fruits = view->GetComponent<FruitsState>())
            fruits->State(false, nullptr, false, 0);
    }
}

// Resets only part of the activity flags: counting, changedMode and requestsInFlight stay as they
// are, so a reused cell must not be busy. Mining does not resume here, even with a clock.
void MapBlockSnapshot::Load(MapBlock& cell, const CellState& state, const MapBlock::MiningClock* clock,
                            bool newObject) {
    cell.startedMining = false;
    cell._timeStampMining = false;
    cell.rewardDue = false;
    cell.timesShown = state.timesShown ? 1 : 0;
    cell.finishMining = state.finishMining;
    cell.ownPixel = state.ownPixel;
    cell.shownQuantity = state.quantity;
    MapBlockClock::Drop(cell);
    if (clock)
        MapBlockClock::Clock(cell) = *clock;
    // A state that was not saved from a cell carries no looks, so its value alone picks the look.
    if (state.saved && cell.layout) {
        cell.value = state.value;
        ShowLooks(cell, state);
        if (clock)
            MapBlockClock::DisplayTime(cell);
    } else {
        cell.SetViewByValue(state.value);
    }
    // A saved moment wins. Without one, a new object keeps the moment it may already have drawn,
    // while a reused object gives up the one of its previous pixel; the flag is cleared first
    // because DrawMoment is for cells that have none.
    if (state.drawnMoment) {
        cell.drawnMoment = true;
        cell.randomShowTimeReducer = state.randomShowTimeReducer;
    } else if (!newObject || !cell.drawnMoment) {
        // The moment is drawn as the cell comes to life (on enable when the
        // object is hidden now).
        cell.drawnMoment = false;
        cell.randomShowTimeReducer = 0;
        if (cell.Object().ActiveInHierarchy())
            cell.DrawMoment();
    }
}

} // namespace pixora
