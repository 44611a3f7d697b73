#include "server/game/GameContext.h"

#include "server/store/Store.h"

namespace pixora::server {

void GameContext::ShareIfStoreIsShared() {
    if (store.Shared())
        presence.ShareThrough(store);
}

} // namespace pixora::server
