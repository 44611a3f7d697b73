#include "protocol/SignOut.h"

#include "engine/prefs/PrefsStore.h"

namespace pixora {

void SignOut::ErasePrefs(PrefsStore* encrypted) {
    if (encrypted)
        encrypted->DeleteKey(tokenKey);
}

bool SignOut::SignedInBefore(const PrefsStore* encrypted) {
    return encrypted && encrypted->HasKey(joinedKey);
}

} // namespace pixora
