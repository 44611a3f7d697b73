#include "economy/WebTimersManager.h"

namespace pixora {

void WebTimersManager::SetTimerState(bool state) {
    requestedState = state;
    if (!state)
        jamTimerState = false;
}

} // namespace pixora
