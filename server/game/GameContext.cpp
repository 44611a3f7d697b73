/*
 * When servers share a store, routes presence and sign-in failure counts through it too.
 */
#include "server/game/GameContext.h"

#include "server/store/Store.h"

namespace pixora::server {

void GameContext::ShareIfStoreIsShared() {
    if (!store.Shared())
        return;
    presence.ShareThrough(store);
    limiter.ShareThrough(store);
}

} // namespace pixora::server
