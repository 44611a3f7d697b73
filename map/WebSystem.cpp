#include "map/WebSystem.h"

#include "engine/Log.h"
#include "protocol/UserDataManager.h"

#include <string>

namespace pixora {

// Reading the flag must not create a sign-in manager (that would start a
// validation): no manager in the scene means nobody is signed in.
bool WebSystem::SignedInAndValid() const {
    const UserDataManager* user = UserDataManager::Existing();
    return user && user->signedIn;
}

void WebSystem::GetAllData() {
    Log::Info("WebSystem: the map world is not built yet; map " + std::to_string(mapId) + " is not loaded");
}

} // namespace pixora
