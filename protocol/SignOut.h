#pragma once

namespace pixora {

class PrefsStore;

// What leaving an account erases on the device: the sign-in token, nothing
// else. The device's own settings (the plain store: haptics, volumes), the
// tutorials seen and the mark that an account signed in here ("UserJoined",
// which opens the sign-in scene on sign-in rather than on registration) stay.
class SignOut {
public:
    static constexpr const char* tokenKey = "UserTokenData";
    static constexpr const char* joinedKey = "UserJoined";

    static void ErasePrefs(PrefsStore* encrypted);
    // An account signed in on this device before.
    static bool SignedInBefore(const PrefsStore* encrypted);
};

} // namespace pixora
