/*
 * Rumbles briefly if the player's setting allows it and an engine exists; otherwise it returns
 * false.
 */
#include "ui/HapticHandler.h"

#include "engine/Engine.h"
#include "ui/SettingsHandler.h"

namespace pixora {

bool HapticHandler::SmallHaptic(const PrefsStore& prefs) {
    if (!SettingsHandler::IsHaptic(prefs) || !Engine::Exists())
        return false;
    return Engine::Current().Haptics().Rumble(strength, milliseconds);
}

} // namespace pixora
