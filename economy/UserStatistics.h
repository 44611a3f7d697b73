#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/routines/RoutineHandle.h"

namespace pixora {

class GameObject;
class Text;
class WebSystem;

// The diggings panel: while it is open it shows, every refreshRate seconds,
// how many pixels of the current map the player has dug and how many are left.
class UserStatistics : public Behaviour {
public:
    // --- Set in the scene. ---
    double refreshRate = 5.0;
    Ref<WebSystem> webSystem;
    Ref<GameObject> expandedInfo;
    Ref<Text> mapDiggings;
    Ref<Text> diggingsLeft;

    // --- State. ---
    bool activeRefresh = false;

    // Bound to the panel's open and close.
    void EnableRefreshData();
    void DisableRefreshData();

private:
    Routine RefreshData();
    void Refresh();
    RoutineHandle refresh;
};

} // namespace pixora
