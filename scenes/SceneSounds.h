#pragma once

#include <string_view>

namespace pixora {

class Config;
class GameObject;
class PrefsStore;
class SoundsManager;

// The sound managers of a scene and its list of button sounds.
class SceneSounds {
public:
    // The scene's SoundsManager (object "SoundsManager" with its own audio
    // source) and EnviroSoundsManager ("EnviroSoundsManager") under root,
    // playing into the mixer's effects and music groups, which take the
    // player's stored levels.
    static SoundsManager& Build(GameObject& root, const Config& config, const PrefsStore& prefs);
    // Lists every button built so far under root's children (the map area
    // excepted: its cells speak for themselves) with the configured click,
    // played as a one-shot. Run it last in a scene build; a button made later
    // joins with SoundsManager::ListButton.
    static void ListButtons(GameObject& root, SoundsManager& sounds);
};

} // namespace pixora
