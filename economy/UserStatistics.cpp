/*
 * Redraws the diggings panel from a routine that the open and close handlers start and stop, with
 * the stored handle keeping it to one loop.
 */
#include "economy/UserStatistics.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"

#include <algorithm>
#include <string>

namespace pixora {

void UserStatistics::EnableRefreshData() {
    // One loop at a time: opening an open panel does not start a second.
    StopRoutine(refresh);
    refresh = StartRoutine(RefreshData());
    activeRefresh = true;
}

void UserStatistics::DisableRefreshData() {
    StopRoutine(refresh);
    refresh = RoutineHandle();
    activeRefresh = false;
}

// The loop has no exit of its own, and a hidden panel only makes Refresh skip its drawing, so
// ending it is left to DisableRefreshData. The first drawing comes before the first wait, so an
// opened panel does not show old numbers for a whole refreshRate.
Routine UserStatistics::RefreshData() {
    while (true) {
        Refresh();
        co_await WaitSeconds(refreshRate);
    }
}

void UserStatistics::Refresh() {
    GameObject* panel = expandedInfo.Get();
    WebSystem* web = webSystem.Get();
    if (!panel || !panel->ActiveInHierarchy() || !web)
        return;
    const MinedPixelTally& mined = web->minedTally;
    if (Text* t = mapDiggings.Get())
        t->text = "Your Diggings: " + std::to_string(mined.Own());
    if (Text* t = diggingsLeft.Get())
        t->text =
            "Diggings Left: " + std::to_string(web->mapPixelsCount - static_cast<int64_t>(mined.Mined()));
}

} // namespace pixora
